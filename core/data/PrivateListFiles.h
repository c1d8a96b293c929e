#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Database;
}

// The dealership's own lienholders and insurers, kept beside the shared
// tables in DATA/LienPriv.txt and DATA/InsCoPriv.txt ("@" between values,
// line 1 the column names). A reinstall of the lienholder or insurer list
// (an update file at start-up, the nightly reference update) replaces the
// table with the state's list and merges these files back into it
// (TGenTable::MergePrivateLienholders, MergePrivateInsurers): a mark only
// the table holds is gone with the old table. The maintenance view rewrites
// the files when it closes on their page, and every reinstall first brings
// them up to the marks the table holds then (Keep...), whichever window
// set them: the lienholder selections, the editors, another station.
namespace PrivateListFiles {

using Log = std::function<void(const QString&)>;

// The lienholders the file keeps: private, a favourite or changed by the user.
inline constexpr const char* MarkedLienholders = "Private = 1 OR Favorite = 'Y' OR UserChanged = 'Y'";

// The lines of LienPriv.txt (the column names first) for every marked
// lienholder of `data`'s Lien table, in table order; the private value is
// T, except F for a row changed by the user and not private (the merge
// applies a changed row's line whole). A value holding "@" gets a blank in its place (told to `log`)
// so the fields never shift.
QStringList LienholderLines(db::Database& data, const Log& log = {});
// The lines of InsCoPriv.txt for every favourite or user-changed insurer.
QStringList InsurerLines(db::Database& data, const Log& log = {});

// Rewrite the file in DATA whole from the table (written through a
// temporary file; throws db::Error when it cannot be written).
void WriteLienholders(db::Database& data, const Log& log = {});
void WriteInsurers(db::Database& data, const Log& log = {});

// Brings the file in DATA up to the marks the table holds, before the table
// is reinstalled: the line of a marked row is written (in place of the line
// of its code), the line of a code the table holds unmarked goes (the clerk
// took the mark off), the line of a code the table does not hold stays.
// Nothing happens when the table is missing or has no rows. A file that
// cannot be written is named in the table error log; the reinstall goes on.
void KeepLienholders(db::Database& data);
void KeepInsurers(db::Database& data);
// The one of them for the table file about to be reinstalled ("Lien.db",
// "Insco.db") in AppPaths' DATA folder; any other file: nothing.
void KeepBeforeReinstall(const QString& tableFile);

} // namespace PrivateListFiles
