#pragma once

#include "host/workflow/reglist/RegListRules.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QDate>
#include <vector>

// The rows of the registration list read from the company's deals: the deal
// table's deals (ShownDeal, the archive in report mode) or the filter's answer,
// each row built as its deal is read. A plain class: no widgets.
class TRegListReader {
public:
    // What a row is built from besides its deal: when any of it changed
    // since the rows were read, every row is built again.
    struct Context {
        QString table; // the deal table listed (the archive in report mode)
        QDate today;   // the Past column counts days to it
        int companyType = -1;
        int stationType = -1;
        bool operator==(const Context&) const = default;
    };
    static Context CurrentContext();
    // The active company's type (0 without one).
    static int CompanyType();
    // The windows' deal cursor (ShownDeal) opened and standing on the deal
    // `control`; false when it holds no such deal.
    static bool LocateDeal(const QString& control);

    // The rows of the deals of `ids` that exist (every deal, in table order,
    // without `ids`), read through the data module's deal table `t`: only
    // the fields a row shows and is sorted by, as texts. Each row's order is
    // its deal's row id.
    static std::vector<TRegListRow> ReadDeals(db::Table& t, const std::vector<qint64>* ids);
    // The rows of the filter's answer to `query` on `q`, in the answer's
    // order (each row's order its place there); room is kept for `expected`
    // rows (the full list's count: the answer's size at most, often).
    static std::vector<TRegListRow> ReadFiltered(db::Query& q, const TRegFilterQuery& query, bool tempTagsOnly,
                                                 std::size_t expected);
};
