#pragma once

#include "core/data/DealCapitals.h"
#include "entry/model/fields/ControlRegistry.h"

#include <QChar>
#include <QString>

// The key rules of the entry form as pure functions of the focused field,
// its type and the key; the form's key handlers only apply the answers. They
// see typed characters only: pasted text is not filtered.
class EntryKeys {
public:
    // The form's key filter: the typed character passes (true) or is dropped.
    // Punctuation is dropped except "." in a money edit, "-" in the owner and
    // lessee name fields, "/" in date edits and in the name and street fields
    // that carry it, and "?" in the VIN edits that take placeholders.
    // Letters, digits, blank, "&", control characters and characters above
    // 127 always pass, and "#" wherever it does not join two names.
    static bool formKeyPasses(FieldId focused, QChar key);

    // The two lessee name boxes: the deal keeps them in one column joined by
    // "#", so a "#" in either (typed or pasted) would move the text after it
    // into the other lessee; it is never taken there.
    static bool joinsNames(FieldId id);

    // The VIN edits typed with "?" for characters still unknown (VINKeyPress):
    // the vehicle's, the safety inspection's, the duplicate title's and the
    // two of the Tag/Sticker page.
    static bool takesVinPlaceholders(FieldId id);

    // ComboUpperCaseKeyPress: the typed character in upper case (one the
    // host's message carries, DealCapitals).
    static QChar comboUpperCase(QChar key) { return DealCapitals::Of(QString(key)).at(0); }

    // NumericOnlyKeyPress: digits, Backspace and the control characters of
    // copy (3), paste (22), cut (24) and undo (26) pass.
    static bool numericOnlyPasses(QChar key);

    // ComboKeyDown: what a key does in a combo box.
    enum class ComboKeyAction { None, FocusNext, FocusPrevious, DropDown, ClearSelection, ClearSelectionAndText };
    enum class Key { Tab, Enter, Down, Backspace, Delete, Other };
    static ComboKeyAction comboKeyDown(ControlType type, Key key, bool shift, bool allowClearKey);

    // SetEntryStrValue lives on the field model (FieldModel::entryValueOf),
    // which keeps EntryValue when a field is entered.
};
