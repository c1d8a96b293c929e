/*
 * Compares reference data by key or by whole line and appends what is lacking, leaving the rows
 * and lines already present alone. Mend drives it: keyed tables first, then the plate types, then
 * the plate-switch list, and last the numbering of unnumbered rows in the shared tables. Failures
 * on a table are caught per table and folder and logged, so the loops go on. Since what is present
 * is read before anything is added, a second run over the same data finds nothing left to append.
 */
#include "core/data/ShippedReferenceRows.h"

#include "core/config/TQELApplication.h"
#include "core/config/TextLines.h"
#include "core/data/PlateTypeCodes.h"
#include "core/data/TGenTable.h"
#include "core/data/TableDefs.h"
#include "platform/CiPath.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>
#include <QSet>

namespace {

// The reference tables whose shipped rows a data root gets, by their key.
struct ShippedKeyedTable {
    int id;
    // The columns that together tell one row from another; a row counts as present when they match
    // as a set.
    QStringList keyColumns;
};

const QList<ShippedKeyedTable>& shippedKeyedTables() {
    static const QList<ShippedKeyedTable> tables{{TableDefs::tiBody, {"POLKBodyCode"}},
                                          {TableDefs::tiBodyUseClassWeightMapping, {"BodyCode", "UseType"}},
                                          {TableDefs::tiUsetype, {"BODYSTYLE", "USETYPE"}}};
    return tables;
}

// Trimming and upper case make " ab" and "AB" one key. The separator character keeps the parts
// apart: without it the pairs "AB", "C" and "A", "BC" would both read "ABC".
QString shippedRowKey(const QStringList& values) {
    QStringList parts;
    for (const QString& v : values)
        parts << v.trimmed().toUpper();
    return parts.join(QChar(0x1f));
}

// A database error carries its text as a QString already; other exceptions give bytes in the local
// encoding that must be converted.
QString shippedFailureText(const std::exception& e) {
    if (const auto* dbError = dynamic_cast<const db::Error*>(&e))
        return dbError->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// Collects the keys of the table first, then walks the seed lines and appends those whose key is
// not in the set. The seed's first line gives the column order, so its columns may stand in
// another order than the table's.
int ShippedReferenceRows::AddMissingRows(const QString& seedFile, QChar separator, const QString& folder,
                                         const QString& table, const QStringList& keyColumns) {
    QStringList lines;
    // Fewer than two lines means column names at most and no rows to add.
    if (!QFileInfo(seedFile).isFile() || !TextLines::Read(seedFile, lines) || lines.size() < 2)
        return 0;
    if (!TGenTable::TableExists(folder, table))
        return 0;
    QStringList names;
    const int n = TGenTable::SplitDelimited(lines.first(), names, separator);
    // Positions of the key columns in the seed line, in the order of `keyColumns`. The query below
    // selects them in that same order, so both sides build comparable keys.
    QList<int> keyAt;
    for (const QString& key : keyColumns) {
        int at = -1;
        for (int c = 0; c < n && at < 0; ++c)
            if (names[c].trimmed().compare(key, Qt::CaseInsensitive) == 0)
                at = c;
        if (at < 0)
            return 0; // a seed file without the key: nothing to compare by
        keyAt << at;
    }

    db::Database& database = db::Database::atPath(folder);
    const QString name = db::Database::tableNameOf(table);
    QSet<QString> present;
    {
        QStringList quoted;
        for (const QString& key : keyColumns)
            quoted << db::quoteId(key);
        db::Query q(database);
        q.setSql(QStringLiteral("select %1 from %2").arg(quoted.join(QStringLiteral(", ")), db::quoteId(name)));
        q.open();
        for (; !q.eof(); q.next()) {
            QStringList values;
            for (int i = 0; i < keyColumns.size(); ++i)
                values << q.field(i).asString();
            present.insert(shippedRowKey(values));
        }
        q.close();
    }

    db::Transaction tx(database);
    db::Table rows(database, name);
    rows.open();
    // Makes a value too wide for its column raise an error, which the catch below turns into an
    // empty field rather than a shortened value.
    rows.setStrictWidth(true);
    int added = 0;
    QStringList values;
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        TGenTable::SplitDelimited(lines[i], values, separator);
        QStringList key;
        // value() gives empty text for a position past the end, so a seed line with fewer values
        // than columns does not fail here or in the field loop.
        for (int at : keyAt)
            key << values.value(at);
        if (present.contains(shippedRowKey(key)))
            continue;
        rows.append();
        for (int c = 0; c < n; ++c) {
            db::Field* f = rows.findField(names[c].trimmed());
            // Seed columns the table does not have are passed over, and a self-numbering column is
            // left for the database to fill.
            if (!f || f->type() == db::FieldType::AutoInc)
                continue;
            try {
                f->setAsString(values.value(c));
            } catch (const db::Error&) {
                // a value that does not fit stays empty, as in seeding
            }
        }
        rows.post();
        // Entered at once, so a key that stands twice in the seed file is appended once, with the
        // values of its first line.
        present.insert(shippedRowKey(key));
        ++added;
    }
    rows.close();
    tx.commit();
    return added;
}

// Whole lines are the key here: "ab " in the root file already covers a shipped "AB". New codes go
// at the end, in the order of the shipped file.
int ShippedReferenceRows::AddMissingLines(const QString& shippedFile, const QString& rootFile) {
    QStringList shipped;
    QStringList lines;
    TextForm form;
    // The form is taken from the root file, not the shipped one, and passed back to Write, so the
    // file keeps the form the data root had. If either file cannot be read, nothing is changed.
    if (!TextLines::Read(shippedFile, shipped) || !TextLines::Read(rootFile, lines, &form))
        return 0;
    QSet<QString> present;
    for (const QString& line : std::as_const(lines))
        present.insert(line.trimmed().toUpper());
    int added = 0;
    for (const QString& line : std::as_const(shipped)) {
        const QString code = line.trimmed();
        if (code.isEmpty() || present.contains(code.toUpper()))
            continue;
        lines << code;
        present.insert(code.toUpper());
        ++added;
    }
    QString error;
    // With nothing added the file is not rewritten. A failed write returns 0, as the codes counted
    // so far did not reach the file.
    if (added > 0 && !TextLines::Write(rootFile, lines, form, &error)) {
        LogTableError(QStringLiteral("Cannot add the shipped codes to %1: %2").arg(rootFile, error));
        return 0;
    }
    return added;
}

int ShippedReferenceRows::Mend(const QString& seedFolder) {
    const QString seeds = seedFolder.endsWith(u'/') ? seedFolder : seedFolder + u'/';
    int changed = 0;
    for (const ShippedKeyedTable& t : shippedKeyedTables()) {
        const QString file = TableDefs::FileName(t.id);
        const QString seed = plat::ciPath(seeds + TableDefs::SeedFileName(file));
        const QChar separator = QLatin1Char(TableDefs::Info(t.id).seedSeparator);
        for (const QString& folder : {AppPaths->TblsDir, AppPaths->DataBaseDir}) {
            // Caught inside both loops: a failure in one folder is logged and the other folder and
            // the remaining tables still get their rows.
            try {
                changed += AddMissingRows(seed, separator, folder, file, t.keyColumns);
            } catch (const std::exception& e) {
                LogTableError(QStringLiteral("Adding the shipped rows of %1 to %2 failed: %3")
                                  .arg(seed, folder + file, shippedFailureText(e)));
            }
        }
    }
    // Runs before the missing lines are added, so those are compared with the plate-switch list as
    // this call leaves it.
    changed += PlateTypeCodes::Mend(seeds);
    changed += AddMissingLines(plat::ciPath(seeds + QStringLiteral("PltSwtch.dat")),
                               plat::ciPath(AppPaths->TblsDir + QStringLiteral("PltSwtch.dat")));
    // The shared tables, in their own folder and in DATA/BASE.
    for (int id = 0; id < TableDefs::FirstCompanyId; ++id) {
        // Not each number below FirstCompanyId has a table defined; Info is asked just for those
        // that have.
        if (!TableDefs::HasDefinition(id))
            continue;
        const TableDefs::TableInfo& info = TableDefs::Info(id);
        const QString home = info.home == TableDefs::Home::Tbls ? AppPaths->TblsDir : AppPaths->DataDir;
        for (const QString& folder : {home, AppPaths->DataBaseDir}) {
            const QString file = TableDefs::FileName(id);
            try {
                // A shared table need not exist in both folders; where it is absent there is
                // nothing to number.
                if (TGenTable::TableExists(folder, file))
                    changed += db::SchemaOps::numberUnnumberedRows(db::Database::atPath(folder),
                                                                   db::Database::tableNameOf(file));
            } catch (const std::exception& e) {
                LogTableError(QStringLiteral("Numbering the rows of %1 failed: %2").arg(folder + file, shippedFailureText(e)));
            }
        }
    }
    return changed;
}
