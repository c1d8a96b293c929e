#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <string_view>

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
// | TQELListView         | OnChange/OnSelectItem | TQELListView::selectedRowsChanged / currentRowChanged | yes | yes |
// | any field            | OnEnter/OnExit | ControlEvents::onEnter / onExit (FocusTracker; TValForm re-checks on exit) | yes | yes (setFocus to another field of the form) |
// | TFocusLabel          | OnClick        | TFocusLabel::clicked                | yes   | yes (click()) |
//
// Enter and exit (the one rule for every form; FocusTracker below):
// - Every form (a top-level window, or the form inside an MDI frame) has one
//   active control. OnExit of the active control and then OnEnter of the
//   new one fire only when the focus moves from one control of the form to
//   another control of the SAME form: Tab, Enter-as-Tab, a click, a label's
//   click, or the program's setFocus on another field.
// - Focus leaving the form and coming back to the same control fires
//   neither: opening a combo box's list, a context menu, a message box
//   (also one shown from an exit handler), switching to another window or
//   to another MDI child and back.
// - The first control that gets the focus in a form fires OnEnter only.
// - The control's own check runs first: a control with an exit check (the
//   date box) that refuses the value keeps the focus; then neither its
//   OnExit, nor the form's re-check, nor the new control's OnEnter runs.
// - Program-side moves are not exits: when the program disables or hides
//   the focused control (or a parent of it), Qt moves the focus on, and
//   neither OnExit nor OnEnter nor the form's re-check and validation jump
//   runs; the new control just becomes the active one.
// - A part of a compound control (the edit of a combo box or spin box)
//   counts as the control itself.
// - A click on a page tab moves the focus to the tab bar first, so the field
//   on the page being left gets its OnExit like any other click away.
// Order per user move: [control's own exit check] -> OnExit handlers in
// connection order -> TValForm::ValidateOnExit re-check -> OnEnter handlers
// of the new control (the date box records its entered text first).
//
// Notes:
// - The clear key (Backspace/Delete) of a map or two-column combo box is a
//   clerk action: it clears the selection AND fires changed().
// - Picking the item that is already shown fires changed() again.
// - Tab or Shift+Tab in the open list of a map or two-column combo box is a
//   pick of the highlighted item (changed() fires), then the focus moves on
//   (DropDownTabKey).
// - A loader's Load therefore fires OnChange of edits, date and money boxes
//   and check boxes, but not of combo boxes; forms switch TValForm::Checking
//   off around loads so those changes do not each re-check.
// - Handlers connected to these signals must not let an exception out: use
//   onChange/onEnter/onExit below, or run the body through SlotGuard::run.
// A control with its own exit check and enter bookkeeping (the date box).
class FocusGate {
public:
    virtual ~FocusGate() = default;
    // The focus is about to leave for another control of the same form;
    // false keeps the focus in the control (the check reports its error).
    virtual bool acceptExit() = 0;
    // Called once the focus is back after acceptExit() refused: the place
    // to report why.
    virtual void exitRefused() {}
    // The control became the form's active control by a real enter.
    virtual void focusEntered() = 0;
};

// The single source of the enter/exit events (see the rules above): follows
// QApplication::focusChanged and keeps the active control of every form.
class FocusTracker : public QObject {
    Q_OBJECT
public:
    static FocusTracker* instance();

    // The form `widget` belongs to: the widget inside its MDI frame, else
    // its top-level window.
    static QWidget* formOf(QWidget* widget);
    // The control a focus widget stands for (a combo or spin box for its edit).
    static QWidget* controlOf(QWidget* widget);

signals:
    // A user move inside one form: `control` is left for `next`.
    void exited(QWidget* control, QWidget* next);
    // After every exited() handler: the form's own re-check listens here.
    void exitDone(QWidget* control, QWidget* next);
    // `control` was entered (`previous` is null for the form's first control).
    void entered(QWidget* control, QWidget* previous);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusTracker();
    void focusChanged(QWidget* old, QWidget* now);

    struct Active {
        QPointer<QWidget> control;
        bool shown = false; // visible when it became active
    };
    QHash<QWidget*, Active> active_;
    bool bouncing_ = false;
};

class ControlEvents {
public:
    using Handler = std::function<void(QWidget* sender)>;

    // Connects `handler` to the old OnChange (OnClick for check and radio
    // boxes) of `control`, following the table above; the handler runs
    // through SlotGuard. Returns false for a control kind without one.
    static bool onChange(QWidget* control, QObject* context, Handler handler);
    // The old OnEnter / OnExit under the rules above (FocusTracker); the
    // handler runs through SlotGuard.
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
        {Kind::ListView, "OnChange", "selectedRowsChanged", true},
    }};

    static constexpr const Rule& rule(Kind kind) {
        for (const Rule& r : Rules)
            if (r.kind == kind)
                return r;
        return Rules[0];
    }
    static constexpr bool firesOnProgramChange(Kind kind) { return rule(kind).firesOnProgramChange; }
};
