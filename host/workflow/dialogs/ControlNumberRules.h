#pragma once

#include <QChar>
#include <QString>
#include <array>

// The rules of the small control-number and transaction-type dialogs.

// "Change Control Number": whether a typed character reaches the box (the
// space and the punctuation other than "#" and "&" are discarded).
bool ControlChgKeyAllowed(QChar c);
// The proposal for renumbering `control` of plate/tag code `oldPlateTagCode`:
// a trailing "T" of a temporary tag ("X", "XI") is dropped, then the first
// seven characters followed by "R". Empty for an empty control.
QString SuggestControlNumber(const QString& control, const QString& oldPlateTagCode);
// What the box keeps of a text (typed or pasted): upper case, at most 8.
QString FitControlNumber(const QString& text);

// "Inquiry Control Number": letters, digits, backspace and the control
// characters of copy, paste, cut and undo pass.
bool InqNewKeyAllowed(QChar c);

// "Choose Transaction Type": the transaction type numbers in the order of the
// radio buttons on screen, and their captions.
inline constexpr std::array<int, 14> RegTypeNumbers{1, 2, 8, 3, 4, 5, 6, 7, 12, 14, 13, 10, 11, 18};
QString RegTypeCaption(int number);
// Which of the buttons (in RegTypeNumbers order) are enabled for the station
// type, the user's role and the company type.
std::array<bool, 14> RegTypeEnabling(int stationType, const QString& role, int companyType);
