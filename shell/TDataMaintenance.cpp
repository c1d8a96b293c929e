#include "shell/TDataMaintenance.h"

#include "core/TCompany.h"
#include "core/TGlobal.h"
#include "core/TLogFile.h"
#include "core/TQELIniFile.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"
#include "shell/AccountingServices.h"

void (*TDataMaintenance::StepHook)(const char*, int) = nullptr;

namespace {

const QString kApplication = QStringLiteral("APPLICATION");

QString cutOffText(int days)
{
    return plat::clock().now().addDays(-days).date().toString(QStringLiteral("yyyyMMdd"));
}

db::Database& tablesOf(const TCompany& company) { return db::Database::atPath(company.Folder); }

db::Database& inventoryOf(const TCompany& company)
{
    db::Database* inv = db::Database::findAlias(QLatin1String(db::Database::InventoryAlias));
    if (inv && !inv->path().isEmpty())
        return *inv;
    return tablesOf(company);
}

// Station types that archive (0 single, 2 central, 3 remote) or delete (1 F&I
// wireless, 4 counter service) their finished deals.
bool archives(int type) { return type == 0 || type == 2 || type == 3; }
bool deletes(int type) { return type == 1 || type == 4; }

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

bool TDataMaintenance::IsRetained(const QString& status, const QString& plateTagCode, const QString& notaryDate,
                                  const QString& weightOverride)
{
    if (!Settings || !Settings->RetainTrans() || status.trimmed() != QLatin1String("T"))
        return false;
    static const QStringList kinds{"N", "T", "W", "LR", "L", "D", "NR", "GT", "ST", "SS", "LG", "LL", "LF", "UN", "LS"};
    if (!kinds.contains(plateTagCode.trimmed().left(2)))
        return false;
    const QString notary = notaryDate.trimmed();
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
        const db::TableDef archive = db::SchemaOps::readTableDef(d, QStringLiteral("RegtPurge"));
        for (const db::FieldDef& f : db::SchemaOps::readTableDef(d, QStringLiteral("Regt")).fields)
            if (archive.field(f.name))
                cols << quote(f.name);
        const QString list = cols.join(QLatin1Char(','));
        const bool hasRegt2 = d.tableExists(QStringLiteral("Regt2"));

        QStringList controls;
        {
            // Candidates; each is re-read inside its own transaction.
            const QVariant all = d.scalar(QStringLiteral("SELECT group_concat(Control, char(9)) FROM "
                                                         "(SELECT Control FROM Regt WHERE %1 ORDER BY Control)")
                                              .arg(filter));
            if (!all.toString().isEmpty())
                controls = all.toString().split(QLatin1Char('\t'));
        }
        int done = 0;
        for (const QString& control : controls) {
            try {
                db::Transaction tx(d);
                const QVariant status =
                    d.scalar(QStringLiteral("SELECT TransactionStatus FROM Regt WHERE Control = ? AND %1").arg(filter),
                             {control});
                if (status.isValid()) {
                    if (deletes(type)) {
                        if (hasRegt2)
                            d.execSql(QStringLiteral("DELETE FROM Regt2 WHERE Control = ?"), {control});
                        d.execSql(QStringLiteral("DELETE FROM Regt WHERE Control = ?"), {control});
                    } else {
                        d.execSql(QStringLiteral("DELETE FROM RegtPurge WHERE Control = ?"), {control});
                        const QVariant plate = d.scalar(QStringLiteral("SELECT PlateTagCode FROM Regt WHERE Control = ?"), {control});
                        const QVariant notary = d.scalar(QStringLiteral("SELECT NotaryDate FROM Regt WHERE Control = ?"), {control});
                        const QVariant weight =
                            d.scalar(QStringLiteral("SELECT VehWeightOverride FROM Regt WHERE Control = ?"), {control});
                        if (IsRetained(status.toString(), plate.toString(), notary.toString(), weight.toString())) {
                            ++retained;
                        } else {
                            d.execSql(QStringLiteral("INSERT INTO RegtPurge (%1) SELECT %1 FROM Regt WHERE Control = ?").arg(list),
                                      {control});
                            if (hasRegt2)
                                d.execSql(QStringLiteral("DELETE FROM Regt2 WHERE Control = ?"), {control});
                            d.execSql(QStringLiteral("DELETE FROM Regt WHERE Control = ?"), {control});
                        }
                    }
                }
                tx.commit();
            } catch (const db::Error& e) {
                logDbError(e.message());
            }
            ++done;
            if (StepHook)
                StepHook("archive", done);
        }
    }
    if (Settings)
        Settings->SetUnSubImgDealsCnt(company.QELCode, archives(type) ? retained : 0);
}

int TDataMaintenance::purgeRows(const QString& folder, const QString& table, const QString& where,
                                const QVariantList& params)
{
    db::Database& d = db::Database::atPath(folder);
    db::Transaction tx(d);
    const QVariant all = d.scalar(
        QStringLiteral("SELECT group_concat(rowid) FROM (SELECT rowid FROM %1 WHERE %2 ORDER BY rowid)").arg(table, where),
        params);
    int deleted = 0;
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
    purgeRows(company.Folder, QStringLiteral("RegtPurge"),
              QStringLiteral("DMVDate < ? AND coalesce(PlateTagCode, '') <> 'X' AND coalesce(PlateTagCode, '') <> 'XI'"),
              {cutOffText(n)});
}

void TDataMaintenance::PurgeTempTags(const TCompany& company)
{
    if (!archives(Settings ? Settings->StationType() : 0))
        return;
    const int n = Settings ? Settings->TempTagPurgeDays() : 60;
    logLine(QStringLiteral("Purging Temp Tag transactions greater than %1 days old from: %2").arg(n).arg(company.Folder));
    purgeRows(company.Folder, QStringLiteral("RegtPurge"), QStringLiteral("DMVDate < ? AND PlateTagCode IN ('X', 'XI')"),
              {cutOffText(n)});
}

void TDataMaintenance::PurgeInquiries(const TCompany& company)
{
    const int n = PurgeDays(QStringLiteral("InquiryPurgeDays"), 30);
    logLine(QStringLiteral("Purging inquiry records greater than %1 days old) from %2").arg(n).arg(company.Folder));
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
    const QString items =
        type == 1 ? QStringLiteral("IvMasterID = ? AND coalesce(IvStat, '') <> 'A'")
                  : QStringLiteral("IvMasterID = ? AND (IvStat IN ('M', 'D', 'R', 'T') OR "
                                   "(IvModDate < ? AND IvStat IN ('P', 'V')))");
    auto itemParams = [&](qint64 master) {
        return type == 1 ? QVariantList{master} : QVariantList{master, d180};
    };

    db::Transaction tx(d);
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
    if (AccountingInterfaceEnabled() && Accounting().PurgePostingStatus)
        Accounting().PurgePostingStatus(company.QELCode, log_);
}
