#pragma once

#include <array>
#include <functional>
#include <string_view>

class QObject;
class QWidget;

// Which change events fire when the PROGRAM sets a value, and which only when
// the clerk does, per control kind. The screen rules of the entry forms rely
// on this mapping of the old class library's events onto the Qt signals of
// our controls:
//
// | control              | old event      | connect to                          | clerk | program sets value            |
// |----------------------|----------------|-------------------------------------|-------|-------------------------------|
// | QLineEdit (edit)     | OnChange       | QLineEdit::textChanged              | yes   | yes (setText, clear; only when the text differs) |
// | TDateMaskEdit        | OnChange       | QLineEdit::textChanged              | yes   | yes (SetDate, SetStorageText, Clear, loader) |
// | TCurrencyEdit        | OnChange       | QLineEdit::textChanged              | yes   | yes (SetValue, SetCents, Clear, the redisplay on leaving) |
// | TMapComboBox         | OnChange       | TMapComboBox::changed               | yes   | NO (SelectCode, SelectDescription, ClearSelection, setCurrentIndex, loader) |
// | TCombo2Box           | OnChange       | TCombo2Box::changed                 | yes   | NO (setCurrentIndex, setEditText, loader) |
// | QComboBox (plain)    | OnChange       | QComboBox::activated (+ lineEdit textEdited) | yes | NO |
// | QCheckBox            | OnClick        | QAbstractButton::toggled            | yes   | yes (setChecked, when the state changes) |
// | QRadioButton         | OnClick        | toggled with checked == true        | yes   | yes (setChecked(true), when it changes) |
// | QTabWidget (pages)   | OnChange       | QTabBar::tabBarClicked / currentChanged while user-driven | yes | NO (setCurrentIndex) |
// | TQELListView         | OnChange/OnSelectItem | itemSelectionChanged / currentItemChanged | yes | yes |
// | any field            | OnEnter/OnExit | focus in / focus out (TValForm re-checks on exit) | yes | yes (setFocus) |
// | TFocusLabel          | OnClick        | TFocusLabel::clicked                | yes   | yes (click()) |
//
// Notes:
// - The clear key (Backspace/Delete) of a map or two-column combo box is a
//   clerk action: it clears the selection AND fires changed().
// - Picking the item that is already shown fires changed() again.
// - A loader's Load therefore fires OnChange of edits, date and money boxes
//   and check boxes, but not of combo boxes; forms switch TValForm::Checking
//   off around loads so those changes do not each re-check.
// - Handlers connected to these signals must not let an exception out: use
//   onChange/onEnter/onExit below, or run the body through SlotGuard::run.
class ControlEvents {
public:
    using Handler = std::function<void(QWidget* sender)>;

    // Connects `handler` to the old OnChange (OnClick for check and radio
    // boxes) of `control`, following the table above; the handler runs
    // through SlotGuard. Returns false for a control kind without one.
    static bool onChange(QWidget* control, QObject* context, Handler handler);
    // The old OnEnter / OnExit: the control (or a part of it) gains / loses
    // the focus; the handler runs through SlotGuard.
    static void onEnter(QWidget* control, Handler handler);
    static void onExit(QWidget* control, Handler handler);

    enum class Kind { Edit, DateEdit, CurrencyEdit, MapCombo, Combo2, Combo, CheckBox, RadioButton, PageControl, ListView };

    struct Rule {
        Kind kind;
        std::string_view oldEvent;
        std::string_view qtSignal;
        bool firesOnProgramChange;
    };

    static constexpr std::array<Rule, 10> Rules{{
        {Kind::Edit, "OnChange", "textChanged", true},
        {Kind::DateEdit, "OnChange", "textChanged", true},
        {Kind::CurrencyEdit, "OnChange", "textChanged", true},
        {Kind::MapCombo, "OnChange", "changed", false},
        {Kind::Combo2, "OnChange", "changed", false},
        {Kind::Combo, "OnChange", "activated", false},
        {Kind::CheckBox, "OnClick", "toggled", true},
        {Kind::RadioButton, "OnClick", "toggled", true},
        {Kind::PageControl, "OnChange", "tabBarClicked", false},
        {Kind::ListView, "OnChange", "itemSelectionChanged", true},
    }};

    static constexpr const Rule& rule(Kind kind) {
        for (const Rule& r : Rules)
            if (r.kind == kind)
                return r;
        return Rules[0];
    }
    static constexpr bool firesOnProgramChange(Kind kind) { return rule(kind).firesOnProgramChange; }
};
