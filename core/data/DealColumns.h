#pragma once

#include <QString>

// Columns of the deal record that hold something other than their name, for
// every kind of deal; a temporary tag's own are in TempTagColumns. The stored
// layout, the host's message and the import maps keep these columns where
// they are: code reads and writes them by what they hold, through the names
// here, never by the column's name.
namespace DealColumns {

// The deal's sticker number: the sticker (or an all-terrain vehicle's
// permit) the deal takes from the dealer's stock, or on a temporary tag the
// sticker of the plate it transfers. The record declares the column a
// lienholder's first name; the host's message carries the sticker in it.
inline constexpr const char* Sticker = "Lien1FirstName";

// The deal's plate number (Plate) and its expirations (MultiExpDate, and
// PlateExpDate, which follows it or is the returned tag's) are the tag the
// owner already holds - the one transferred, renewed, replaced, returned or
// flagged - on these types of registration (PlateTagCode); on every other
// the plate number is the tag the deal issues, and its expiration is worked
// out for it. A change of type from the first kind to the second leaves the
// owner's tag no meaning: kept, it would be shown and sent as the tag issued.
inline bool PlateIsOwnersTag(const QString& plateTagCode) {
    for (const char* code : {"T", "W", "GT", "GW", "SR", "SW", "SS", "ST", "D", "CP", "AF"})
        if (plateTagCode == QLatin1String(code))
            return true;
    return false;
}

// A substitute tag's (ST) and a renewal with replacement's (SW) current tag:
// the tag the owner holds and hands in for the new one, whose number the
// deal's plate number holds. The record declares the column a trade-in's
// make, which it is on every other type of registration; the host's message
// and the title service's export carry it there, and an admin-flags answer
// reads it as the plate to clear. A change of type away from SW and ST
// leaves the current tag no meaning: kept, it would go out as the trade-in's
// make.
inline constexpr const char* SubstitutedTag = "TradeMake";
inline bool HoldsSubstitutedTag(const QString& plateTagCode) {
    return plateTagCode == QLatin1String("SW") || plateTagCode == QLatin1String("ST");
}

// The owner's tag's expirations, besides the plate number.
inline constexpr const char* OwnersTagExpiration = "MultiExpDate";
inline constexpr const char* OwnersTagNewExpiration = "PlateExpDate";

} // namespace DealColumns
