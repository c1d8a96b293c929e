/*
 * Reads and repairs the lessees of a lease's deal row. Both lessees share the Names column as
 * "first#second", and small helpers split, join and measure that text. TakeImportedSecondLessee
 * folds the Imported* columns into it; MendLessee brings back a lessee stored as second owner,
 * then first and middle names stored in the second lessee's ID and birth date columns. Both change
 * the row map in place, return the columns changed, leave a row alone unless Own1Type is "L", and
 * never write a joined name wider than the column.
 */
#include "core/data/LesseeColumns.h"

#include "core/data/RowMending.h"
#include "core/data/TableDefs.h"

#include <QDate>
#include <algorithm>
#include <iterator>
#include <utility>

namespace {

bool isLease(const QMap<QString, QString>& row) {
    return row.value(QStringLiteral("Own1Type")) == QLatin1String("L");
}

// A name, never a customer ID or a date: both have digits.
bool holdsName(const QString& value) {
    return !value.isEmpty() && std::none_of(value.begin(), value.end(), [](QChar c) { return c.isDigit(); });
}

// The first lessee's names taken out of the second lessee's columns.
QStringList joinNamesIntoLeaseName(QMap<QString, QString>& row) {
    const QString names = QString::fromLatin1(LesseeColumns::Names);
    const QString idColumn = QString::fromLatin1(LesseeColumns::SecondCustomerId);
    const QString dateColumn = QString::fromLatin1(LesseeColumns::SecondBirthDate);
    const QString first = row.value(idColumn).trimmed();
    const QString middle = row.value(dateColumn).trimmed();
    // Each column is judged by itself: one may hold a name while the other holds a real ID or
    // date, which then stays.
    const bool firstIsName = holdsName(first);
    const bool middleIsName = holdsName(middle);
    if (!firstIsName && !middleIsName) return {};
    // The second lessee's name, after "#", stays as it is.
    const QString stored = row.value(names);
    const qsizetype hash = stored.indexOf(u'#');
    const QString firstLessee = hash < 0 ? stored : stored.left(hash);
    // With "JOHN" and "Q" in the two columns, "DOE#ROE" becomes "JOHN Q DOE#ROE"; mid(hash) brings
    // its own "#" along.
    const QString joined = LesseeColumns::WholeName(firstIsName ? first : QString(),
                                                    middleIsName ? middle : QString(), firstLessee) +
                           (hash < 0 ? QString() : stored.mid(hash));
    // Nothing has been written yet, so names too long to join stay whole in their old columns
    // instead of being cut.
    if (joined.size() > LesseeColumns::NamesWidth()) return {};
    row[names] = joined;
    QStringList changed{names};
    for (const auto& [column, moved] :
         {std::pair{idColumn, firstIsName}, std::pair{dateColumn, middleIsName}})
        if (moved) {
            row[column].clear();
            changed << column;
        }
    return changed;
}

// Where the lessee and the second owner keep each of their values.
const std::pair<const char*, const char*> kLesseeAsSecondOwner[] = {
    {"LeaseNameType", "Own2Type"},       {"LeaseName", "Own2LastName"},
    {"LeaseFirstName", "Own2FirstName"}, {"LeaseMiddleName", "Own2MiddleName"},
    {"LeaseAddress", "OwnDwellAddr1"},   {"LeaseZIP", "OwnDwellZIP"},
    {"LeaseCity", "OwnDwellCity"},       {"LeaseState", "OwnDwellState"}};

// The count alone is not enough: a last or first name must be there too, and a middle name by
// itself does not count.
bool secondOwnerNamed(const QMap<QString, QString>& row) {
    return row.value(QStringLiteral("OwnNames")) == QLatin1String("2") &&
           !(row.value(QStringLiteral("Own2LastName")).isEmpty() &&
             row.value(QStringLiteral("Own2FirstName")).isEmpty());
}

// Values are not trimmed here, so a column holding only spaces counts as filled and blocks the
// move from the second owner.
bool lesseeColumnsEmpty(const QMap<QString, QString>& row) {
    return std::all_of(
        std::begin(kLesseeAsSecondOwner), std::end(kLesseeAsSecondOwner),
        [&row](const auto& pair) { return row.value(QString::fromLatin1(pair.first)).isEmpty(); });
}

// The lessee an earlier conversion of a temporary tag moved into the
// second owner, back in the lessee's columns; the lessor owns alone.
QStringList takeLesseeFromSecondOwner(QMap<QString, QString>& row) {
    // A single value in the lessee's columns stops the whole move, so no lessee data is
    // overwritten or mixed with another person's.
    if (!secondOwnerNamed(row) || !lesseeColumnsEmpty(row)) return {};
    QStringList changed;
    for (const auto& [lessee, owner] : kLesseeAsSecondOwner) {
        const QString from = QString::fromLatin1(owner);
        const QString to = QString::fromLatin1(lessee);
        if (row.value(from).isEmpty()) continue;
        row[to] = row.value(from);
        row[from].clear();
        changed << to << from;
    }
    row[QStringLiteral("OwnNames")] = QStringLiteral("1");
    return changed << QStringLiteral("OwnNames");
}

// The calendar decides as well as the length: "20230230" has eight characters but names no day, so
// it is refused.
bool isBirthDate(const QString& value) {
    return value.size() == 8 && QDate::fromString(value, QStringLiteral("yyyyMMdd")).isValid();
}

// Moves `value` of column `from` into the empty column `to`; false when
// there is nothing to move or `to` holds something.
bool moveIntoEmpty(QMap<QString, QString>& row, const char* from, const char* to, QStringList& changed) {
    const QString source = QString::fromLatin1(from);
    const QString target = QString::fromLatin1(to);
    const QString value = row.value(source).trimmed();
    // The target is trimmed for this test, so one holding only spaces counts as empty and is
    // overwritten.
    if (value.isEmpty() || !row.value(target).trimmed().isEmpty()) return false;
    row[target] = value;
    row[source].clear();
    changed << target << source;
    return true;
}

} // namespace

namespace LesseeColumns {

QString FirstLesseeName(const QString& names) {
    const qsizetype hash = names.indexOf(u'#');
    return (hash < 0 ? names : names.left(hash)).trimmed();
}

// The split is at the first "#"; a further one stays part of the second name.
QString SecondLesseeName(const QString& names) {
    const qsizetype hash = names.indexOf(u'#');
    return hash < 0 ? QString() : names.mid(hash + 1).trimmed();
}

QStringList NamedLessees(const QString& names) {
    QStringList named;
    for (const QString& name : {FirstLesseeName(names), SecondLesseeName(names)})
        if (!name.isEmpty()) named << name;
    return named;
}

// For "#ROE" this gives "ROE"; with nobody named, value(0) gives an empty string where an index
// would be out of range.
QString FirstNamedLessee(const QString& names) { return NamedLessees(names).value(0); }

int NamesWidth() {
    static const int width = [] {
        const db::TableDef regt = TableDefs::Definition(TableDefs::tiRegt);
        const db::FieldDef* f = regt.field(QString::fromLatin1(Names));
        // A column missing from the definition gives width 0, so no name fits and the joins are
        // refused.
        return f ? f->size : 0;
    }();
    return width;
}

bool NamesFit(const QString& first, const QString& second) {
    // The "#" takes one character: names of 20 and 9 need 30. Without a second name there is no
    // separator to count.
    const qsizetype joined = second.isEmpty() ? first.size() : first.size() + 1 + second.size();
    return joined <= NamesWidth();
}

QString WholeName(const QString& first, const QString& middle, const QString& last) {
    QStringList parts;
    // Blank parts drop out before the join, so a missing middle name leaves no double space and
    // three blanks give an empty string.
    for (const QString& part : {first, middle, last})
        if (const QString trimmed = part.trimmed(); !trimmed.isEmpty()) parts << trimmed;
    return parts.join(QLatin1Char(' '));
}

// The columns TakeImportedSecondLessee reads and writes. A row loaded without one of them would
// show it as empty, and a value stored there could be taken for missing.
QStringList ImportedSecondLesseeColumns() {
    QStringList columns{QStringLiteral("Own1Type"), QStringLiteral("LeaseNames"), QString::fromLatin1(Names),
                        QString::fromLatin1(SecondCustomerId), QString::fromLatin1(SecondBirthDate)};
    for (const char* column : {ImportedSecondType, ImportedSecondFirstName, ImportedSecondMiddleName,
                               ImportedSecondLastName, ImportedSecondBirthDate, ImportedSecondCustomerId})
        columns << QString::fromLatin1(column);
    return columns;
}

namespace {

// The second lessee's whole name as the Imported* columns give it (a name in
// the date-of-birth column joins it).
QString importedSecondName(const QMap<QString, QString>& row) {
    const QString birth = row.value(QString::fromLatin1(ImportedSecondBirthDate)).trimmed();
    // The inner call makes one middle part of the middle name and a name found as birth date:
    // "ANN", "B", "C" and "ROE" give "ANN B C ROE".
    return WholeName(row.value(QString::fromLatin1(ImportedSecondFirstName)),
                     WholeName(row.value(QString::fromLatin1(ImportedSecondMiddleName)),
                               holdsName(birth) ? birth : QString(), QString()),
                     row.value(QString::fromLatin1(ImportedSecondLastName)));
}

} // namespace

// Returns the name that TakeImportedSecondLessee refuses for width alone. Where a second lessee is
// already named the result is empty, although the imported name is not taken then either.
QString ImportedSecondLesseeLeftOut(const QMap<QString, QString>& row) {
    if (!isLease(row)) return {};
    const QString names = row.value(QString::fromLatin1(Names));
    const QString secondName = importedSecondName(row);
    if (secondName.isEmpty() || !SecondLesseeName(names).isEmpty() || NamesFit(names.trimmed(), secondName))
        return {};
    return secondName;
}

QStringList TakeImportedSecondLessee(QMap<QString, QString>& row) {
    if (!isLease(row)) return {};
    const QString names = QString::fromLatin1(Names);
    const QString birth = row.value(QString::fromLatin1(ImportedSecondBirthDate)).trimmed();
    const bool middleNameAsBirth = holdsName(birth);
    const QString secondName = importedSecondName(row);
    if (secondName.isEmpty() || !SecondLesseeName(row.value(names)).isEmpty()) return {};
    // The last of the refusals, all made before the first write, so a refused row comes back
    // unchanged.
    if (!NamesFit(row.value(names).trimmed(), secondName)) return {};

    // With no first lessee the text starts with "#", which the split functions read as a second
    // lessee alone.
    row[names] = row.value(names).trimmed() + QLatin1Char('#') + secondName;
    QStringList changed{names};
    QList<const char*> nameColumns{ImportedSecondType, ImportedSecondFirstName, ImportedSecondMiddleName,
                                   ImportedSecondLastName};
    // The birth date column is emptied here only if its text went into the name. A valid date is
    // moved further down, and other text stays where it is.
    if (middleNameAsBirth) nameColumns << ImportedSecondBirthDate;
    for (const char* column : nameColumns) {
        const QString c = QString::fromLatin1(column);
        if (row.value(c).isEmpty()) continue;
        row[c].clear();
        changed << c;
    }
    // An ID already in the target wins; the imported one then stays in its own column and is not
    // lost.
    moveIntoEmpty(row, ImportedSecondCustomerId, SecondCustomerId, changed);
    if (isBirthDate(birth)) moveIntoEmpty(row, ImportedSecondBirthDate, SecondBirthDate, changed);
    const QString count = QStringLiteral("LeaseNames");
    if (row.value(count) != QLatin1String("2")) {
        row[count] = QStringLiteral("2");
        changed << count;
    }
    return changed;
}

QStringList MendedColumns() {
    QStringList columns{QStringLiteral("Own1Type"), QStringLiteral("OwnNames")};
    for (const auto& [lessee, owner] : kLesseeAsSecondOwner)
        columns << QString::fromLatin1(lessee) << QString::fromLatin1(owner);
    return columns;
}

QStringList MendLessee(QMap<QString, QString>& row) {
    if (!isLease(row)) return {};
    // The second repair works on the row as the first left it, and a column changed by both is
    // listed once.
    QStringList changed = takeLesseeFromSecondOwner(row);
    for (const QString& column : joinNamesIntoLeaseName(row))
        if (!changed.contains(column)) changed << column;
    return changed;
}

// Covers the lease takeLesseeFromSecondOwner declines: a second owner is named, but the lessee's
// columns already hold something. Nothing is changed; the name is only returned.
QString UnshownSecondOwner(const QMap<QString, QString>& row) {
    if (!isLease(row) || !secondOwnerNamed(row) || lesseeColumnsEmpty(row)) return {};
    return WholeName(row.value(QStringLiteral("Own2FirstName")), row.value(QStringLiteral("Own2MiddleName")),
                     row.value(QStringLiteral("Own2LastName")));
}

int MendLesseeRows(db::Database& database, const QString& table) {
    // The condition spares reading rows that are no lease, which MendLessee would return unchanged
    // anyway.
    return RowMending::MendRows(database, table, MendedColumns(), QStringLiteral("Own1Type = 'L'"), MendLessee);
}

} // namespace LesseeColumns
