/*
 * Keeps the stock levels in VuroInvPos, writing straight to the table by SQL and then refreshing
 * the data module's dataset if it is open, so that the two do not drift apart. The exit checks
 * touch no table: they correct the text passed in and return a message and a focus target. Save
 * stores its numbers without repeating those checks, so rows with unusable levels stay until
 * CleanUp removes them.
 */
#include "inventory/orders/PoLevelsModel.h"

#include "core/forms/validation/TValControlItem.h"
#include "inventory/stock/InvDatabases.h"
#include "inventory/stock/InvShell.h"
#include "inventory/stock/TInvDM.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"

namespace {
// toInt gives 0 for text that is not a whole number, so "abc" and "1,000" both count as 0 in the
// exit checks.
int number(const QString& text) { return text.trimmed().toInt(); }
} // namespace

PoLevelsModel::PoLevelsModel(TInvDM& dm) : dm_(dm) {}

void PoLevelsModel::refreshTable() const {
    if (dm_.VuroInvPosTbl.active()) dm_.VuroInvPosTbl.refresh();
}

void PoLevelsModel::showOrderNeeded() const {
    if (InvHooks().showOrderNeeded) InvHooks().showOrderNeeded(dm_.OrderNeeded());
}

QList<PoLevelRow> PoLevelsModel::Rows() const {
    QList<PoLevelRow> rows;
    db::Stmt st = invDb().connection().prepare(
        "select IvTagCode, IvDescription, coalesce(IvMinLevel, 0), coalesce(IvMaxLevel, 0), "
        "coalesce(IvStandardPack, 0) from VuroInvPos order by rowid");
    while (st.step())
        rows << PoLevelRow{st.text(0), st.text(1), int(st.int64(2)), int(st.int64(3)), int(st.int64(4))};
    return rows;
}

bool PoLevelsModel::HasRows() const { return invDb().scalar("select 1 from VuroInvPos limit 1").isValid(); }

int PoLevelsModel::CleanUp() {
    // A row fresh from AddSeries (0, 0, pack 1) matches too and goes unless levels are saved
    // first. Minimum 5 with maximum 0 falls under the second condition; 0 with 10 stays.
    const int removed = invDb().execSql(
        "delete from VuroInvPos where (coalesce(IvMinLevel, 0) <= 0 and coalesce(IvMaxLevel, 0) <= 0) or "
        "coalesce(IvMaxLevel, 0) < coalesce(IvMinLevel, 0)");
    refreshTable();
    if (removed > 0) showOrderNeeded();
    return removed;
}

QList<PoSeries> PoLevelsModel::AddableSeries() const {
    QList<PoSeries> out;
    // IvSelect is read through the base database and VuroInvPos through invDb(), so each tag code
    // is looked up separately instead of joined.
    db::Stmt st = db::Database::dbBase().connection().prepare(
        "select IvTagCode, IvDescription from IvSelect where coalesce(IvbeginTemplate, '') <> '' "
        "order by IvSelectIdCode");
    while (st.step()) {
        const QString tag = st.text(0);
        if (!invDb().scalar("select 1 from VuroInvPos where IvTagCode = ? limit 1", {tag}).isValid())
            out << PoSeries{tag, st.text(1)};
    }
    return out;
}

bool PoLevelsModel::AddSeries(const PoSeries& series) {
    if (series.tagCode.isEmpty()) return false;
    const int added = invDb().execSql(
        "insert into VuroInvPos (IvTagCode, IvDescription, IvMinLevel, IvMaxLevel, IvStandardPack) "
        "select ?, ?, 0, 0, 1 where not exists (select 1 from VuroInvPos where IvTagCode = ?)",
        {series.tagCode, series.description, series.tagCode});
    refreshTable();
    return added > 0;
}

void PoLevelsModel::Save(const QString& tagCode, int minLevel, int maxLevel, int standardPack) {
    invDb().execSql("update VuroInvPos set IvMinLevel = ?, IvMaxLevel = ?, IvStandardPack = ? where IvTagCode = ?",
                    {minLevel, maxLevel, standardPack, tagCode});
    refreshTable();
    showOrderNeeded();
}

void PoLevelsModel::DeleteRow(const QString& tagCode) {
    invDb().execSql("delete from VuroInvPos where IvTagCode = ?", {tagCode});
    refreshTable();
    showOrderNeeded();
}

PoLevelsModel::Check PoLevelsModel::MinimumExit(QString& minText, const QString& maxText, bool towardsDelete) {
    if (minText.trimmed().isEmpty()) minText = QStringLiteral("0");
    if (towardsDelete) return {};
    const int minimum = number(minText), maximum = number(maxText);
    // Only a maximum of 1 or more can conflict: 20 against 10 gives the message, 10 against 10
    // passes.
    if (maximum >= 1 && maximum < minimum) return {QLatin1String(MinText), Focus::Maximum};
    // Minimum 5 with maximum 0 is taken as not finished: no message, the focus just goes on to the
    // maximum.
    if (minText.trimmed() != QLatin1String("0") && maximum == 0) return {QString(), Focus::Maximum};
    return {};
}

PoLevelsModel::Check PoLevelsModel::MaximumExit(const QString& minText, QString& maxText, bool towardsDelete) {
    if (maxText.trimmed().isEmpty()) maxText = QStringLiteral("0");
    if (towardsDelete) return {};
    // Here a maximum of 0 is no excuse: minimum 5 with maximum 0 gives the message. Equal levels
    // pass.
    if (number(maxText) < number(minText)) return {QLatin1String(MaxText), Focus::Minimum};
    return {};
}

TValStatus PoLevelsModel::LevelStatus(const QString& text) { return TValControlItem::BlankTextStatus(text); }
