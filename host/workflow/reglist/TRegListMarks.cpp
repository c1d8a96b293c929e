/*
 * Keeps track of which deals are marked in the list, by control number and not by row, since row
 * numbers change whenever the list is read again. HandOver gives the marked deals to the entry
 * form and remembers them in handedOver_. EntryFormLeft later compares the marks with that record
 * to decide whether the selection may move to the deal just left. A deal not listed yet waits in
 * leftDeal_ until MarkLeftDeal finds its row.
 */
#include "host/workflow/reglist/TRegListMarks.h"

#include "core/MainWindowServices.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/controls/TQELListView.h"
#include "host/EntryFormServices.h"
#include "host/workflow/reglist/TRegListModel.h"

#include <QItemSelectionModel>
#include <utility>

QList<int> TRegListMarks::Rows() const {
    return view_->selectedRowNumbers();
}

QStringList TRegListMarks::Controls() const {
    QStringList controls;
    for (int r : Rows())
        controls << model_.rowAt(r).control();
    return controls;
}

int TRegListMarks::Count() const {
    return int(view_->selectionModel()->selectedRows().size());
}

QMap<QString, QChar> TRegListMarks::WithStatus() const {
    QMap<QString, QChar> marked;
    for (int r : Rows()) {
        const TRegListRow& row = model_.rowAt(r);
        // A deal without a status is still handed over, with a null character, because at(0) on an
        // empty string is out of range.
        marked.insert(row.control(), row.status().isEmpty() ? QChar() : row.status().at(0));
    }
    return marked;
}

// Gives the current row even if it is not marked, else the first marked row, or -1 when there is
// neither.
int TRegListMarks::FocusedOrFirst() const {
    const QModelIndex focused = view_->currentIndex();
    if (focused.isValid()) return focused.row();
    const QList<int> rows = Rows();
    return rows.isEmpty() ? -1 : rows.first();
}

int TRegListMarks::rowOf(const QString& control) const {
    for (int r = 0; r < model_.rowCount(); ++r)
        if (model_.rowAt(r).sub(0) == control) return r;
    return -1;
}

// Adds to the present selection; controls that are not in the list are passed over.
void TRegListMarks::Mark(const QStringList& controls) {
    QItemSelectionModel* sel = view_->selectionModel();
    for (const QString& control : controls)
        if (const int r = rowOf(control); r >= 0)
            sel->select(model_.index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TRegListMarks::MarkOnly(const QStringList& controls) {
    Clear();
    Mark(controls);
}

void TRegListMarks::MarkAll() {
    view_->selectAll();
}

void TRegListMarks::Clear() {
    view_->clearSelection();
}

void TRegListMarks::KeepOver(const std::function<void()>& replace) {
    // The model moves the marks with their rows through a re-sort; rows
    // exchanged whole are marked again by their deals.
    const QStringList marked = Controls();
    // The current deal's control is read before replace() runs, as the same row number may belong
    // to another deal afterwards.
    const int current = view_->currentRow();
    const QString currentControl = current >= 0 ? model_.rowAt(current).control() : QString();
    replace();
    Mark(marked);
    if (currentControl.isEmpty()) return;
    // NoUpdate moves the current row without touching the marks just restored.
    if (const int r = rowOf(currentControl); r >= 0)
        view_->selectionModel()->setCurrentIndex(model_.index(r, 0), QItemSelectionModel::NoUpdate);
}

bool TRegListMarks::HandOver(int flag) {
    const QMap<QString, QChar> marked = WithStatus();
    // Map keys come out sorted, which EntryFormLeft relies on. They are recorded even if the form
    // then refuses to open.
    handedOver_ = marked.keys();
    if (RegDataModule) {
        RegDataModule->EditList = marked;
        RegDataModule->EditListReady = true;
    }
    // The list of deals is in place before the form is shown, so it is ready however early the
    // form asks for it.
    if (!MainWindow().ShowRegEntryForm(flag)) return false;
    // Taken now, whenever the form's activation comes.
    entryFormServices().TakeHandOver();
    return true;
}

void TRegListMarks::markAlone(const QString& control) {
    if (const int r = rowOf(control); r >= 0) {
        view_->setCurrentRow(r);
        view_->scrollTo(model_.index(r, 0));
    }
}

void TRegListMarks::EntryFormLeft(const QString& control) {
    QStringList marked = Controls();
    // Sorted to match handedOver_: rows marked as "B", "A" compare equal to the stored "A", "B".
    // After New both lists are empty, so they match as well.
    marked.sort();
    // The clerk marked other deals since he opened these: they stay his.
    if (marked != handedOver_) return;
    leftDeal_.clear();
    Clear();
    if (control.isEmpty()) return; // every deal went (sent, deleted): none to go on from
    if (rowOf(control) >= 0)
        markAlone(control);
    else
        leftDeal_ = control; // a new deal, listed at the next rebuild
}

void TRegListMarks::MarkLeftDeal() {
    // exchange empties leftDeal_ as it passes the control on, so the deal is marked once and later
    // rebuilds leave the selection alone. While the deal is unlisted, it goes on waiting.
    if (!leftDeal_.isEmpty() && rowOf(leftDeal_) >= 0) markAlone(std::exchange(leftDeal_, QString()));
}

void TRegListMarks::Forget() {
    leftDeal_.clear();
    Clear();
}
