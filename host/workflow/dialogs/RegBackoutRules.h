#pragma once

#include <QString>
#include <QStringList>

// The choices of the "Registration Backout" dialog (TRegBackoutForm) and
// what the caller reads back: the reason items with their one-character
// codes, the inventory dispositions and the pre-cutover dispositions.
namespace RegBackout {

// The twelve reason captions, exactly as shown (trailing blanks included).
const QStringList& ReasonCaptions();
constexpr int OtherItem = 11;
constexpr int VehicleReturnedItem = 10;
// The code of reason `item`; "Vehicle returned " is 3 while the inventory
// disposition is shown and 6 while it is hidden. Empty without a choice.
QString ReasonCodeOf(int item, bool dispositionShown);

const QStringList& DispositionCaptions();
const QStringList& PreCutoverCaptions();
// X, Y, Z by the pre-cutover item; Y also without a choice.
QString PreCutoverCodeOf(int item);

// OK: a reason (and, while shown, a disposition) chosen; in pre-cutover mode
// a pre-cutover item chosen.
bool OkEnabled(bool preCutover, int reason, bool dispositionShown, int disposition, int preCutoverItem);

// The upper-case reason text: the pre-cutover caption, the trimmed "Other"
// text, or the reason caption unchanged.
QString ReasonTextOf(bool preCutover, int reason, int preCutoverItem, const QString& otherText);

} // namespace RegBackout
