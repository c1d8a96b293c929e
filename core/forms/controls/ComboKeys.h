#pragma once

class QComboBox;
class QKeyEvent;

// The keys the form's two combo boxes (TCombo2Box, TMapComboBox) handle
// before the box's own handling: Backspace and Delete empty a box that
// allows it, and a typed character opens the list of an empty box that drops
// down by itself (Tab, Return and Escape keep their meaning). A box that
// takes typing (editable) never drops its list for a typed character: the
// characters are the clerk's text, not a search of the list.
struct ComboKeys {
    // Does the box's part of `event`. True when the key emptied the box (the
    // box then says it changed); the caller passes the key on to QComboBox
    // either way.
    static bool Press(QComboBox& box, const QKeyEvent& event, bool allowClearKey, bool autoDropDown);
};
