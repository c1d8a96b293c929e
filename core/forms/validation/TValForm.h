#pragma once

#include "core/forms/validation/TValMasterGroup.h"
#include "core/forms/validation/ValTypes.h"

#include <QColor>
#include <QDialog>
#include <QPointer>

class EntryControl;
class QMdiArea;
class QMdiSubWindow;
class TValControlItem;
class TValMasterGroup;

// The validating form every entry form and dialog is built on:
// - Enter moves to the next field like Tab (not on a push button, whose Enter
//   presses it; never the default button);
// - Tab and Shift+Tab may be held by the field (an item's OnValTab, or a
//   Required item whose last check found it invalid); after a forward move
//   the validation jump skips fields that are already valid;
// - a field is re-checked when the focus leaves it (ValidateOnExit) and when
//   its handlers call RecheckControl; fields are painted by status;
// - on show every group (or the master group) is validated and painted.
// Checking is switched off by forms while their loaders run.
//
// The same class serves dialogs and MDI children (the entry, list and
// inventory windows): ShowInMdi puts the form into a frame of the main
// window's MDI area. There, activation and deactivation follow the area's
// sub-window activation (a dialog: its window's), the first activation runs
// the validation jump, and Escape, the frame's close button and done() all
// go through the close query (closeEvent) and close the frame with the form,
// so no empty frame is ever left. Enter/exit events: ControlEvents.h.
//
// The form's eventFilter sees the events of its own widgets (the form and
// the widgets inside it, in its window) and of the objects a subclass installs
// it on itself, never those of another window: a key rule written there is
// the form's own boxes' rule. A window that must see another window's events
// (a dialog over it, the main window's) calls WatchApplication and checks,
// event by event, whose they are.
class TValForm : public QDialog {
    Q_OBJECT
public:
    explicit TValForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~TValForm() override;

    bool Checking = true;
    bool EnterToTab = true;
    bool ValidationJump = false;
    // Re-check a validated field when the focus leaves it for another field
    // of the same window.
    bool ValidateOnExit = true;
    QColor ColorValid;
    QColor ColorInvalid;
    QColor ColorOptional;
    QColor ColorDisabled;

    // The first master group among the form's children (found when shown).
    TValMasterGroup* MasterGroup() const { return masterGroup_.data(); }

    // Re-checks the control's item (with roll-up) while Checking is on; a
    // control without an item is ignored. Takes a widget or an EntryControl.
    void RecheckControl(QObject* control);
    // Paints `control` for `status` (0 valid, 1 invalid, 2 optional, 3 disabled).
    void ColorValControl(TValStatus status, EntryControl* control);

    // The item of the field `widget` belongs to (nullptr when not validated).
    TValControlItem* itemOf(QWidget* widget) const;
    // Runs the validation jump from the focused field.
    void RunValidationJump();
    // The form has been built: fires the item-list builders of its combo
    // boxes (once). Shown forms do it themselves.
    void FormLoaded();

    // Shows the form as a child window of `area` in a frame that is deleted
    // with it when closed; returns the frame.
    QMdiSubWindow* ShowInMdi(QMdiArea* area);
    // The MDI frame holding the form (null for a dialog).
    QMdiSubWindow* MdiFrame() const;
    // True while the form is the active window (or the active MDI child).
    bool IsActiveForm() const { return active_; }

    // The colours of the old form settings (button face, window).
    static QColor btnFaceColor();
    static QColor windowColor();
    // Paints the background of a box (edit, drop-down or button) in `color`.
    static void PaintBox(QWidget* box, const QColor& color);

signals:
    // The form became / stopped being the active window or MDI child.
    void formActivated();
    void formDeactivated();

protected:
    // Activation hooks (the old OnActivate / OnDeactivate); the base runs
    // the first-activation validation jump, then emits the signals.
    virtual void Activated();
    virtual void Deactivated();
    void done(int result) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // From now on eventFilter sees every event of the program, once each
    // (the form's own included); the form checks whose each one is.
    void WatchApplication();

private:
    // The Tab logic; true when the key was handled.
    bool handleTab(bool forward);
    bool askValTab(TValControlItem* item, TValTabEvent direction);
    QWidget* nextTabStop(QWidget* from) const;
    void controlExited(QWidget* control, QWidget* next);
    void hookMdiArea();
    void setActive(bool active);

    // Hands the application's events of the form's own widgets to the form's
    // eventFilter (the application's filters see every event first).
    class OwnWidgetEvents : public QObject {
    public:
        explicit OwnWidgetEvents(TValForm& form) : form_(form) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        TValForm& form_;
    };

    OwnWidgetEvents* ownEvents_ = nullptr;
    bool watchesApplication_ = false;
    QPointer<TValMasterGroup> masterGroup_;
    bool firstActivation_ = true;
    bool loaded_ = false;
    bool active_ = false;
    bool closingFrame_ = false;
    QPointer<QMdiArea> mdiArea_;
};
