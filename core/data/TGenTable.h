#pragma once

#include "core/data/TableDefs.h"
#include "platform/db/Schema.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Table;
class Database;
} // namespace db

// What the table passes need of the windows above the core. The main window
// fills these in once at start-up (SetTableUpkeepHooks); every member may stay
// empty, and then the default in brackets applies.
struct TableUpkeepHooks {
    // Appends an error line to the main window's error log (TMainForm.LogError).
    // [an "E" line in LOGS/Error.log, carriage returns made blanks]
    std::function<void(const QString& text)> logError;
    // Called before a pass or migration works in a company folder: makes the
    // company current (TCompany.Load) and closes the inventory, order and
    // accounting tables of the data modules (TInvDM.CloseInventoryTables,
    // TInvDM.CloseOrderTables, TdmdAI.CloseTables). [nothing]
    std::function<void(int companyId)> enterCompany;
    // Called right after AIPostTmpltDef has been created and seeded in a company
    // folder (TdmdAI.StampTemplateCMF). [the table's CMF of every row := the
    // QELCode of the company that owns the folder, read from Company.db]
    std::function<void(const QString& companyFolder)> stampTemplateCmf;
};
void SetTableUpkeepHooks(const TableUpkeepHooks& hooks);
const TableUpkeepHooks& CurrentTableUpkeepHooks();
// Writes an error-log line through the hook (or the default).
void LogTableError(const QString& text);

// A table the start-up passes create besides the registry ids: the county and
// ZIP code tables of the core are the first two; later subsystems register
// their own at start-up, before the passes run. Such a table is visited like
// a registry table: created when missing (or forced, or when an update file
// UPDATES/<name>.txt has arrived, which then replaces its seed file), seeded
// from TBLS/<name>.txt, the marker column last, no upkeep of its own.
struct ExtraTableDef {
    QString fileName;                         // "County.db"
    TableDefs::Home home = TableDefs::Home::Tbls; // TBLS, DATA, or every company folder
    std::function<db::TableDef()> definition; // the layout (without marker column)
    char seedSeparator = ',';                 // 0: not seeded
};
// Adds a table to the passes; one of the same file name (matched without case) is replaced.
void RegisterExtraTable(const ExtraTableDef& table);
// Takes a table out of the passes again (its tables in the folders stay).
void UnregisterExtraTable(const QString& fileName);
// The extra tables in registration order (County.db and ZipCity.db first).
QList<ExtraTableDef> ExtraTables();

// Creates, seeds and upkeeps the system's tables from their definitions
// (TableDefs). One instance serves one job: a start-up pass, a new company,
// a missing accounting table, the migrations.
class TGenTable {
public:
    TGenTable();
    ~TGenTable();
    TGenTable(const TGenTable&) = delete;
    TGenTable& operator=(const TGenTable&) = delete;

    // Visits table `tableId` in `folder`: creates it when missing (seeding it
    // where it has a seed file), otherwise makes sure of its marker column; then
    // the table's own upkeep (update file, plate rebuild, private merges). Ids
    // of 50 and above, and County.db (id 2), do nothing.
    void EnsureTable(const QString& folder, int tableId);

    // The table being visited: True when it existed (its marker then made sure
    // of), False when it was just created with the marker column last.
    bool HasMarkerOrCreate();
    // Fills the table being visited from TBLS/<table>.txt (values split at
    // `separator`, line 1 the column names). A value that does not fit its field
    // or names no column leaves that field empty; the row is still written.
    void SeedFromText(QChar separator, bool deleteFirst);
    // When UPDATES/<table>.txt exists: drops the table everywhere and moves the
    // update file into TBLS as the new seed file. While a DeferredSeedMoves is
    // alive the table is seeded from the update file in place and the move
    // waits for DeferredSeedMoves::Finish.
    void ReplaceFromUpdate(const QString& tableFile);

    // Holds back the moves of update files into TBLS until the caller's
    // transaction has committed: a run cut off before Finish leaves the update
    // file waiting in UPDATES, so the next pass reloads the table from it
    // again. One at a time, on the thread that runs the passes.
    class DeferredSeedMoves {
    public:
        DeferredSeedMoves();
        ~DeferredSeedMoves();
        DeferredSeedMoves(const DeferredSeedMoves&) = delete;
        DeferredSeedMoves& operator=(const DeferredSeedMoves&) = delete;
        // Moves every update file read meanwhile into TBLS.
        void Finish();
        // The seed file names (as in UPDATES) held back so far.
        const QStringList& Pending() const { return pending_; }

    private:
        friend class TGenTable;
        QStringList pending_;
    };

    // The folder (with a trailing "/") and file name of the table being visited.
    const QString& Folder() const { return folder_; }
    const QString& TableFile() const { return file_; }

    // Splits one line of a seed or private file into at most `slotCount` values
    // (the rest of the line is ignored); a separator at the very end makes no
    // empty last value; an empty line gives `slotCount` empty values. `parts` gets
    // exactly `slotCount` entries. Returns the number of values stored.
    static int SplitDelimited(const QString& line, QStringList& parts, QChar separator, int slotCount = 21);

    // Makes sure `column` is among the last five columns of Folder/TableFile:
    // an earlier one is dropped and added again at the end, a missing one is
    // added. Nothing happens when the table does not exist.
    static void EnsureColumn(const QString& folder, const QString& tableFile, const QString& column,
                             const QString& sqlType);

    // Drops the table from TBLS, DATA, DATA/BASE and every company folder.
    static void DropTableEverywhere(const QString& tableFile);

    // Merges DATA/LienPriv.txt into the lienholder table (rows matched on
    // LienCode; lines with a code shorter than 5 characters are removed from
    // the file). A code the table lacks is appended from its line. A line
    // the dealership changed (UserChanged "Y") is its copy of the row: every
    // value of it replaces the one the list brought, its private letter
    // included (F: taken off the private list), so a corrected address and
    // a mark taken off survive a reinstall of the list. Any other line only
    // marks its row private and sets its favourite mark. The table is left
    // open or closed as it was found.
    static void MergePrivateLienholders(db::Table& lienTable);
    // Merges DATA/InsCoPriv.txt into the insurer table (rows matched on
    // Code): a changed line's values replace the row's, any other line
    // marks its row a favourite.
    static void MergePrivateInsurers(db::Table& inscoTable);
    // The name station 1 of a company's Stations.db carries (the station of
    // this PC), and the name older seed files gave it.
    static constexpr const char* FirstStationName = "THIS STATION";
    static constexpr const char* OldFirstStationName = "MAIN STATION";
    // Names station 1 of the Stations.db in `companyFolder` FirstStationName
    // where it still carries the old seeded name (and no other station has
    // taken the name); the options dialog's station rules require it, and a
    // clerk editing only a terminal id would otherwise be told the name is
    // wrong. True when the row was renamed. Nothing happens without the table.
    static bool NameFirstStation(const QString& companyFolder);
    // Writes a favourites file whole (temporary file and rename) as UTF-8 with
    // CR LF line ends, the form the merges above read back unchanged. Throws
    // db::Error when the file cannot be written.
    static void WritePrivateFile(const QString& path, const QStringList& lines);

    // ---- the passes ------------------------------------------------------------
    // Ids 0-9 (and the county and ZIP tables) in TBLS, 10-21 in DATA, 0-43 in
    // DATA/BASE. A table is visited when `force` is set, when it is missing or
    // when an update file for it has arrived.
    static void CreateSharedTables(bool force);
    // Ids 22-49 in the folder of every company of Company.db, by the same rule.
    static void CreateCompanyTables(bool force);
    // Ids 22-43 in a new company's folder, unconditionally.
    static void CreateNewCompanyTables(const QString& companyFolder);
    // The tables CreateNewCompanyTables makes that a company's folder lacks
    // (after a first start that was cut short); present tables stay as they are.
    static void CompleteCompanyTables(const QString& companyFolder);
    // Copies every seed file (*.txt) and code-list file (*.dat) of
    // `fromFolder` that TBLS lacks into TBLS (the program ships them in its
    // own TBLS folder). Returns the count.
    static int InstallSeedFiles(const QString& fromFolder);

    // ---- small helpers shared with the migrations --------------------------------
    // Company ids of Company.db in table order (empty when the table is missing).
    static QList<int> CompanyIds();
    // DATA/Company <id>/ (with the trailing "/").
    static QString CompanyFolder(int companyId);
    // True when `folder` exists and its database has the table.
    static bool TableExists(const QString& folder, const QString& tableFile);
    // Whether a pass visits the table (force, missing, update file waiting).
    static bool NeedsVisit(const QString& folder, int tableId, bool force);

    // A registered extra table in `folder` (the county and ZIP code tables of
    // TBLS, no registry id): created and seeded when missing or forced; an
    // UPDATES file replaces it.
    void EnsureExtraTable(const QString& folder, const ExtraTableDef& table, bool force);

private:
    void Visit(const QString& folder, const QString& tableFile, const db::TableDef& def, int tableId,
               char extraSeparator = ',');
    void StampTemplateCmf();

    QString folder_;
    QString file_;
    int id_ = -1;
    db::TableDef def_;
};

// The instance of the job that runs now (nullptr between jobs).
extern TGenTable* GenTable;
