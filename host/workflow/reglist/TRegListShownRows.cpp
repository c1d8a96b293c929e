#include "host/workflow/reglist/TRegListShownRows.h"

#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "host/workflow/reglist/TRegListMarks.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QWidget>
#include <algorithm>
#include <utility>

TRegListShownRows::TRegListShownRows(TRegListModel& model, QWidget& view, TRegListMarks& marks)
    : model_(model), view_(view), marks_(marks), RegQuery(QString::fromLatin1(db::Database::CompanyAlias)) {}

void TRegListShownRows::RefreshFull(int column, int direction) {
    if (!RegDataModule) return;
    TRegListModel& model = model_;
    db::Table& t = ShownDeal::Table(*RegDataModule);
    if (!t.active()) t.open();
    const TRegListReader::Context context = TRegListReader::CurrentContext();
    std::vector<qint64> changed;
    const bool kept = keptValid_ && keptContext_ == context && t.rowsChangedSince(keptMark_, changed);
    // Taken before the read: whatever is written from now on is read next time.
    const db::RowChangeMark mark = t.changeMark();
    if (!showingFull_ && keptValid_ && keptContext_ == context) {
        // Back from the filter: the full list's rows as they were put aside.
        showRows(fullRowsAside_);
        showingFull_ = true;
    }
    fullRowsAside_ = {}; // the filter's rows, or full rows no longer of use
    if (kept && showingFull_) {
        // Only the deals written since are read again.
        std::vector<TRegListRow> rows = TRegListReader::ReadDeals(t, &changed);
        std::vector<qint64> gone;
        std::size_t found = 0;
        for (qint64 id : changed) { // both ascending
            while (found < rows.size() && rows[found].order < id) ++found;
            if (found == rows.size() || rows[found].order != id) gone.push_back(id);
        }
        model.updateRows(std::move(rows), gone);
    } else {
        std::vector<TRegListRow> rows = TRegListReader::ReadDeals(t, nullptr);
        std::vector<std::size_t> differing;
        std::vector<qint64> gone;
        bool few = false;
        if (showingFull_ && keptValid_ && keptContext_ == context) {
            // Another station wrote the file (or this one more than the log
            // keeps): every deal was read; only the rows that differ from
            // the list's change, when they are few.
            QHash<qint64, int> shown;
            shown.reserve(model.rowCount());
            for (int r = 0; r < model.rowCount(); ++r) shown.insert(model.rowAt(r).order, r);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const auto at = shown.find(rows[i].order);
                if (at == shown.end() || !(model.rowAt(*at) == rows[i])) differing.push_back(i);
                if (at != shown.end()) shown.erase(at);
            }
            for (auto it = shown.cbegin(); it != shown.cend(); ++it) gone.push_back(it.key());
            few = differing.size() + gone.size() <= std::max<std::size_t>(TRegListModel::ManyChanges, rows.size() / 8);
        }
        if (few) {
            std::vector<TRegListRow> changedRows;
            changedRows.reserve(differing.size());
            for (std::size_t i : differing) changedRows.push_back(std::move(rows[i]));
            model.updateRows(std::move(changedRows), gone);
        } else {
            showRows(std::move(rows), column, direction);
            showingFull_ = true;
        }
    }
    if (model.orderColumn() != column || model.orderDirection() != direction) model.sortRows(column, direction);
    keptMark_ = mark;
    keptContext_ = context;
    keptValid_ = true;
}

void TRegListShownRows::ShowFiltered(const TRegFilterQuery& query, bool tempTagsOnly) {
    if (!RegDataModule) return;
    QWidget* grid = &view_;
    grid->setUpdatesEnabled(false);
    struct Resume {
        QWidget* w;
        ~Resume() { w->setUpdatesEnabled(true); }
    } resume{grid};
    std::vector<TRegListRow> rows = TRegListReader::ReadFiltered(
        RegQuery, query, tempTagsOnly, showingFull_ ? model_.rows().size() : fullRowsAside_.rows.size());
    // The full list waits aside, kept, until the filter goes off.
    TRegListRowSet filtered = rowSetOf(std::move(rows), -1, 1);
    if (showingFull_) {
        showRows(filtered);
        fullRowsAside_ = std::move(filtered);
        showingFull_ = false;
    } else {
        showRows(filtered);
    }
}

TRegListRowSet TRegListShownRows::rowSetOf(std::vector<TRegListRow> rows, int column, int direction) const {
    TRegListRowSet set = model_.emptySet();
    set.rows = std::move(rows);
    set.orderColumn = column;
    set.orderDirection = direction;
    set.widths.setFont(view_.font());
    for (const TRegListRow& row : set.rows)
        for (int c = 0; c < RegListVisibleColumns; ++c) set.widths.add(c, row.columnText(c));
    return set;
}

void TRegListShownRows::showRows(std::vector<TRegListRow> rows, int column, int direction) {
    // The texts are tallied in the order read, in which each row's texts
    // follow the row before's in memory; a long list sorted first would
    // have its rows' texts read from all over.
    TRegListRowSet set = rowSetOf(std::move(rows), column, direction);
    if (column >= 0) SortRegListRows(set.rows, column, direction);
    showRows(set);
}

void TRegListShownRows::showRows(TRegListRowSet& aside) {
    // The deals the clerk marked stay marked in the rebuilt list, and the
    // current deal stays current.
    marks_.KeepOver([&] { model_.swapRows(aside); });
}
