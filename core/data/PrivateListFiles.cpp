/*
 * Writes the marked lienholders and insurers of the database to two "@"-separated text files and
 * keeps those files in step with the table. markedLines turns a query into file lines, and both
 * ways of writing use it: the Write functions replace a file whole, while the Keep functions pass
 * the lines to keep, which merges them with what the file already holds. KeepBeforeReinstall picks
 * the list by table name and must run while the old table still holds its marks.
 */
#include "core/data/PrivateListFiles.h"

#include "core/config/TQELApplication.h"
#include "core/config/TextLines.h"
#include "core/data/TGenTable.h"
#include "core/data/TableDefs.h"
#include "platform/CiPath.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace {

// The order of these names must match the SELECT lists below, and the code's position is passed as
// a number: LienCode is value 5 counted from 0, the insurer's Code is value 0.
const char* const kLienHeader = "Name@Address@City@State@Zip@LienCode@Private@Favorite@UserChanged";
const char* const kInsurerHeader = "Code@Name@Favorite@UserChanged";

// A field value made safe for an "@"-separated line.
QString atSafe(const QString& value, const QString& what, const PrivateListFiles::Log& log) {
    if (!value.contains(u'@'))
        return value;
    if (log)
        log(QStringLiteral("A \"@\" in %1 (\"%2\") was written as a blank.").arg(what, value));
    return QString(value).replace(u'@', u' ');
}

QString privateFile(const char* name) { return plat::ciPath(AppPaths->DataDir + QLatin1String(name)); }

// One marked list: its file, the lines the table gives, the codes the table
// holds, and which value of a line is its code.
struct Marks {
    QString file;
    QStringList lines; // the column names first
    QSet<QString> held;
    int codeAt;
};

QString codeOfLine(const QString& line, int codeAt) {
    QStringList values;
    TGenTable::SplitDelimited(line, values, u'@');
    // A line too short to reach the code gives an empty one. Trimming matches codesOf, so that
    // codes from the file and from the table compare equal.
    return values.value(codeAt).trimmed();
}

void keep(const Marks& marks) {
    if (marks.held.isEmpty())
        return; // an empty or missing table never empties the file
    QMap<QString, QString> marked;
    QStringList order;
    // Starts at 1 to pass over the column names. The first line of a repeated code wins, and
    // `order` remembers the table's order, which the sorted map loses.
    for (int i = 1; i < marks.lines.size(); ++i) {
        const QString code = codeOfLine(marks.lines[i], marks.codeAt);
        if (!marked.contains(code)) {
            marked.insert(code, marks.lines[i]);
            order << code;
        }
    }
    QStringList out{marks.lines.first()};
    QSet<QString> written;
    QStringList old;
    if (QFileInfo(marks.file).isFile())
        TextLines::Read(marks.file, old);
    // With codes 10 and 20 in the table, 10 marked, and file lines for 20 and 30: 20 is held but
    // unmarked and goes, 30 is unknown to the table and stays as it is, and 10 is appended by the
    // loop below. A marked code already in the file keeps its place but takes the table's line; a
    // repeat of it is dropped.
    for (int i = 1; i < old.size(); ++i) {
        if (old[i].trimmed().isEmpty())
            continue;
        const QString code = codeOfLine(old[i], marks.codeAt);
        if (marked.contains(code)) {
            if (!written.contains(code))
                out << marked.value(code);
            written.insert(code);
        } else if (!marks.held.contains(code)) {
            out << old[i];
        }
    }
    for (const QString& code : std::as_const(order))
        if (!written.contains(code))
            out << marked.value(code);
    // Compared with the column names included, so a missing file is created even when no row is
    // marked, and an unchanged one is not rewritten.
    if (out == old)
        return;
    try {
        TGenTable::WritePrivateFile(marks.file, out);
    } catch (const db::Error& e) {
        LogTableError(QStringLiteral("The marks of the list could not be kept in %1: %2").arg(marks.file, e.message()));
    }
}

// `header`, then one "@"-separated line of every row `select` gives (its
// columns in the file's order); `what` and the value at `codeAt` name a row
// whose "@" is made a blank.
QStringList markedLines(db::Database& data, const char* header, const QString& select, const QString& what,
                        int codeAt, const PrivateListFiles::Log& log) {
    QStringList lines{QString::fromLatin1(header)};
    db::Query q(data);
    q.setSql(select);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString row = what + q.field(codeAt).asString();
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i)
            values << atSafe(q.field(i).asString(), row, log);
        lines << values.join(u'@');
    }
    return lines;
}

QSet<QString> codesOf(db::Database& data, const QString& table, const QString& codeField) {
    QSet<QString> codes;
    // A missing table gives the same empty set as a table without rows, and the Keep functions
    // stop on it.
    if (!data.tableExists(table))
        return codes;
    db::Query q(data);
    q.setSql(QStringLiteral("SELECT %1 FROM %2").arg(codeField, table));
    q.open();
    for (q.first(); !q.eof(); q.next())
        codes.insert(q.field(0).asString().trimmed());
    return codes;
}

} // namespace

namespace PrivateListFiles {

// Null counts as not private here: a changed row with Private null or 0 gets F, one with Private 1
// gets T, and a mere favourite with Private 0 also gets T.
QStringList LienholderLines(db::Database& data, const Log& log) {
    // The private value is T, but F for a row the dealership changed and
    // took off the private list (its line is the whole row).
    return markedLines(data, kLienHeader,
                       QStringLiteral("SELECT Name, Address, City, State, Zip, LienCode, "
                                      "CASE WHEN UserChanged = 'Y' AND coalesce(Private, 0) = 0 THEN 'F' ELSE 'T' "
                                      "END, Favorite, UserChanged FROM Lien WHERE ") +
                           QLatin1String(MarkedLienholders) + QStringLiteral(" ORDER BY rowid"),
                       QStringLiteral("lienholder "), 5, log);
}

QStringList InsurerLines(db::Database& data, const Log& log) {
    return markedLines(data, kInsurerHeader,
                       QStringLiteral("SELECT Code, Name, Favorite, UserChanged FROM Insco WHERE Favorite = 'Y' OR "
                                      "UserChanged = 'Y' ORDER BY rowid"),
                       QStringLiteral("insurer "), 0, log);
}

// Nothing is merged here: a line whose code the table lacks is lost from the file, unlike in
// KeepLienholders. Errors go on to the caller.
void WriteLienholders(db::Database& data, const Log& log) {
    TGenTable::WritePrivateFile(AppPaths->DataDir + QStringLiteral("LienPriv.txt"), LienholderLines(data, log));
}

void WriteInsurers(db::Database& data, const Log& log) {
    TGenTable::WritePrivateFile(AppPaths->DataDir + QStringLiteral("InsCoPriv.txt"), InsurerLines(data, log));
}

void KeepLienholders(db::Database& data) {
    const QSet<QString> held = codesOf(data, QStringLiteral("Lien"), QStringLiteral("LienCode"));
    // Leaving here also avoids running the SELECT of LienholderLines on a table that does not
    // exist.
    if (held.isEmpty())
        return;
    keep({privateFile("LienPriv.txt"), LienholderLines(data), held, 5});
}

void KeepInsurers(db::Database& data) {
    const QSet<QString> held = codesOf(data, QStringLiteral("Insco"), QStringLiteral("Code"));
    if (held.isEmpty())
        return;
    // No log is passed, so an "@" in a value becomes a blank without a message.
    keep({privateFile("InsCoPriv.txt"), InsurerLines(data), held, 0});
}

void KeepBeforeReinstall(const QString& tableFile) {
    const QString table = db::Database::tableNameOf(tableFile);
    const bool lien = table.compare(db::Database::tableNameOf(TableDefs::FileName(TableDefs::tiLien)), Qt::CaseInsensitive) == 0;
    const bool insco =
        table.compare(db::Database::tableNameOf(TableDefs::FileName(TableDefs::tiInsco)), Qt::CaseInsensitive) == 0;
    if (!lien && !insco)
        return;
    if (!TGenTable::TableExists(AppPaths->DataDir, tableFile))
        return;
    db::Database& data = db::Database::atPath(AppPaths->DataDir);
    // keep catches its own write errors; this catches a failed read of the table, so that the
    // caller's reinstall is not stopped by it.
    try {
        if (lien)
            KeepLienholders(data);
        else
            KeepInsurers(data);
    } catch (const db::Error& e) {
        LogTableError(QStringLiteral("The marks of %1 could not be read before its reinstall: %2").arg(tableFile, e.message()));
    }
}

} // namespace PrivateListFiles
