#pragma once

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

} // namespace DealColumns
