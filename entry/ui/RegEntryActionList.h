#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QObject>
#include <QPointer>
#include <memory>

class EntryActions;
class HostEntryActionServices;
class QAction;
class QMenu;
class QToolButton;
class RegEntryWindow;
class TRegDataModule;

// The entry window's action list (RegEntryActionList): the actions New,
// Remove, Delete, Correction, Print (with its drop-down PopPrint of Full
// Report and Reprint Temp Tag), DMV Forms and Exit with their captions,
// hints ("short|long" as tool tip and status tip) and shortcuts, and their
// buttons on RegEntryToolBar. It binds the widget-free EntryActions.
class RegEntryActionList : public QObject {
    Q_OBJECT
public:
    RegEntryActionList(RegEntryWindow& window, TRegDataModule& dataModule);
    ~RegEntryActionList() override;

    EntryActions& actions() { return *actions_; }

    QAction* actNew;
    QAction* actRemove;
    QAction* actDelete;
    QAction* actCorrection;
    QAction* actPrint;
    QAction* actDMVForms;
    QAction* actExit;
    QAction* actFullReport;
    QAction* actReprintTempTag;
    QMenu* PopPrint;
    QToolButton* NewBtn;
    QToolButton* RemoveBtn;
    QToolButton* DeleteBtn;
    QToolButton* CorrectionBtn;
    QToolButton* PrintBtn;
    QToolButton* btnDMVPDFForms;

    // Puts a button for `action` where Transmit stands on the toolbar
    // (after New); the action is also added to the window for its shortcut.
    QToolButton* insertTransmitAction(QAction* action);
    // Puts a button named `name` for a further action after Transmit and
    // those inserted before it (before Remove); the action is also added to
    // the window for its shortcut.
    QToolButton* insertServiceAction(QAction* action, const char* name);

    // Applies the action model's enabling, the Correction button's state, the
    // print menu's items and the DMV Forms button's visibility.
    void refresh();

    // Moves the widget focus to a field the program asked for (the
    // control-number box or a bound field) when it can take it.
    void applyFocus(FieldId id);

    // The hint of an action: "short|long" gives the tool tip and status tip.
    static void setHint(QAction* action, const QString& hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* make(const QString& caption, const QString& hint, const QString& shortcut);
    QToolButton* button(QAction* action, const char* name);
    void run(void (EntryActions::*handler)());
    void printButtonClicked();

    RegEntryWindow& window_;
    std::unique_ptr<HostEntryActionServices> services_;
    EntryActions* actions_;
    QAction* transmitPlace_ = nullptr;
    QAction* exitPlace_ = nullptr;
    QAction* dmvPlace_ = nullptr;
    // The Vehicle page's "Title #:" label, once its page is made.
    QPointer<QWidget> titleLabel_;
};
