#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// The buyers' licence numbers an earlier direct import left in the owners'
// dates of birth.
//
// The entry form of a title, a registration or a temporary tag keeps the
// owner's customer ID (the licence number) in OwnSupp1 and the date of
// birth ("yyyymmdd") in Own1ID, the co-owner's in OwnSupp2 and Own2ID, and a
// lessee's customer ID in Lease1Id. Earlier versions of the direct import
// wrote the buyer's licence into Own1ID (on a lease as well, beside
// Lease1Id) and the co-buyer's into Own2ID. MendLicences puts such a row's
// licences back.
namespace ImportedLicences {

// The columns MendLicences reads and writes.
QStringList MendedColumns();

// Mends a deal row (`row`: the columns MendedColumns names, by name) whose
// entry form reads Own1ID and Own2ID as dates of birth (no renewal, duplicate
// title, admin flags or safety inspection, whose forms read them otherwise):
// - a sale's date of birth holding a licence (a letter: a date has none)
//   goes to that owner's empty customer ID, or is dropped where the customer
//   ID already holds the same number; beside another customer ID it stays;
// - a lease's Own1ID holding the lessee's customer ID is emptied (the
//   lessor has no date of birth from the lessee).
// Returns the columns changed (none when the row was right).
QStringList MendLicences(QMap<QString, QString>& row);

// MendLicences on every row of the deal-record table `table` of `database`
// holding a letter in a date of birth, each row changed in place (no other
// column written). Returns the rows changed; a table missing from
// `database` changes nothing.
int MendLicenceRows(db::Database& database, const QString& table);

} // namespace ImportedLicences
