#pragma once

#include "host/exchange/HostSlots.h"

#include <QString>

namespace db {
class DataSet;
}

// Where the host's transaction message carries a 60-day or in-transit tag's
// own values.
//
// The host reads a temporary tag's current status, police report number,
// police jurisdiction and co-owner's licence state in the slots of the second
// lessee's type, middle name, first name and date of birth (Lease2NameType,
// Lease2MiddleName, Lease2FirstName, Lease2DOB), and answers a stolen report
// with the status in the first of them. The deal keeps these values in
// columns of their own (TempTagColumns), whose own slots the host reads as
// the emissions odometer, the lessee's mailing city and supplement and the
// owner's mailing ZIP: a temporary tag's deal holds none of those, so on such
// a deal those slots go out empty and what a reply brings in them is not
// taken. What earlier imports left of a lease's second lessee in the
// second lessee's slots' columns stays on a temporary tag's deal and is not
// sent; the second lessee goes out where the Lessee page keeps it
// (LesseeColumns).
namespace TempTagSlots {

// The slot moves of a deal-record row of kind `plateTagCode` (X or XI: the
// four values above; any other kind: none).
host::SlotMoves ForKind(const QString& plateTagCode);

// ForKind of the current row of `deal` (a Regt-layout table).
host::SlotMoves Of(const db::DataSet& deal);

// A reply of kind X or XI parsed into the current row of `row` as the message
// carries it (a deal the host gives back whole, as a recovery does): each
// value moved from its slot into its own column, and the slots' columns, which
// the host filled with the tag's values, emptied. Posts; any other kind is
// left as it is.
void TakeFromMessage(db::DataSet& row);

// Gives `reply`, a deal of kind X or XI the host gave back whole (after
// TakeFromMessage), the values `deal` holds, the station's copy of the same
// deal, in the columns no slot carries: the host cannot have them, so a
// deal written over from the host's copy keeps them. Posts; any other kind
// is left as it is.
void KeepUncarried(const db::DataSet& deal, db::DataSet& reply);

} // namespace TempTagSlots
