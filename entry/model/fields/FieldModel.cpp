/*
 * Keeps the state of the entry form's fields and converts between what a box shows, the code
 * behind it and the value that is stored. A write takes a snapshot, changes the state by control
 * type, drops an added list item that is no longer shown, and then reports the difference through
 * notify. Changes of value and changes of appearance have separate signals, and the latter can be
 * held back and released together. The focus part brackets a move with begin and end signals and
 * remembers the value a field had on entry, so that its exit can tell whether it changed.
 */
#include "entry/model/fields/FieldModel.h"

#include "core/forms/controls/CurrencyLogic.h"
#include "core/forms/controls/DateMaskLogic.h"
#include "core/forms/controls/MapItemList.h"
#include "entry/model/fields/DealBinding.h"
#include "platform/Clock.h"

#include <QDate>
#include <exception>
#include <utility>

namespace {
const QString kDelimiter = QStringLiteral("|");
// Entry values are cut to this length, both when remembered and when compared, so
// changedSinceEntry looks at the first 45 characters only.
constexpr int kEntryValueLength = 45;

// Gives an empty text both for a blank date and for one that cannot be read; unreadableDate is
// what tells the two apart. The epoch handed to the parser follows the current year of the
// platform clock.
QString dateStorageOf(const QString& shown) {
    if (DateMaskLogic::isBlankText(shown))
        return {};
    try {
        const QDate d = DateMaskLogic::parseTyped(shown, false, DateMaskLogic::epochFor(plat::clock().today().year()));
        return DateMaskLogic::dateToStorage(d);
    } catch (const std::exception&) {
        return {};
    }
}

// A stored value that is no date shows as an empty box rather than raising an error to the writer.
QString dateShownOf(const QString& storage) {
    try {
        return DateMaskLogic::dateToDisplay(DateMaskLogic::storageToDate(storage), false);
    } catch (const std::exception&) {
        return {};
    }
}

// The texts a check box's field holds when it is checked.
bool isTrueText(const QString& v) {
    // The match is exact: "y" or "Y " counts as unchecked.
    return v == QLatin1String("Y") || v == QLatin1String("T") || v == QLatin1String("1");
}

// The cents of a money box's text; empty when the text is no amount.
QString moneyCentsOf(const QString& shown) {
    double value = 0;
    if (!CurrencyLogic::parseText(shown, value))
        return {};
    try {
        return QString::number(CurrencyLogic::toCents(value));
    } catch (const std::exception&) {
        return {};
    }
}
} // namespace

// ---------------------------------------------------------------- FieldControl

FieldControl::FieldControl(FieldModel* model, FieldId id) : model_(model), id_(id) {}

ControlKind FieldControl::kind() const {
    switch (ControlRegistry::def(id_).type) {
    case ControlType::MapCombo: return ControlKind::MapCombo;
    case ControlType::Combo: return ControlKind::Combo;
    case ControlType::DateEdit: return ControlKind::DateEdit;
    case ControlType::CurrencyEdit: return ControlKind::CurrencyEdit;
    default: return ControlKind::Other;
    }
}

QString FieldControl::controlName() const {
    return ControlRegistry::nameOf(id_);
}

bool FieldControl::isControlEnabled() const {
    return model_->enabled(id_);
}

QString FieldControl::text() const {
    return model_->text(id_);
}

// Takes a storage value in spite of its name: the text goes through the conversion of writeStorage
// and counts as a program write.
void FieldControl::setDisplayValue(const QString& value) {
    model_->setStorage(id_, value);
}

QString FieldControl::storageValue() {
    return model_->storage(id_);
}

void FieldControl::paintStatus(const QColor& color, bool look3d) {
    statusColor = color;
    statusLook3d = look3d;
    emit painted();
}

// ------------------------------------------------------------------ FieldModel

FieldModel::FieldModel(QObject* parent) : QObject(parent), states_(size_t(FieldCount)) {
    controls_.reserve(size_t(FieldCount));
    for (int i = 0; i < FieldCount; ++i) {
        controls_.push_back(std::make_unique<FieldControl>(this, FieldId(i)));
        State& s = states_[size_t(i)];
        const ControlDef& d = ControlRegistry::def(FieldId(i));
        s.items = d.items;
        // A money field starts at "0", the same value empty() gives it, so clearing an untouched
        // field makes no difference in the snapshot and sends no change.
        if (d.type == ControlType::CurrencyEdit)
            s.storage = QStringLiteral("0");
    }
}

FieldModel::~FieldModel() = default;

// One disabled control in the parent chain is enough to make the field count as disabled, whatever
// its own flag says.
bool FieldModel::effectivelyEnabled(FieldId id) const {
    for (const QString& n : ControlRegistry::parentChain(ControlRegistry::nameOf(id)))
        if (!enabled(ControlRegistry::idOf(n)))
            return false;
    return true;
}

bool FieldModel::effectivelyVisible(FieldId id) const {
    for (const QString& n : ControlRegistry::parentChain(ControlRegistry::nameOf(id)))
        if (!visible(ControlRegistry::idOf(n)))
            return false;
    return true;
}

bool FieldModel::mapListOff(FieldId id) const {
    return def(id).type == ControlType::MapCombo && state(id).items.isEmpty();
}

QString FieldModel::text(FieldId id) const {
    const State& s = state(id);
    switch (def(id).type) {
    case ControlType::MapCombo:
        if (s.items.isEmpty())
            return s.text;
        // A box that allows typing shows its own text while no item is selected; a list-style box
        // in the same state shows nothing.
        if (s.style != ComboStyle::List && (s.index < 0 || s.index >= s.items.size()))
            return s.text;
        return s.index >= 0 && s.index < s.items.size() ? MapItemList::descriptionPart(s.items.at(s.index), kDelimiter)
                                                        : QString();
    // The storage holds cents, so "12345" is formatted as the amount 123.45. An empty storage
    // converts to 0.
    case ControlType::CurrencyEdit:
        // As the money box: an empty or cleared amount shows 0.
        return CurrencyLogic::format(s.storage.toLongLong() / 100.0);
    case ControlType::CheckBox:
        return s.checked ? QStringLiteral("Y") : QStringLiteral("N");
    case ControlType::RadioGroup:
        if (s.items.isEmpty())
            return s.text;
        return s.index >= 0 && s.index < s.items.size() ? MapItemList::descriptionPart(s.items.at(s.index), kDelimiter)
                                                        : QString();
    default:
        return s.text;
    }
}

QString FieldModel::code(FieldId id) const {
    const State& s = state(id);
    // Without a list there is nothing to split, so the raw text serves as the code. With a list
    // the selected item decides, and typed text counts only in a box that allows typing and has no
    // selection.
    if (s.items.isEmpty())
        return s.text;
    if (s.style != ComboStyle::List && (s.index < 0 || s.index >= s.items.size()))
        return s.text;
    return s.index >= 0 && s.index < s.items.size() ? MapItemList::codePart(s.items.at(s.index), kDelimiter) : QString();
}

QString FieldModel::storage(FieldId id) const {
    const State& s = state(id);
    switch (def(id).type) {
    case ControlType::MapCombo:
        return code(id);
    case ControlType::DateEdit:
        return dateStorageOf(s.text);
    case ControlType::CurrencyEdit:
        return s.storage;
    case ControlType::CheckBox:
        // The loaded text while the check state still matches it, so an
        // untouched box writes nothing back.
        if (s.checked == isTrueText(s.text))
            return s.text;
        return s.checked ? QStringLiteral("Y") : QStringLiteral("N");
    case ControlType::RadioGroup:
        return s.items.isEmpty() ? s.text : code(id);
    default:
        return s.text;
    }
}

// Joins the parts that make up a field's value, with character 1 between them so that neighbouring
// parts cannot run together. Enabled, visible, caption, hint, style and the item list are left
// out: they are reported as state, not as value.
QString FieldModel::snapshotValue(FieldId id) const {
    const State& s = state(id);
    return s.text + QChar(1) + QString::number(s.index) + QChar(1) + (s.checked ? u'1' : u'0') + QChar(1) + s.storage;
}

ControlEvents::Kind FieldModel::eventKind(ControlType type) {
    switch (type) {
    case ControlType::DateEdit: return ControlEvents::Kind::DateEdit;
    case ControlType::CurrencyEdit: return ControlEvents::Kind::CurrencyEdit;
    case ControlType::MapCombo: return ControlEvents::Kind::MapCombo;
    case ControlType::Combo: return ControlEvents::Kind::Combo;
    case ControlType::CheckBox: return ControlEvents::Kind::CheckBox;
    case ControlType::RadioGroup: return ControlEvents::Kind::RadioButton;
    case ControlType::PageControl: return ControlEvents::Kind::PageControl;
    case ControlType::Grid:
    case ControlType::ListBox: return ControlEvents::Kind::ListView;
    default: return ControlEvents::Kind::Edit;
    }
}

bool FieldModel::changeEventOnProgramSet(ControlType type) {
    return ControlEvents::firesOnProgramChange(eventKind(type));
}

// The caller must take the snapshot before it changes anything. valueChanged goes out first and
// only for a real difference; changeEvent follows, for a clerk's action or for a type that also
// fires when the program sets it. Picking the same combo item again thus sends changeEvent alone.
void FieldModel::notify(FieldId id, const QString& before, ChangeOrigin origin) {
    const bool changed = snapshotValue(id) != before;
    const ControlType type = def(id).type;
    if (changed)
        emit valueChanged(id, origin);
    // A clerk's pick in a combo box fires its change event even when the same
    // item is picked again; everything else fires on a real change only.
    const bool pick = origin == ChangeOrigin::User && (type == ControlType::MapCombo || type == ControlType::Combo);
    if ((changed || pick) && (origin == ChangeOrigin::User || changeEventOnProgramSet(type)))
        emit changeEvent(id, origin);
}

void FieldModel::writeText(FieldId id, const QString& text, ChangeOrigin origin) {
    const QString before = snapshotValue(id);
    State& s = state(id);
    // The item count before the write, so that keepUnlistedWhileShown can tell whether the list
    // grew or shrank.
    const qsizetype listed = s.items.size();
    switch (def(id).type) {
    case ControlType::MapCombo:
        // Remembers who wrote last. setItems relies on it to decide whether a code missing from a
        // new list may be added to it.
        s.programCode = origin == ChangeOrigin::Program;
        if (s.items.isEmpty()) {
            s.text = text;
        } else {
            // Text is matched by description, and a miss is never added to the list; only a
            // program write of a code can do that.
            s.index = MapItemList::indexOfDescription(s.items, text, kDelimiter);
            // The text is kept only when no item matches, so a selection and a leftover typed text
            // never compete in a box that allows typing.
            if (s.style != ComboStyle::List)
                s.text = s.index >= 0 ? QString() : text;
        }
        break;
    case ControlType::Combo:
        s.text = text;
        s.index = s.items.indexOf(text);
        break;
    case ControlType::CurrencyEdit: {
        // What the box shows follows from the amount; a text that is no
        // amount (two points), or one larger than its field holds, keeps
        // the previous one, as the box does.
        const QString cents = moneyCentsOf(text);
        const int width = DealBinding::fieldWidth(id);
        // The minus sign is not counted against the field's width. At width 5, 999.99 is 99999
        // cents and fits, while 1000.00 is 100000 cents and leaves the old amount in place. A
        // width of zero or less sets no limit.
        if (!cents.isEmpty() && (width <= 0 || QString(cents).remove(u'-').size() <= width))
            s.storage = cents;
        break;
    }
    case ControlType::CheckBox:
        // Only the check mark changes here. The loaded text stays as it was, because storage()
        // compares the two to decide what to give back.
        s.checked = isTrueText(text);
        break;
    default:
        s.text = text;
        break;
    }
    // Must come before notify: removing an added item can shift the index, and the snapshot
    // compared there has to show the final state.
    keepUnlistedWhileShown(id, listed);
    notify(id, before, origin);
}

void FieldModel::writeIndex(FieldId id, int index, ChangeOrigin origin) {
    const QString before = snapshotValue(id);
    State& s = state(id);
    const qsizetype listed = s.items.size();
    s.programCode = origin == ChangeOrigin::Program;
    // An index outside the list, negative or too large, becomes -1, which means no selection.
    s.index = index >= 0 && index < s.items.size() ? index : -1;
    if (def(id).type == ControlType::Combo)
        s.text = s.index >= 0 ? s.items.at(s.index) : QString();
    keepUnlistedWhileShown(id, listed);
    notify(id, before, origin);
}

void FieldModel::writeChecked(FieldId id, bool on, ChangeOrigin origin) {
    const QString before = snapshotValue(id);
    state(id).checked = on;
    notify(id, before, origin);
}

void FieldModel::writeStorage(FieldId id, const QString& value, ChangeOrigin origin) {
    const QString before = snapshotValue(id);
    State& s = state(id);
    const qsizetype listed = s.items.size();
    switch (def(id).type) {
    case ControlType::MapCombo:
        s.programCode = origin == ChangeOrigin::Program;
        if (s.items.isEmpty()) {
            s.text = value;
        } else if (s.style == ComboStyle::List && origin == ChangeOrigin::Program) {
            s.index = listCode(s, value);
        } else {
            s.index = MapItemList::indexOfCode(s.items, value, kDelimiter);
            if (s.style != ComboStyle::List)
                s.text = s.index >= 0 ? QString() : value;
        }
        break;
    case ControlType::Combo:
        s.index = s.items.indexOf(value);
        // The text is kept even when it is not among the items; the index is then -1.
        s.text = value;
        break;
    case ControlType::DateEdit:
        s.text = dateShownOf(value);
        break;
    case ControlType::CurrencyEdit: {
        s.text.clear();
        s.storage = QString::number(CurrencyLogic::centsFromText(value));
        break;
    }
    case ControlType::CheckBox:
        // Loading sets both the text and the check mark, so they agree afterwards and storage()
        // returns exactly this text until the clerk changes the box.
        s.text = value;
        s.checked = isTrueText(value);
        break;
    case ControlType::RadioGroup:
        if (s.items.isEmpty())
            s.text = value;
        else
            s.index = MapItemList::indexOfCode(s.items, value, kDelimiter);
        break;
    default:
        s.text = value;
        break;
    }
    keepUnlistedWhileShown(id, listed);
    notify(id, before, origin);
}

void FieldModel::setStorage(FieldId id, const QString& value) {
    writeStorage(id, value, ChangeOrigin::Program);
}

void FieldModel::selectCode(FieldId id, const QString& code) {
    writeStorage(id, code, ChangeOrigin::Program);
}

void FieldModel::userSelectCode(FieldId id, const QString& code) {
    writeStorage(id, code, ChangeOrigin::User);
}

// Finds the code in the list or appends it as an item whose code and description are the same, so
// "AB" becomes "AB|AB". An empty code is never added and gives -1. The item added earlier goes
// first, which keeps at most one such item and makes the last position the right result.
int FieldModel::listCode(State& s, const QString& code) {
    const int index = MapItemList::indexOfCode(s.items, code, kDelimiter);
    if (index >= 0 || code.isEmpty())
        return index;
    dropUnlisted(s);
    s.unlisted = code;
    s.items << code + kDelimiter + code;
    return int(s.items.size()) - 1;
}

void FieldModel::keepUnlistedWhileShown(FieldId id, qsizetype listed) {
    State& s = state(id);
    // The added item lives only as long as it is the field's current code; choosing another item
    // takes it off the list.
    if (!s.unlisted.isEmpty() && code(id) != s.unlisted)
        dropUnlisted(s);
    if (s.items.size() != listed)
        stateTouched(id);
}

void FieldModel::dropUnlisted(State& s) {
    if (s.unlisted.isEmpty())
        return;
    const int index = s.items.indexOf(s.unlisted + kDelimiter + s.unlisted);
    if (index >= 0) {
        // Later items move up by one, so a selection behind the removed item must follow: with
        // item 2 removed, index 3 becomes 2. If the removed item was itself selected, nothing is
        // selected any more.
        s.items.removeAt(index);
        if (s.index == index)
            s.index = -1;
        else if (s.index > index)
            --s.index;
    }
    s.unlisted.clear();
}

// Clears the value without reporting it; clear() and reset() compare snapshots around this call
// and send the signals. Enabled, visible, caption, hint and style stay as they are.
void FieldModel::empty(FieldId id) {
    State& s = state(id);
    const int items = int(s.items.size());
    dropUnlisted(s);
    if (items != s.items.size())
        stateTouched(id);
    s.programCode = false;
    s.text.clear();
    s.index = -1;
    s.checked = false;
    s.storage = def(id).type == ControlType::CurrencyEdit ? QStringLiteral("0") : QString();
}

// Answers for the two combo types; any other type gives false, a plain edit included.
bool FieldModel::takesTyping(FieldId id) const {
    const State& s = state(id);
    switch (def(id).type) {
    case ControlType::MapCombo:
        return s.style != ComboStyle::List;
    case ControlType::Combo:
        // A plain combo refuses typing only after the list style was set explicitly, its list has
        // items and its text is empty or listed. With items A and B, the text "A" closes it to
        // typing, while a loaded "C" keeps it open.
        return !(s.styleSet && s.style == ComboStyle::List && !s.items.isEmpty() &&
                 (s.text.isEmpty() || s.items.contains(s.text)));
    default:
        return false;
    }
}

void FieldModel::clear(FieldId id) {
    const QString before = snapshotValue(id);
    empty(id);
    notify(id, before, ChangeOrigin::Program);
}

// Unlike clear(), this sends valueChanged only, so the field's change event does not run.
void FieldModel::reset(FieldId id) {
    const QString before = snapshotValue(id);
    empty(id);
    if (snapshotValue(id) != before)
        emit valueChanged(id, ChangeOrigin::Program);
}

void FieldModel::stateTouched(FieldId id) {
    // While changes are held, a field is noted once, however many of its properties change.
    if (stateHolds_ == 0)
        emit stateChanged(id);
    else if (!heldStates_.contains(id))
        heldStates_.append(id);
}

void FieldModel::releaseStateChanges() {
    // Holds nest: only the release that brings the count to zero sends the signals. A release
    // without a hold does nothing.
    if (stateHolds_ == 0 || --stateHolds_ > 0)
        return;
    // The list is taken out before sending, so a receiver that changes state again cannot alter
    // the list being walked.
    for (FieldId id : std::exchange(heldStates_, {}))
        emit stateChanged(id);
}

void FieldModel::setEnabled(FieldId id, bool on) {
    // Setting the same value again returns without a signal; the other property setters below do
    // likewise.
    if (state(id).enabled == on)
        return;
    state(id).enabled = on;
    stateTouched(id);
}

void FieldModel::setVisible(FieldId id, bool on) {
    if (state(id).visible == on)
        return;
    state(id).visible = on;
    stateTouched(id);
}

void FieldModel::setCaption(FieldId id, const QString& caption) {
    if (state(id).caption == caption)
        return;
    state(id).caption = caption;
    stateTouched(id);
}

void FieldModel::setHint(FieldId id, const QString& hint) {
    if (state(id).hint == hint)
        return;
    state(id).hint = hint;
    stateTouched(id);
}

void FieldModel::setComboStyle(FieldId id, ComboStyle style) {
    State& s = state(id);
    // Records whether the style was ever set, since takesTyping treats a plain combo differently
    // once it was. The first call therefore has to be announced even when the style itself stays
    // the same.
    const bool firstChoice = !std::exchange(s.styleSet, true);
    if (s.style == style) {
        if (firstChoice && def(id).type == ControlType::Combo)
            stateTouched(id); // a plain combo becomes a list of its items
        return;
    }
    // Taken before the typed text is cleared below, so that losing an unlisted value is reported
    // as a change of value.
    const QString before = snapshotValue(id);
    // A map combo leaving typing behind keeps only a listed value.
    if (style == ComboStyle::List && def(id).type == ControlType::MapCombo && !s.items.isEmpty() && s.index < 0)
        s.text.clear();
    s.style = style;
    stateTouched(id);
    if (snapshotValue(id) != before)
        emit valueChanged(id, ChangeOrigin::Program);
}

void FieldModel::setWidth(FieldId id, int width) {
    if (state(id).width == width)
        return;
    state(id).width = width;
    stateTouched(id);
}

void FieldModel::setItems(FieldId id, const QStringList& items) {
    const QString before = snapshotValue(id);
    State& s = state(id);
    const ControlType type = def(id).type;
    // Has to be read before the items are replaced, because code() looks up the index in the old
    // list.
    const QString kept = type == ControlType::MapCombo ? code(id) : s.text;
    s.items = items;
    if (type == ControlType::MapCombo) {
        // The new list replaced the added item along with the rest, so there is nothing left to
        // remove, only the note of it.
        s.unlisted.clear();
        if (items.isEmpty()) {
            s.text = kept;
            s.index = -1;
        } else if (s.style == ComboStyle::List && s.programCode) {
            s.index = kept.isEmpty() ? -1 : listCode(s, kept);
            s.text.clear();
        } else {
            s.index = kept.isEmpty() ? -1 : MapItemList::indexOfCode(items, kept, kDelimiter);
            s.text = s.style != ComboStyle::List && s.index < 0 ? kept : QString();
        }
    } else if (type == ControlType::Combo) {
        s.index = items.indexOf(s.text);
    } else if (s.index >= items.size()) {
        s.index = -1;
    }
    stateTouched(id);
    // Only valueChanged is sent: exchanging a list does not run the field's change event, even if
    // the selection was lost.
    if (snapshotValue(id) != before)
        emit valueChanged(id, ChangeOrigin::Program);
}

QString FieldModel::entryValueOf(FieldId id) const {
    QString v;
    switch (def(id).type) {
    case ControlType::MapCombo:
    case ControlType::Combo:
    case ControlType::Edit:
        v = text(id);
        break;
    case ControlType::DateEdit:
        // Dates are compared in storage form, so writing the same date another way does not count
        // as a change.
        v = storage(id);
        break;
    default:
        v = text(id);
        break;
    }
    return v.left(kEntryValueLength);
}

bool FieldModel::focus(FieldId id) {
    if (id == focused_)
        return true;
    // Noted before any signal goes out; a count that differs at the end means a handler refused
    // during this move, and the result is false. The focus is moved to the new field all the same.
    const int refusals = exitRefusals_;
    emit moveBegins();
    try {
        // A box the program hid (its page is not the shown deal's) was not
        // left by the clerk: its exit would act on the deal shown now with
        // what the box held for the one before.
        if (focused_ != FieldId::Count && effectivelyVisible(focused_))
            emit fieldExited(focused_);
        // Sits between the two signals for a reason: exit handlers still see the old field and its
        // entry value, which changedSinceEntry needs, and entry handlers already see the new ones.
        moveFocusQuietly(id);
        if (id != FieldId::Count)
            emit fieldEntered(id);
    } catch (...) {
        // The closing signal is sent on failure too, so a receiver that counts moves is not left
        // inside one.
        emit moveEnds();
        throw;
    }
    emit moveEnds();
    return exitRefusals_ == refusals;
}

void FieldModel::moveFocusQuietly(FieldId id) {
    focused_ = id;
    entryValue_ = id == FieldId::Count ? QString() : entryValueOf(id);
}

bool FieldModel::unreadableDate(FieldId id) const {
    if (def(id).type != ControlType::DateEdit)
        return false;
    const QString& shown = state(id).text;
    // True only when something was typed and no date could be made of it; storage() alone returns
    // an empty text for a blank box as well.
    return !DateMaskLogic::isBlankText(shown) && dateStorageOf(shown).isEmpty();
}

bool FieldModel::changedSinceEntry(FieldId id) const {
    return entryValueOf(id) != entryValue_;
}

void FieldModel::setActivePage(EntryPage page) {
    if (activePage_ == page)
        return;
    // Set before the signals, so that receivers asking for the active page get the new one, and a
    // nested call for the same page returns at once.
    activePage_ = page;
    emit moveBegins();
    try {
        emit activePageChanged(page);
    } catch (...) {
        emit moveEnds();
        throw;
    }
    emit moveEnds();
}
