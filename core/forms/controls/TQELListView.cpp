/*
 * Shows the rows of a model as a flat list with whole-row selection and a search box opened by
 * typing a letter. The letter goes from keyPressEvent() to openSearch(); the event filter on the
 * box then handles Enter, Escape and loss of focus, and Enter leads through closeSearch() to
 * FindText() and setCurrentRow(). Opening and searching both ask searchColumn(), which relies on
 * lastClicked_ and the marks in the header. Changes of selection and current row are passed on as
 * signals after the base class has handled them.
 */
#include "core/forms/controls/TQELListView.h"

#include "core/forms/controls/SlotGuard.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

TQELListView::TQELListView(QWidget* parent) : QTreeView(parent) {
    setCursor(Qt::PointingHandCursor);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    rows_ = new TQELListRows(this);
    // Runs this class's setModel() while searchBox_ is still null, so that method must not use the
    // box.
    setModel(rows_);
    // Set before sorting is enabled, because enabling sorts at once by the column and direction of
    // the indicator.
    header()->setSortIndicator(0, Qt::AscendingOrder);
    setSortingEnabled(true);

    searchBox_ = new QLineEdit(this);
    searchBox_->setObjectName(QStringLiteral("searchBox"));
    searchBox_->hide();
    QPalette pal = searchBox_->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Text, palette().color(QPalette::Active, QPalette::Base));
    searchBox_->setPalette(pal);
    // Lets eventFilter() see Enter and Escape before the line edit does.
    searchBox_->installEventFilter(this);
    // textEdited fires for typing and not for setText(), so the rewrite below does not call this
    // again.
    connect(searchBox_, &QLineEdit::textEdited, this, [this](const QString& text) {
        SlotGuard::run([this, &text] {
            const QString upper = text.toUpper();
            if (upper != text) {
                // setText() moves the cursor to the end; putting it back lets the user type in the
                // middle of the word.
                const int pos = searchBox_->cursorPosition();
                searchBox_->setText(upper);
                searchBox_->setCursorPosition(pos);
            }
        });
    });
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        SlotGuard::run([this, column] {
            lastClicked_ = column;
            emit columnClicked(column);
        });
    });
}

TQELListRows* TQELListView::rows() const {
    // The own rows stay a child of the view when another model is set, and setting them again
    // makes this return them again.
    return rows_ && model() == rows_ ? rows_.data() : nullptr;
}

void TQELListView::setModel(QAbstractItemModel* model) {
    QTreeView::setModel(model);
    // The column number belonged to the old model, so the search column is chosen afresh from the
    // header.
    lastClicked_ = -1;
}

void TQELListView::setHeaderSorting(bool on) {
    setSortingEnabled(on);
    if (!on)
        header()->setSortIndicatorShown(false);
    // Must follow setSortingEnabled(), which turns section clicks off together with sorting.
    header()->setSectionsClickable(true); // clicks still choose the search column
}

int TQELListView::searchColumn() const {
    const QAbstractItemModel* m = model();
    const int columns = m ? m->columnCount() : 0;
    if (columns == 0)
        return -1;
    // The model may have lost columns since the click: a last click on column 4 is passed over
    // when three columns remain.
    if (lastClicked_ >= 0 && lastClicked_ < columns)
        return lastClicked_;
    for (int c = columns - 1; c >= 0; --c)
        if (!m->headerData(c, Qt::Horizontal, Qt::DecorationRole).isNull())
            return c;
    if (header()->isSortIndicatorShown() && header()->sortIndicatorSection() >= 0 &&
        header()->sortIndicatorSection() < columns)
        return header()->sortIndicatorSection();
    return 0;
}

bool TQELListView::isSearching() const {
    return searchBox_->isVisible();
}

void TQELListView::FindText(const QString& text) {
    // The old selection goes even when nothing matches, but the current row stays where it was.
    clearSelection();
    const int column = searchColumn();
    QAbstractItemModel* m = model();
    if (column < 0 || !m)
        return;
    // Both sides are upper-cased, so "ank" finds "Bank". Empty text is contained in every cell and
    // picks the first row.
    const QString wanted = text.toUpper();
    const int count = m->rowCount();
    for (int r = 0; r < count; ++r) {
        if (!m->index(r, column).data(Qt::DisplayRole).toString().toUpper().contains(wanted))
            continue;
        setCurrentRow(r);
        return;
    }
}

int TQELListView::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

QList<int> TQELListView::selectedRowNumbers() const {
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows << i.row();
    // selectedRows() promises no order, so the numbers are sorted to follow the list from top to
    // bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool TQELListView::isRowSelected(int row) const {
    return selectionModel() && selectionModel()->isRowSelected(row, {});
}

void TQELListView::setCurrentRow(int row) {
    // A row out of range is ignored and leaves selection and current row as they are.
    if (!model() || !selectionModel() || row < 0 || row >= model()->rowCount())
        return;
    selectionModel()->setCurrentIndex(model()->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The states are bits and must all hold: isFocused | isSelected, 4 + 8 = 12, asks for a current
// row that is also selected. With isNone nothing is asked and the row passes.
bool TQELListView::rowHasStates(int row, int states) const {
    if ((states & isCut) || (states & isDropHilited))
        return false; // no row of these lists is ever cut or drop-highlighted
    if ((states & isFocused) && row != currentRow())
        return false;
    if ((states & isSelected) && !isRowSelected(row))
        return false;
    return true;
}

int TQELListView::GetNextItem(int start, int direction, int states) const {
    const int count = model() ? model()->rowCount() : 0;
    // sdAll is not part of this test, so with start -1 it can still find the one row of a one-row
    // list.
    if ((direction == sdAbove || direction == sdBelow) && count <= 1)
        return -1;
    if (direction == sdLeft || direction == sdRight)
        return -1; // a report view has one row per line
    if (direction == sdAbove) {
        for (int r = start - 1; r >= 0 && start >= 0; --r)
            if (rowHasStates(r, states))
                return r;
        return -1;
    }
    // Serves sdBelow and sdAll. The search begins after start, so passing each result back in
    // walks through the matching rows; -1 begins at row 0.
    for (int r = std::max(start + 1, 0); r < count; ++r)
        if (rowHasStates(r, states))
            return r;
    return -1;
}

void TQELListView::openSearch(const QString& letter) {
    const int column = searchColumn();
    if (column < 0)
        return; // a list without columns has nothing to search
    // Over the column where it shows (a hidden column: at the list's left).
    const int left = isColumnHidden(column) ? 0 : std::max(0, columnViewportPosition(column));
    // At least 60 wide, but no wider than the viewport: a column of 40 gives 60, or 50 in a
    // viewport of 50. A hidden column has width 0 and gets 60 too.
    const int width = std::max(columnWidth(column), 60);
    const QRect view = viewport()->geometry();
    // The box is a child of the list and not of its viewport, so the viewport's offset is added to
    // the column position.
    searchBox_->setGeometry(view.left() + left, view.top() + 20, std::min(width, view.width()),
                            searchBox_->sizeHint().height());
    searchBox_->show();
    searchBox_->raise();
    searchBox_->setFocus(Qt::OtherFocusReason);
    // setText() leaves the cursor behind the letter, so the next one typed follows it.
    searchBox_->setText(letter.toUpper());
}

void TQELListView::closeSearch(bool focusList) {
    searchBox_->clear();
    searchBox_->hide();
    if (focusList)
        setFocus(Qt::OtherFocusReason);
}

void TQELListView::keyPressEvent(QKeyEvent* event) {
    const bool modified = event->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
    // Key_A to Key_Z have the codes of the capital letters, so the key turns straight into its
    // character. Shift does not count as a modifier here.
    if (!modified && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z && !searchBox_->isVisible() &&
        searchColumn() >= 0) {
        openSearch(QString(QChar(event->key())));
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

bool TQELListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchBox_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Ctrl and Alt combinations go on to the line edit, which keeps copy and paste
            // working.
            if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
                return false;
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Taken before closeSearch(), which empties the box.
                const QString text = searchBox_->text();
                closeSearch(true);
                SlotGuard::run([this, &text] { FindText(text); });
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                closeSearch(true);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && searchBox_->isVisible()) {
            // Focus has already moved to another widget, so it is not pulled back to the list as
            // Enter and Escape do.
            closeSearch(false);
        }
    }
    return QTreeView::eventFilter(watched, event);
}

void TQELListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    emit selectedRowsChanged();
}

void TQELListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    // Moving between cells of one row sends nothing. An invalid index has row -1, so going from no
    // current row to row 0 does count as a change.
    if (current.row() != previous.row() || current.isValid() != previous.isValid())
        emit currentRowChanged(current.isValid() ? current.row() : -1);
}
