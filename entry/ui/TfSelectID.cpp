/*
 * A modal-style chooser whose rows live in list_, with the view as a copy that fillView rebuilds
 * after the first load and after each header click. The selection is carried across a rebuild by
 * ID, through pendingId_, because a sort changes row numbers. Loading waits for the first show, so
 * listMode must be set before then. Callers read the choice from the current row after the dialog
 * closes.
 */
#include "entry/ui/TfSelectID.h"

#include "core/forms/controls/ColumnFit.h"
#include "core/forms/controls/TQELListView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <numeric>

TfSelectID::TfSelectID(QWidget* parent)
    : TfSelectID(parent, {QStringLiteral("CustomerID"), QStringLiteral("Name")}, {100, 240}, 0, false) {}

TfSelectID::TfSelectID(QWidget* parent, const QStringList& columns, const QList<int>& widths, int initialSort,
                       bool salvage)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), initialSort_(initialSort), salvage_(salvage) {
    setObjectName(QStringLiteral("fSelectID"));
    setWindowTitle(QStringLiteral("ID Selection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    lvIdSelect = new TQELListView(this);
    lvIdSelect->setObjectName(QStringLiteral("lvIdSelect"));
    lvIdSelect->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list's order is the dialog's own (IdSelectList): a header click
    // sorts through it, and the column clicked is the one searched.
    lvIdSelect->setHeaderSorting(false);
    lvIdSelect->setToolTip(QStringLiteral("Enter or double-click to select, Escape or close window to cancel selection"));
    lvIdSelect->rows()->setHeaderLabels(columns);
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    QList<int> shares;
    // Whole-number percentages, rounded down: widths 100 and 240 total 340 and give shares of 29
    // and 70. The widths must not add up to zero.
    for (int width : widths)
        shares << width * 100 / total;
    lvIdSelect->header()->setSectionsClickable(true);
    lvIdSelect->header()->setSortIndicatorShown(true);
    // The design widths are the columns' shares; a customer ID or name wider
    // than its share widens its column, never shows cut.
    ColumnFit::Keep(lvIdSelect, shares);
    layout->addWidget(lvIdSelect);
    resize(total + 30, 360);
    connect(lvIdSelect->header(), &QHeaderView::sectionClicked, this, [this](int c) { lvIdSelectColumnClick(c); });
    connect(lvIdSelect, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            accept();
    });
}

bool TfSelectID::SelectInsurer(QWidget* parent, const QString& preselect, QString& code, QString& name) {
    TfSelectID dialog(parent);
    dialog.listMode = IdSelectList::Insurers;
    // The list is not loaded yet, so this only stores the ID; exec shows the dialog, and the first
    // fill then selects it.
    dialog.SelectID(preselect);
    // Enter accepts even with no current row, so an empty ID is treated as a cancel; code and name
    // are then left untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.SelectedID().isEmpty())
        return false;
    code = dialog.SelectedID();
    name = dialog.SelectedName();
    return true;
}

void TfSelectID::fillView() {
    // Read before clearRows, which takes the current row away. A null pendingId_ means that no ID
    // is waiting, so the current selection is kept.
    const QString keep = pendingId_.isNull() ? SelectedID() : pendingId_;
    TQELListRows* rows = lvIdSelect->rows();
    rows->clearRows();
    for (const QStringList& row : list_.rows())
        rows->addRow(row);
    lvIdSelect->header()->setSortIndicator(list_.sortColumn(),
                                           list_.direction() > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    lvIdSelect->header()->setSortIndicatorShown(true);
    const int row = list_.RowOf(keep);
    // An ID that is not in the list falls back to the first row.
    lvIdSelect->setCurrentRow(row >= 0 ? row : 0);
    pendingId_ = QString();
}

void TfSelectID::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Filled once only: showing the dialog again keeps its rows and sort order, and listMode has
    // no further effect.
    if (!filled_) {
        filled_ = true;
        list_.Fill(listMode, salvage_);
        list_.SortBy(initialSort_);
        fillView();
        ColumnFit::WidenWindow(lvIdSelect);
    }
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    lvIdSelect->setFocus();
}

void TfSelectID::lvIdSelectColumnClick(int column) {
    pendingId_ = SelectedID();
    list_.ColumnClick(column);
    fillView();
}

void TfSelectID::SelectID(const QString& id) {
    if (!filled_) {
        pendingId_ = id;
        return;
    }
    const int row = list_.RowOf(id);
    // Once the list is filled, an unknown ID leaves the current row as it is, unlike in fillView.
    if (row >= 0)
        lvIdSelect->setCurrentRow(row);
}

QString TfSelectID::SelectedID() const {
    const int row = lvIdSelect->currentRow();
    return row < 0 ? QString() : lvIdSelect->rows()->text(row, 0);
}

QString TfSelectID::SelectedName() const {
    const int row = lvIdSelect->currentRow();
    return row < 0 ? QString() : lvIdSelect->rows()->text(row, 1);
}

void TfSelectID::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
