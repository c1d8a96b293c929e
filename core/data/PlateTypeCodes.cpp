/*
 * Moves the deal tables, plate-type tables, plate-switch list and seed file of a data root from
 * long plate-type names onto short class codes. Mend runs one step per folder or file, each under
 * its own guard, so a step that fails is logged and the next still runs. The steps share one
 * mapping, storedForms, which cuts the old names to a field's width: renameInColumns turns it into
 * a single SQL update, while the text-file steps look names up through CodeOfOldName. A deal
 * database also carries a layout mark that stops a second pass.
 */
#include "core/data/PlateTypeCodes.h"

#include "core/config/TQELApplication.h"
#include "core/config/TextLines.h"
#include "core/data/DealLayoutMarks.h"
#include "core/data/ShippedReferenceRows.h"
#include "core/data/TGenTable.h"
#include "core/data/TableDefs.h"
#include "core/data/TableUpkeep.h"
#include "platform/CiPath.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>
#include <QSet>
#include <functional>

namespace {

struct OldPlateType {
    const char* name; // the code an earlier version shipped
    const char* code;
};

// The plate types of earlier versions, in the order of their seed file (the
// first of two names with the same cut wins), and their class codes.
const OldPlateType kOldPlateTypes[] = {
    {"PASSENGER", "A"},     {"MULTIPURPOSE", "M"}, {"TRUCK", "E"},         {"MOTORCYCLE", "D"},
    {"TRAILER", "G"},       {"PERMTRAILER", "GPT"}, {"TRACTOR", "F"},      {"HISTORIC", "L"},
    {"HISTORICMC", "LD"},   {"STREETROD", "N"},    {"VANITY", "AVN"},      {"ORGANIZATION", "AOG"},
    {"CHESBAY", "ABY"},     {"AGRICULTURE", "AG"}, {"DISABILITY", "ADP"},  {"DISABLEDVET", "DAV"},
    {"VETERAN", "VAA"},     {"PURPLEHEART", "VPH"}, {"FIRERESCUE", "AFR"}, {"UNIVERSITY", "AUN"},
    {"TAXI", "B"},          {"LIMOUSINE", "BLM"},  {"VANPOOL", "J"},       {"FARMTRUCK", "T"},
    {"SCHOOLBUS", "H"},     {"BUS", "P"},          {"AMBULANCE", "C"},     {"HEARSE", "CHS"},
    {"RV", "R"},            {"LSV", "ALS"},
};

// The deal tables and their fields that hold a plate type.
struct PlateTypeFields {
    int tableId;
    const char* fields[2];
};
// Regt2 pairs other columns than the five tables above it. mendDeals skips a table the folder does
// not hold and a column the stored layout lacks, so a name listed here need not exist in an
// archive.
const PlateTypeFields kDealFields[] = {
    {TableDefs::tiRegt, {"TradePlateType", "PlateType"}},
    {TableDefs::tiRegtComm, {"TradePlateType", "PlateType"}},
    {TableDefs::tiRegtPurge, {"TradePlateType", "PlateType"}},
    {TableDefs::tiRegtCorr, {"TradePlateType", "PlateType"}},
    {TableDefs::tiRegtImport, {"TradePlateType", "PlateType"}},
    {TableDefs::tiRegt2, {"PlateType", "OldPlateType"}},
};

// db::Error is told apart because it carries its own message text; the text of another exception
// is read in the local 8-bit encoding.
QString plateTypeFailureText(const std::exception& e) {
    if (const auto* dbError = dynamic_cast<const db::Error*>(&e))
        return dbError->message();
    return QString::fromLocal8Bit(e.what());
}

// Each stored form (the name cut to `width`, 0: whole) and its code.
QList<std::pair<QString, QString>> storedForms(int width) {
    QList<std::pair<QString, QString>> forms;
    QSet<QString> seen;
    for (const OldPlateType& t : kOldPlateTypes) {
        const QString stored = width > 0 ? QString::fromLatin1(t.name).left(width) : QString::fromLatin1(t.name);
        // Without this check a cut name could appear twice with different codes. At width 5
        // DISABILITY and DISABLEDVET are both "DISAB", so that form gives ADP; at width 6 "DISABI"
        // and "DISABL" stay apart and each keeps its own code.
        if (!seen.contains(stored)) {
            seen.insert(stored);
            forms.append({stored, QString::fromLatin1(t.code)});
        }
    }
    return forms;
}

// The name of a plate-type column and its width as stored (0: whole names).
struct StoredColumn {
    QString field;
    int width;
};

// One statement for the table, one walk through its rows: in every column
// each stored form becomes its code.
int renameInColumns(db::Database& d, const QString& table, const QList<StoredColumn>& columns) {
    QStringList sets, wheres;
    QVariantList setParams, whereParams;
    for (const StoredColumn& c : columns) {
        const QString column = db::quoteId(c.field);
        QStringList whens, marks;
        for (const auto& [stored, code] : storedForms(c.width)) {
            whens << QStringLiteral("when ? then ?");
            // Name first, then code, as "when ? then ?" takes them. The list runs on across the
            // columns, so it must grow in the same order as `sets`.
            setParams << stored << code;
            marks << QStringLiteral("?");
            whereParams << stored;
        }
        // A case without a match gives null, and coalesce then puts the column's own value back.
        // This matters for a row picked for its other column: TradePlateType "PASS" beside
        // PlateType "E" becomes "A" and "E", not "A" and null.
        sets << QStringLiteral("%1 = coalesce(case %1 %2 end, %1)").arg(column, whens.join(u' '));
        wheres << QStringLiteral("%1 in (%2)").arg(column, marks.join(u','));
    }
    // The placeholders of the set part stand before those of the where part, so setParams must
    // come first. `columns` must not be empty, or the statement would have no set list; mendDeals
    // drops tables without a matching field, and mendTable passes one column.
    return d.execSql(QStringLiteral("update %1 set %2 where %3")
                         .arg(db::quoteId(table), sets.join(QStringLiteral(", ")), wheres.join(QStringLiteral(" or "))),
                     setParams + whereParams);
}

// The deal tables of one folder.
int mendDeals(const QString& folder) {
    QList<std::pair<QString, QList<StoredColumn>>> tables;
    for (const PlateTypeFields& t : kDealFields) {
        const QString file = TableDefs::FileName(t.tableId);
        if (!TGenTable::TableExists(folder, file))
            continue;
        const QString table = db::Database::tableNameOf(file);
        // As stored here: an archived copy may be narrower than today's table.
        const db::TableDef stored = db::SchemaOps::readTableDef(db::Database::atPath(folder), table);
        QList<StoredColumn> columns;
        for (const char* name : t.fields)
            if (const db::FieldDef* field = stored.field(QString::fromLatin1(name)))
                columns.append({field->name, field->size});
        if (!columns.isEmpty())
            tables.append({table, columns});
    }
    if (tables.isEmpty())
        return 0;
    db::Database& d = db::Database::atPath(folder);
    // One mark stands for all deal tables of this database. Once it is set, no deal table is
    // walked again.
    if (DealLayoutMarks::Has(d, DealLayoutMarks::PlateTypeCodesMapped))
        return 0;
    int changed = 0;
    db::Transaction tx(d);
    for (const auto& [table, columns] : std::as_const(tables))
        changed += renameInColumns(d, table, columns);
    // Set in the same transaction as the renames: if an update throws, neither this line nor the
    // commit is reached, so the folder is not marked as done and the next run tries it again.
    DealLayoutMarks::Set(d, DealLayoutMarks::PlateTypeCodesMapped);
    tx.commit();
    return changed;
}

// The data root's own seed file: old names become codes (a line whose code
// is there already goes), and the shipped rows it lacks are appended.
int mendSeedFile(const QString& shippedFile, const QString& rootFile) {
    QStringList shipped, lines;
    TextForm form;
    // The root file needs at least its first line, which is copied unchanged as the column names.
    // `form` takes the file's text form from this read to the write below.
    if (!TextLines::Read(shippedFile, shipped) || !TextLines::Read(rootFile, lines, &form) || lines.isEmpty())
        return 0;
    const auto codeOf = [](const QString& line) { return line.section(u',', 0, 0).trimmed(); };
    int changed = 0;
    QStringList out{lines.first()};
    QSet<QString> codes;
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        const QString code = PlateTypeCodes::CodeOfOldName(codeOf(line));
        if (!code.isEmpty()) {
            const int comma = line.indexOf(u',');
            // Everything from the first comma on is kept: in "TRUCK,Truck plate" the comma is at
            // 5, so the line becomes "E,Truck plate". A line without a comma becomes the bare
            // code.
            line = code + (comma < 0 ? QString() : line.mid(comma));
            ++changed;
        }
        // Checked after the rename and regardless of case, so of a "TRUCK" line and an "E" line
        // the one that comes first stays. Lines with an empty code are not compared and stay.
        if (!codeOf(line).isEmpty() && codes.contains(codeOf(line).toUpper()))
            continue;
        codes.insert(codeOf(line).toUpper());
        out << line;
    }
    // Must follow the renames: `codes` then holds new codes, and a shipped "E" is not appended
    // beside a line that was "TRUCK".
    for (int i = 1; i < shipped.size(); ++i) {
        const QString code = codeOf(shipped[i]);
        if (code.isEmpty() || codes.contains(code.toUpper()))
            continue;
        codes.insert(code.toUpper());
        out << shipped[i];
        ++changed;
    }
    QString error;
    // The file is written only when something was counted. A failed write counts as no change, so
    // 0 is returned after logging.
    if (changed > 0 && !TextLines::Write(rootFile, out, form, &error)) {
        LogTableError(QStringLiteral("Cannot bring %1 onto the plate class codes: %2").arg(rootFile, error));
        return 0;
    }
    return changed;
}

// The table in one folder: old names become codes; shipped rows it lacks are
// added.
int mendTable(const QString& shippedFile, const QString& folder) {
    const QString file = TableDefs::FileName(TableDefs::tiPlateXfr);
    if (!TGenTable::TableExists(folder, file))
        return 0;
    db::Database& d = db::Database::atPath(folder);
    int changed = 0;
    {
        // The renames are committed before the missing rows are added, so that the shipped codes
        // meet codes in PlateTypeCode and not old names.
        db::Transaction tx(d);
        changed += renameInColumns(d, db::Database::tableNameOf(file), {{QStringLiteral("PlateTypeCode"), 0}});
        tx.commit();
    }
    return changed + ShippedReferenceRows::AddMissingRows(shippedFile, u',', folder, file, {"PlateTypeCode"});
}

// The plate-switch list: old names become codes, a code listed twice once.
int mendSwitchList(const QString& rootFile) {
    QStringList lines;
    TextForm form;
    if (!TextLines::Read(rootFile, lines, &form))
        return 0;
    int changed = 0;
    QStringList out;
    QSet<QString> present;
    for (const QString& line : std::as_const(lines)) {
        QString kept = line;
        // The first line is mapped like the others, as this list is read without a line of column
        // names. A renamed line becomes the bare code, without any blanks that stood around the
        // name.
        if (const QString code = PlateTypeCodes::CodeOfOldName(line.trimmed()); !code.isEmpty()) {
            kept = code;
            ++changed;
        }
        const QString key = kept.trimmed().toUpper();
        if (!key.isEmpty() && present.contains(key)) {
            // A line can count twice: with "A" already listed, "PASSENGER" adds 1 for its rename
            // and 1 for being dropped. Blank lines are never dropped as duplicates.
            ++changed;
            continue;
        }
        present.insert(key);
        out << kept;
    }
    QString error;
    if (changed > 0 && !TextLines::Write(rootFile, out, form, &error)) {
        LogTableError(QStringLiteral("Cannot bring %1 onto the plate class codes: %2").arg(rootFile, error));
        return 0;
    }
    return changed;
}

} // namespace

// The match is exact, including case, and `value` must already be cut as the field cuts it: at
// width 4 "TRUC" gives "E", while "TRUCK" gives nothing.
QString PlateTypeCodes::CodeOfOldName(const QString& value, int width) {
    if (value.isEmpty())
        return {};
    for (const auto& [stored, code] : storedForms(width))
        if (stored == value)
            return code;
    return {};
}

int PlateTypeCodes::Mend(const QString& seedFolder) {
    const QString seeds = seedFolder.endsWith(u'/') ? seedFolder : seedFolder + u'/';
    const QString seedName = TableDefs::SeedFileName(TableDefs::FileName(TableDefs::tiPlateXfr));
    const QString shipped = plat::ciPath(seeds + seedName);
    int changed = 0;
    // A step's count is added after it returns, so a step that throws adds nothing, and the
    // exception ends here instead of stopping the steps after it.
    const auto guarded = [&changed](const QString& what, const std::function<int()>& step) {
        try {
            changed += step();
        } catch (const std::exception& e) {
            LogTableError(QStringLiteral("Bringing %1 onto the plate class codes failed: %2")
                              .arg(what, plateTypeFailureText(e)));
        }
    };
    for (const QString& folder : DataRootDatabaseFolders())
        guarded(folder, [&folder] { return mendDeals(folder); });
    const QString switchList = plat::ciPath(AppPaths->TblsDir + QStringLiteral("PltSwtch.dat"));
    guarded(switchList, [&switchList] { return mendSwitchList(switchList); });
    // The path put together here just names the table in the log; mendTable builds its own from
    // the folder.
    for (const QString& folder : {AppPaths->TblsDir, AppPaths->DataBaseDir})
        guarded(folder + TableDefs::FileName(TableDefs::tiPlateXfr),
                [&shipped, &folder] { return mendTable(shipped, folder); });
    const QString rootSeed = plat::ciPath(AppPaths->TblsDir + seedName);
    // A root without a seed file of its own does not get one.
    guarded(rootSeed, [&shipped, &rootSeed] { return QFileInfo(rootSeed).isFile() ? mendSeedFile(shipped, rootSeed) : 0; });
    return changed;
}
