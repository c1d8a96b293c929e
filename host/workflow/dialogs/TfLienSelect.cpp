/*
 * Shows the lienholders a page at a time and hands back the code of the row the clerk picks. The
 * grid is a plain view of PageRows rows: LienSelectPager holds the list, the search column and the
 * page position, and each event asks it for the strings to show. Typing or a header click rebuilds
 * the list through rebuild(), the arrow buttons move the page, and a double click or Enter ends in
 * RowDoubleClick(). The pick stays in selected_, which the caller reads after the dialog has
 * closed.
 */
#include "host/workflow/dialogs/TfLienSelect.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TfLienSelect::TfLienSelect(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Lienholder Selection"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    lbSearch = new QLabel(QStringLiteral("Search Criteria:"), this);
    edSearch = new QLineEdit(this);
    edSearch->setToolTip(
        QStringLiteral("Enter search string and then click column header to search and sort on that column"));
    const auto tool = [this](QStyle::StandardPixmap icon, const char* hint) {
        auto* b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(QLatin1String(hint));
        return b;
    };
    btnScrollUp = tool(QStyle::SP_ArrowUp, "Scroll Up");
    btnScrollDown = tool(QStyle::SP_ArrowDown, "Scroll down");
    btnExit = tool(QStyle::SP_DialogCloseButton, "Exit");
    top->addWidget(lbSearch);
    top->addWidget(edSearch, 1);
    top->addWidget(new QLabel(QStringLiteral("Click column name to change search and sort"), this));
    top->addWidget(btnScrollUp);
    top->addWidget(btnScrollDown);
    top->addWidget(btnExit);
    layout->addLayout(top);

    // The grid has a fixed number of rows and no scroll bars, because paging is done by the pager
    // and not by the view. The minimum width and height set below make room for all columns and
    // one full page, so nothing has to scroll.
    grid = new QTableWidget(LienSelectPager::PageRows, 7, this);
    grid->setToolTip(QStringLiteral("Double click to select for private use"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->verticalHeader()->hide();
    int width = 0;
    for (int i = 0; i < 7; ++i) {
        const LienSelectPager::Column& c = LienSelectPager::Columns()[i];
        grid->setHorizontalHeaderItem(i, new QTableWidgetItem(QLatin1String(c.caption)));
        grid->setColumnWidth(i, c.width - 1);
        width += c.width;
    }
    grid->setMinimumWidth(width + 8);
    grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height() +
                           LienSelectPager::PageRows * grid->verticalHeader()->defaultSectionSize() + 4);
    layout->addWidget(grid);

    // Typed text is upper case.
    connect(edSearch, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText() moves the cursor to the end, so its position is put back for edits in the
        // middle of the text. textEdited does not fire for setText(), so this handler does not
        // call itself.
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = edSearch->cursorPosition();
            edSearch->setText(upper);
            edSearch->setCursorPosition(pos);
        }
    });
    // textChanged also fires for the upper-case setText() above. rebuild() reads the box itself
    // and not the signal's text, so it searches with the corrected text.
    connect(edSearch, &QLineEdit::textChanged, this, [this] { rebuild(pager.SearchColumn()); });
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int s) { HeaderClick(s); });
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { RowDoubleClick(row); });
    connect(btnScrollDown, &QToolButton::clicked, this, [this] { ScrollDownClick(); });
    connect(btnScrollUp, &QToolButton::clicked, this, [this] { ScrollUpClick(); });
    connect(btnExit, &QToolButton::clicked, this, [this] {
        // A code picked at an earlier showing of the same dialog must not be returned after
        // "Exit".
        selected_.clear();
        done(2);
    });
    // Fills the first page and the label before the dialog is shown, with the pager's own starting
    // column.
    rebuild(pager.SearchColumn());
}

void TfLienSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edSearch->setFocus();
}

void TfLienSelect::keyPressEvent(QKeyEvent* event) {
    // A clerk at the keyboard picks with Enter from the search box or the list.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // currentRow() is -1 while no cell is current; max() turns that into row 0.
        RowDoubleClick(std::max(grid->currentRow(), 0));
        return;
    }
    QDialog::keyPressEvent(event);
}

// Build() must come first: the label and the page read afterwards belong to the list it has just
// made.
void TfLienSelect::rebuild(int searchColumn) {
    pager.Build(searchColumn, edSearch->text());
    lbSearch->setText(pager.SearchLabel());
    showPage(pager.FillPage());
}

// Cells are created at their first use and reused for later pages. value(c) gives an empty string
// when a row has fewer than seven entries, so a short row blanks its remaining cells.
void TfLienSelect::showPage(const QList<QStringList>& page) {
    for (int r = 0; r < page.size(); ++r)
        for (int c = 0; c < 7; ++c) {
            QTableWidgetItem* item = grid->item(r, c);
            if (!item) grid->setItem(r, c, item = new QTableWidgetItem);
            item->setText(page[r].value(c));
        }
}

void TfLienSelect::ScrollDownClick() {
    QList<QStringList> page;
    // When the pager reports false, the grid keeps the page it shows.
    if (pager.ScrollDown(page)) showPage(page);
}

void TfLienSelect::ScrollUpClick() {
    QList<QStringList> page;
    if (pager.ScrollUp(page)) showPage(page);
}

void TfLienSelect::HeaderClick(int section) {
    // Sections from ShownColumn on are not search columns, so a click there changes nothing.
    if (section < 0 || section >= LienSelectPager::ShownColumn) return;
    rebuild(section);
}

// The row is a position on the visible page, which the pager maps to a lienholder. Only when the
// toggle succeeds are the code kept and the mark's cell rewritten in place, without a rebuild that
// would lose the page.
void TfLienSelect::RowDoubleClick(int row) {
    QString code, shown;
    if (pager.TogglePrivate(row, code, shown)) {
        selected_ = code;
        if (QTableWidgetItem* item = grid->item(row, LienSelectPager::ShownColumn)) item->setText(shown);
    }
    done(6);
}
