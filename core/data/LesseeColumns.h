#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// Where a lease keeps its lessees on the deal record.
//
// LeaseName holds the lessees' names as the Lessee page shows them and the
// printed forms read them: the first lessee's whole name in reading order
// (first, middle and last name, or a company's name) and, with a second
// lessee, "#" and the second's. LeaseFirstName and LeaseMiddleName, older
// than that use of their names, are the second lessee's customer ID and
// date of birth: the Lessee page binds them so, and no lessee's name is
// kept in them, so that typing the second lessee never overwrites the
// first's.
//
// Every kind of deal keeps its lessee there: a temporary tag's entry form
// shows the lessee group on its Owner page, a title's on its Lessee page,
// and the owner of a lease is its lessor alone (OwnNames "1"), so a deal
// made from a lease of another kind keeps its lessee where it was.
//
// Earlier versions left lessees elsewhere: the direct import wrote the
// lessee's first and middle name into the second lessee's columns, and the
// conversion of a temporary tag into a new deal moved the lessee into the
// second owner (OwnNames "2"), where no entry form of a lease shows one.
// MendLessee puts such a row's lessee back.
namespace LesseeColumns {

inline constexpr const char* Names = "LeaseName";
inline constexpr const char* SecondCustomerId = "LeaseFirstName";
inline constexpr const char* SecondBirthDate = "LeaseMiddleName";

// The first lessee's name out of LeaseName as stored: all of it, or what
// stands before "#" ("MARY K JONES#JOHN JONES" gives "MARY K JONES").
QString FirstLesseeName(const QString& names);
// The second lessee's name out of LeaseName: what stands after "#", or
// empty when there is no second lessee.
QString SecondLesseeName(const QString& names);

// The lessees LeaseName names, as every print-out, list and export names
// them (the Lessee page alone shows the stored value, in its two boxes):
// the first lessee's name and the second's, each without its surrounding
// blanks; a name not given is left out, so a second lessee typed without a
// first stands first. The "#" that joins them is never part of a name.
QStringList NamedLessees(const QString& names);
// The first of NamedLessees: what a line that names one lessee shows;
// empty when LeaseName names none.
QString FirstNamedLessee(const QString& names);

// The characters LeaseName keeps (its column's width).
int NamesWidth();
// True when the two lessees' names, joined as LeaseName keeps them (the
// second after "#"), fit its column: nothing of either is cut on the way.
bool NamesFit(const QString& first, const QString& second);

// First, middle and last name, each without its surrounding blanks, joined
// by one blank; an empty part is left out ("MARY JONES", never two blanks).
QString WholeName(const QString& first, const QString& middle, const QString& last);

// The import table's columns in which the dealer system's deal-file import
// (its plug-ins) leaves a lease's second lessee: type, first, middle and
// last name, date of birth and customer ID. A deal made of the row takes
// that lessee where the Lessee page keeps it (TakeImportedSecondLessee).
inline constexpr const char* ImportedSecondType = "Lease2NameType";
inline constexpr const char* ImportedSecondFirstName = "Lease2FirstName";
inline constexpr const char* ImportedSecondMiddleName = "Lease2MiddleName";
inline constexpr const char* ImportedSecondLastName = "Lease2Name";
inline constexpr const char* ImportedSecondBirthDate = "Lease2DOB";
inline constexpr const char* ImportedSecondCustomerId = "Lease2Id";

// The columns TakeImportedSecondLessee reads and writes.
QStringList ImportedSecondLesseeColumns();

// Puts the second lessee the deal-file import left in the Imported* columns
// of a lease's row (`row`: those columns by name; Own1Type "L") where the
// Lessee page and the printed forms read it: the whole name after "#" in
// LeaseName, the customer ID and the date of birth (yyyymmdd) in the
// second lessee's own columns, and two lessees in LeaseNames. A name in the
// date-of-birth column (a dealer's map giving the co-owner's middle name
// there) joins the name. What moved is emptied; a value whose place holds
// something, or that is no date, stays where it is, and a row that names a
// second lessee in LeaseName already, or none in the Imported* columns, or
// whose two names do not fit LeaseName together (NamesFit), is left as it
// is, so that nothing is cut. Returns the columns changed.
QStringList TakeImportedSecondLessee(QMap<QString, QString>& row);

// The second lessee's whole name that TakeImportedSecondLessee left in the
// Imported* columns because the two names do not fit LeaseName together;
// empty when the row names no second lessee there, or one that fits.
QString ImportedSecondLesseeLeftOut(const QMap<QString, QString>& row);

// The columns MendLessee reads and writes.
QStringList MendedColumns();

// Puts the lessee of a lease (`row`: the columns MendedColumns names, by
// name; Own1Type "L") where the entry form and the printed forms read it:
// - a lessee kept as the second owner (OwnNames "2", a second owner named
//   and nothing in the lessee's columns) goes back to the lessee's columns
//   (type, names, street, ZIP, city, state) and the lessor owns alone;
// - a first and middle name in the second lessee's ID and date-of-birth
//   columns (a name has no digits; an ID and a date have) go in front of the
//   first lessee's name in LeaseName and leave those columns empty, when the
//   whole name fits LeaseName's 45 characters; a longer one is left as it
//   is, so that nothing is cut.
// Returns the columns changed (none when the row was right).
QStringList MendLessee(QMap<QString, QString>& row);

// The name of a second owner a lease holds beside its lessee (OwnNames
// "2"), whom no entry form of a lease shows; empty when there is none.
QString UnshownSecondOwner(const QMap<QString, QString>& row);

// MendLessee on every lease row of the deal-record table `table` of
// `database`, each row changed in place (no other column written). Returns
// the rows changed; a table missing from `database` changes nothing.
int MendLesseeRows(db::Database& database, const QString& table);

} // namespace LesseeColumns
