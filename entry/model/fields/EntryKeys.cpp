/*
 * Decides what a typed character or an editing key does on the entry form, from the focused field,
 * its control type and the key alone. No state is kept, so an answer does not depend on earlier
 * calls. The form filter settles "#" by field first, lets through what is not listed punctuation,
 * and only then looks for the field or type that excepts a mark.
 */
#include "entry/model/fields/EntryKeys.h"

namespace {
// "#" and "&" are absent: "#" is settled before this list is consulted, and "&" therefore passes
// as an unlisted character.
const QString kDropped = QStringLiteral("!\"$%'()*+,-./:;<=>?@[\\]^_`{|}~");

bool in(FieldId id, std::initializer_list<FieldId> list) {
    for (FieldId f : list)
        if (f == id)
            return true;
    return false;
}
} // namespace

bool EntryKeys::formKeyPasses(FieldId focused, QChar key) {
    if (key == u'#')
        return !joinsNames(focused);
    if (!kDropped.contains(key))
        return true;
    // FieldId::Count stands for no focused field. It is given the type Other without asking the
    // registry, and none of the exceptions below matches it, so the mark is dropped.
    const ControlType type = focused == FieldId::Count ? ControlType::Other : ControlRegistry::def(focused).type;
    using F = FieldId;
    if (key == u'.')
        return type == ControlType::CurrencyEdit;
    if (key == u'?')
        return takesVinPlaceholders(focused);
    if (key == u'-')
        return in(focused, {F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation, F::edOwn2FirstMiddle,
                            F::edOwn2LastName, F::edLesseeLastName, F::edLesseeLastName2, F::edBeneFName,
                            F::edBeneLName});
    if (key == u'/')
        return type == ControlType::DateEdit ||
               in(focused, {F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation, F::edOwn1Street,
                            F::edOwn2Street, F::edLesseeMailStreet, F::edLesseeLastName, F::edLienholder1Address,
                            F::edLienholder2Address});
    return false;
}

bool EntryKeys::joinsNames(FieldId id) { return in(id, {FieldId::edLesseeLastName, FieldId::edLesseeLastName2}); }

bool EntryKeys::takesVinPlaceholders(FieldId id) {
    using F = FieldId;
    return in(id, {F::edVehVIN, F::edtSIVin, F::edDuplicateTitleVIN, F::edVINOriginal, F::edVINforTempTagTransfer});
}

bool EntryKeys::numericOnlyPasses(QChar key) {
    const ushort c = key.unicode();
    return (c >= '0' && c <= '9') || c == 8 || c == 3 || c == 22 || c == 24 || c == 26;
}

EntryKeys::ComboKeyAction EntryKeys::comboKeyDown(ControlType type, Key key, bool shift, bool allowClearKey) {
    switch (key) {
    case Key::Tab:
    case Key::Enter:
        return shift ? ComboKeyAction::FocusPrevious : ComboKeyAction::FocusNext;
    case Key::Down:
        return type == ControlType::Combo ? ComboKeyAction::DropDown : ComboKeyAction::None;
    case Key::Backspace:
    case Key::Delete:
        if (type == ControlType::Combo)
            return ComboKeyAction::ClearSelection;
        // A plain combo clears whatever the flag says; a map combo needs allowClearKey, otherwise
        // the key does nothing.
        if (type == ControlType::MapCombo && allowClearKey)
            return ComboKeyAction::ClearSelectionAndText;
        return ComboKeyAction::None;
    case Key::Other:
        break;
    }
    return ComboKeyAction::None;
}
