/*
 * Moves temporary-tag values out of columns they shared with other data, by SQL updates that copy
 * and clear in one statement. Each update demands a blank target and a value to move, so a moved
 * row no longer matches and a repeated run changes nothing. MoveFromLesseeColumns belongs before
 * MoveTransferTagFromPlate on the same table, because the latter reads the current status the
 * former fills in.
 */
#include "core/data/TempTagColumns.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace {

// An empty text column: NULL, or blank text written around the table layer.
QString blank(const char* column) { return QStringLiteral("coalesce(%1, '') = ''").arg(QLatin1String(column)); }

} // namespace

namespace TempTagColumns {

int MoveFromLesseeColumns(db::Database& database, const QString& table) {
    if (!database.tableExists(table))
        return 0;
    const QString tempTag = QStringLiteral("PlateTagCode in ('X', 'XI')");
    // The right-hand sides of an SQL update read the row as it was before, so the value is copied
    // although the same statement sets its source to null.
    db::Query status(database);
    status.setSql(QStringList{
        QStringLiteral("update %1 set %2 = Lease2NameType, Lease2NameType = null").arg(table, CurrentStatus),
        QStringLiteral("where %1 and %2").arg(tempTag, blank(CurrentStatus)),
        QStringLiteral("and Lease2NameType in ('1', '2', '3', '4', '5', '6', '7', '8')")});
    int changed = status.execSql();
    // Report and jurisdiction move as a pair: both targets must be blank and at least one source
    // filled. A jurisdiction of 16 characters keeps both where they are.
    db::Query police(database);
    police.setSql(QStringList{
        QStringLiteral("update %1 set %2 = Lease2MiddleName, %3 = Lease2FirstName,").arg(table, PoliceReport,
                                                                                        PoliceJurisdiction),
        QStringLiteral("Lease2MiddleName = null, Lease2FirstName = null"),
        QStringLiteral("where %1 and %2 and %3").arg(tempTag, blank(PoliceReport), blank(PoliceJurisdiction)),
        QStringLiteral("and coalesce(LeaseNames, '') <> '2' and %1").arg(blank("Lease2Name")),
        QStringLiteral("and not (%1 and %2)").arg(blank("Lease2MiddleName"), blank("Lease2FirstName")),
        QStringLiteral("and length(coalesce(Lease2FirstName, '')) <= 15")});
    changed += police.execSql();
    // The glob takes exactly two capital letters: "NY" moves, while "19800101" and "ny" stay.
    db::Query licence(database);
    licence.setSql(QStringList{
        QStringLiteral("update %1 set %2 = Lease2DOB, Lease2DOB = null").arg(table, CoOwnerLicence),
        QStringLiteral("where %1 and %2 and Lease2DOB glob '[A-Z][A-Z]'").arg(tempTag, blank(CoOwnerLicence)),
        QStringLiteral("and coalesce(Own1Type, '') <> 'L' and coalesce(LeaseNames, '') <> '2' and %1")
            .arg(blank("Lease2Name"))});
    changed += licence.execSql();
    // The sum is per update, so a row that two of them changed counts twice.
    return changed;
}

int MoveTransferTagFromPlate(db::Database& company) {
    if (!company.tableExists(QStringLiteral("Regt")))
        return 0;
    // A Plate equal to OwnA2Suffix is the deal's own offline tag and stays; with OwnA2Suffix blank
    // or different, Plate moves to the transfer tag.
    db::Query move(company);
    move.setSql(QStringList{
        QStringLiteral("update Regt set %1 = Plate, Plate = null").arg(TransferTag),
        QStringLiteral("where PlateTagCode in ('X', 'XI') and %1 and %2").arg(blank(TransferTag), blank(CurrentStatus)),
        QStringLiteral("and not (%1) and (%2 or TransactionStatus in ('I', 'J', 'N', 'O'))")
            .arg(blank("Plate"), blank("TransactionStatus")),
        QStringLiteral("and (%1 or OwnA2Suffix <> Plate)").arg(blank("OwnA2Suffix"))});
    return move.execSql();
}

} // namespace TempTagColumns
