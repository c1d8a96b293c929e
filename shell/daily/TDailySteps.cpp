#include "shell/daily/TDailySteps.h"

#include "core/config/TGlobal.h"
#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/config/TextLines.h"
#include "core/MainWindowServices.h"
#include "core/data/TCompany.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/HostSession.h"
#include "host/exchange/TCacheValues.h"
#include "host/workflow/recovery/TRecovery.h"
#include "host/workflow/transmit/TransmitRunLock.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/orders/TInvPoComm.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "printing/hub/TdmReport.h"
#include "shell/admin/AccountingServices.h"
#include "shell/admin/backup/CompanyArchive.h"
#include "shell/admin/backup/TRestoBacForm.h"
#include "shell/admin/tables/TDataMaintenance.h"
#include "shell/admin/tables/TFilePurge.h"
#include "shell/admin/tables/TTableRepair.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

DailyUpdaters& RegisteredDailyUpdaters() {
    static DailyUpdaters updaters;
    return updaters;
}

namespace {

QString companyName() { return ActiveCompany ? ActiveCompany->Name1 : QString(); }

QString companyFolder() { return ActiveCompany ? ActiveCompany->Folder : QString(); }

// A night that could not fetch the company's days keeps the first of them
// for the next night: the station's last processed date it started from
// moves on with the night's success.
void keepFirstUnfetchedDay(const QString& companyCode, const QDate& firstUnfetched) {
    if (firstUnfetched.isValid() && !Settings->RecoveriesFetchedThrough(companyCode).isValid())
        Settings->SetRecoveriesFetchedThrough(companyCode, firstUnfetched.addDays(-1));
}

// The program's one purchase-order conversation of the nightly run.
TInvPoComm& poComm() {
    static std::unique_ptr<TInvPoComm> comm;
    if (!comm)
        comm = std::make_unique<TInvPoComm>();
    return *comm;
}

} // namespace

QList<DailyCompany> TDailySteps::Companies() {
    QStringList names;
    QList<int> ids;
    ActiveCompany->ListCompanies(names, ids);
    QList<DailyCompany> list;
    for (int i = 0; i < names.size() && i < ids.size(); ++i)
        list.append({ids[i], names[i]});
    return list;
}

void TDailySteps::LoadCompany(int companyId) { ActiveCompany->Visit(companyId); }

bool TDailySteps::OvernightDone() { return ActiveCompany->GetOvernightDone(); }

void TDailySteps::SetCompletionFlags(const QList<QPair<int, bool>>& flags) {
    db::Database& base = db::Database::atPath(AppPaths->DataDir);
    db::Transaction tx(base);
    for (const auto& [id, done] : flags)
        base.execSql(QStringLiteral("UPDATE Company SET OvernightDone = ? WHERE CompanyId = ?"), {done, id});
    tx.commit();
}

void TDailySteps::CloseTables() {
    if (InvDM) {
        InvDM->CloseInventoryTables();
        InvDM->CloseOrderTables();
    }
    AccountingCloseTables();
}

bool TDailySteps::Backup(const QString& processDate, bool final, TLogFile& log) {
    log.WriteEntry((final ? QStringLiteral("Doing final database backup for %1")
                          : QStringLiteral("Doing initial database backup for %1"))
                       .arg(companyName()));
    const QString archive = companyFolder() + QStringLiteral("/Backup/") + processDate +
                            (final ? QStringLiteral("post.zip") : QStringLiteral("pre.zip"));
    // The clerk's own writer: off the window thread, its window showing the
    // progress above the night's, its files skipped in the error log, no
    // message box.
    TRestoBacForm form(QApplication::activeModalWidget(), [](const QString& line) { MainWindow().LogError(line); });
    form.ShowMessages = false;
    const bool ok = form.Backup(archive, CompanyArchive::Place::CompanyBackupFolder);
    if (!ok)
        log.WriteEntry(form.LastError, TLogLevel::Error);
    log.WriteEntry(final ? QStringLiteral("Final backup complete") : QStringLiteral("Initial backup complete"));
    return ok;
}

bool TDailySteps::CheckIntegrity(TLogFile& log) {
    bool ok = false;
    try {
        TTableRepair repair;
        repair.Log = &log;
        repair.SetRepairTempPath(companyFolder() + QStringLiteral("/Repair"));
        log.WriteEntry(QStringLiteral("Doing table maintenance for %1").arg(companyName()));
        repair.SetAltSourceDirectory(AppPaths->DataBaseDir);
        repair.SetSourceDirectory(companyFolder());
        ok = repair.FixAll();
        if (InvDM)
            InvDM->Resync();
    } catch (const std::exception& e) {
        log.WriteEntry(QString::fromUtf8(e.what()), TLogLevel::Error);
        ok = false;
    }
    log.WriteEntry(QStringLiteral("Table maintenance complete."));
    return ok;
}

bool TDailySteps::HostOpen() {
    // The night opens a session of its own: the clerk's log-on it would go on
    // with may be many hours old, its session long ended at the host. The
    // cache logs on again with the clerk's identity; during the night that
    // closes the session and opens it again in the night's mode.
    const QString code = ActiveCompany->QELCode;
    const bool loggedOn = CacheValues().Authenticate({}, {}, {}, {}, {});
    if (loggedOn && InDailyProcessing && HostCode() == code.left(8))
        return true;
    if (::HostOpen(code, 1) == 0)
        return true;
    if (!loggedOn) {
        HostCallGuard guard;
        const QString refusal = hostLink().GetLastRefusal().trimmed();
        throw std::runtime_error(QStringLiteral("the host refused the night's log-on%1")
                                     .arg(refusal.isEmpty() ? QString() : QStringLiteral(": ") + refusal)
                                     .toStdString());
    }
    return false;
}

void TDailySteps::HostClose() { ::HostClose(); }

QDate TDailySteps::FirstUnfetchedDay(const QDate& fetchedThrough, const QDate& lastProcessed) {
    return fetchedThrough.isValid() ? fetchedThrough.addDays(1) : lastProcessed;
}

bool TDailySteps::RunRecoveryList(const QString& listFile, int stationType, const QDate& today,
                                  const QDate& firstUnfetched, RecoveryIo& io, TLogFile& log) {
    log.WriteEntry(QStringLiteral("Obtaining list of transactions from Qel host"));
    const QString todayText = today.toString(QStringLiteral("yyyyMMdd"));
    QStringList list;
    if (QFileInfo::exists(listFile)) {
        for (const QString& line : TextLines::Read(listFile))
            if (!line.trimmed().isEmpty())
                list << line.trimmed();
        if (!list.isEmpty() && list.first() != todayText)
            list.clear();
    }
    bool obtained = true;
    // The host lists the deals of the days not fetched yet through
    // yesterday; a company whose days were fetched through yesterday has no
    // such day to ask for.
    const QDate lastDay = today.addDays(-1);
    const bool daysToAsk = !firstUnfetched.isValid() || firstUnfetched <= lastDay;
    if (list.isEmpty()) {
        if (daysToAsk)
            obtained = io.requestList(list, firstUnfetched, lastDay);
        else
            log.WriteEntry(QStringLiteral("The transactions through yesterday were recovered on an earlier run"));
        list.prepend(todayText);
        if (!obtained)
            log.WriteEntry(QStringLiteral("The list of transactions to recover could not be obtained from the Qel host"),
                           TLogLevel::Error);
    }
    bool ok = false;
    if (obtained) {
        if (stationType == 3) {
            for (int i = int(list.size()) - 1; i >= 1; --i) {
                if (io.discard && io.discard(list[i])) {
                    log.WriteEntry(QStringLiteral("Discarding existing control number: ") + list[i]);
                    list.removeAt(i);
                }
            }
        }
        // The list on disk first: from here a cut-off run resumes with it.
        TRecovery::SavePendingList(list, listFile);
        const QStringList controls = list.mid(1);
        if (controls.isEmpty()) {
            io.refill({});
            log.WriteEntry(QStringLiteral("Clearing REGTCOMM for: ") + io.tableName);
            log.WriteEntry(QStringLiteral("No control numbers remaining in RLST.  Skipping RCVRs."));
            ok = true;
        } else {
            log.WriteEntry(QStringLiteral("Clearing REGTCOMM for: ") + io.tableName);
            io.refill(controls);
            log.WriteEntry(QStringLiteral("Adding %1 control numbers to REGTCOMM for: %2")
                               .arg(controls.size())
                               .arg(io.tableName));
            log.WriteEntry(QStringLiteral("Processing transaction list from Qel host"));
            log.WriteEntry(QStringLiteral("Contacting Qel Host to Obtain RCVRs to update REGT for: ") + io.tableName);
            ok = !io.send(&list);
        }
        TRecovery::SavePendingList(list, listFile);
    }
    return ok;
}

void TDailySteps::RefillRecoveryRequests(const QString& companyFolder, const QStringList& controls) {
    db::Database& d = db::Database::atPath(companyFolder);
    db::Transaction tx(d);
    d.execSql(QStringLiteral("DELETE FROM RegtComm"));
    db::Table comm(d, QStringLiteral("RegtComm"));
    comm.open();
    for (const QString& control : controls) {
        TRecovery::AppendRequestRow(comm, control);
        comm.edit();
        comm["Mark"].setAsString(QStringLiteral("X"));
        comm.post();
    }
    comm.close();
    tx.commit();
}

bool TDailySteps::HostCommunications(int stationType, TLogFile& log, QStringList& changedDeals) {
    SetHostCode(ActiveCompany->QELCode);
    const QString folder = companyFolder();
    RecoveryIo io;
    io.tableName = folder + QStringLiteral("/RegtComm.DB");
    io.requestList = [](QStringList& controls, const QDate& from, const QDate& to) {
        return TRecovery::RequestRecoveryList(QStringLiteral("A"), controls, false, from, to);
    };
    io.discard = [folder](const QString& control) {
        return db::Database::atPath(folder)
                   .scalar(QStringLiteral("SELECT count(*) FROM Regt WHERE Control = ? AND TransactionStatus = 'T' "
                                          "AND VehWeightOverride = '2'"),
                           {control})
                   .toInt() > 0;
    };
    io.refill = [folder](const QStringList& controls) { RefillRecoveryRequests(folder, controls); };
    io.send = [folder, &changedDeals](QStringList* pending) {
        db::Database& d = db::Database::atPath(folder);
        db::Table comm(d, QStringLiteral("RegtComm"));
        db::Table deals(d, QStringLiteral("Regt"));
        comm.open();
        deals.open();
        TRecovery::SetRecoveryTables(&comm, &deals);
        struct Unset {
            ~Unset() { TRecovery::SetRecoveryTables(nullptr, nullptr); }
        } unset;
        return TRecovery::SendRecoveryRequests(pending, &changedDeals);
    };
    const QString code = ActiveCompany->QELCode;
    const QDate today = plat::clock().today();
    const QDate fetchedThrough = Settings->RecoveriesFetchedThrough(code);
    const QDate last = Settings->LastDateProcessed().isValid() ? Settings->LastDateProcessed().date() : QDate();
    // The recovery requests go through RegtComm: not while a station of the
    // company is transmitting (the step fails and is run again later).
    const TransmitRunLock runLock(folder, 10 * TransmitRunLock::DefaultWaitMs);
    if (!runLock.owns()) {
        log.WriteEntry(runLock.busyText(), TLogLevel::Error);
        return false;
    }
    const bool ok = RunRecoveryList(TRecovery::RecoveryListFileName(), stationType, today,
                                    FirstUnfetchedDay(fetchedThrough, last), io, log);
    // Only a night that fetched them counts the days as fetched: a failed
    // one leaves them to the next night, at whichever station it runs.
    if (ok && (!fetchedThrough.isValid() || fetchedThrough < today.addDays(-1)))
        Settings->SetRecoveriesFetchedThrough(code, today.addDays(-1));
    else if (!ok)
        keepFirstUnfetchedDay(code, FirstUnfetchedDay(fetchedThrough, last));
    if (ok && InvDM) {
        if (InvDM->HasUnsentReceipts()) {
            log.WriteEntry(QStringLiteral("Bypassed getting open purchase orders for ") + companyName());
        } else {
            log.WriteEntry(QStringLiteral("Getting open purchase orders for ") + companyName());
            poComm().RefreshOpenOrders(QString());
            log.WriteEntry(QStringLiteral("Open purchase orders received for ") + companyName());
        }
    }
    return ok;
}

QString TDailySteps::KeepUnfetchedRecoveries() {
    const QString code = ActiveCompany->QELCode;
    const QDate last = Settings->LastDateProcessed().isValid() ? Settings->LastDateProcessed().date() : QDate();
    const QDate from = FirstUnfetchedDay(Settings->RecoveriesFetchedThrough(code), last);
    keepFirstUnfetchedDay(code, from);
    const QDate to = plat::clock().today().addDays(-1);
    if (!from.isValid() || from > to)
        return {};
    const QString format = QStringLiteral("MM/dd/yyyy");
    return from == to ? from.toString(format)
                      : QStringLiteral("%1 through %2").arg(from.toString(format), to.toString(format));
}

void TDailySteps::BundleReports(const QString& processDate, TLogFile& log) {
    log.WriteEntry(QStringLiteral("Running Bundle Reports for ") + companyName());
    if (dmReport)
        dmReport->DailyReports(2, processDate);
}

bool TDailySteps::SyncInventory(int stationType, TLogFile& log) {
    if (stationType != 2)
        return true;
    log.WriteEntry(QStringLiteral("Synchronizing inventory with the state's service for ") + companyName());
    try {
        struct Close {
            ~Close() { ::HostClose(); }
        } close;
        if (::HostOpen(ActiveCompany->QELCode, 1) == 0 && InvDM)
            InvDM->SyncWithService();
    } catch (const std::exception& e) {
        log.WriteEntry(QString::fromUtf8(e.what()), TLogLevel::Error);
        return false;
    }
    return true;
}

bool TDailySteps::DataMaintenance(TLogFile& log) {
    log.WriteEntry(QStringLiteral("Doing Company Maintenance for ") + companyName());
    try {
        TDataMaintenance maintenance(log);
        maintenance.ArchiveFinishedDeals(*ActiveCompany);
        maintenance.PurgeRegistrations(*ActiveCompany);
        maintenance.PurgeTempTags(*ActiveCompany);
        maintenance.PurgeInquiries(*ActiveCompany);
        maintenance.PurgeInventory(*ActiveCompany);
        maintenance.PurgeAccounting(*ActiveCompany);
    } catch (const std::exception& e) {
        log.WriteEntry(QString::fromUtf8(e.what()), TLogLevel::Error);
        return false;
    }
    return true;
}

void TDailySteps::TablePurge(TLogFile& log) { TFilePurge(log).DoPurge(*ActiveCompany); }

PostingOutcome TDailySteps::PostAccounting(const QString& postingDate, TLogFile& log) {
    const auto& services = Accounting();
    const bool enabled = AccountingInterfaceEnabled();
    const bool overnight = services.PostsOvernight && services.PostsOvernight();
    // A company set up without its dealer-system settings is not posted: the
    // clerk is told which to enter, and where.
    const QStringList missing = services.MissingSettings ? services.MissingSettings() : QStringList();
    if (!missing.isEmpty()) {
        const QString system = Settings->AcctIntrfcType().trimmed().toUpper() == QLatin1String("RR")
                                   ? QStringLiteral("R&R")
                                   : QStringLiteral("ADP");
        QStringList named = missing;
        const QString last = named.takeLast();
        const QString text =
            QStringLiteral("not posted: its %1 settings are not filled in (%2). Enter them in Tools, Options, "
                           "%1 Accounting, while %3 is the active company.")
                .arg(system, named.isEmpty() ? last : named.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last,
                     companyName());
        return {PostingOutcome::NotSetUp, text};
    }
    if (!enabled || !overnight)
        return {};
    log.WriteEntry(QStringLiteral("Running Accounting Interface for ") + companyName());
    if (!services.PostDay) {
        const QString text = QStringLiteral("Accounting posting is not installed");
        log.WriteEntry(text, TLogLevel::Error);
        return {PostingOutcome::Failed, text};
    }
    return services.PostDay(ActiveCompany->QELCode, postingDate, log);
}

void TDailySteps::ClearToken() { hostLink().ClearToken(); }

namespace {

// The time the file system holding `folder` gives a file made in it now
// (invalid when none can be made there): the clock the times of what lies in
// the folder come from, which may be off from the station's.
QDateTime fileSystemNow(const QString& folder) {
    QTemporaryFile probe(folder + QStringLiteral("/.clock-XXXXXX"));
    if (!probe.open())
        return QDateTime();
    return QFileInfo(probe.fileName()).lastModified();
}

} // namespace

void TDailySteps::PurgeImageFolders(const QString& imageRoot, int days, const QDateTime& now, TLogFile& log) {
    const QDir root(imageRoot);
    if (!root.exists())
        return;
    // Old by both clocks. No file can be made there: then no folder can be
    // deleted either, and the station's clock is all there is.
    const QDateTime fileSystem = fileSystemNow(imageRoot);
    const QDateTime cutoff = (fileSystem.isValid() ? std::min(now, fileSystem) : now).addDays(-days);
    const QFileInfoList entries = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        // A link to a folder is never followed (nor deleted as a folder).
        if (entry.isSymLink() || !entry.isDir())
            continue;
        if (!(cutoff > entry.lastModified()))
            continue;
        const QString path = entry.absoluteFilePath();
        // QDir::removeRecursively deletes links themselves, never their targets.
        if (!QDir(path).removeRecursively())
            log.WriteEntry(QStringLiteral("Error deleting folder ") + path + QStringLiteral(": ") +
                               QStringLiteral("not every file could be deleted"),
                           TLogLevel::Error);
    }
}

void TDailySteps::PurgeImageData(TLogFile& log) {
    log.WriteEntry(QStringLiteral("Purging image data - Begin"));
    const int days = ConfigIniFile()->ReadInteger(QStringLiteral("APPLICATION"), QStringLiteral("FilePurgeDays"), 30);
    QString root = AppPaths->DataRoot;
    if (!root.endsWith('/'))
        root += '/';
    try {
        PurgeImageFolders(root + QStringLiteral("ImageData"), days, plat::clock().now(), log);
    } catch (const std::exception& e) {
        log.WriteEntry(QStringLiteral("Error- DoPurgeImageData - ") + QString::fromUtf8(e.what()));
    }
    log.WriteEntry(QStringLiteral("Purging image data - End"));
}

void TDailySteps::RunDataUpdater(bool fullCheck, TLogFile& log) {
    if (RegisteredDailyUpdaters().dataUpdater)
        RegisteredDailyUpdaters().dataUpdater(fullCheck, log);
    else
        log.WriteEntry(QStringLiteral("Reference data updates are not installed"));
}

void TDailySteps::RunZipCodeUpdater(TLogFile& log) {
    if (RegisteredDailyUpdaters().zipCodeUpdater)
        RegisteredDailyUpdaters().zipCodeUpdater(log);
    else
        log.WriteEntry(QStringLiteral("ZIP code updates are not installed"));
}

bool TDailySteps::UpdatePending() { return !hostLink().UpdatePending().isEmpty(); }

namespace {
const QString kNightLog = QStringLiteral("OvrNight.Log");

// When the night's log was begun: the first run of the day begins it anew.
QDateTime nightLogBegun(const QString& path) {
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return QDateTime();
    return TLogFile::HeaderTime(log.readLine(256));
}
} // namespace

bool TDailySteps::TrimLogSet(const QString& logsDir, int maxMegabytes, qint64& total) {
    const QDir dir(logsDir);
    const QString logs[] = {QStringLiteral("Error.log"), QStringLiteral("Restore.log"), kNightLog,
                            QStringLiteral("TableUpdate.Log")};
    struct Log {
        QString name;
        qint64 size;
    };
    QList<Log> cuttable;
    qint64 nightLog = 0;
    total = 0;
    for (const QString& name : logs) {
        const qint64 size = QFileInfo(dir.filePath(name)).size();
        total += size;
        if (name == kNightLog)
            nightLog = size;
        else if (size > 0)
            cuttable.append({name, size});
    }
    const qint64 limit = qint64(maxMegabytes) * 1000000;
    // A limit below 1 MB (a store edited by hand: Options refuses it) would
    // leave nothing of the logs: no limit then.
    if (maxMegabytes < 1 || total == 0 || total <= limit)
        return false;
    // Together the logs keep 0.9 of the limit, so that some nights pass
    // before the next cut. The night's log holds only the day's runs and is
    // kept whole; the other logs share the rest evenly, a log within its
    // share kept whole and what it leaves going to the bigger ones.
    qint64 room = std::max<qint64>(0, qint64(0.9 * double(limit)) - nightLog);
    std::sort(cuttable.begin(), cuttable.end(), [](const Log& a, const Log& b) { return a.size < b.size; });
    const QDateTime tonight = nightLogBegun(dir.filePath(kNightLog));
    bool cut = false;
    for (qsizetype i = 0; i < cuttable.size(); ++i) {
        const qint64 keep = std::min(cuttable[i].size, room / (cuttable.size() - i));
        room -= keep;
        if (keep < cuttable[i].size) {
            TLogFile(logsDir, cuttable[i].name).TrimToNewest(keep, tonight);
            cut = true;
        }
    }
    return cut;
}

QString TDailySteps::TrimLogs(TLogFile& log) {
    qint64 total = 0;
    const int limit = Settings->MaxLogSize();
    QString note;
    if (limit < 1) {
        note = QStringLiteral("The log file size to retain (%1 MB) is below 1 MB: the logs were not trimmed. "
                              "Set it in Options, General.")
                   .arg(limit);
        log.WriteEntry(note, TLogLevel::Error);
    }
    TrimLogSet(AppPaths->LogsDir, limit, total);
    Settings->LogSizeTotal = total;
    return note;
}
