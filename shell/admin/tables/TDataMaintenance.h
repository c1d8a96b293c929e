#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class TCompany;
class TLogFile;

// The nightly clearing out of one company's tables: finished deals moved from
// Regt to the archive RegtPurge (or deleted on F&I and counter stations), old
// archived deals, temporary-tag deals, archived inquiries, emptied inventory
// batches and old accounting postings deleted. Progress goes to the caller's
// log (the nightly log); "Database error: " lines carry level A.
//
// Another station may write the same tables meanwhile: each archived deal
// moves in a transaction of its own, re-read inside it; each purge is one
// transaction with a savepoint per row (per batch with its items), its rows
// chosen inside that transaction. A kill leaves every row whole, in one table.
//
// Cut-off days: now minus N days; rows dated on the cut-off day are kept. Text
// dates are compared as "yyyymmdd", IvModDate as a date.
class TDataMaintenance {
public:
    explicit TDataMaintenance(TLogFile& log);

    // The tables are those of `company.Folder`; the inventory tables those of
    // the inventory folder when one is set (else the company folder).
    void ArchiveFinishedDeals(const TCompany& company);
    void PurgeRegistrations(const TCompany& company);
    void PurgeTempTags(const TCompany& company);
    void PurgeInquiries(const TCompany& company);
    void PurgeInventory(const TCompany& company);
    void PurgeAccounting(const TCompany& company);

    // Days of a purge key of section APPLICATION: the stored value, or
    // `absentDefault` when the key is missing.
    static int PurgeDays(const QString& key, int absentDefault);

    // The retention rule of a complete deal (RetainTrans on): see the archive.
    static bool IsRetained(const QString& status, const QString& plateTagCode, const QString& notaryDate,
                           const QString& weightOverride);

    // Test seam: called after each deal handled by ArchiveFinishedDeals and
    // each batch of PurgeInventory (with the count so far).
    static void (*StepHook)(const char* where, int done);

private:
    void logLine(const QString& text);
    void logDbError(const QString& text);
    // Deletes the rows of `table` with the given rowids, one savepoint each.
    int purgeRows(const QString& folder, const QString& table, const QString& where, const QVariantList& params);

    TLogFile& log_;
};
