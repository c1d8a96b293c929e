/*
 * Brings the tables of every company folder and of the shared folders up to the present layout at
 * program start, keeping their rows. UpgradeTables drives it: it reads the settings and the
 * waiting migration list, calls the TDataMigration steps in a fixed order and marks a finished
 * step in its setting. Most layout changes go through RecreateKeepingRows, which copies a table to
 * the ARK subfolder, drops it, has TGenTable create it anew and carries the archived rows back.
 * The data moves in deal folders record their completion in the folder's own database instead.
 * Failures of several steps are logged so that the start can go on.
 */
#include "core/data/TDataMigration.h"

#include "core/data/TDefaultsEditorLogic.h"
#include "core/data/TGenTable.h"
#include "core/data/DealLayoutMarks.h"
#include "core/data/ImportedLicences.h"
#include "core/data/LesseeColumns.h"
#include "core/config/TGlobal.h"
#include "core/config/AtomicFile.h"
#include "core/config/TQELApplication.h"
#include "core/config/TextLines.h"
#include "core/data/TableDefs.h"
#include "core/data/TempTagColumns.h"
#include "platform/CiPath.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QFileInfo>

namespace {

// A db::Error gives its own QString text; for other exceptions what() is decoded in the system's
// 8-bit encoding.
QString messageOf(const std::exception& e) {
    if (const auto* dbe = dynamic_cast<const db::Error*>(&e)) return dbe->message();
    return QString::fromLocal8Bit(e.what());
}

// Turns a failed write into a db::Error, the type WriteErrorLog catches.
void writeText(const QString& path, const QByteArray& bytes) {
    if (!AtomicFile::Replace(path, bytes))
        throw db::Error("Cannot write " + path);
}

// The shared folders a structure migration visits after the companies.
QStringList sharedFolders() {
    return {AppPaths->TblsDir, AppPaths->DataDir, AppPaths->DataBaseDir};
}

// Carries the archived rows of `oldRows` into the re-created `newRows`:
// fields of the same name and type, a new autoinc number for each row (the
// pairs of numbers land in `renumbered`). Returns the rows left out because
// the new table's seed already holds them.
int carryArchivedRows(db::Table& oldRows, db::Table& newRows, QList<QPair<qint64, qint64>>& renumbered) {
    int skipped = 0;
    // Field pairs (new index, old index) where name and type agree.
    QList<QPair<int, int>> pairs;
    // Stays -1 when the two tables share no autoinc field; no number pairs are recorded then.
    int autoIndex = -1;
    int oldAutoIndex = -1;
    for (int i = 0; i < newRows.fieldCount(); ++i) {
        const db::Field& nf = newRows.field(i);
        const db::Field* of = oldRows.findField(nf.name());
        // Size is not compared, so a text column that was 20 wide and is now 30 still pairs up. A
        // field that is new or has changed its type is left as append() gives it.
        if (!of || of->type() != nf.type()) continue;
        if (nf.type() == db::FieldType::AutoInc) {
            // The autoinc field is kept out of `pairs`: writing the old number back would defeat
            // the fresh numbering.
            autoIndex = i;
            oldAutoIndex = of->index();
        } else {
            pairs.append({i, of->index()});
        }
    }
    // The rows the new table was seeded with are the truth: an archived row
    // whose key the new table already holds (keyed tables), or that equals
    // a seed row (unkeyed ones), is not carried over. Only the rows the
    // seed does not hold (the user's own) are.
    QList<QPair<int, int>> keyPairs; // (new index, old index) of the primary key
    for (const QString& k : newRows.indexFields()) {
        const db::Field* nf = newRows.findField(k);
        const db::Field* of = nf ? oldRows.findField(k) : nullptr;
        if (nf && of) keyPairs.append({nf->index(), of->index()});
    }
    // Keyed comparison needs every field of the new primary key in the old table. With a key of
    // two fields of which the old table has one, a match on that one alone would drop rows that
    // differ in the other, so whole rows are compared instead.
    const bool keyed = !keyPairs.isEmpty() && keyPairs.size() == newRows.indexFields().size();
    QSet<QString> seedRows;
    // Collected before anything is carried over, so two equal archived rows that match no seed row
    // are both kept.
    if (!keyed) {
        for (newRows.first(); !newRows.eof(); newRows.next()) {
            QStringList vals;
            for (const auto& p : pairs) vals << newRows.field(p.first).asString();
            // The separator keeps field borders apart: without it "AB","C" and "A","BC" would give
            // the same text.
            seedRows.insert(vals.join(QChar(0x1F)));
        }
    }
    for (oldRows.first(); !oldRows.eof(); oldRows.next()) {
        if (keyed) {
            QStringList names;
            QVariantList vals;
            for (const auto& p : keyPairs) {
                names << newRows.field(p.first).name();
                vals << oldRows.field(p.second).value();
            }
            // The search also sees rows appended earlier in this loop, so of two archived rows
            // with the same new key only the first is carried over and the second counts as
            // skipped.
            if (newRows.locate(names.join(';'), QVariant(vals))) {
                ++skipped;
                continue;
            }
        } else if (!seedRows.isEmpty()) {
            // Built from the same pairs in the same order as the seed texts; otherwise equal rows
            // would not match.
            QStringList vals;
            for (const auto& p : pairs) vals << oldRows.field(p.second).asString();
            if (seedRows.contains(vals.join(QChar(0x1F)))) {
                ++skipped;
                continue;
            }
        }
        newRows.append();
        for (const auto& p : pairs)
            newRows.field(p.first).setValue(oldRows.field(p.second).value());
        newRows.post();
        // Read after the post, when the new row is stored. Skipped rows get no pair, so nothing
        // that refers to them is renumbered.
        if (autoIndex >= 0)
            renumbered.append(
                {oldRows.field(oldAutoIndex).asLargeInt(), newRows.field(autoIndex).asLargeInt()});
    }
    return skipped;
}

} // namespace

// Keeps only what it is given: `gen` must outlive this object, as it does in UpgradeTables, where
// it is declared first.
TDataMigration::TDataMigration(TGenTable& gen) : gen_(gen) {}

QString TDataMigration::ErrorLogPath() {
    return AppPaths->LogsDir + "MigrationErrorLog.txt";
}

// Writes the file whole each time, so it holds the latest failure, not a history. A failed write
// goes to LogTableError and not to the caller, since this is called from catch blocks whose own
// handling must still finish.
void TDataMigration::WriteErrorLog(const QString& tablePath, const QString& message) {
    try {
        writeText(ErrorLogPath(), (tablePath + "\r\n" + message + "\r\n").toLatin1());
    } catch (const db::Error& e) {
        LogTableError(e.message());
    }
}

// The hook is optional; without one the step works on the folder's database alone.
void TDataMigration::EnterCompany(int companyId) {
    const auto& h = CurrentTableUpkeepHooks();
    if (h.enterCompany) h.enterCompany(companyId);
}

// ---------------------------------------------------------------------------
// Re-creation keeping rows
// ---------------------------------------------------------------------------

QString TDataMigration::FreeArchiveName(db::Database& ark, const QString& table, const QDateTime& when) {
    // Tries ever longer names until one is free. For Regt on 5 March 2024 at 14:30:00 these are
    // Regt_20240305, then Regt_20240305_143000, then the same with _2, _3 and so on, so no earlier
    // archive is overwritten.
    const QString dated = table + "_" + when.toString("yyyyMMdd");
    if (!ark.tableExists(dated)) return dated;
    const QString timed = dated + "_" + when.toString("HHmmss");
    if (!ark.tableExists(timed)) return timed;
    for (int n = 2;; ++n)
        if (!ark.tableExists(timed + "_" + QString::number(n))) return timed + "_" + QString::number(n);
}

// Returns false, with the table untouched, when the table does not exist in the folder or the ARK
// folder cannot be made; failures after that come out as exceptions. When `tableFile` is given it
// must name the same table as `tableId`: the archive and the drop go by the file name, the
// re-creation by the id. Of the variants only A changes anything here, by renumbering the
// inventory details.
bool TDataMigration::RecreateKeepingRows(const QString& folder, int tableId, Variant variant,
                                         const QString& tableFile) {
    const QString dir = AddBackslash(folder);
    const QString file = tableFile.isEmpty() ? TableDefs::FileName(tableId) : tableFile;
    const QString table = db::Database::tableNameOf(file);
    const QString arkDir = dir + "ARK/";
    if (!TGenTable::TableExists(dir, file)) return false;
    if (!ForceDir(arkDir)) return false;
    db::Database& database = db::Database::atPath(dir);
    db::Database& ark = db::Database::atPath(arkDir);
    if (ark.tableExists(table)) {
        // The copy of an earlier migration, or of a run that stopped between
        // archiving and re-creating (the table itself is then still whole):
        // kept under a dated name, and this migration runs.
        const QString keep = FreeArchiveName(ark, table, plat::clock().now());
        // Frees the plain name, which the copy below and the reading of the archived rows both
        // use.
        db::SchemaOps::renameTable(ark, table, keep);
        LogTableError("Archive copy " + arkDir + table + " of an earlier migration kept as " + keep);
    }
    // Must come before the drop: the carried rows are read from this copy, and it stays in ARK
    // after a successful run.
    db::SchemaOps::copyTable(database, table, ark);

    int skipped = 0;
    try {
        // Covers only the folder's own database. The archive is a separate one, which is why the
        // handler below removes its copy by hand.
        db::Transaction tx(database);
        db::SchemaOps::dropTable(database, table);
        // The table must be gone first, so that it is created with the new layout and its seed
        // rows before the old rows are added.
        gen_.EnsureTable(dir, tableId);

        db::Table oldRows(ark, table);
        db::Table newRows(database, table);
        oldRows.open();
        newRows.open();
        QList<QPair<qint64, qint64>> renumbered; // old, new autoinc value
        skipped = carryArchivedRows(oldRows, newRows, renumbered);
        oldRows.close();
        newRows.close();

        // The inventory details follow their batch to its new id. Done in two
        // steps so that a new id equal to another batch's old id cannot carry
        // details twice.
        if (variant == Variant::A && tableId == TableDefs::tiIvMaster && !renumbered.isEmpty() &&
            database.tableExists("IvDetail")) {
            // Example: batch 1 became 2 and batch 2 became 3. Updating directly would turn the
            // details of 1 into 2 and then into 3. Here they become -2, those of 2 become -3, and
            // a later pair cannot match a negative id.
            for (const auto& [oldId, newId] : renumbered)
                if (oldId != newId)
                    database.execSql("update IvDetail set IvMasterID = ? where IvMasterID = ?",
                                     {-newId, oldId});
            // Turns the parked ids positive again; this relies on no detail having had a negative
            // id before.
            database.execSql("update IvDetail set IvMasterID = -IvMasterID where IvMasterID < 0");
        }
        tx.commit();
    } catch (...) {
        // The transaction rolled back: the table is as it was. The archive
        // copy made for this run goes again.
        try {
            // A failure to remove the copy is swallowed so that the first exception, the real
            // cause, reaches the caller. A copy left behind is renamed by the next run.
            db::SchemaOps::dropTable(ark, table);
        } catch (...) {
        }
        throw;
    }
    if (skipped > 0)
        LogTableError(QString("%1%2 re-created: %3 archived row(s) already held by the new table were not carried over")
                          .arg(dir, table)
                          .arg(skipped));
    return true;
}

// ---------------------------------------------------------------------------
// The migrations
// ---------------------------------------------------------------------------

bool TDataMigration::MigrateStructures() {
    // True when the list was worked off or there was none, false when a table or the saving of the
    // list failed. Without a list MigrateInventory is not run either.
    const QString listPath = plat::ciPath(AppPaths->UpdatesDir + "MigrationTable.Txt");
    QStringList lines;
    TextForm form;
    if (!QFileInfo(listPath).isFile() || !TextLines::Read(listPath, lines, &form) || lines.isEmpty())
        return true; // no list: nothing to migrate

    // The list keeps what was not migrated: a line leaves it only when its
    // table was re-created in every folder. A stop part-way (a failure, or a
    // crash) leaves the rest for the next start, which completes it.
    QStringList remaining = lines;
    // Writes the list back in the text form it was read in. A failure is logged and reported as
    // false, not thrown.
    auto saveRemaining = [&]() -> bool {
        try {
            writeText(listPath, TextLines::Encode(remaining, form));
        } catch (const std::exception& e) {
            WriteErrorLog(listPath, messageOf(e));
            return false;
        }
        return true;
    };

    const QList<int> companies = TGenTable::CompanyIds();
    bool ok = true;
    // Walks `lines` while entries leave `remaining`, so the removals do not disturb the loop.
    // Entries are removed by their raw text, because the trimmed text might not match.
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty()) {
            remaining.removeOne(rawLine);
            continue;
        }
        const int id = TableDefs::IdOfName(line.toUpper(), TableDefs::LastBaseId);
        if (id < 0) {
            // Not a table of this program: nothing can ever migrate it.
            LogTableError("Migration list names no known table: " + line);
            remaining.removeOne(rawLine);
            continue;
        }
        // Declared outside the try so that the handler can name the folder in which the work
        // stopped.
        QString folder;
        try {
            for (int companyId : companies) {
                EnterCompany(companyId);
                folder = TGenTable::CompanyFolder(companyId);
                RecreateKeepingRows(folder, id, Variant::A);
            }
            for (const QString& shared : sharedFolders()) {
                folder = shared;
                RecreateKeepingRows(folder, id, Variant::A);
            }
        } catch (const std::exception& e) {
            WriteErrorLog(folder + line, messageOf(e));
            ok = false;
            // Stops at the first failure: this line and those after it stay in the list, while
            // finished ones are already off it.
            break;
        }
        // Reached only after every folder succeeded. If the third folder fails, the next start
        // re-creates the first two again as well, and their earlier archives are kept under dated
        // names.
        remaining.removeOne(rawLine);
        // Saved after each table, so that a crash during the next one does not repeat this one.
        if (!saveRemaining()) return false;
    }
    if (!ok) return false;
    // Blank and unknown lines skip the save inside the loop; this one takes them off the file too.
    if (!saveRemaining()) return false;
    // The re-keying runs once after the list, whatever it named: running it
    // per line could carry a batch twice when a new series id is itself an old
    // one in the mapping.
    MigrateInventory();
    return true;
}

// Gives each inventory batch its new series id from the mapping table and refreshes the fields
// copied from that series. Each company has its own transaction: a failure rolls back the company
// in hand and ends the pass, while companies already done stay converted.
bool TDataMigration::MigrateInventory() {
    try {
        db::Database& base = db::Database::atPath(AppPaths->DataBaseDir);
        for (int companyId : TGenTable::CompanyIds()) {
            EnterCompany(companyId);
            const QString folder = TGenTable::CompanyFolder(companyId);
            if (!TGenTable::TableExists(folder, "IvMaster.db")) continue;
            db::Database& company = db::Database::atPath(folder);
            db::Transaction tx(company);
            db::Table iv(company, "IvMaster");
            iv.open();
            // Both lookups read the shared base database and are reused for each batch; they are
            // closed after each read, before the next parameter is set.
            db::Query map(base);
            map.addSql("select NewIVSelectId from OldToNewIVSelectIDMapping where");
            map.addSql("(OldIVSelectId = :OldId)");
            db::Query sel(base);
            sel.addSql("select IvTagType, IvTagCode, IvDescription from IvSelect where");
            sel.addSql("(IvSelectIdCode = :NewId)");
            for (iv.first(); !iv.eof(); iv.next()) {
                map.setParam("OldId", iv["IvSelectID"].asString());
                map.open();
                const QString newId = map.isEmpty() ? QString() : map["NewIVSelectId"].asString();
                map.close();
                // A batch whose id is not in the mapping keeps its row unchanged.
                if (newId.isEmpty()) continue;
                bool numeric = false;
                // An id that reads as a whole number is looked up as a number, so " 45 " becomes
                // 45; something like "A45" is looked up as text. The batch itself is given the id
                // as the mapping spells it.
                const qint64 newNumber = newId.trimmed().toLongLong(&numeric);
                sel.setParam("NewId", numeric ? QVariant(newNumber) : QVariant(newId));
                sel.open();
                // When the series is not in IvSelect the batch still gets the new id, and its tag
                // type, tag code and description are emptied.
                const bool found = !sel.isEmpty();
                const QString tagType = found ? sel["IvTagType"].asString() : QString();
                const QString tagCode = found ? sel["IvTagCode"].asString() : QString();
                const QString desc = found ? sel["IvDescription"].asString() : QString();
                sel.close();
                iv.edit();
                iv["IvSelectID"].setAsString(newId);
                iv["IvTagType"].setAsString(tagType);
                iv["IvTagCode"].setAsString(tagCode);
                iv["IvDescription"].setAsString(desc);
                iv.post();
            }
            iv.close();
            tx.commit();
        }
    } catch (const std::exception& e) {
        LogTableError("Inventory migration failed: " + messageOf(e));
        plat::ui().showMessage("Inventory migration failed");
        return false;
    }
    return true;
}

// Fills DMVLicense of each company from the mapping row whose CMF equals the company's QELCode.
// All companies change in one transaction. A failure leaves as an exception, so UpgradeTables does
// not clear its setting.
bool TDataMigration::MapCompanyDmvCodes() {
    db::Database& data = db::Database::atPath(AppPaths->DataDir);
    db::Transaction tx(data);
    db::Table company(data, "Company");
    company.open();
    db::Query q(data);
    q.addSql("select DMVCode from CMFDMVMAPPING where");
    q.addSql("(CMF = :Cmf)");
    for (company.first(); !company.eof(); company.next()) {
        q.setParam("Cmf", company["QELCode"].asString());
        q.open();
        const QString code = q.isEmpty() ? QString() : q["DMVCode"].asString();
        q.close();
        // No mapping, or an empty one, must not wipe a licence already entered.
        if (code.isEmpty()) continue;
        company.edit();
        company["DMVLicense"].setAsString(code);
        company.post();
    }
    company.close();
    tx.commit();
    return true;
}

// Deletes the purchase orders that have no IvDMVPoNumber, in one transaction for each company.
bool TDataMigration::ClearOldPurchaseOrders() {
    for (int companyId : TGenTable::CompanyIds()) {
        EnterCompany(companyId);
        const QString folder = TGenTable::CompanyFolder(companyId);
        if (!TGenTable::TableExists(folder, "VuroPos.db")) continue;
        db::Database& company = db::Database::atPath(folder);
        db::Transaction tx(company);
        db::Table po(company, "VuroPos");
        po.open();
        po.first();
        while (!po.eof()) {
            // Steps on only when nothing was deleted: after a delete the cursor is taken to stand
            // on the following row. With two empty orders in a row, an extra next() would leave
            // the second one in place.
            if (po["IvDMVPoNumber"].asString().isEmpty())
                po.deleteRecord();
            else
                po.next();
        }
        po.close();
        tx.commit();
    }
    return true;
}

// Gives every deal in Regt a row in Regt2. Deals that have one are passed over, so the step can
// run again after a stop without doubling rows or overwriting later entries.
bool TDataMigration::MigrateRegt2() {
    for (int companyId : TGenTable::CompanyIds()) {
        EnterCompany(companyId);
        const QString folder = TGenTable::CompanyFolder(companyId);
        if (!TGenTable::TableExists(folder, "Regt.db") || !TGenTable::TableExists(folder, "Regt2.db"))
            continue;
        db::Database& company = db::Database::atPath(folder);
        db::Transaction tx(company);
        db::Table regt(company, "Regt");
        db::Table regt2(company, "Regt2");
        regt.open();
        regt2.open();
        for (regt.first(); !regt.eof(); regt.next()) {
            const QString control = regt["Control"].asString();
            if (regt2.locate("Control", control)) continue; // the deal already has its row
            regt2.append();
            regt2["Control"].setAsString(control);
            // The names differ on the two sides, so the pairing rests on this list alone; only
            // PlateType is called the same in both tables.
            regt2["TradeTitle1"].setAsString(regt["LuxuryTax"].asString());
            regt2["TradeTitle2"].setAsString(regt["DockTax"].asString());
            regt2["CertFile"].setAsString(regt["Section9"].asString());
            regt2["PlateType"].setAsString(regt["PlateType"].asString());
            regt2["OldPlateType"].setAsString(regt["TradePlateType"].asString());
            regt2.post();
        }
        regt.close();
        regt2.close();
        tx.commit();
    }
    return true;
}

// Handles the company folders and the base folder, not the other shared ones. Exceptions pass
// through, so that the caller does not record the stage as reached.
void TDataMigration::RecreateInAllCompanies(const QString& tableFile, int tableId) {
    for (int companyId : TGenTable::CompanyIds()) {
        EnterCompany(companyId);
        RecreateKeepingRows(TGenTable::CompanyFolder(companyId), tableId, Variant::B, tableFile);
    }
    RecreateKeepingRows(AppPaths->DataBaseDir, tableId, Variant::B, tableFile);
}

// Overwrites LocalTax wherever Tax has a value; deals without a Tax keep the LocalTax they have.
bool TDataMigration::CopyTaxToLocalTax() {
    for (int companyId : TGenTable::CompanyIds()) {
        EnterCompany(companyId);
        const QString folder = TGenTable::CompanyFolder(companyId);
        if (!TGenTable::TableExists(folder, "Regt.db")) continue;
        db::Query q(db::Database::atPath(folder));
        q.addSql("update Regt set LocalTax = Tax where Tax is not null");
        q.execSql();
    }
    return true;
}

// Re-creates a deal table only when a stored text column is narrower than its definition. The
// column sizes decide, so no setting is needed. The first failure is logged and ends the pass;
// tables done by then stay widened.
bool TDataMigration::WidenDealTables() {
    // A stored size of 20 against a defined 30 answers true; 30 or 40 answers false. A column that
    // is missing or of another type does not count here.
    const auto narrower = [](const QString& folder, int tableId) {
        const QString table = db::Database::tableNameOf(TableDefs::FileName(tableId));
        if (!TGenTable::TableExists(folder, TableDefs::FileName(tableId)))
            return false;
        const db::TableDef stored = db::SchemaOps::readTableDef(db::Database::atPath(folder), table);
        for (const db::FieldDef& wanted : TableDefs::Definition(tableId).fields)
            if (const db::FieldDef* f = stored.field(wanted.name);
                f && wanted.type == db::FieldType::Alpha && f->type == db::FieldType::Alpha && f->size < wanted.size)
                return true;
        return false;
    };
    // Set before each table is examined, so the log names the one that failed.
    QString path;
    const auto widen = [&](const QString& folder) {
        for (int id : {TableDefs::tiRegt, TableDefs::tiRegtComm, TableDefs::tiRegtPurge, TableDefs::tiRegtCorr,
                       TableDefs::tiRegtImport}) {
            path = AddBackslash(folder) + TableDefs::FileName(id);
            if (narrower(folder, id))
                RecreateKeepingRows(folder, id, Variant::C);
        }
    };
    try {
        for (int companyId : TGenTable::CompanyIds()) {
            EnterCompany(companyId);
            widen(TGenTable::CompanyFolder(companyId));
        }
        for (const QString& shared : sharedFolders())
            widen(shared);
    } catch (const std::exception& e) {
        WriteErrorLog(path, messageOf(e));
        return false;
    }
    return true;
}

// Runs `move` at most once to completion in each folder that has a Regt table; `company` tells it
// whether the folder is a company's or a shared one. A folder that fails is logged and the others
// are still visited. It has no mark then, so the next start tries it again.
bool TDataMigration::MoveOnceInDealFolders(int mark,
                                           const std::function<void(db::Database&, bool company)>& move) {
    const auto moveOnce = [&](const QString& folder, bool company) {
        db::Database& database = db::Database::atPath(folder);
        const auto done = DealLayoutMarks::Mark(mark);
        if (DealLayoutMarks::Has(database, done))
            return;
        // The move and its mark are committed together: a mark without the move would lose the
        // change for good, and a move without the mark would be done twice.
        db::Transaction tx(database);
        move(database, company);
        DealLayoutMarks::Set(database, done);
        tx.commit();
    };
    bool ok = true;
    const auto visit = [&](const QString& folder, bool company) {
        // A folder without Regt gets no mark, so it is still handled if the table appears there
        // later.
        if (!TGenTable::TableExists(folder, TableDefs::FileName(TableDefs::tiRegt)))
            return;
        try {
            moveOnce(folder, company);
        } catch (const std::exception& e) {
            WriteErrorLog(AddBackslash(folder) + TableDefs::FileName(TableDefs::tiRegt), messageOf(e));
            ok = false;
        }
    };
    // Plain statements on each folder's database: no company is made current
    // for them (the data modules keep the clerk's).
    for (int companyId : TGenTable::CompanyIds())
        visit(TGenTable::CompanyFolder(companyId), true);
    for (const QString& shared : sharedFolders())
        visit(shared, false);
    return ok;
}

namespace {

// The tables that share the deal columns; the moves below go through them in this order within one
// folder transaction.
const int kDealTables[] = {TableDefs::tiRegt, TableDefs::tiRegtComm, TableDefs::tiRegtPurge,
                           TableDefs::tiRegtCorr, TableDefs::tiRegtImport};

QString dealTableName(int id) { return db::Database::tableNameOf(TableDefs::FileName(id)); }

} // namespace

bool TDataMigration::MoveTempTagColumns() {
    return MoveOnceInDealFolders(DealLayoutMarks::TempTagColumnsMoved, [](db::Database& database, bool company) {
        for (int id : kDealTables)
            TempTagColumns::MoveFromLesseeColumns(database, dealTableName(id));
        // Runs after the column moves of all deal tables, in the same transaction, and not in the
        // shared folders.
        if (company)
            TempTagColumns::MoveTransferTagFromPlate(database);
    });
}

// Uses a mark of its own, so it runs even where the temporary tag columns were moved long ago.
bool TDataMigration::MendLessees() {
    return MoveOnceInDealFolders(DealLayoutMarks::LesseesMended, [](db::Database& database, bool) {
        for (int id : kDealTables)
            LesseeColumns::MendLesseeRows(database, dealTableName(id));
    });
}

bool TDataMigration::MendImportedLicences() {
    return MoveOnceInDealFolders(DealLayoutMarks::LicencesMended, [](db::Database& database, bool) {
        for (int id : kDealTables)
            ImportedLicences::MendLicenceRows(database, dealTableName(id));
    });
}

// Keeps no mark or setting and so is called at every start. Each company has its own try: a
// failure in one is logged and the next is still handled.
void TDataMigration::MendTemplateInsurerCodes() {
    for (int companyId : TGenTable::CompanyIds()) {
        const QString folder = TGenTable::CompanyFolder(companyId);
        try {
            TDefaultsEditorLogic::MendInsurerCodes(db::Database::atPath(folder), db::Database::atPath(AppPaths->DataDir));
        } catch (const std::exception& e) {
            WriteErrorLog(folder + TableDefs::FileName(TableDefs::tiDefault), messageOf(e));
        }
    }
}

// Called at every start too, with failures logged company by company.
void TDataMigration::NameFirstStations() {
    for (int companyId : TGenTable::CompanyIds()) {
        const QString folder = TGenTable::CompanyFolder(companyId);
        try {
            TGenTable::NameFirstStation(folder);
        } catch (const std::exception& e) {
            WriteErrorLog(folder + TableDefs::FileName(TableDefs::tiStations), messageOf(e));
        }
    }
}

// Re-creates one table in all company and shared folders. It stops at the first failure and
// returns false; folders finished before that keep their new table. Folders without the table are
// passed over.
bool TDataMigration::RecreateWithArchive(int tableId) {
    QString folder;
    try {
        for (int companyId : TGenTable::CompanyIds()) {
            EnterCompany(companyId);
            folder = TGenTable::CompanyFolder(companyId);
            RecreateKeepingRows(folder, tableId, Variant::C);
        }
        for (const QString& shared : sharedFolders()) {
            folder = shared;
            RecreateKeepingRows(folder, tableId, Variant::C);
        }
    } catch (const std::exception& e) {
        WriteErrorLog(folder + TableDefs::FileName(tableId), messageOf(e));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The start-up sequence
// ---------------------------------------------------------------------------

void UpgradeTables() {
    TGenTable gen;
    // The global points at a local object, so it is valid only during this function. Reset clears
    // it on every way out, exceptions included.
    GenTable = &gen;
    struct Reset {
        ~Reset() { GenTable = nullptr; }
    } reset;
    TDataMigration m(gen);
    TGlobal& s = *Settings;

    const QString listPath = plat::ciPath(AppPaths->UpdatesDir + "MigrationTable.Txt");
    // A missing file has size 0, so this covers both no list and an empty one.
    const bool listWaiting = QFileInfo(listPath).size() > 0;
    // The list is worked off in either case; the setting only adds the mapping of the DMV codes.
    if (s.CompanyTableUpdate() == 1) {
        m.MigrateStructures();
        // Depends on the mapping alone: tables not yet migrated stay in the list file, which
        // brings the next start back through the branch below.
        if (m.MapCompanyDmvCodes()) s.SetCompanyTableUpdate(0);
    } else if (listWaiting) {
        m.MigrateStructures();
    }
    // The setting changes only after the work is done, so a stop in between repeats the step at
    // the next start. The same holds for the settings below.
    if (s.OldPoClear() == 1 && m.ClearOldPurchaseOrders()) s.SetOldPoClear(0);
    // Fills Regt2 before the re-creation below, which then carries the new rows along.
    if (s.MigrateRegt2() == 1 && m.MigrateRegt2()) s.SetMigrateRegt2(0);
    // The three column stages all end in today's layout of Regt2: one
    // re-creation brings any earlier stage up to date.
    const int stage = s.AddColumnsToTable();
    // Stage 0 and stage 4, the one set here on completion, need nothing.
    if (stage >= 1 && stage <= 3) {
        m.RecreateInAllCompanies("Regt2.DB", TableDefs::tiRegt2);
        s.SetAddColumnsToTable(4);
    }
    // The sense is reversed here: 0 means still to be done and 1 means done.
    if (s.UpdateTaxData() == 0 && m.CopyTaxToLocalTax()) s.SetUpdateTaxData(1);
    // From here to the insurer codes no setting is asked, and the results are not used: a failure
    // these steps catch is logged and the following ones still run.
    m.WidenDealTables();
    m.MoveTempTagColumns();
    m.MendLessees();
    m.MendImportedLicences();
    m.NameFirstStations();
    m.MendTemplateInsurerCodes();
    if (s.TableRecreateWithData() == 1) {
        // The first failure skips the remaining tables and leaves the setting at 1, so the next
        // start goes through all three again, including those already re-created.
        if (m.RecreateWithArchive(TableDefs::tiInquiry) && m.RecreateWithArchive(TableDefs::tiInquiryArch) &&
            m.RecreateWithArchive(TableDefs::tiInquiryReg))
            s.SetTableRecreateWithData(2);
    }
}
