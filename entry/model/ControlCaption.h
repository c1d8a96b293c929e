#pragma once

#include <QString>

// The label a generated field of the entry form shows when its page gives it
// none: the control's name made readable. The control-kind prefix ("ed",
// "mcb", "RadioGroup", ...) goes, the words are spaced ("SalesPrice" gives
// "Sales Price", "Trade1Vin" "Trade 1 Vin"), abbreviations stay whole
// ("GVWR", "CALLEV"), and the "Veh" every vehicle field starts with is left
// out before another word.
namespace ControlCaption {

QString Readable(const QString& controlName);

// What a clerk reads for a field in a message: its caption without the
// closing colon and the shortcut mark, else its name made readable.
QString Of(const QString& caption, const QString& controlName);

} // namespace ControlCaption
