#pragma once

#include <QString>

namespace db {
class Database;
}

// Where a 60-day or in-transit tag keeps its own data on the deal record.
//
// The record's Lease2 columns are where the dealer system's deal-file import
// leaves a lease's second lessee (type, first, middle and last name and date
// of birth) in the import table; a deal made of such a row holds that lessee
// where the Lessee page keeps it (LesseeColumns), and its Lease2 columns hold
// what earlier versions left there. A temporary tag's current status, police
// report and co-owner's licence state once shared those columns, so a stolen
// report overwrote a lessee's name, a lease's second lessee showed as the
// tag's status, and the tag's new deals (a stolen tag's replacement, a
// conversion to a metal tag) dropped the lessee's date of birth as the
// licence state; they now have columns no temporary tag uses for anything
// else. The host's transaction message still carries them in the second
// lessee's slots, where the host reads them: the exchange translates at the
// send and back at the reply (host/exchange/TempTagSlots).
//
// The deal's own tag number is Plate, which the host issues. The metal plate a
// temporary-tag deal transfers from another vehicle is the record's
// replacement tag RepPlate, its sticker the deal's (DealColumns::Sticker) and its VIN
// Lien2FirstName; its plate type is the deal's Regt2 PlateType, which the
// message's document list carries as every deal's plate type (PLTTYP).
namespace TempTagColumns {

inline constexpr const char* CurrentStatus = "EmisOdom";
inline constexpr const char* PoliceReport = "LeaseMailCity";
inline constexpr const char* PoliceJurisdiction = "LeaseSupp1";
// The state that licensed the co-owner; the owner's is Own1TimeState.
inline constexpr const char* CoOwnerLicence = "Own1TimeZIP";
inline constexpr const char* TransferTag = "RepPlate";

// Moves, in the deal-record table `table` of `database`, what earlier versions
// kept of a temporary tag (PlateTagCode X or XI) in the second lessee's
// columns into the tag's own, and only what surely is the tag's: a status
// code (a digit; a lessee's type is a letter), and a police report and
// jurisdiction of a deal without a second lessee (no LeaseNames "2", no
// Lease2Name) whose own columns are empty and hold the values whole, and a
// co-owner's licence state (two letters; a lessee's date of birth is digits)
// of a deal that is no lease (Own1Type not L) and has no second lessee. Runs
// at every start; once moved, nothing matches. Returns the rows changed; a
// table missing from `database` changes nothing.
int MoveFromLesseeColumns(db::Database& database, const QString& table);

// Moves, in a company's Regt table, the transfer tag number that earlier
// versions kept in Plate of an unsent 60-day or in-transit deal (status I, J,
// N, O or none) that has no temporary tag of its own: never issued one nor
// reported one (no current status), and no offline tag in Plate
// (OwnA2Suffix). Such a deal holds no tag of its own in Plate before the
// host issues one (the send empties Plate), so what Plate holds is the
// transfer number the clerk typed, whether or not its type was chosen yet.
// The deal's Plate is left empty for the tag the host issues. Returns the
// rows changed.
int MoveTransferTagFromPlate(db::Database& company);

} // namespace TempTagColumns
