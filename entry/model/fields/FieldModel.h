#pragma once

#include "core/forms/controls/ControlEvents.h"
#include "core/forms/validation/EntryControl.h"
#include "entry/model/fields/ControlRegistry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

// Where a value change came from: the clerk's edit or the program's set.
enum class ChangeOrigin { User, Program };

// How a combo box takes its value: only from its list, from its list or by
// typing (a drop-down that accepts typing), or by typing only (free text).
enum class ComboStyle { List, DropDown, FreeText };

class FieldModel;

// The form framework's control abstraction of one field of the model, so
// validation items, groups and loaders work on the model exactly as on the
// widgets (WidgetControl): a map combo by code, a date edit in "yyyymmdd",
// a money edit in integer cents, anything else by its text.
class FieldControl : public EntryControl {
    Q_OBJECT
public:
    FieldControl(FieldModel* model, FieldId id);

    FieldId id() const { return id_; }
    ControlKind kind() const override;
    QString controlName() const override;
    bool isControlEnabled() const override;
    QString text() const override;
    void setDisplayValue(const QString& value) override;
    QString storageValue() override;
    void paintStatus(const QColor& color, bool look3d) override;

    // The last status painting (what a widget would show).
    QColor statusColor;
    bool statusLook3d = true;

signals:
    // The validation painted the control (statusColor, statusLook3d).
    void painted();

private:
    FieldModel* model_;
    FieldId id_;
};

// The state of every registered control of the entry form, without widgets:
// per field its own Enabled and Visible flags, caption, width, text, items,
// selected index and check state; the active page, the focused field and the
// value it held on entering (EntryValue).
//
// Values change on two paths: the clerk's edit (user*) and the program's set
// (set*). valueChanged() reports every value change with its origin;
// changeEvent() is the control's own change event, raised for every user
// edit and for a program set only where the form framework's control-kind
// rules say the control's change event fires on a program set
// (ControlEvents::Rules: edits, date and money edits and check boxes yes,
// combo boxes no).
//
// Enabled and Visible are the control's OWN flags: a field inside a disabled
// group box keeps its own Enabled. effectivelyEnabled() gives what a widget
// would show.
class FieldModel : public QObject {
    Q_OBJECT
public:
    explicit FieldModel(QObject* parent = nullptr);
    ~FieldModel() override;

    FieldControl* control(FieldId id) const { return controls_[size_t(id)].get(); }
    const ControlDef& def(FieldId id) const { return ControlRegistry::def(id); }

    bool enabled(FieldId id) const { return state(id).enabled; }
    bool visible(FieldId id) const { return state(id).visible; }
    bool effectivelyEnabled(FieldId id) const;
    bool effectivelyVisible(FieldId id) const;
    QString caption(FieldId id) const { return state(id).caption; }
    int width(FieldId id) const { return state(id).width; }
    QStringList items(FieldId id) const { return state(id).items; }
    int index(FieldId id) const { return state(id).index; }
    bool checked(FieldId id) const { return state(id).checked; }
    // What the program tells the clerk about the field's value (a widget's
    // tool tip); empty for nothing.
    QString hint(FieldId id) const { return state(id).hint; }
    // What the control shows: an edit's text, a combo's shown description
    // (for a map combo with its list off: the code as typed), a date edit's
    // "mm/dd/yyyy", a money edit's formatted amount.
    QString text(FieldId id) const;
    // A map combo's selected code (the typed text while its list is off).
    QString code(FieldId id) const;
    // A date edit's "yyyymmdd" (empty for no date); a money edit's cents.
    QString storage(FieldId id) const;
    // A date edit whose text is neither blank nor a whole date (a day that
    // does not exist, a year of neither two nor four digits): it has no
    // storage value, and what it shows must not be stored as no date.
    bool unreadableDate(FieldId id) const;
    // The form refused to keep what a date edit shows (unreadableDate): the
    // box the clerk mends takes the date typed again whole (retypingAsked).
    void askRetyping(FieldId id) { emit retypingAsked(id); }
    // True while a map combo runs without a list (nothing to select from):
    // the code is shown and stored as typed.
    bool mapListOff(FieldId id) const;
    // A combo's style; List unless the program set another. A map combo that
    // accepts typing keeps a typed text that matches no item (as its code).
    ComboStyle comboStyle(FieldId id) const { return state(id).style; }
    void setComboStyle(FieldId id, ComboStyle style);
    // Whether the clerk may type into a combo, or only pick from its list:
    // a map combo takes typing unless its style is List; a plain combo
    // takes typing unless the program made it a list of its items (a county
    // box in Maryland), and then still while it holds a text its list lacks
    // (a county of another state stored before), which it keeps showing.
    bool takesTyping(FieldId id) const;

    void setEnabled(FieldId id, bool on);
    void setVisible(FieldId id, bool on);
    void setCaption(FieldId id, const QString& caption);
    void setHint(FieldId id, const QString& hint);
    void setWidth(FieldId id, int width);
    // Replaces a combo's items; the selection is kept by code when it is still
    // listed, and a code the program set (the deal's stored value) is kept
    // also when the new list lacks it (see selectCode).
    void setItems(FieldId id, const QStringList& items);

    // Program sets.
    void setText(FieldId id, const QString& text) { writeText(id, text, ChangeOrigin::Program); }
    void setStorage(FieldId id, const QString& value); // the loader's display-value path
    // A map combo shows the item of the code. A code its list does not hold
    // (a deal stored with a value the list no longer offers) is shown as it
    // is, as an item of its own at the end of the list, and kept: the box
    // never replaces what the deal holds.
    void selectCode(FieldId id, const QString& code);
    void setIndex(FieldId id, int index) { writeIndex(id, index, ChangeOrigin::Program); }
    void setChecked(FieldId id, bool on) { writeChecked(id, on, ChangeOrigin::Program); }
    // Empties a field: no text, no selection, no date, amount 0.
    void clear(FieldId id);
    // Empties a field as a new form shows it, before a deal is loaded into
    // the form: no change event fires (nobody changed the deal).
    void reset(FieldId id);

    // The clerk's edits (what typing, picking or clicking does).
    void userText(FieldId id, const QString& text) { writeText(id, text, ChangeOrigin::User); }
    void userSelectIndex(FieldId id, int index) { writeIndex(id, index, ChangeOrigin::User); }
    void userSelectCode(FieldId id, const QString& code);
    void userCheck(FieldId id, bool on) { writeChecked(id, on, ChangeOrigin::User); }

    // Focus and the entered value (SetEntryStrValue). focus() is a user move:
    // the focused field's exit, then EntryValue, then the new field's enter.
    // A focused field the program hid meanwhile (its page not the shown
    // deal's) has no exit: the focus only moves on from it.
    // It is false when a rule the move ran refused (refuseExit): whatever
    // moved the focus to check the deal first (the Transmit) stops there.
    FieldId focused() const { return focused_; }
    bool focus(FieldId id);
    // An exit rule refuses what the clerk left in its field: the rule has
    // told the clerk why and undone the value itself; the focus move that
    // ran it reports the refusal.
    void refuseExit() { ++exitRefusals_; }
    // A program-side focus move (disabling or hiding the focused field):
    // no exit or enter, EntryValue is taken anew.
    void moveFocusQuietly(FieldId id);
    QString entryValue() const { return entryValue_; }
    // A handler's own entry value (SetEntryStrValue), so that a later visit
    // of the field counts as a change again; at most 45 characters.
    void setEntryValue(const QString& value) { entryValue_ = value.left(45); }
    // A field's value compared with EntryValue (what the page handlers call "changed").
    bool changedSinceEntry(FieldId id) const;
    // The value EntryValue takes for a field: a map combo's selected
    // description, a combo's or edit's text, a date edit's "yyyymmdd"; at
    // most 45 characters.
    QString entryValueOf(FieldId id) const;

    EntryPage activePage() const { return activePage_; }
    void setActivePage(EntryPage page);

    // The clerk opens a combo's list: its drop-down handlers rebuild the
    // items before the list shows.
    void openList(FieldId id) { emit listOpening(id); }

    // While held, a control's state changes (stateChanged) wait and are
    // told once per control when the last hold ends: what shows the state
    // (the widgets) sees only where the changes ended, never a box disabled
    // and enabled again on the way, which would take the clerk's focus and
    // keys out of it. Holds nest.
    void holdStateChanges() { ++stateHolds_; }
    void releaseStateChanges();

    // The control-kind rule of the form framework for a registered type.
    static ControlEvents::Kind eventKind(ControlType type);
    static bool changeEventOnProgramSet(ControlType type);

signals:
    void valueChanged(FieldId id, ChangeOrigin origin);
    // The control's own change (click) event; see the class comment.
    void changeEvent(FieldId id, ChangeOrigin origin);
    void stateChanged(FieldId id); // Enabled, Visible, caption, width, items or hint
    // A focus move: the field left (before EntryValue changes, so exit
    // handlers compare with the value on entering), then the field entered.
    void fieldExited(FieldId id);
    void fieldEntered(FieldId id);
    void listOpening(FieldId id);
    void retypingAsked(FieldId id);
    void activePageChanged(EntryPage page);
    // Around a focus move and a page change: what their handlers change
    // between the two follows from the move, not from a value typed.
    void moveBegins();
    void moveEnds();

private:
    struct State {
        bool enabled = true;
        bool visible = true;
        QString caption;
        QString hint;
        int width = 0;
        QString text;     // edits, plain combos, map combos with their list off
        QStringList items;
        int index = -1;
        bool checked = false;
        QString storage;  // date edit "yyyymmdd", money edit cents
        ComboStyle style = ComboStyle::List;
        QString unlisted; // a map combo's code its list lacks, listed as its own item while shown
        bool programCode = false; // the map combo's code was set by the program, not picked
        bool styleSet = false;    // the program chose the combo's style
    };
    const State& state(FieldId id) const { return states_[size_t(id)]; }
    State& state(FieldId id) { return states_[size_t(id)]; }
    QString snapshotValue(FieldId id) const;
    void empty(FieldId id);
    void notify(FieldId id, const QString& before, ChangeOrigin origin);
    void writeText(FieldId id, const QString& text, ChangeOrigin origin);
    void writeIndex(FieldId id, int index, ChangeOrigin origin);
    void writeChecked(FieldId id, bool on, ChangeOrigin origin);
    void writeStorage(FieldId id, const QString& value, ChangeOrigin origin);
    // A list map combo's item index of `code`, listing the code as its own
    // item when the list lacks it.
    int listCode(State& s, const QString& code);
    // Drops the item listCode() added.
    void dropUnlisted(State& s);
    // The item listCode() added stays only while it is the box's value;
    // a list that changed is told (`listed`: its length before).
    void keepUnlistedWhileShown(FieldId id, qsizetype listed);
    // Tells the state change of `id`, or keeps it while held.
    void stateTouched(FieldId id);

    std::vector<State> states_;
    std::vector<std::unique_ptr<FieldControl>> controls_;
    FieldId focused_ = FieldId::Count;
    int exitRefusals_ = 0;
    QString entryValue_;
    EntryPage activePage_ = EntryPage::Shell;
    int stateHolds_ = 0;
    QList<FieldId> heldStates_; // in the order first changed
};
