#pragma once

#include <QStringList>

class QComboBox;

// The open list of a drop-down box shows every item whole: it is as wide as
// its widest item needs (the text in the list's font, the item's margins,
// the list's frame and, when the list scrolls, its scroll bar), and never
// narrower than the box or the width the form asks for (DroppedWidth). Qt
// keeps the list on the screen. Both drop-down boxes of the forms
// (TMapComboBox, TCombo2Box) set it each time their list opens, the items
// having been built by then.
namespace DropDownListWidth {

// The width the open list of `box` needs for `shownTexts` (the texts the
// list shows, one per item), in pixels.
int Needed(const QComboBox& box, const QStringList& shownTexts);

// Makes the list of `box` at least Needed wide, and at least `dropped` (the
// form's DroppedWidth; -1: none). Called just before the list opens.
void Apply(QComboBox& box, const QStringList& shownTexts, int dropped);

} // namespace DropDownListWidth
