#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace db {
class Database;
}

class TGenTable;

// The one-time data migrations run at start-up after the table passes:
// re-creating tables with their current layout while keeping their rows (the
// old table is kept in the folder's ARK archive), re-keying the inventory to
// new series ids, filling company dealer codes, clearing old purchase orders,
// moving deal fields into Regt2 and copying the tax amount. Each is switched by
// a one-shot setting (UpgradeTables). Company folders are visited in
// Company.db order; the enterCompany hook of TGenTable runs before each.
class TDataMigration {
public:
    // Variants of a re-creation: A (the structure migration) re-keys the
    // inventory details after IvMaster; B and C do not. In every variant an
    // older archive copy is kept under a dated name and the re-creation runs.
    enum class Variant { A, B, C };

    explicit TDataMigration(TGenTable& gen);

    // Re-creates, keeping rows, every table named in UPDATES/MigrationTable.Txt
    // in every company folder, TBLS, DATA and DATA/BASE; then re-keys the
    // inventory. Each line leaves the list once its table is done everywhere
    // (a name of no known table leaves it too, logged). A failure is written to
    // LOGS/MigrationErrorLog.txt and ends the run; the list keeps the failed
    // line and those after it. Returns false on a failure.
    bool MigrateStructures();
    // Re-keys IvMaster of every company to the new series ids of
    // OldToNewIVSelectIDMapping (DATA/BASE). A failure shows "Inventory
    // migration failed" and ends the re-keying.
    bool MigrateInventory();
    // Company.db DMVLicense := the DMVCode that CMFDMVMAPPING has for QELCode.
    bool MapCompanyDmvCodes();
    // Deletes the purchase-order lines without the state agency's number.
    bool ClearOldPurchaseOrders();
    // Makes one Regt2 row per deal from the Regt fields it took over; a deal
    // that already has its Regt2 row is left alone.
    bool MigrateRegt2();
    // Re-creates the table keeping rows (variant B) in every company folder and DATA/BASE.
    void RecreateInAllCompanies(const QString& tableFile, int tableId);
    // LocalTax := Tax in every company's deals.
    bool CopyTaxToLocalTax();
    // Re-creates, keeping rows (variant C), each deal-record table (Regt and
    // its copies) of every company folder, TBLS, DATA and DATA/BASE that
    // stores a text field narrower than its definition: a field widened
    // since the table was made (the odometer's seven digits) then takes its
    // full width. A failure is logged as RecreateWithArchive does; the
    // answer is False then.
    bool WidenDealTables();
    // Moves a temporary tag's status, police report and transfer tag number
    // out of the columns earlier versions shared with the second lessee and
    // with the deal's own tag (TempTagColumns), in the deal-record tables of
    // every company folder, TBLS, DATA and DATA/BASE. Runs at every start: it
    // changes nothing once the values are moved. A failure is logged as
    // RecreateWithArchive does and leaves that folder as it was; the answer
    // is False then.
    bool MoveTempTagColumns();
    // Puts each lease's lessee where the entry form and the printed forms
    // read it (LesseeColumns::MendLessee: a first and middle name an earlier
    // direct import wrote into the second lessee's columns, a lessee an
    // earlier conversion moved into the second owner), in the deal-record
    // tables of every company folder, TBLS, DATA and DATA/BASE;
    // once per database file, as MoveTempTagColumns. A failure is logged as
    // RecreateWithArchive does and leaves that folder as it was; the answer
    // is False then.
    bool MendLessees();
    // Puts the buyers' licence numbers an earlier direct import wrote into
    // the owners' dates of birth back in their customer IDs
    // (ImportedLicences::MendLicences), in the same tables, once per
    // database file, as MendLessees; a failure likewise.
    bool MendImportedLicences();
    // The insurer code of every company's default templates that an earlier
    // defaults editor cut to four characters is made whole again
    // (TDefaultsEditorLogic::MendInsurerCodes). Runs at every start: it
    // changes nothing once the codes are whole. A failure is logged as
    // RecreateWithArchive does and leaves that company's templates as they
    // were.
    void MendTemplateInsurerCodes();
    // Station 1 of every company still named as the old seed named it gets
    // the name the station rules require (TGenTable::NameFirstStation). Runs
    // at every start: it changes nothing once the rows are named.
    void NameFirstStations();
    // Re-creates the table keeping rows (variant C) in every company folder,
    // TBLS, DATA and DATA/BASE. On a failure the table stays as it was, the
    // failure goes to LOGS/MigrationErrorLog.txt and the answer is False.
    bool RecreateWithArchive(int tableId);

    // One table in one folder: archives it into <folder>ARK/ (an archive copy
    // already there is renamed <table>_yyyyMMdd first), creates it anew
    // (seeded and upkept like any new table) and appends the archived rows,
    // field by field where name and type agree. Seed rows are the truth: an
    // archived row whose key the new table already holds (an unkeyed table:
    // equal to a seed row) is skipped, and the count goes to the error log.
    // Runs in one transaction: a failure leaves the table as it was, drops the
    // archive copy just made and rethrows. Returns false when there is no such
    // table here.
    bool RecreateKeepingRows(const QString& folder, int tableId, Variant variant,
                             const QString& tableFile = QString());

    // LOGS/MigrationErrorLog.txt
    static QString ErrorLogPath();
    // Rewrites the error log with the table path and the message.
    static void WriteErrorLog(const QString& tablePath, const QString& message);

    // A name for an older archive copy of `table` that `ark` does not hold yet:
    // <table>_yyyyMMdd, else with _HHmmss, else with a counter.
    static QString FreeArchiveName(db::Database& ark, const QString& table, const QDateTime& when);

private:
    void EnterCompany(int companyId);
    // Runs `move` once on the database of every folder holding deals (each
    // company folder, `company` true, then TBLS, DATA and DATA/BASE) in one
    // transaction with setting `mark` (a DealLayoutMarks::Mark), which a
    // later start finds and skips the folder by. A failure is logged as
    // RecreateWithArchive does and leaves that folder as it was; the answer
    // is False then.
    bool MoveOnceInDealFolders(int mark, const std::function<void(db::Database&, bool company)>& move);

    TGenTable& gen_;
};

// The start-up sequence of the migrations (TMainForm.UpgradeTables), each
// switched by its one-shot setting of Settings: CompanyTableUpdate,
// OldPoClear, MigrateRegt2, AddColumnsToTable, UpdateTaxData,
// TableRecreateWithData. The structure migration also runs whenever
// UPDATES/MigrationTable.Txt lists tables.
void UpgradeTables();
