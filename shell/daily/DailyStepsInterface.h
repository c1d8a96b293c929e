#pragma once

#include "dealer/accounting/TAcctPosting.h"

#include <QList>
#include <QString>
#include <QStringList>

class TLogFile;

// One company of the nightly run, in company-table order.
struct DailyCompany {
    int id = 0;
    QString name;
};

// What the nightly run does to the system, one call per step. TDailySteps is
// the program's own; tests put fakes in its place. Each step either finishes
// or can be redone from its start: the run journals a step only after it has
// returned, and a resumed run redoes the step it was cut off in.
class DailyStepsInterface {
public:
    virtual ~DailyStepsInterface() = default;

    virtual QList<DailyCompany> Companies() = 0;
    // Makes the company the active one.
    virtual void LoadCompany(int companyId) = 0;
    virtual bool OvernightDone() = 0;
    // Writes every company's completion flag at once.
    virtual void SetCompletionFlags(const QList<QPair<int, bool>>& flags) = 0;
    // Closes the inventory, order and accounting tables of the active company.
    virtual void CloseTables() = 0;

    // Writes <company>/Backup/<processDate>pre.zip (post.zip when final).
    virtual bool Backup(const QString& processDate, bool final, TLogFile& log) = 0;
    // Table check and rebuild, then the inventory resync.
    virtual bool CheckIntegrity(TLogFile& log) = 0;

    // The host session of the host step (mode 1, the active company's code).
    virtual bool HostOpen() = 0;
    virtual void HostClose() = 0;
    // The recovery list and recoveries of the active company, then its open
    // purchase orders; true on success. Each deal the station held complete
    // that a recovery changed is named in `changedDeals` with what changed,
    // for the night's window.
    virtual bool HostCommunications(int stationType, TLogFile& log, QStringList& changedDeals) = 0;
    // The host step of the active company cannot run tonight: the days whose
    // transactions its nights have not fetched stay for the next night (at
    // any station), their first one recorded where no night recorded one
    // yet. Named "mm/dd/yyyy" or "mm/dd/yyyy through mm/dd/yyyy"; empty when
    // no day is left.
    virtual QString KeepUnfetchedRecoveries() { return {}; }

    virtual void BundleReports(const QString& processDate, TLogFile& log) = 0;
    // The station's own part of the data maintenance: on a central title
    // clerk's station (type 2) the inventory brought in line with the
    // state's inventory service; false when it raised.
    virtual bool SyncInventory(int stationType, TLogFile& log) = 0;
    // Archive and purges; false when one of them raised.
    virtual bool DataMaintenance(TLogFile& log) = 0;
    virtual void TablePurge(TLogFile& log) = 0;
    // The day's posting to the accounting system, when it posts overnight;
    // what it came to (not run when the station does not post overnight).
    virtual PostingOutcome PostAccounting(const QString& postingDate, TLogFile& log) = 0;

    virtual void ClearToken() = 0;
    virtual void PurgeImageData(TLogFile& log) = 0;
    // The reference-data updater and the ZIP-code updater.
    virtual void RunDataUpdater(bool fullCheck, TLogFile& log) = 0;
    virtual void RunZipCodeUpdater(TLogFile& log) = 0;
    // A program update is waiting to be applied.
    virtual bool UpdatePending() = 0;
    // Trims the logs when together they exceed the size limit. A note for
    // the night's window when the logs could not be kept to it (empty: none).
    virtual QString TrimLogs(TLogFile& log) = 0;
};
