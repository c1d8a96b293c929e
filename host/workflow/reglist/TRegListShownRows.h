#pragma once

#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/reglist/TRegListModel.h"
#include "host/workflow/reglist/TRegListReader.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <vector>

class QWidget;
class TRegListMarks;

// The rows the registration list shows: the full list of the deal table,
// kept between reads, or the filter's answer while the full list waits
// aside. Whatever rows replace the shown ones, the deals the clerk marked
// stay marked and the current deal stays current, by control number.
class TRegListShownRows {
public:
    // The rows of `model`, shown by `view` (its font measures the texts),
    // whose marks are `marks`.
    TRegListShownRows(TRegListModel& model, QWidget& view, TRegListMarks& marks);

    // The full list brought up to date with the deal table and put in the
    // order of `column` and `direction` (-1: the table's order). The rows
    // are kept between calls: only deals written since are read again
    // (all of them when that cannot be told, another station wrote the
    // file; then only rows that differ change), and rows that did not change
    // are neither built, sorted nor measured again. Columns are not fitted.
    void RefreshFull(int column, int direction);
    // The filter's answer to `query` shown (the full list put aside, kept),
    // its rows in the answer's order.
    void ShowFiltered(const TRegFilterQuery& query, bool tempTagsOnly);

private:
    // Puts rebuilt rows, in the order read, into the list sorted by `column`
    // and `direction` (-1: as read).
    void showRows(std::vector<TRegListRow> rows, int column, int direction);
    // The rows of `aside` shown (`aside` gets the rows shown before).
    void showRows(TRegListRowSet& aside);
    // `rows` with their order and the widths of their texts in the list's font.
    TRegListRowSet rowSetOf(std::vector<TRegListRow> rows, int column, int direction) const;

    TRegListModel& model_;
    QWidget& view_;
    TRegListMarks& marks_;
    // The filter's query on the company database (the list's own).
    db::Query RegQuery;
    // The full list as last read: where the deal table stood then, and its
    // rows while the filter shows its own.
    bool keptValid_ = false;
    db::RowChangeMark keptMark_;
    TRegListReader::Context keptContext_;
    bool showingFull_ = false;
    TRegListRowSet fullRowsAside_;
};
