/*
 * Walks the stored bounds of one tag code's batches and stops at the first batch that overlaps the
 * given range.
 */
#include "inventory/stock/OverlapsExisting.h"

#include "inventory/stock/SerialTemplates.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"

namespace inv {

bool OverlapsExisting(const QString& tagCode, const QString& low, const QString& high, int exceptMasterId) {
    db::Stmt st = db::Database::inventory().connection().prepare(
        "select IvSerialLow, IvSerialHigh from IvMaster where IvTagCode = ? and MasterIdCode <> ?");
    st.bindAll({tagCode, exceptMasterId});
    while (st.step()) {
        // A NULL bound reads as an empty serial, which sorts before any serial with a letter or
        // digit.
        const QString l = st.isNull(0) ? QString() : st.text(0);
        const QString h = st.isNull(1) ? QString() : st.text(1);
        if (RangesOverlap(low, high, l, h)) return true;
    }
    return false;
}

} // namespace inv
