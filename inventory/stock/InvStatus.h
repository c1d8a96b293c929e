#pragma once

#include <QString>

// The status model of inventory items: the one-letter statuses with their
// texts and counting classes, and the batch counter each status feeds.
//
// Counter rule (one for every status change in the program): a batch's
// `IvAvailable`, `IvUnassigned` and `IvAssigned` count its items in A, U and S,
// and `IvAssigned` also its N items whose requested letter (`IvPoliceID`) is
// "S". A status change moves the item's contribution from the counter of its
// old state to the counter of its new one, so the counters always equal what
// the recount computes.
namespace inv {

// Which batch counter an item in a given state feeds.
enum class Counter { None, Available, Unassigned, Assigned };

// "Available", "Update", ... for a status letter; empty for an empty or unknown letter.
QString StatusText(const QString& letter);
// U 1, A 2, S 3, M 4, D 5, R 6, V 7, P 8, T 9, N 10; anything else 0.
int StatusClass(const QString& letter);
// The letter of a class of the status list (1..10); empty otherwise.
QString LetterOfClass(int statusClass);
// The counter an item with status `stat` and requested letter `police` feeds.
Counter CounterOf(const QString& stat, const QString& police);
// The column of IvMaster.db a counter is kept in (empty for None).
QString CounterColumn(Counter c);

// The calculated fields of the status-update list (VuroInvxlist.db):
// `InventoryStatus` from `IvStatus` (letters A, D, M, N, P, R, S, T, U, V only)
// and `Condition` from `IvReturn`.
QString InventoryStatusText(const QString& ivStatus);
QString ConditionText(const QString& ivReturn);

// A letter is one of those the deal code may ask for (D, M, R become requests).
inline bool IsRequestLetter(const QString& s) {
    return s == "D" || s == "M" || s == "R";
}

} // namespace inv
