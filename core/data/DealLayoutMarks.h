#pragma once

namespace db {
class Database;
}

// The one-off moves a database file's deal tables have been through, marked
// in the file's own header (SQLite's user_version), so that a start finds a
// file already moved without reading its deals again. The mark travels with
// the file: a file written before a move (an old backup put back, a copy
// from another machine) carries none and is moved at the next start.
namespace DealLayoutMarks {

enum Mark : int {
    TempTagColumnsMoved = 1,
    PlateTypeCodesMapped = 2,
    LesseesMended = 4,
    LicencesMended = 8,
};

bool Has(db::Database& database, Mark mark);
// Sets the mark; inside the caller's transaction, it stands or falls with
// the move it marks.
void Set(db::Database& database, Mark mark);

} // namespace DealLayoutMarks
