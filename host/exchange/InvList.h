#pragma once

#include <QString>
#include <QStringList>

// The item list of an inventory host message (the memo INVUList): text of
// "$"-terminated positions, a record header of four positions followed by
// items of nine positions each. The codec drops a group's trailing "$" on the
// wire, so a list is read only by position: a position that did not travel
// reads empty, and a non-empty last position survives as the text after the
// last "$". Both the inventory messenger and the host stand-in use these.
namespace invlist {

inline constexpr int HeaderPositions = 4;
inline constexpr int ItemPositions = 9;

// Item positions (1 to 9 within an item).
enum ItemPos {
    Flag = 1,      // "F" closed by force, "U" no ordered quantity
    TagCode = 2,   // tag code of the series
    Quantity = 3,  // ordered quantity, or the count of the range
    Earlier = 4,   // received earlier on the order
    Now = 5,       // received now; the standard pack of a refusal; the page key of a transfer
    SerialLow = 6, // first serial of the range
    SerialHigh = 7,
    Terminal = 8, // terminal id of the station
    Status = 9,   // status letter; "D" on the last transfer page
};

// Position n (from 1) of the list.
QString Position(const QString& list, int n);
// Header positions: 1 the list result, 2 the PO number, 3 the order date.
inline QString Result(const QString& list) {
    return Position(list, 1);
}
inline QString PoNumber(const QString& list) {
    return Position(list, 2);
}
inline QString OrderDate(const QString& list) {
    return Position(list, 3);
}
// Position `pos` (1 to 9) of item `item` (from 1).
QString Item(const QString& list, int item, int pos);

// A header: "$$$$", or "$" + PO number + "$$$".
QString Header(const QString& result = QString(), const QString& poNumber = QString(),
               const QString& orderDate = QString());
// One item of nine positions, each followed by "$" (`values` by position 1..9,
// missing ones empty).
QString MakeItem(const QStringList& values);

// The marker characters a value put into a list must not hold.
bool HasMarker(const QString& value);

} // namespace invlist
