#pragma once

#include "shell/daily/DailyStepsInterface.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <functional>

// What the updaters register for the nightly run. Unset: the run logs that
// the updater is not installed and goes on.
struct DailyUpdaters {
    std::function<void(bool fullCheck, TLogFile& log)> dataUpdater;
    std::function<void(TLogFile& log)> zipCodeUpdater;
};
DailyUpdaters& RegisteredDailyUpdaters();

// The program's own nightly steps over the active company, the host session,
// the table repair, the purges, the report hub, inventory and accounting.
class TDailySteps : public DailyStepsInterface {
public:
    QList<DailyCompany> Companies() override;
    void LoadCompany(int companyId) override;
    bool OvernightDone() override;
    void SetCompletionFlags(const QList<QPair<int, bool>>& flags) override;
    void CloseTables() override;
    bool Backup(const QString& processDate, bool final, TLogFile& log) override;
    bool CheckIntegrity(TLogFile& log) override;
    bool HostOpen() override;
    void HostClose() override;
    bool HostCommunications(int stationType, TLogFile& log, QStringList& changedDeals) override;
    QString KeepUnfetchedRecoveries() override;
    void BundleReports(const QString& processDate, TLogFile& log) override;
    bool SyncInventory(int stationType, TLogFile& log) override;
    bool DataMaintenance(TLogFile& log) override;
    void TablePurge(TLogFile& log) override;
    PostingOutcome PostAccounting(const QString& postingDate, TLogFile& log) override;
    void ClearToken() override;
    void PurgeImageData(TLogFile& log) override;
    void RunDataUpdater(bool fullCheck, TLogFile& log) override;
    void RunZipCodeUpdater(TLogFile& log) override;
    bool UpdatePending() override;
    QString TrimLogs(TLogFile& log) override;

    // ---- the recovery list of the host step -------------------------------------------
    // What the recovery list needs of the host and the tables.
    struct RecoveryIo {
        // The host's list of control numbers of the date range.
        std::function<bool(QStringList& controls, const QDate& from, const QDate& to)> requestList;
        // The remote title clerk's station keeps the deal out of the list.
        std::function<bool(const QString& control)> discard;
        // Empties RegtComm and appends one RCVR row per number, one transaction.
        std::function<void(const QStringList& controls)> refill;
        // Sends the RCVR rows; the recovered numbers leave `pending`, which is
        // saved after each deal. True when the processing stopped (failure).
        std::function<bool(QStringList* pending)> send;
        QString tableName = QStringLiteral("RegtComm.DB");
    };
    // The list file's work for one company: reuses a list fetched today,
    // fetches a new one otherwise (the days from `firstUnfetched` through
    // yesterday), sends the recoveries and writes back what is left. True on
    // success.
    static bool RunRecoveryList(const QString& listFile, int stationType, const QDate& today,
                                const QDate& firstUnfetched, RecoveryIo& io, TLogFile& log);
    // The first day whose transactions the company's nights have not
    // fetched: the day after the last one a night fetched (any station's),
    // or, before a night recorded one, the station's last processed date. A
    // night whose host step failed (its session did not open, the list or a
    // recovery was not obtained) records nothing, so the next night asks
    // for its days again.
    static QDate FirstUnfetchedDay(const QDate& fetchedThrough, const QDate& lastProcessed);

    // Empties RegtComm of the company folder and appends one RCVR request row
    // (marked "X") per control number, in one transaction.
    static void RefillRecoveryRequests(const QString& companyFolder, const QStringList& controls);

    // Deletes every folder of `imageRoot` older than `days` (files lying in it
    // are kept), by the station's clock (`now`) and by the file system's
    // (the time it gives a file made in `imageRoot`), so that a station whose
    // clock is off from the share's deletes nothing that is new. Links are
    // never followed; a folder that cannot be deleted is logged and the purge
    // goes on.
    static void PurgeImageFolders(const QString& imageRoot, int days, const QDateTime& now, TLogFile& log);

    // The four logs: their sizes summed into `total`; above maxMegabytes they
    // keep 0.9 x limit together. The night's log (OvrNight.Log) stays whole;
    // the others share the rest evenly, one within its share left whole,
    // each over its share keeping its header line, its newest lines up to
    // it (the recent errors are the ones support asks for) and every line
    // written since the night's log was begun. A limit below 1 MB is no
    // limit. True when a log was cut.
    static bool TrimLogSet(const QString& logsDir, int maxMegabytes, qint64& total);
};
