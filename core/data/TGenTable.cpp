/*
 * Makes sure that each folder's database holds its tables, creating missing ones, filling them
 * from seed text files and reinstalling those for which an update file waits. The passes at the
 * end choose folders and table ids, visitFolder keeps the tables that need work and runs them in
 * one transaction, and EnsureTable or EnsureExtraTable leads to Visit, which does the work on one
 * table. Visit stores folder, file, id and definition in members that HasMarkerOrCreate,
 * SeedFromText and StampTemplateCmf read, so these rely on Visit having set them. The shared
 * tables come before the company tables, since company folders are found through Company.db. Many
 * failures on single tables are logged rather than thrown, so that a pass can go on.
 */
#include "core/data/TGenTable.h"

#include "core/data/DealListMirror.h"
#include "core/data/PrivateListFiles.h"
#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "core/config/TextLines.h"
#include "platform/CiPath.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <mutex>
#include <stdexcept>

TGenTable* GenTable = nullptr;

namespace {
// The hold-back of seed moves in force (null: files move at once).
TGenTable::DeferredSeedMoves* deferredMoves = nullptr;

// Kept inside a function so that the hooks exist on first use, whatever the order in which static
// objects of other files are set up.
TableUpkeepHooks& hooks() {
    static TableUpkeepHooks h;
    return h;
}

// Reads a text file by the program's one rule (TextLines).
bool loadLines(const QString& path, QStringList& lines, TextForm* form = nullptr) {
    return TextLines::Read(path, lines, form);
}

// Writes the lines in the form they were read in (a UTF-8 file stays UTF-8,
// so "O\u2019BRIEN" keeps its apostrophe; a Latin-1 file keeps its bytes).
void saveLines(const QString& path, const QStringList& lines, const TextForm& form) {
    if (!TextLines::Write(path, lines, form)) throw db::Error("Cannot write " + path);
}

// Assigns a text value to the field of that name; a missing field, a value
// that does not convert or is too long (the dataset is in strict mode) leaves
// the field as it was. Returns false when the value was not stored.
bool assignQuietly(db::DataSet& ds, const QString& fieldName, const QString& value) {
    db::Field* f = ds.findField(fieldName.trimmed());
    if (!f || f->type() == db::FieldType::AutoInc) return false;
    try {
        f->setAsString(value);
        return true;
    } catch (const db::Error&) {
        return false;
    }
}

// A line of a private file whose UserChanged value is "Y": the dealership's
// own copy of the row (changed in its maintenance window), whose every value
// stands over the one a reinstalled list brings.
bool changedByDealership(const QStringList& names, const QStringList& values) {
    // The column is searched by name, so its place in the header line does not matter. A file
    // without a UserChanged column has no such lines, and the merges then touch only the marks of
    // rows already present.
    for (int c = 0; c < names.size(); ++c)
        if (names[c].trimmed().compare(QLatin1String("UserChanged"), Qt::CaseInsensitive) == 0)
            return values.value(c).trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
    return false;
}

// Every value of a private line into the field its column names.
void assignLine(db::DataSet& ds, const QStringList& names, const QStringList& values, int count) {
    for (int c = 0; c < count; ++c)
        assignQuietly(ds, names[c], values[c]);
}

QString folderWithSlash(const QString& folder) {
    return AddBackslash(folder);
}

// The company id of a folder named "Company <n>" (0 when it is none).
int companyIdOfFolder(const QString& folder) {
    // The pattern is tied to the end of the path: "DATA/Company 12/" gives 12, while "DATA/Company
    // 12/ARK/" gives 0.
    static const QRegularExpression re(QStringLiteral("Company (\\d+)/?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(folder);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Visits the tables `ids` of one folder that need it (see NeedsVisit), all in
// one transaction of the folder's database: one commit (and one sync to disk)
// for the folder instead of one per table. A folder with nothing to visit is
// not locked at all. A failure rolls the folder back and reaches the caller;
// the tables then count as missing and are made again at the next start.
void visitFolder(TGenTable& gen, const QString& folder, int firstId, int lastId, bool force,
                 const std::function<void()>& more = {}) {
    QList<int> ids;
    // The county table is left out here because it is kept as an extra table and arrives through
    // `more`. The ids are settled before the transaction opens, since the visits themselves create
    // tables and move update files.
    for (int id = firstId; id <= lastId; ++id)
        if (id != TableDefs::tiCounty && TGenTable::NeedsVisit(folder, id, force)) ids << id;
    if (ids.isEmpty() && !more) return;
    db::Transaction tx(db::Database::atPath(folder));
    for (int id : ids)
        gen.EnsureTable(folder, id);
    if (more) more();
    tx.commit();
}

// The busy state is ended in the destructor, so a pass that throws does not leave the program
// looking busy.
class BusyCursor {
public:
    BusyCursor() { plat::ui().setBusy(true); }
    ~BusyCursor() { plat::ui().setBusy(false); }
};

} // namespace

void SetTableUpkeepHooks(const TableUpkeepHooks& h) {
    hooks() = h;
}
const TableUpkeepHooks& CurrentTableUpkeepHooks() {
    return hooks();
}

// Runs inside catch blocks, so a failure of the log file is swallowed here. An installed logError
// hook replaces the file entirely; without a hook and before AppPaths is set, the text is dropped.
void LogTableError(const QString& text) {
    QString line = text;
    line.replace('\r', ' ');
    if (hooks().logError) {
        hooks().logError(line);
        return;
    }
    if (!AppPaths) return;
    try {
        TLogFile log(AppPaths->LogsDir, QStringLiteral("Error.log"));
        log.WriteEntry(line, TLogLevel::Error);
    } catch (...) {
        // the error log itself cannot be written: nothing more to do
    }
}

TGenTable::TGenTable() = default;
TGenTable::~TGenTable() = default;

// ---------------------------------------------------------------------------
// Splitting
// ---------------------------------------------------------------------------

int TGenTable::SplitDelimited(const QString& line, QStringList& parts, QChar separator, int slotCount) {
    // `parts` gets `slotCount` entries whatever the line holds, so callers may index a short line.
    // "a,,b" fills three slots and returns 3; "a," returns 1, since an empty piece after the last
    // separator is not counted; pieces beyond the last slot are ignored. An empty line returns
    // `slotCount` with all slots empty.
    parts = QStringList();
    for (int i = 0; i < slotCount; ++i)
        parts << QString();
    if (line.isEmpty()) return slotCount;
    int count = 0;
    int pos = 0;
    const int len = int(line.size());
    while (pos < len && count < slotCount) {
        int end = int(line.indexOf(separator, pos));
        if (end < 0) end = len;
        parts[count++] = line.mid(pos, end - pos);
        pos = end + 1;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Table existence, marker
// ---------------------------------------------------------------------------

bool TGenTable::TableExists(const QString& folder, const QString& tableFile) {
    // The folder is checked first, so the database of a folder that does not exist is not asked
    // for.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    return db::Database::atPath(folder).tableExists(db::Database::tableNameOf(tableFile));
}

void TGenTable::EnsureColumn(const QString& folder, const QString& tableFile, const QString& column,
                             const QString& sqlType) {
    if (!TableExists(folder, tableFile)) return;
    db::Database& database = db::Database::atPath(folder);
    const QString table = db::Database::tableNameOf(tableFile);
    const QList<db::FieldDef> cols = db::SchemaOps::columns(database, table);
    int index = -1;
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].name.compare(column, Qt::CaseInsensitive) == 0) index = i;
    // The column may stand among the last five. In a table of 20 columns, index 15 to 19 is left
    // alone, while index 14 or lower is dropped and added anew. The old values are not carried
    // over, so this suits only columns whose content may be lost.
    if (index >= 0 && index < cols.size() - 5) {
        db::SchemaOps::dropColumn(database, table, column);
        index = -1;
    }
    if (index < 0) db::SchemaOps::addColumn(database, table, column, sqlType);
}

// Answers whether the table was there before the call; Visit seeds only on false. The marker is
// appended to a copy of the definition, so def_ stays as the caller gave it.
bool TGenTable::HasMarkerOrCreate() {
    db::Database& database = db::Database::atPath(folder_);
    if (!TableExists(folder_, file_)) {
        db::TableDef def = def_;
        db::FieldDef marker;
        marker.name = QString::fromLatin1(TableDefs::MarkerColumn);
        marker.type = db::FieldType::Alpha;
        marker.size = 1;
        def.fields.append(marker);
        db::SchemaOps::createTable(database, def);
        return false;
    }
    EnsureColumn(folder_, file_, QString::fromLatin1(TableDefs::MarkerColumn), QStringLiteral("Char(1)"));
    return true;
}

// ---------------------------------------------------------------------------
// Seeding
// ---------------------------------------------------------------------------

void TGenTable::SeedFromText(QChar separator, bool deleteFirst) {
    const QString seedName = TableDefs::SeedFileName(file_);
    // An update file held back for its move is read where it lies.
    const bool heldBack = deferredMoves && deferredMoves->Pending().contains(seedName, Qt::CaseInsensitive);
    const QString seedPath = plat::ciPath((heldBack ? AppPaths->UpdatesDir : AppPaths->TblsDir) + seedName);
    if (!QFileInfo(seedPath).isFile()) {
        const QString text = seedPath + " not found!  Contact QEL";
        plat::ui().showMessage(text, plat::MsgIcon::Error);
        LogTableError(text);
        return;
    }
    QStringList lines;
    if (!loadLines(seedPath, lines) || lines.isEmpty()) {
        LogTableError("Seed file " + seedPath + " could not be read or is empty");
        return;
    }
    QStringList names;
    // The first line names the columns, and its count governs each row: further values in a longer
    // line are not read.
    const int n = SplitDelimited(lines.first(), names, separator);

    db::Database& database = db::Database::atPath(folder_);
    db::Table table(database, db::Database::tableNameOf(file_));
    // All rows go in under one transaction, and with `deleteFirst` the emptying belongs to it as
    // well.
    db::Transaction tx(database);
    int posted = 0;
    try {
        table.open();
        // In strict mode a text too long for its field raises an error, which assignQuietly turns
        // into a counted omission instead of a shortened value.
        table.setStrictWidth(true);
        if (deleteFirst) table.emptyTable();
        // Columns the table lacks (or that it numbers itself) are left out.
        QStringList unknown;
        QList<bool> usable;
        for (int c = 0; c < n; ++c) {
            const db::Field* f = table.findField(names[c].trimmed());
            // Settled once for all rows, so that an unknown column is reported a single time and
            // not counted as a dropped value in every row.
            usable << (f && f->type() != db::FieldType::AutoInc);
            if (!usable.last()) unknown << names[c];
        }
        int dropped = 0;
        QStringList values;
        for (int i = 1; i < lines.size(); ++i) {
            SplitDelimited(lines[i], values, separator);
            table.append();
            for (int c = 0; c < n; ++c)
                if (usable[c] && !assignQuietly(table, names[c], values[c])) ++dropped;
            table.post();
            ++posted;
        }
        table.close();
        tx.commit();
        // Nothing is lost without a trace: the error log says what was left out.
        if (!unknown.isEmpty() || dropped > 0)
            LogTableError(QStringLiteral(
                              "Seeding %1 from %2: %3 value(s) did not fit their field and were left empty%4")
                              .arg(folder_ + file_, seedPath)
                              .arg(dropped)
                              .arg(unknown.isEmpty() ? QString()
                                                     : "; columns not in the table: " + unknown.join(", ")));
    } catch (const std::exception& e) {
        // Keep the rows posted so far; the failure goes to the error log.
        const QString msg = dynamic_cast<const db::Error*>(&e) ? static_cast<const db::Error&>(e).message()
                                                               : QString::fromLocal8Bit(e.what());
        // The half-filled row is cancelled before closing, then the rows already posted are
        // committed. A second failure in here is ignored so that the first one still reaches the
        // log below.
        try {
            if (table.state() == db::DataSetState::Insert || table.state() == db::DataSetState::Edit)
                table.cancel();
            table.close();
            tx.commit();
        } catch (...) {
        }
        LogTableError(QStringLiteral("Seeding %1 from %2 stopped after %3 rows: %4")
                          .arg(folder_ + file_, seedPath)
                          .arg(posted)
                          .arg(msg));
    }
}

// ---------------------------------------------------------------------------
// Update files
// ---------------------------------------------------------------------------

namespace {
// Moves UPDATES/<seedName> into TBLS as the table's seed file.
void moveUpdateIntoTbls(const QString& seedName) {
    const QString update = plat::ciPath(AppPaths->UpdatesDir + seedName);
    if (!QFileInfo(update).isFile()) return;
    const QString oldSeed = plat::ciPath(AppPaths->TblsDir + seedName);
    // QFile::rename and QFile::copy do not overwrite an existing file, so the former seed has to
    // go first.
    if (QFileInfo(oldSeed).exists()) QFile::remove(oldSeed);
    if (!QFile::rename(update, AppPaths->TblsDir + seedName)) {
        // Across file systems a rename fails: copy, then remove.
        if (QFile::copy(update, AppPaths->TblsDir + seedName))
            QFile::remove(update);
        else
            LogTableError("Cannot move " + update + " into " + AppPaths->TblsDir);
    }
}
} // namespace

// Registers this object as the one in force. Only one can be active at a time, because the seeding
// code finds it through a single pointer.
TGenTable::DeferredSeedMoves::DeferredSeedMoves() {
    if (deferredMoves) throw std::logic_error("Seed moves are already held back");
    deferredMoves = this;
}

// Without Finish nothing is moved: the update files stay in UPDATES, and NeedsVisit will ask for
// their tables again.
TGenTable::DeferredSeedMoves::~DeferredSeedMoves() {
    if (deferredMoves == this) deferredMoves = nullptr;
}

void TGenTable::DeferredSeedMoves::Finish() {
    // The hold-back ends before the first move, so seeding from here on reads TBLS again.
    if (deferredMoves == this) deferredMoves = nullptr;
    for (const QString& seedName : pending_)
        moveUpdateIntoTbls(seedName);
    pending_.clear();
}

void TGenTable::ReplaceFromUpdate(const QString& tableFile) {
    const QString seedName = TableDefs::SeedFileName(tableFile);
    const QString update = plat::ciPath(AppPaths->UpdatesDir + seedName);
    if (!QFileInfo(update).isFile()) return;
    if (deferredMoves) {
        // Dropped once; the pass seeds from the update file where it lies.
        if (deferredMoves->pending_.contains(seedName, Qt::CaseInsensitive)) return;
        PrivateListFiles::KeepBeforeReinstall(tableFile);
        DropTableEverywhere(tableFile);
        deferredMoves->pending_ << seedName;
        return;
    }
    // The order matters. What is to be kept must be taken before the drop removes the rows, and
    // the move comes last; once the file has left UPDATES, later visits no longer drop the table.
    PrivateListFiles::KeepBeforeReinstall(tableFile);
    DropTableEverywhere(tableFile);
    moveUpdateIntoTbls(seedName);
}

void TGenTable::DropTableEverywhere(const QString& tableFile) {
    QStringList folders{AppPaths->TblsDir, AppPaths->DataDir, AppPaths->DataBaseDir};
    // The folder list is complete before the first drop. CompanyIds reads Company.db, which may
    // itself be the table being dropped.
    for (int id : CompanyIds())
        folders << CompanyFolder(id);
    const QString table = db::Database::tableNameOf(tableFile);
    for (const QString& folder : folders) {
        // Caught per folder, so one table that cannot be dropped does not keep the others from
        // being reinstalled.
        try {
            if (TableExists(folder, table)) db::SchemaOps::dropTable(db::Database::atPath(folder), table);
        } catch (const db::Error& e) {
            LogTableError("Cannot drop " + folder + tableFile + ": " + e.message());
        }
    }
}

// ---------------------------------------------------------------------------
// Private lienholders and insurers
// ---------------------------------------------------------------------------

void TGenTable::MergePrivateLienholders(db::Table& lienTable) {
    // Brings the dealership's own lienholders back into a freshly installed list. An unknown code
    // is appended, a line marked UserChanged overwrites the whole row, and any other line sets
    // only Private and Favorite, leaving the installed values. The file is then written back
    // without the lines whose code is too short.
    const QString path = plat::ciPath(AppPaths->DataDir + "LienPriv.txt");
    if (!QFileInfo(path).isFile()) return;
    QStringList lines;
    TextForm form;
    if (!loadLines(path, lines, &form)) return;
    if (lines.isEmpty()) return;
    QStringList names;
    const int n = SplitDelimited(lines.first(), names, '@');
    const bool wasActive = lienTable.active();
    const bool wasStrict = lienTable.strictWidth();
    try {
        if (!wasActive) lienTable.open();
        lienTable.setStrictWidth(true);
        QStringList values;
        for (int i = int(lines.size()) - 1; i >= 1; --i) {
            SplitDelimited(lines[i], values, '@');
            // The code and the favorite mark are read by position, as pieces 5 and 7 counted from
            // 0, so the column order of the private file must not change.
            const QString code = values[5];
            if (code.size() < 5) {
                lines.removeAt(i);
                continue;
            }
            if (!lienTable.locate("LienCode", code)) {
                lienTable.append();
                assignLine(lienTable, names, values, n);
            } else if (changedByDealership(names, values)) {
                lienTable.edit();
                assignLine(lienTable, names, values, n);
            } else {
                lienTable.edit();
                lienTable["Private"].setAsBoolean(true);
                assignQuietly(lienTable, "Favorite", values[7]);
            }
            lienTable.post();
        }
    } catch (const std::exception& e) {
        // A row left half edited is cancelled before the table goes back to the caller. Rows
        // posted earlier are not undone here.
        if (lienTable.state() == db::DataSetState::Insert || lienTable.state() == db::DataSetState::Edit)
            lienTable.cancel();
        LogTableError("Merging " + path + " failed: " + QString::fromLocal8Bit(e.what()));
    }
    // The table belongs to the caller, so its strict mode and its open or closed state are put
    // back as they were found.
    lienTable.setStrictWidth(wasStrict);
    if (!wasActive) lienTable.close();
    try {
        saveLines(path, lines, form);
    } catch (const db::Error& e) {
        LogTableError(e.message());
    }
}

// Fixes the form at UTF-8 with CRLF line ends instead of keeping that of an existing file. Throws
// db::Error when the file cannot be written.
void TGenTable::WritePrivateFile(const QString& path, const QStringList& lines) {
    TextForm form;
    form.encoding = TextForm::Encoding::Utf8;
    form.crlf = true;
    saveLines(path, lines, form);
}

void TGenTable::MergePrivateInsurers(db::Table& inscoTable) {
    const QString path = plat::ciPath(AppPaths->DataDir + "InsCoPriv.txt");
    if (!QFileInfo(path).isFile()) return;
    QStringList lines;
    if (!loadLines(path, lines) || lines.isEmpty()) return;
    QStringList names;
    const int n = SplitDelimited(lines.first(), names, '@');
    const bool wasActive = inscoTable.active();
    const bool wasStrict = inscoTable.strictWidth();
    try {
        if (!wasActive) inscoTable.open();
        inscoTable.setStrictWidth(true);
        QStringList values;
        // No line is removed and the file is not written back, so the lines can be taken in their
        // own order. The code is the first piece of each line.
        for (int i = 1; i < lines.size(); ++i) {
            SplitDelimited(lines[i], values, '@');
            if (!inscoTable.locate("Code", values[0])) {
                inscoTable.append();
                assignLine(inscoTable, names, values, n);
            } else if (changedByDealership(names, values)) {
                inscoTable.edit();
                assignLine(inscoTable, names, values, n);
            } else {
                inscoTable.edit();
                // A known insurer is marked as favorite simply because it is listed here, whatever
                // the line's own Favorite value says.
                inscoTable["Favorite"].setAsString("Y");
            }
            inscoTable.post();
        }
    } catch (const std::exception& e) {
        if (inscoTable.state() == db::DataSetState::Insert || inscoTable.state() == db::DataSetState::Edit)
            inscoTable.cancel();
        LogTableError("Merging " + path + " failed: " + QString::fromLocal8Bit(e.what()));
    }
    inscoTable.setStrictWidth(wasStrict);
    if (!wasActive) inscoTable.close();
}

// ---------------------------------------------------------------------------
// The visit
// ---------------------------------------------------------------------------

void TGenTable::EnsureTable(const QString& folder, int tableId) {
    // Ids outside the range or without a definition are passed over in silence, so callers can
    // walk whole id ranges that have gaps.
    if (tableId < 0 || tableId >= TableDefs::TableCount || !TableDefs::HasDefinition(tableId)) return;
    const QString file = TableDefs::FileName(tableId);
    Visit(folder, file, TableDefs::Definition(tableId, false), tableId);
}

void TGenTable::Visit(const QString& folder, const QString& tableFile, const db::TableDef& def, int tableId,
                      char extraSeparator) {
    folder_ = folderWithSlash(folder);
    file_ = tableFile;
    id_ = tableId;
    def_ = def;
    db::Database& database = db::Database::atPath(folder_);
    const QString table = db::Database::tableNameOf(file_);

    // Extra tables come with id -1: they have no TableInfo, and their separator is the one passed
    // in. A separator of 0 means that the table has no seed file.
    const bool registered = tableId >= 0;
    const TableDefs::TableInfo* info = registered ? &TableDefs::Info(tableId) : nullptr;
    const QChar separator = QChar::fromLatin1(info ? info->seedSeparator : extraSeparator);
    const bool seeded = (info ? info->seedSeparator : extraSeparator) != 0;

    // The accounting tables: created only when missing, no marker, no upkeep.
    if (registered && tableId >= TableDefs::FirstAccountingId) {
        if (TableExists(folder_, file_)) return;
        db::SchemaOps::createTable(database, def_);
        if (seeded) {
            SeedFromText(separator, false);
            // Stamped only right after seeding, since an accounting table that exists already
            // returned above.
            if (tableId == TableDefs::tiAIPostTmpltDef) StampTemplateCmf();
        }
        return;
    }

    // Must come before the existence check below: the update drops the table, which then counts as
    // missing and is created and seeded from the new file.
    if (info && info->updateFile) ReplaceFromUpdate(file_);

    const QString oldName = "O_" + table;
    const bool rebuilt = info && info->rebuiltFromSeed;
    if (rebuilt) {
        try {
            // Renaming the table away makes HasMarkerOrCreate find none, so a new one is created
            // and seeded; the O_ copy is dropped afterwards.
            if (TableExists(folder_, file_)) db::SchemaOps::renameTable(database, table, oldName);
        } catch (const db::Error&) {
            // The table stays where it is (an old copy is in the way) and is
            // reloaded in place below.
        }
    }

    const bool existed = HasMarkerOrCreate();
    if (!existed && seeded) SeedFromText(separator, false);
    if (rebuilt) {
        if (!existed) {
            try {
                db::SchemaOps::dropTable(database, oldName);
            } catch (const db::Error& e) {
                LogTableError("Cannot drop " + folder_ + oldName + ": " + e.message());
            }
        } else {
            // Reached when the table could not be renamed: its rows are deleted and loaded again
            // within the existing layout.
            SeedFromText(',', true);
        }
    }

    if (tableId == TableDefs::tiLien) {
        // The merges follow the seeding because they look up each private code among the installed
        // rows. They run on every visit, even when the table already existed.
        db::Table t(database, table);
        MergePrivateLienholders(t);
    } else if (tableId == TableDefs::tiInsco) {
        db::Table t(database, table);
        MergePrivateInsurers(t);
    } else if (tableId == TableDefs::tiStations) {
        // A seed file installed by an older version names station 1 otherwise.
        NameFirstStation(folder_);
    }
}

bool TGenTable::NameFirstStation(const QString& companyFolder) {
    if (!TableExists(companyFolder, TableDefs::FileName(TableDefs::tiStations))) return false;
    db::Database& database = db::Database::atPath(folderWithSlash(companyFolder));
    // The row is renamed only while it still has the old name, so a name the dealership chose is
    // kept. The last condition prevents a second station of the same name. The answer is true only
    // if a row changed.
    return database.execSql("update Stations set Name = ? where IvStationIdCode = 1 and Name = ? and not exists "
                            "(select 1 from Stations where Name = ?)",
                            {QString::fromLatin1(FirstStationName), QString::fromLatin1(OldFirstStationName),
                             QString::fromLatin1(FirstStationName)}) > 0;
}

// Writes the company's QELCode into every row of the template table, or NULL when the folder
// belongs to no known company or the code is empty. An installed hook takes over the whole task.
void TGenTable::StampTemplateCmf() {
    if (hooks().stampTemplateCmf) {
        hooks().stampTemplateCmf(folder_);
        return;
    }
    const int companyId = companyIdOfFolder(folder_);
    QString code;
    if (companyId > 0 && TableExists(AppPaths->DataDir, "Company.db")) {
        db::Query q(db::Database::atPath(AppPaths->DataDir));
        q.addSql("select QELCode from Company where CompanyId = :Id");
        q.setParam("Id", companyId);
        q.open();
        if (!q.isEmpty()) code = q["QELCode"].asString();
        q.close();
    }
    db::Database& database = db::Database::atPath(folder_);
    if (code.isEmpty())
        database.execSql("update AIPostTmpltDef set CMF = NULL");
    else
        database.execSql("update AIPostTmpltDef set CMF = ?", {code});
}

namespace {
// Starts with the county and ZIP tables and grows by registration. It takes no lock itself, so
// callers hold extraMutex while using the reference.
QList<ExtraTableDef>& extraRegistry() {
    static QList<ExtraTableDef> tables = [] {
        QList<ExtraTableDef> l;
        for (TableDefs::ExtraTable t : {TableDefs::ExtraTable::County, TableDefs::ExtraTable::ZipCity})
            l.append({TableDefs::ExtraFileName(t), TableDefs::Home::Tbls,
                      [t] { return TableDefs::ExtraDefinition(t, false); }, ','});
        return l;
    }();
    return tables;
}
std::mutex& extraMutex() {
    static std::mutex m;
    return m;
}
bool extraUpdateWaiting(const QString& file) {
    const QString seed = TableDefs::SeedFileName(file);
    return QFileInfo(plat::ciPath(AppPaths->UpdatesDir + seed)).isFile();
}
bool extraNeedsVisit(const QString& folder, const QString& file, bool force) {
    return force || extraUpdateWaiting(file) || !TGenTable::TableExists(folder, file);
}
// The extra tables of one home that a pass must visit in `folder` (empty: none).
std::function<void()> extrasOf(TGenTable& gen, TableDefs::Home home, const QString& folder, bool force) {
    QList<ExtraTableDef> due;
    for (const ExtraTableDef& t : ExtraTables())
        if (t.home == home && extraNeedsVisit(folder, t.fileName, force)) due << t;
    // An empty function tells visitFolder that there is nothing more to do, so a folder without
    // due tables is not locked.
    if (due.isEmpty()) return {};
    // The list is captured by value, but `gen` by reference, so the function must run while that
    // TGenTable is alive, as it does inside visitFolder.
    return [&gen, due, folder, force] {
        for (const ExtraTableDef& t : due)
            gen.EnsureExtraTable(folder, t, force);
    };
}
} // namespace

void RegisterExtraTable(const ExtraTableDef& table) {
    std::lock_guard lock(extraMutex());
    QList<ExtraTableDef>& l = extraRegistry();
    for (ExtraTableDef& t : l)
        if (t.fileName.compare(table.fileName, Qt::CaseInsensitive) == 0) {
            t = table;
            return;
        }
    l.append(table);
}

void UnregisterExtraTable(const QString& fileName) {
    std::lock_guard lock(extraMutex());
    QList<ExtraTableDef>& l = extraRegistry();
    l.removeIf([&](const ExtraTableDef& t) { return t.fileName.compare(fileName, Qt::CaseInsensitive) == 0; });
}

QList<ExtraTableDef> ExtraTables() {
    // Hands out a copy made under the lock, so a pass can create tables without holding the mutex.
    std::lock_guard lock(extraMutex());
    return extraRegistry();
}

void TGenTable::EnsureExtraTable(const QString& folder, const ExtraTableDef& table, bool force) {
    const QString dir = folderWithSlash(folder);
    const bool update = extraUpdateWaiting(table.fileName);
    if (!extraNeedsVisit(dir, table.fileName, force) || !table.definition) return;
    // Done here because Visit handles update files only for tables with a TableInfo, which an
    // extra table lacks.
    if (update) ReplaceFromUpdate(table.fileName);
    Visit(dir, table.fileName, table.definition(), -1, table.seedSeparator);
}

// ---------------------------------------------------------------------------
// The passes
// ---------------------------------------------------------------------------

QList<int> TGenTable::CompanyIds() {
    QList<int> ids;
    // Without paths or Company.db the list is empty, so a first start simply has no company
    // folders to visit.
    if (!AppPaths || !TableExists(AppPaths->DataDir, "Company.db")) return ids;
    db::Table t(db::Database::atPath(AppPaths->DataDir), "Company");
    t.open();
    for (t.first(); !t.eof(); t.next())
        ids << t["CompanyId"].asInteger();
    t.close();
    return ids;
}

QString TGenTable::CompanyFolder(int companyId) {
    return AppPaths->DataDir + QStringLiteral("Company %1/").arg(companyId);
}

bool TGenTable::NeedsVisit(const QString& folder, int tableId, bool force) {
    if (force) return true;
    const QString file = TableDefs::FileName(tableId);
    if (!TableExists(folder, file)) return true;
    // An existing table is still due while its update file waits in UPDATES. Once the file has
    // moved, the folders not yet visited are caught by the test above, because the reinstall
    // dropped their tables too.
    return QFileInfo(plat::ciPath(AppPaths->UpdatesDir + TableDefs::SeedFileName(file))).isFile();
}

void TGenTable::CreateSharedTables(bool force) {
    BusyCursor busy;
    TGenTable gen;
    GenTable = &gen;
    // Clears the global pointer on every way out, an exception included, since `gen` lives only as
    // long as this call.
    struct Reset {
        ~Reset() { GenTable = nullptr; }
    } reset;
    // TBLS comes first, then DATA with Company.db, then DATA/BASE, which gets its own set of
    // tables from id 0 on but no extra tables.
    visitFolder(gen, AppPaths->TblsDir, 0, 9, force, extrasOf(gen, TableDefs::Home::Tbls, AppPaths->TblsDir, force));
    visitFolder(gen, AppPaths->DataDir, 10, 21, force, extrasOf(gen, TableDefs::Home::Data, AppPaths->DataDir, force));
    visitFolder(gen, AppPaths->DataBaseDir, 0, TableDefs::LastBaseId, force);
}

void TGenTable::CreateCompanyTables(bool force) {
    TGenTable gen;
    GenTable = &gen;
    struct Reset {
        ~Reset() { GenTable = nullptr; }
    } reset;
    for (int companyId : CompanyIds()) {
        if (hooks().enterCompany) {
            // The hook runs before the tables are made, and its failure does not stop the pass.
            try {
                hooks().enterCompany(companyId);
            } catch (const std::exception&) {
                // a company that cannot be loaded still gets its tables
            }
        }
        const QString folder = CompanyFolder(companyId);
        if (!QFileInfo(folder).isDir()) {
            plat::ui().showMessage("Company directory not found!  Contact QEL Customer Support.",
                                   plat::MsgIcon::Error);
            // A missing folder is reported and skipped; the remaining companies still get their
            // tables.
            continue;
        }
        visitFolder(gen, folder, TableDefs::FirstCompanyId, TableDefs::LastCompanyId, force,
                    extrasOf(gen, TableDefs::Home::Company, folder, force));
    }
}

void TGenTable::CreateNewCompanyTables(const QString& companyFolder) {
    TGenTable gen;
    // Forced, and up to LastBaseId instead of LastCompanyId, so a new company gets the further
    // range of tables that CreateCompanyTables does not visit. GenTable is not set during this
    // call.
    visitFolder(gen, companyFolder, TableDefs::FirstCompanyId, TableDefs::LastBaseId, true,
                extrasOf(gen, TableDefs::Home::Company, companyFolder, true));
    // Comes after visitFolder has committed, when the company's tables are in place.
    EstablishDealListMirror(companyFolder);
}

// Covers the same id range as CreateNewCompanyTables but without force: a table that exists and
// has no update file waiting is not touched, so the call can be repeated on a folder that is
// already complete.
void TGenTable::CompleteCompanyTables(const QString& companyFolder) {
    TGenTable gen;
    visitFolder(gen, companyFolder, TableDefs::FirstCompanyId, TableDefs::LastBaseId, false,
                extrasOf(gen, TableDefs::Home::Company, companyFolder, false));
}

int TGenTable::InstallSeedFiles(const QString& fromFolder) {
    int copied = 0;
    const QDir from(fromFolder);
    // Seed files (*.txt) and the code-list files (*.dat) of the program's TBLS.
    for (const QFileInfo& fi : from.entryInfoList({"*.txt", "*.TXT", "*.dat", "*.DAT"}, QDir::Files)) {
        const QString target = plat::ciPath(AppPaths->TblsDir + fi.fileName());
        // A file already in TBLS is kept, even if the one in `fromFolder` differs. Replacing a
        // seed is left to the update files, which also drop the tables made from it.
        if (QFileInfo(target).exists()) continue;
        if (QFile::copy(fi.absoluteFilePath(), AppPaths->TblsDir + fi.fileName()))
            ++copied;
        else
            LogTableError("Cannot copy " + fi.absoluteFilePath() + " into " + AppPaths->TblsDir);
    }
    // Counts only the files copied by this call; those already present and those that failed are
    // not included.
    return copied;
}
