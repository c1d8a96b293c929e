/*
 * Clears finished and outdated records out of a company's databases. ArchiveFinishedDeals moves
 * finished deals from Regt to RegtPurge, or deletes them outright, depending on the station type;
 * PurgeRegistrations and PurgeTempTags later remove the archived rows by age, splitting them by
 * plate code. Inquiries, inventory and accounting status have purges of their own. The row loops
 * first collect the keys and then handle each one in its own transaction, so a database error is
 * logged and the next record still gets its turn.
 */
#include "shell/admin/tables/TDataMaintenance.h"

#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "core/config/TLogFile.h"
#include "core/config/TQELIniFile.h"
#include "host/InventoryServices.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"
#include "shell/admin/AccountingServices.h"

#include <QHash>

// Called, when set, with a step's name and its running count. Most calls follow a finished record,
// but "inventory-items" comes between the two deletes of a batch, while its transaction is still
// open.
void (*TDataMaintenance::StepHook)(const char*, int) = nullptr;

namespace {

const QString kApplication = QStringLiteral("APPLICATION");

QString cutOffText(int days)
{
    // The text form sorts by date, so the SQL can compare it with the stored dates directly. On 15
    // March 2024 with 30 days it gives 20240214, and a record of that very day is kept because the
    // purges test for strictly less.
    return plat::clock().now().addDays(-days).date().toString(QStringLiteral("yyyyMMdd"));
}

db::Database& tablesOf(const TCompany& company) { return db::Database::atPath(company.Folder); }

db::Database& inventoryOf(const TCompany& company)
{
    // The inventory database counts only when its alias exists and has a path; otherwise the
    // inventory tables are looked for in the company's own database.
    db::Database* inv = db::Database::findAlias(QLatin1String(db::Database::InventoryAlias));
    if (inv && !inv->path().isEmpty())
        return *inv;
    return tablesOf(company);
}

// Station types that archive (0 single, 2 central, 3 remote) or delete (1 F&I
// wireless, 4 counter service) their finished deals.
bool archives(int type) { return type == 0 || type == 2 || type == 3; }
// A type outside 0 to 4 fits neither test, and ArchiveFinishedDeals then leaves the deals alone.
bool deletes(int type) { return type == 1 || type == 4; }

// Makes a column name usable as an SQL identifier, doubling any quote inside it.
QString quote(const QString& name) { return QLatin1Char('"') + QString(name).replace('"', "\"\"") + QLatin1Char('"'); }

} // namespace

TDataMaintenance::TDataMaintenance(TLogFile& log) : log_(log) {}

void TDataMaintenance::logLine(const QString& text) { log_.WriteEntry(text, TLogLevel::Progress); }
void TDataMaintenance::logDbError(const QString& text)
{
    log_.WriteEntry(QStringLiteral("Database error: ") + text, TLogLevel::A);
}

int TDataMaintenance::PurgeDays(const QString& key, int absentDefault)
{
    TQELIniFile* ini = ConfigIniFile();
    if (!ini || !ini->ValueExists(kApplication, key))
        return absentDefault;
    return ini->ReadInteger(kApplication, key, absentDefault);
}

// Decides whether a finished deal stays in Regt instead of being archived. All the conditions must
// hold: the setting is on, the status is T, the plate code is listed, the notary date is late
// enough and the weight override is not 2.
bool TDataMaintenance::IsRetained(const QString& status, const QString& plateTagCode, const QString& notaryDate,
                                  const QString& weightOverride)
{
    if (!Settings || !Settings->RetainTrans() || status.trimmed() != QLatin1String("T"))
        return false;
    static const QStringList kinds{"N", "T", "W", "LR", "L", "D", "NR", "GT", "ST", "SS", "LG", "LL", "LF", "UN", "LS"};
    // Only the first two characters are compared, so a longer code starting with LR matches. The
    // one-letter kinds match only a code that is that single letter.
    if (!kinds.contains(plateTagCode.trimmed().left(2)))
        return false;
    const QString notary = notaryDate.trimmed();
    // Compared as yyyymmdd text: 20231231 is still too early, 20240101 is the first date that
    // passes.
    if (notary.isEmpty() || notary <= QLatin1String("20231231"))
        return false;
    return weightOverride.trimmed() != QLatin1String("2");
}

void TDataMaintenance::ArchiveFinishedDeals(const TCompany& company)
{
    db::Database& d = tablesOf(company);
    const int type = Settings ? Settings->StationType() : 0;
    int retained = 0;
    if (archives(type) || deletes(type)) {
        const QString filter =
            deletes(type)
                ? QStringLiteral("TransactionStatus IS NOT NULL AND trim(TransactionStatus) <> '' AND "
                                 "TransactionStatus <> 'I' AND TransactionStatus <> 'J'")
                : QStringLiteral("(TransactionStatus = 'T' OR TransactionStatus = 'X')");
        // The common columns of the deal and archive records.
        QStringList cols;
        // The copy names its columns on both sides, so the two tables may differ in column order.
        // A Regt field that the archive does not have is left out of the copy.
        const db::TableDef archive = db::SchemaOps::readTableDef(d, QStringLiteral("RegtPurge"));
        for (const db::FieldDef& f : db::SchemaOps::readTableDef(d, QStringLiteral("Regt")).fields)
            if (archive.field(f.name))
                cols << quote(f.name);
        const QString list = cols.join(QLatin1Char(','));
        const bool hasRegt2 = d.tableExists(QStringLiteral("Regt2"));

        // The candidates with their rowids, and the archive rows of the same
        // control numbers, found in one pass each (neither table is keyed on
        // Control). Each deal is then re-read by rowid and control inside its
        // own transaction, so a row another station changed meanwhile is
        // judged as it is then.
        struct Candidate {
            qint64 rowid;
            QString control;
        };
        QList<Candidate> candidates;
        // The whole list comes back as one text, so no cursor is open on Regt while its rows are
        // being deleted. Each line is the rowid, a tab and the control number, and an empty result
        // gives no candidates.
        const QString rows =
            d.scalar(QStringLiteral("SELECT group_concat(rowid || char(9) || Control, char(10)) FROM "
                                    "(SELECT rowid, Control FROM Regt WHERE %1 ORDER BY Control)")
                         .arg(filter))
                .toString();
        for (const QString& line : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int tab = line.indexOf(QLatin1Char('\t'));
            candidates.append({line.left(tab).toLongLong(), line.mid(tab + 1)});
        }
        // A control number can have several archive rows, hence a list for each.
        QHash<QString, QList<qint64>> archivedRows;
        if (archives(type) && !candidates.isEmpty()) {
            const QString old =
                d.scalar(QStringLiteral("SELECT group_concat(rowid || char(9) || Control, char(10)) FROM RegtPurge "
                                        "WHERE Control IN (SELECT Control FROM Regt WHERE %1)")
                             .arg(filter))
                    .toString();
            for (const QString& line : old.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const int tab = line.indexOf(QLatin1Char('\t'));
                archivedRows[line.mid(tab + 1)] << line.left(tab).toLongLong();
            }
        }
        int done = 0;
        for (const Candidate& c : candidates) {
            try {
                db::Transaction tx(d);
                // The fields come back as one tab-separated text: 0 status, 1 plate code, 2 notary
                // date, 3 weight override, 4 plate, 5 sticker, 6 unsticker, 7 trade title. Each is
                // coalesced because joining a single NULL would make the whole text NULL. The
                // numbers used below depend on this order.
                const QVariant row = d.scalar(
                    QStringLiteral("SELECT coalesce(TransactionStatus, '') || char(9) || coalesce(PlateTagCode, '') || char(9) "
                                   "|| coalesce(NotaryDate, '') || char(9) || coalesce(VehWeightOverride, '') || char(9) "
                                   "|| coalesce(PlateId, '') || char(9) || coalesce(StickerId, '') || char(9) "
                                   "|| coalesce(UnstickerId, '') || char(9) || coalesce(TradeTitle, '') FROM Regt "
                                   "WHERE rowid = ? AND Control = ? AND %1")
                        .arg(filter),
                    {c.rowid, c.control});
                // A deal leaving Regt gives back what the stock still holds
                // for it (items it was issued stay issued), as the entry
                // form's Delete does, in the same transaction.
                const auto giveBack = [&row, &c] {
                    const QStringList v = row.toString().split(QLatin1Char('\t'));
                    inventoryServices().GiveBackDeal(DealRowItems(v.value(4), v.value(5), v.value(6), v.value(1),
                                                                  v.value(7)),
                                                     c.control);
                };
                // No result means the deal is gone or no longer counts as finished, so it is left
                // untouched.
                if (row.isValid()) {
                    if (deletes(type)) {
                        giveBack();
                        if (hasRegt2)
                            d.execSql(QStringLiteral("DELETE FROM Regt2 WHERE Control = ?"), {c.control});
                        d.execSql(QStringLiteral("DELETE FROM Regt WHERE rowid = ?"), {c.rowid});
                    } else {
                        // Earlier archive copies go first, so archiving a deal again does not
                        // leave two rows for it. This happens for a retained deal as well, which
                        // then exists only in Regt.
                        for (qint64 old : archivedRows.value(c.control))
                            d.execSql(QStringLiteral("DELETE FROM RegtPurge WHERE rowid = ? AND Control = ?"), {old, c.control});
                        const QStringList v = row.toString().split(QLatin1Char('\t'));
                        if (IsRetained(v.value(0), v.value(1), v.value(2), v.value(3))) {
                            ++retained;
                        } else {
                            giveBack();
                            // The copy reads from Regt, so it has to run before the delete. The
                            // deal's Regt2 rows are removed without being archived.
                            d.execSql(QStringLiteral("INSERT INTO RegtPurge (%1) SELECT %1 FROM Regt WHERE rowid = ?").arg(list),
                                      {c.rowid});
                            if (hasRegt2)
                                d.execSql(QStringLiteral("DELETE FROM Regt2 WHERE Control = ?"), {c.control});
                            d.execSql(QStringLiteral("DELETE FROM Regt WHERE rowid = ?"), {c.rowid});
                        }
                    }
                }
                tx.commit();
            } catch (const db::Error& e) {
                logDbError(e.message());
            }
            // Counts the deals handled, including those that failed and were logged.
            ++done;
            if (StepHook)
                StepHook("archive", done);
        }
    }
    // Stored on every run, so a station that does not archive resets the count to 0.
    if (Settings)
        Settings->SetUnSubImgDealsCnt(company.QELCode, archives(type) ? retained : 0);
}

// Deletes the matching rows one by one and returns how many went. The table name and condition are
// pasted into the SQL, so callers pass fixed text there and put the values in the parameters.
int TDataMaintenance::purgeRows(const QString& folder, const QString& table, const QString& where,
                                const QVariantList& params)
{
    db::Database& d = db::Database::atPath(folder);
    db::Transaction tx(d);
    const QVariant all = d.scalar(
        QStringLiteral("SELECT group_concat(rowid) FROM (SELECT rowid FROM %1 WHERE %2 ORDER BY rowid)").arg(table, where),
        params);
    int deleted = 0;
    // The rowids arrive joined by commas, and no match gives an empty list. Each delete has an
    // inner transaction, so an error on one row is logged and the loop carries on.
    for (const QString& id : all.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        try {
            db::Transaction row(d);
            deleted += d.execSql(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table), {id.toLongLong()});
            row.commit();
        } catch (const db::Error& e) {
            logDbError(e.message());
        }
    }
    tx.commit();
    return deleted;
}

void TDataMaintenance::PurgeRegistrations(const TCompany& company)
{
    if (!archives(Settings ? Settings->StationType() : 0))
        return;
    const int n = PurgeDays(QStringLiteral("RegPurgeDays"), 30);
    logLine(QStringLiteral("Purging registration transactions greater than %1 days old from: %2").arg(n).arg(company.Folder));
    // The plate codes X and XI are left to PurgeTempTags, which has its own age limit. Without
    // coalesce a row with a NULL code would fail both comparisons and never be purged; a row with
    // a NULL DMVDate is kept.
    purgeRows(company.Folder, QStringLiteral("RegtPurge"),
              QStringLiteral("DMVDate < ? AND coalesce(PlateTagCode, '') <> 'X' AND coalesce(PlateTagCode, '') <> 'XI'"),
              {cutOffText(n)});
}

void TDataMaintenance::PurgeTempTags(const TCompany& company)
{
    if (!archives(Settings ? Settings->StationType() : 0))
        return;
    // The age comes from the settings rather than through PurgeDays, with 60 days when there are
    // no settings.
    const int n = Settings ? Settings->TempTagPurgeDays() : 60;
    logLine(QStringLiteral("Purging Temp Tag transactions greater than %1 days old from: %2").arg(n).arg(company.Folder));
    purgeRows(company.Folder, QStringLiteral("RegtPurge"), QStringLiteral("DMVDate < ? AND PlateTagCode IN ('X', 'XI')"),
              {cutOffText(n)});
}

// Runs for every station type, unlike the two purges of RegtPurge.
void TDataMaintenance::PurgeInquiries(const TCompany& company)
{
    const int n = PurgeDays(QStringLiteral("InquiryPurgeDays"), 30);
    logLine(QStringLiteral("Purging inquiry records greater than %1 days old from %2").arg(n).arg(company.Folder));
    purgeRows(company.Folder, QStringLiteral("InquiryArch"), QStringLiteral("DMVDate < ?"), {cutOffText(n)});
}

void TDataMaintenance::PurgeInventory(const TCompany& company)
{
    const int n = PurgeDays(QStringLiteral("InventoryPurgeDays"), 30);
    db::Database& d = inventoryOf(company);
    logLine(QStringLiteral("Purging inventory records greater than %1 days old from: %2").arg(n).arg(d.path()));
    const QDateTime now = plat::clock().now();
    const QDate cutOff = now.addDays(-n).date();
    const QDate d180 = now.addDays(-180).date();
    const int type = Settings ? Settings->StationType() : 0;
    // Tells which items of a batch may go. Station type 1 gives up everything not in status A,
    // including items without a status. The others give up M, D, R and T at any age, but P and V
    // only when last changed more than 180 days ago.
    const QString items =
        type == 1 ? QStringLiteral("IvMasterID = ? AND coalesce(IvStat, '') <> 'A'")
                  : QStringLiteral("IvMasterID = ? AND (IvStat IN ('M', 'D', 'R', 'T') OR "
                                   "(IvModDate < ? AND IvStat IN ('P', 'V')))");
    // Supplies one value per question mark in the condition above; only the second form has the
    // date, so both must be changed together.
    auto itemParams = [&](qint64 master) {
        return type == 1 ? QVariantList{master} : QVariantList{master, d180};
    };

    db::Transaction tx(d);
    // Only batches past the cut-off with nothing available, unassigned or assigned are considered,
    // a NULL counter being read as 0.
    const QVariant all = d.scalar(
        QStringLiteral("SELECT group_concat(MasterIdCode) FROM (SELECT MasterIdCode FROM IvMaster WHERE IvModDate < ? "
                       "AND coalesce(IvAvailable, 0) = 0 AND coalesce(IvUnassigned, 0) = 0 AND coalesce(IvAssigned, 0) = 0 "
                       "ORDER BY MasterIdCode)"),
        {cutOff});
    int done = 0;
    for (const QString& id : all.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qint64 master = id.toLongLong();
        try {
            db::Transaction batch(d);
            const int count = d.scalar(QStringLiteral("SELECT count(*) FROM IvDetail WHERE %1").arg(items), itemParams(master)).toInt();
            const int ivCount =
                d.scalar(QStringLiteral("SELECT coalesce(IvCount, 0) FROM IvMaster WHERE MasterIdCode = ?"), {master}).toInt();
            // A batch goes only when all its items may go. With IvCount 100 and 98 matching items
            // it stays complete; with 100 matching, the items are deleted first and then their
            // master row.
            if (count == ivCount) {
                d.execSql(QStringLiteral("DELETE FROM IvDetail WHERE %1").arg(items), itemParams(master));
                if (StepHook)
                    StepHook("inventory-items", done);
                d.execSql(QStringLiteral("DELETE FROM IvMaster WHERE MasterIdCode = ?"), {master});
            }
            batch.commit();
        } catch (const db::Error& e) {
            logDbError(e.message());
        }
        ++done;
        if (StepHook)
            StepHook("inventory", done);
    }
    tx.commit();
}

void TDataMaintenance::PurgeAccounting(const TCompany& company)
{
    // The accounting side supplies this purge as a callable that may be unset, so it is tested
    // along with the interface switch before the call.
    if (AccountingInterfaceEnabled() && Accounting().PurgePostingStatus)
        Accounting().PurgePostingStatus(company.QELCode, log_);
}
