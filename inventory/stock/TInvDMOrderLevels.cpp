// The stock levels the purchase orders are built from: what a series holds,
// what is on order and what to order (part of TInvDM).
#include "inventory/stock/InvDatabases.h"
#include "inventory/stock/TInvDM.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <exception>

// Every counter is coalesced by itself because in SQL a null operand makes the whole sum null,
// which would drop that batch from the total. The outer coalesce covers a tag code with no
// batches, where sum gives null, so the result is then 0.
int TInvDM::OnHandCount(const QString& tagCode) {
    return invDb()
        .scalar("select coalesce(sum(coalesce(IvAvailable, 0) + coalesce(IvUnassigned, 0) + "
                "coalesce(IvAssigned, 0)), 0) from IvMaster where IvTagCode = ?",
                {tagCode})
        .toInt();
}

int TInvDM::OnOrderCount(const QString& tagCode) {
    return invDb().scalar("select coalesce(sum(IvCount), 0) from VuroPos where IvTagCode = ?", {tagCode}).toInt();
}

int TInvDM::SuggestedOrderQty(const QString& tagCode) {
    int minLevel = 0, maxLevel = 0, pack = 0;
    {
        // The block ends the statement before the two count queries below run.
        db::Stmt st = invDb().connection().prepare("select IvMinLevel, IvMaxLevel, IvStandardPack from "
                                                   "VuroInvPos where IvTagCode = ? order by rowid limit 1");
        st.bindAll({tagCode});
        if (!st.step()) return 0;
        minLevel = int(st.int64(0));
        maxLevel = int(st.int64(1));
        pack = int(st.int64(2));
    }
    // A missing or negative pack size counts as single items, which also keeps the division below
    // from dividing by zero.
    if (pack <= 0) pack = 1;
    const int total = OnHandCount(tagCode) + OnOrderCount(tagCode);
    if (total > minLevel) return 0;
    int q = maxLevel - total;
    // Rounds down to whole packs, so the order stays within the maximum unless less than one pack
    // fits. With minimum 20, maximum 100, pack 30 and a total of 15, 85 becomes 60; with a maximum
    // of 40, 25 rounds to 0 and becomes one pack of 30.
    if (pack != 1) {
        q = pack * (q / pack);
        if (q == 0) q = pack;
    }
    return q;
}

// Stops at the first series with a quantity to order. A database error ends in false, the same
// answer as when nothing needs ordering.
bool TInvDM::OrderNeeded() {
    try {
        // The codes are collected first so that the reading statement is closed before
        // SuggestedOrderQty runs its own queries.
        QStringList codes;
        {
            db::Stmt st = invDb().connection().prepare("select IvTagCode from VuroInvPos order by rowid");
            while (st.step())
                codes << st.text(0);
        }
        for (const QString& code : codes)
            if (SuggestedOrderQty(code) > 0) return true;
    } catch (const std::exception&) {
    }
    return false;
}

bool TInvDM::HasUnsentReceipts() {
    return invDb()
        .scalar("select 1 from VuroPos where IvPoNumber <> 99999999 and IvCount > 0 and "
                "(IvReceiptCount > 0 or IvForceClose = 1) and IvLineModFlag = 1 limit 1")
        .isValid();
}
