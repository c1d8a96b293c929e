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

// The owner's tag's expirations, besides the plate number.
inline constexpr const char* OwnersTagExpiration = "MultiExpDate";
inline constexpr const char* OwnersTagNewExpiration = "PlateExpDate";

} // namespace DealColumns
