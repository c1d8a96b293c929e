/*
 * Keeps the purchase order being drafted as rows of VuroPosWip, so the draft lives in the
 * inventory database and not in this object. Open tidies the leftover rows and adds series with a
 * suggested quantity; add, count and delete calls then change the draft until Send passes it to a
 * callback. New rows enter through insertRow, which has FillRow work out their figures. Both leave
 * the refresh of the data module's table to their callers, so a new caller must end with
 * refreshTable.
 */
#include "inventory/orders/PoCreateModel.h"

#include "core/config/TGlobal.h"
#include "core/forms/validation/TValControlItem.h"
#include "inventory/stock/InvDatabases.h"
#include "inventory/stock/InvShell.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/orders/WindowDisabledGuard.h"
#include "platform/UiServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"

PoCreateModel::PoCreateModel(TInvDM& dm) : dm_(dm) {}

// Any other index, such as the -1 StoredType gives without settings, yields an empty letter, for
// which AddableSeries offers nothing.
QString PoCreateModel::TypeLetter(int inventoryType) {
    switch (inventoryType) {
    case 0: return QStringLiteral("B");
    case 1: return QStringLiteral("Y");
    case 2: return QStringLiteral("V");
    default: return QString();
    }
}

// The SQL here writes past the data module's table object, so an open table has to be re-read to
// show the change.
void PoCreateModel::refreshTable() const {
    if (dm_.VuroPosWipTbl.active()) dm_.VuroPosWipTbl.refresh();
}

QList<PoWipRow> PoCreateModel::Rows() const {
    QList<PoWipRow> rows;
    db::Stmt st = invDb().connection().prepare(
        "select IvTagCode, IvDescription, coalesce(IvQtyOnHand, 0), coalesce(IvQtyOnOrder, 0), "
        "coalesce(IvMinLevel, 0), coalesce(IvMaxLevel, 0), coalesce(IvCount, 0) from VuroPosWip order by rowid");
    while (st.step())
        rows << PoWipRow{st.text(0),       st.text(1),       int(st.int64(2)), int(st.int64(3)),
                         int(st.int64(4)), int(st.int64(5)), int(st.int64(6))};
    return rows;
}

bool PoCreateModel::HasRows() const { return invDb().scalar("select 1 from VuroPosWip limit 1").isValid(); }

bool PoCreateModel::HasRow(const QString& tagCode) const {
    return invDb().scalar("select 1 from VuroPosWip where IvTagCode = ? limit 1", {tagCode}).isValid();
}

// An unknown tag code gives a default row, recognisable by its empty tagCode.
PoWipRow PoCreateModel::Row(const QString& tagCode) const {
    for (const PoWipRow& r : Rows())
        if (r.tagCode == tagCode) return r;
    return {};
}

// If a series has several stock rows, the lowest rowid decides. The found flag lets CheckQuantity
// tell missing levels from levels of zero.
PoLevels PoCreateModel::Levels(const QString& tagCode) const {
    PoLevels levels;
    db::Stmt st = invDb().connection().prepare(
        "select coalesce(IvMinLevel, 0), coalesce(IvMaxLevel, 0), coalesce(IvStandardPack, 0) from VuroInvPos "
        "where IvTagCode = ? order by rowid limit 1");
    st.bindAll({tagCode});
    if (st.step()) {
        levels.found = true;
        levels.minLevel = int(st.int64(0));
        levels.maxLevel = int(st.int64(1));
        levels.standardPack = int(st.int64(2));
    }
    return levels;
}

QList<PoSeries> PoCreateModel::Series() const {
    QList<PoSeries> out;
    db::Stmt st = baseDb().connection().prepare(
        "select IvTagCode, IvDescription, IvTagType from IvSelect order by IvSelectIdCode");
    while (st.step())
        out << PoSeries{st.text(0), st.text(1)};
    return out;
}

// Stock figures and levels are overwritten on each call, but the order quantity only while it is
// null or zero. A row with IvCount 12 keeps 12 even if the suggestion is now 20; a row with 0
// becomes 20.
void PoCreateModel::FillRow(const QString& tagCode) {
    const PoLevels levels = Levels(tagCode);
    invDb().execSql("update VuroPosWip set IvQtyOnHand = ?, IvQtyOnOrder = ?, IvMinLevel = ?, IvMaxLevel = ? "
                    "where IvTagCode = ?",
                    {dm_.OnHandCount(tagCode), dm_.OnOrderCount(tagCode), levels.minLevel, levels.maxLevel,
                     tagCode});
    if (invDb()
            .scalar("select 1 from VuroPosWip where IvTagCode = ? and coalesce(IvCount, 0) = 0", {tagCode})
            .isValid())
        invDb().execSql("update VuroPosWip set IvCount = ? where IvTagCode = ? and coalesce(IvCount, 0) = 0",
                        {dm_.SuggestedOrderQty(tagCode), tagCode});
}

void PoCreateModel::RefillAll() {
    for (const PoWipRow& r : Rows())
        FillRow(r.tagCode);
    refreshTable();
}

void PoCreateModel::DeleteZeroRows() {
    invDb().execSql("delete from VuroPosWip where coalesce(IvCount, 0) = 0");
    refreshTable();
}

// Zero rows go first, because refilling would leave those without a suggestion in the draft. One
// that does have a suggestion can come back through AddSuggested. The result counts only the rows
// added, not the ones refilled.
int PoCreateModel::Open() {
    DeleteZeroRows();
    RefillAll();
    return AddSuggested();
}

// True only when a row was really added. It starts with a count of 0, which is what makes FillRow
// put in the suggested quantity.
bool PoCreateModel::insertRow(const QString& tagCode, const QString& description) {
    if (tagCode.isEmpty() || description.isEmpty()) return false;
    // One statement: a row another station added in the meantime is not doubled.
    const int added = invDb().execSql(
        "insert into VuroPosWip (IvTagCode, IvDescription, IvQtyOnHand, IvQtyOnOrder, IvMinLevel, IvMaxLevel, "
        "IvCount) select ?, ?, 0, 0, 0, 0, 0 where not exists (select 1 from VuroPosWip where IvTagCode = ?)",
        {tagCode, description, tagCode});
    if (added == 0) return false;
    FillRow(tagCode);
    return true;
}

int PoCreateModel::AddSuggested() {
    int added = 0;
    for (const PoSeries& s : Series())
        if (dm_.SuggestedOrderQty(s.tagCode) > 0 && insertRow(s.tagCode, s.description)) ++added;
    refreshTable();
    ShowOrderNeeded();
    return added;
}

// Unlike AddSuggested, this takes each tag code found in IvMaster whatever its suggestion, so rows
// may come in with a quantity of 0.
int PoCreateModel::AddAllBatched() {
    QList<PoSeries> batched;
    {
        // The inner block ends the read statement before the inserts start on the same database.
        db::Stmt st = invDb().connection().prepare(
            "select IvTagCode, IvDescription, min(MasterIdCode) from IvMaster where coalesce(IvTagCode, '') <> '' "
            "group by IvTagCode order by 3");
        while (st.step())
            batched << PoSeries{st.text(0), st.text(1)};
    }
    int added = 0;
    for (const PoSeries& s : batched)
        if (insertRow(s.tagCode, s.description)) ++added;
    refreshTable();
    ShowOrderNeeded();
    return added;
}

QList<PoSeries> PoCreateModel::AddableSeries(const QString& typeLetter) const {
    QList<PoSeries> out;
    // Every string starts with an empty one, so without this exit an unknown type would offer all
    // series not yet in the draft.
    if (typeLetter.isEmpty()) return out;
    db::Stmt st = baseDb().connection().prepare(
        "select IvTagCode, IvDescription, IvTagType from IvSelect order by IvSelectIdCode");
    while (st.step())
        if (st.text(2).startsWith(typeLetter) && !HasRow(st.text(0))) out << PoSeries{st.text(0), st.text(1)};
    return out;
}

bool PoCreateModel::AddSeries(const PoSeries& series) {
    const bool added = insertRow(series.tagCode, series.description);
    refreshTable();
    ShowOrderNeeded();
    return added;
}

// Looks at all types, so it can be true while AddableSeries has nothing for the chosen type.
bool PoCreateModel::CanAddItem() const {
    for (const PoSeries& s : Series())
        if (!HasRow(s.tagCode)) return true;
    return false;
}

bool PoCreateModel::CanSend() const {
    return invDb().scalar("select 1 from VuroPosWip where IvCount > 0 limit 1").isValid();
}

// Stores the count unchecked; CheckQuantity is a separate call to make beforehand.
void PoCreateModel::SetCount(const QString& tagCode, int count) {
    invDb().execSql("update VuroPosWip set IvCount = ? where IvTagCode = ?", {count, tagCode});
    refreshTable();
    ShowOrderNeeded();
}

void PoCreateModel::DeleteRow(const QString& tagCode) {
    invDb().execSql("delete from VuroPosWip where IvTagCode = ?", {tagCode});
    refreshTable();
    ShowOrderNeeded();
}

void PoCreateModel::DeleteAll() {
    invDb().execSql("delete from VuroPosWip");
    refreshTable();
    ShowOrderNeeded();
}

// A series without levels passes unchecked. The maximum only warns, and only on the OK button:
// with a maximum of 20, 24 warns unless 24 is exactly the suggested quantity.
PoCreateModel::QtyCheck PoCreateModel::CheckQuantity(const QString& tagCode, int count, ExitTarget target) const {
    QtyCheck check;
    const PoLevels levels = Levels(tagCode);
    if (!levels.found) return check;
    // With a pack of 12, 30 leaves 6 over and fails, while 36 and 0 pass. On the way to the delete
    // button the error is dropped, but the maximum is still skipped.
    if (levels.standardPack > 1 && count % levels.standardPack != 0) {
        if (target != ExitTarget::DeleteItem)
            check.error = QLatin1String(PackErrorText) + QString::number(levels.standardPack);
        return check;
    }
    // A maximum of 1 is never enforced.
    if (levels.maxLevel > 1 && count > levels.maxLevel && count != dm_.SuggestedOrderQty(tagCode) &&
        target == ExitTarget::OkButton)
        check.warning = QLatin1String(MaxWarningText) + QString::number(levels.maxLevel);
    return check;
}

int PoCreateModel::StoredType() const { return Settings ? Settings->POInventoryType() : -1; }

// Changing the type empties a draft that has rows, after a confirmation. False means the clerk
// declined and both draft and stored type are untouched.
bool PoCreateModel::ChangeType(int newType) {
    if (newType != StoredType() && HasRows()) {
        if (plat::ui().ask(QLatin1String(TypeChangeText), plat::MsgIcon::Error, plat::BtnOk | plat::BtnCancel,
                           plat::BtnOk) != plat::BtnOk)
            return false;
        DeleteAll();
    }
    if (Settings) Settings->SetPOInventoryType(newType);
    return true;
}

// Returns the number sendOrder wrote into its argument. It is empty when no rows were left to send
// or the callback set none.
QString PoCreateModel::Send(const std::function<void(QString&)>& sendOrder,
                            const std::function<void(bool)>& enableWindow) {
    QString poNumber;
    DeleteZeroRows();
    if (!HasRows()) return poNumber;
    {
        // The guard lives only for the sendOrder call and is gone before the table is re-read.
        WindowDisabled guard(enableWindow);
        sendOrder(poNumber);
    }
    refreshTable();
    if (!poNumber.isEmpty()) ShowOrderNeeded();
    return poNumber;
}

void PoCreateModel::ShowOrderNeeded() const {
    if (InvHooks().showOrderNeeded) InvHooks().showOrderNeeded(dm_.OrderNeeded());
}

TValStatus PoCreateModel::QuantityStatus(const QString& text) { return TValControlItem::BlankTextStatus(text); }
