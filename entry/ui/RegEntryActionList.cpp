/*
 * Builds the entry window's toolbar actions, buttons and print menu and joins them to
 * EntryActions, which does the work. Most handlers are called through run, which turns them away
 * while the host is busy; the print handlers are called directly. Either way refresh follows,
 * copying the state of the field model and of EntryActions onto the actions and buttons, and
 * signals from the model, the controller and EntryActions lead to it too. The button order rests
 * on two toolbar places taken in the constructor: one before which its own buttons go, one for
 * service buttons added later.
 */
#include "entry/ui/RegEntryActionList.h"

#include "core/forms/controls/SlotGuard.h"
#include "entry/model/actions/EntryActions.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/HostEntryActionServices.h"
#include "entry/ui/RegEntryWindow.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using F = FieldId;

RegEntryActionList::RegEntryActionList(RegEntryWindow& window, TRegDataModule& dataModule)
    : QObject(&window), window_(window), services_(std::make_unique<HostEntryActionServices>(&window)) {
    setObjectName(QStringLiteral("RegEntryActionList"));
    actions_ = new EntryActions(window.session(), window.controller(), dataModule, *services_, this);

    actNew = make(QStringLiteral("&New"), QStringLiteral("New Transaction|Click to create a new transaction"),
                  QStringLiteral("Alt+N"));
    actRemove = make(QStringLiteral("&Remove"), QStringLiteral("|Removes deal from editing list"),
                     QStringLiteral("Alt+R"));
    actDelete = make(QStringLiteral("&Delete"),
                     QStringLiteral("You will be asked to verify|Deletes or backs out the deal from the QEL Host"),
                     QStringLiteral("Alt+D"));
    actCorrection = make(QStringLiteral("&Correction"),
                         QStringLiteral("Correction|Click to make a correction to this transaction"),
                         QStringLiteral("Alt+C"));
    // A click flips the check mark by itself before the handler runs; refresh then sets it to what
    // CorrectionDown reports.
    actCorrection->setCheckable(true);
    actPrint = make(QStringLiteral("&Print"), QStringLiteral("Report|Send a full report to the printer"),
                    QStringLiteral("Alt+P"));
    actDMVForms = make(QStringLiteral("D&MV Forms"), QStringLiteral("Print DMV PDF Forms"), QString());
    // Exit's Alt+X is the mnemonic of the window's own ExitBtn.
    actExit = new QAction(QStringLiteral("E&xit"), this);
    setHint(actExit, QStringLiteral("Close|Closes this registration entry form"));
    // Full Report's F is its underlined letter in the print drop-down only:
    // Alt+F opens the main window's File menu from any box of the window.
    actFullReport = make(QStringLiteral("&Full Report"), QString(), QString());
    actReprintTempTag = make(QStringLiteral("Reprint Temp Ta&g"), QString(), QStringLiteral("Alt+G"));

    PopPrint = new QMenu(&window);
    PopPrint->setObjectName(QStringLiteral("PopPrint"));
    PopPrint->addAction(actFullReport);
    PopPrint->addAction(actReprintTempTag);

    // The buttons go before Exit, in the toolbar's order; Transmit's place follows New.
    QToolBar* bar = window.RegEntryToolBar;
    // This must be read before anything is inserted, while the first entry is still Exit's. On an
    // empty bar it would be null, and inserting before null appends.
    exitPlace_ = bar->actions().value(0);
    NewBtn = button(actNew, "NewBtn");
    // The hidden separator only marks a position: it stays between New and Remove, so
    // insertServiceAction can place buttons there after the bar is complete.
    transmitPlace_ = bar->insertSeparator(exitPlace_);
    transmitPlace_->setVisible(false);
    RemoveBtn = button(actRemove, "RemoveBtn");
    DeleteBtn = button(actDelete, "DeleteBtn");
    CorrectionBtn = button(actCorrection, "CorrectionBtn");
    // This button has no default action, so its texts are copied here, its click is connected
    // separately and refresh enables it beside actPrint.
    PrintBtn = new QToolButton(bar);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    PrintBtn->setText(QStringLiteral("Print"));
    PrintBtn->setToolTip(actPrint->toolTip());
    PrintBtn->setStatusTip(actPrint->statusTip());
    bar->insertWidget(exitPlace_, PrintBtn);
    btnDMVPDFForms = new QToolButton(bar);
    btnDMVPDFForms->setObjectName(QStringLiteral("btnDMVPDFForms"));
    btnDMVPDFForms->setText(QStringLiteral("DMV Forms"));
    btnDMVPDFForms->setToolTip(actDMVForms->toolTip());
    btnDMVPDFForms->setStatusTip(actDMVForms->statusTip());
    // The toolbar's action for the button is kept because the button can be shown and hidden only
    // through it.
    dmvPlace_ = bar->insertWidget(exitPlace_, btnDMVPDFForms);

    // RunNew receives the whole step as a callback, whose result is false when actNewExecute has
    // left NewKeptTheClerkInTheBox set.
    connect(actNew, &QAction::triggered, this,
            [this] { window_.RunNew([this] {
                run(&EntryActions::actNewExecute);
                return !actions_->NewKeptTheClerkInTheBox;
            }); });
    connect(actRemove, &QAction::triggered, this, [this] { run(&EntryActions::actRemoveExecute); });
    connect(actDelete, &QAction::triggered, this, [this] { run(&EntryActions::actDeleteExecute); });
    connect(actCorrection, &QAction::triggered, this, [this] { run(&EntryActions::actCorrectionExecute); });
    connect(actPrint, &QAction::triggered, this, [this] { printButtonClicked(); });
    connect(PrintBtn, &QToolButton::clicked, this, [this] { printButtonClicked(); });
    connect(actDMVForms, &QAction::triggered, this, [this] { run(&EntryActions::actDMVFormsExecute); });
    connect(btnDMVPDFForms, &QToolButton::clicked, actDMVForms, &QAction::trigger);
    connect(actExit, &QAction::triggered, this, [this] { run(&EntryActions::actExitExecute); });
    connect(actFullReport, &QAction::triggered, this, [this] {
        SlotGuard::run([&] { actions_->actPrintExecute(EntryActions::PrintSender::FullReport); });
        refresh();
    });
    connect(actReprintTempTag, &QAction::triggered, this, [this] {
        SlotGuard::run([&] { actions_->actPrintExecute(EntryActions::PrintSender::ReprintTempTag); });
        refresh();
    });
    // The window's Exit button runs the Exit action.
    disconnect(window.ExitBtn, nullptr, &window, nullptr);
    // The connections from ExitBtn to the window were removed just above; otherwise one click
    // would run both the window's own handling and this action.
    connect(window.ExitBtn, &QToolButton::clicked, actExit, &QAction::trigger);

    // The close waits for the event loop, because the signal may come from inside a handler whose
    // caller still has to refresh the window's widgets. The guarded pointer covers a window
    // destroyed before the timer fires.
    connect(actions_, &EntryActions::closeRequested, this, [this] {
        QPointer<RegEntryWindow> w(&window_);
        QTimer::singleShot(0, &window_, [w] {
            if (w)
                w->close();
        });
    });
    connect(actions_, &EntryActions::focusRequested, this, &RegEntryActionList::applyFocus);
    connect(actions_, &EntryActions::stateChanged, this, &RegEntryActionList::refresh);
    // The controller's listChanged leads back to refresh through a connection below, so one state
    // change refreshes twice; the second pass repeats the same assignments.
    connect(actions_, &EntryActions::stateChanged, &window.controller(), &RegEntryController::listChanged);
    // The signal names the field that changed, and only the toolbar's own fields call for a
    // refresh.
    connect(&window.session().model(), &FieldModel::stateChanged, this, [this](FieldId id) {
        if (id == F::NewBtn || id == F::RemoveBtn || id == F::DeleteBtn || id == F::PrintBtn
            || id == F::ControlCombo || id == F::CorrectionBtn)
            refresh();
    });
    connect(&window.controller(), &RegEntryController::listChanged, this, &RegEntryActionList::refresh);

    // A click on the Vehicle page's "Title #:" runs Correction too. The
    // label holds no value, so the binder keeps no widget of it: it is found
    // by its name once its page is made.
    window.binder().whenPageBound(ControlRegistry::def(F::lblTrade1TitleNo).page, this, [this] {
        titleLabel_ = window_.findChild<QWidget*>(ControlRegistry::nameOf(F::lblTrade1TitleNo));
        if (titleLabel_)
            titleLabel_->installEventFilter(this);
    });

    FieldModel& m = window.session().model();
    // The model has to hold these states before the refresh that follows, since refresh copies
    // enabling from the model and would otherwise overwrite anything set on the buttons directly.
    for (F id : {F::NewBtn, F::RemoveBtn, F::DeleteBtn, F::CorrectionBtn, F::PrintBtn})
        m.setEnabled(id, true);
    refresh();
}

// Defined here, where HostEntryActionServices is a complete type, as the unique_ptr member needs
// in order to delete it.
RegEntryActionList::~RegEntryActionList() = default;

// The part before the bar becomes the tool tip and the rest the status tip: "Close|Closes this
// registration entry form" splits at index 5. A hint that starts with the bar leaves the tool tip
// empty, and Qt then shows the action's text instead. Without a bar both get the whole hint.
void RegEntryActionList::setHint(QAction* action, const QString& hint) {
    const int bar = hint.indexOf(u'|');
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

QAction* RegEntryActionList::make(const QString& caption, const QString& hint, const QString& shortcut) {
    auto* a = new QAction(caption, this);
    if (!hint.isEmpty())
        setHint(a, hint);
    // A shortcut works only once its action belongs to a widget, hence the addAction on the
    // window. The context limits it to this window and its children, so the same keys stay free
    // for other windows.
    if (!shortcut.isEmpty()) {
        a->setShortcut(QKeySequence(shortcut));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        window_.addAction(a);
    }
    return a;
}

// Each button goes directly before Exit, so the order of the calls is the order on the bar from
// left to right.
QToolButton* RegEntryActionList::button(QAction* action, const char* name) {
    auto* b = new QToolButton(window_.RegEntryToolBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(action);
    window_.RegEntryToolBar->insertWidget(exitPlace_, b);
    return b;
}

QToolButton* RegEntryActionList::insertTransmitAction(QAction* action) {
    return insertServiceAction(action, "TransmitBtn");
}

QToolButton* RegEntryActionList::insertServiceAction(QAction* action, const char* name) {
    auto* b = new QToolButton(window_.RegEntryToolBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(action);
    // A toolbar shows and hides a widget only through the action carrying it:
    // the button follows its own action's visibility.
    QAction* place = window_.RegEntryToolBar->insertWidget(transmitPlace_, b);
    // The signal below reports changes only, so the starting visibility is copied first. Later
    // buttons also go before the marker: adding A and then B gives New, A, B, Remove.
    place->setVisible(action->isVisible());
    connect(action, &QAction::visibleChanged, place, [place, action] { place->setVisible(action->isVisible()); });
    // The shortcut is read once, so the caller must set it before handing the action over.
    if (!action->shortcut().isEmpty()) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        window_.addAction(action);
    }
    return b;
}

void RegEntryActionList::run(void (EntryActions::*handler)()) {
    // The host's own dialogs run an event loop: no action while a send runs.
    if (window_.controller().hostBusy())
        return;
    // The handler is a member pointer, so the busy check, the guard and the refresh stand in one
    // place for the actions that share them.
    SlotGuard::run([&] { (actions_->*handler)(); });
    refresh();
}

// ControlCombo is a member of the window, so it is not looked up through the binder. Focus stays
// where it is when the field has no widget or its widget is disabled.
void RegEntryActionList::applyFocus(FieldId id) {
    QWidget* target = id == F::ControlCombo ? window_.ControlCombo : window_.binder().widget(id);
    if (target && target->isEnabled())
        target->setFocus();
}

void RegEntryActionList::printButtonClicked() {
    // It starts as false so that no menu opens if the guarded call ends before assigning it. The
    // refresh comes before the menu, whose entries then show their present state.
    bool dropDown = false;
    SlotGuard::run([&] { dropDown = actions_->actOptionPrintExecute(); });
    refresh();
    // The point (0, height) is the button's lower left corner, so the menu hangs directly below
    // it. popup returns at once and does not wait for a choice.
    if (dropDown)
        PopPrint->popup(PrintBtn->mapToGlobal(QPoint(0, PrintBtn->height())));
}

void RegEntryActionList::refresh() {
    const FieldModel& m = window_.session().model();
    actNew->setEnabled(m.enabled(F::NewBtn));
    // A negative index means no deal is selected, so there is nothing to remove, whatever the
    // model allows.
    actRemove->setEnabled(m.enabled(F::RemoveBtn) && window_.session().currentIndex() >= 0);
    // The screen state may enable Delete for the deal's status; correction mode keeps it off.
    actDelete->setEnabled(m.enabled(F::DeleteBtn) && window_.session().currentIndex() >= 0
                          && !window_.controller().inCorrection());
    // The screen state's correction rule decides for the shown deal's status.
    actCorrection->setEnabled(actions_->CorrectionOffered());
    actCorrection->setVisible(actions_->CorrectionShown());
    // setChecked raises toggled but not triggered, so copying the state here does not run
    // Correction again.
    actCorrection->setChecked(actions_->CorrectionDown());
    PrintBtn->setEnabled(m.enabled(F::PrintBtn));
    actPrint->setEnabled(m.enabled(F::PrintBtn));
    window_.ControlCombo->setEnabled(m.enabled(F::ControlCombo));
    actReprintTempTag->setEnabled(actions_->ReprintOffered());
    const bool dmv = actions_->DmvFormsShown();
    actDMVForms->setEnabled(dmv);
    dmvPlace_->setVisible(dmv);
}

bool RegEntryActionList::eventFilter(QObject* watched, QEvent* event) {
    // A click: the left button let go over the label it was pressed on.
    if (event->type() == QEvent::MouseButtonRelease && titleLabel_ && watched == titleLabel_) {
        // Qt sends the release to the label that took the press even when the pointer has left it,
        // so the position, relative to the label, is tested against its rectangle. Releases
        // outside it or of other buttons run nothing but are still consumed.
        const auto* release = static_cast<QMouseEvent*>(event);
        if (release->button() == Qt::LeftButton && titleLabel_->rect().contains(release->position().toPoint()))
            actCorrection->trigger();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
