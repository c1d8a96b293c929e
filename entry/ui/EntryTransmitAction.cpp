/*
 * Puts the Transmit action on the entry window and hands the transmit model the callbacks it needs
 * for the host, the dialogs and the toolbars. A click, the shortcut or TransmitOpenWindow leads to
 * run(), which starts the model unless the host is busy; the model then calls back through its
 * port. The port is filled in the constructor, before any of these can start a transmit. Follow-up
 * work is queued on the event loop instead of being run inside the transmit.
 */
#include "entry/ui/EntryTransmitAction.h"

#include "core/data/TRegDataModule.h"
#include "core/forms/controls/SlotGuard.h"
#include "entry/model/actions/EntryActions.h"
#include "entry/model/actions/EntryTransmit.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/exchange/HostSession.h"
#include "host/exchange/HostShell.h"
#include "host/exchange/Vorcom32.h"
#include "host/workflow/transmit/THost.h"
#include "host/workflow/inquiry/TInqHost.h"
#include "host/workflow/dialogs/TInqNewForm.h"
#include "host/workflow/transmit/TfTransmitOptions.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

EntryTransmitAction::EntryTransmitAction(RegEntryWindow& window) : QObject(&window), window_(window) {
    // of() finds this object by this name among the window's direct children, so the name and the
    // parent must both stay as they are.
    setObjectName(QStringLiteral("EntryTransmitAction"));
    transmit_ = new EntryTransmit(window.session(), window.controller(), window.dataModule(), this);

    actTransmit = new QAction(QStringLiteral("&Transmit"), &window);
    actTransmit->setObjectName(QStringLiteral("actTransmit"));
    actTransmit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_T));
    // With this context the shortcut works only while the focus is in the window or one of its
    // children, and it needs the action to be added to the window itself, as done below.
    actTransmit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actTransmit->setToolTip(QStringLiteral("Send"));
    actTransmit->setStatusTip(QStringLiteral("Connect and process the selected transactions through QEL"));
    window.addAction(actTransmit);
    connect(actTransmit, &QAction::triggered, this, &EntryTransmitAction::run);

    TransmitBtn = window.actionList().insertTransmitAction(actTransmit);

    EntryTransmit::Port& port = transmit_->port;
    // Correction is the action list's: the transmit ends a correction through it.
    port.correction = [&window] {
        window.actionList().actions().actCorrectionExecute();
        window.actionList().refresh();
    };
    port.setCorrectionMode = [&window](bool on) {
        window.actionList().actions().SetCorrectionMode(on);
        window.actionList().refresh();
    };
    port.cmfType = [] { return VorcomGetCode3(); };
    port.region = [] { return VorcomGetRegion(); };
    port.transmit = [](QStringList& controls) { return THost::Transmit(controls); };
    port.sendCorrections = [] { THost::SendCorrections(); };
    // The result tells only whether the host session opened, not how the inquiry went. If HostOpen
    // gives anything but 0, SendOne is skipped and false is returned. HostClose runs on every
    // path, after a failed open and before an exception is passed on too.
    port.sendInquiry = [](db::Table& inquiry) {
        bool opened = false;
        try {
            opened = HostOpen(ActiveCompanyHostCode(), 0) == 0;
            if (opened)
                TInqHost::SendOne(inquiry);
        } catch (...) {
            HostClose();
            throw;
        }
        HostClose();
        return opened;
    };
    port.transmitOptions = [this] {
        // Centred on the entry window (the dialog's own placement), clear of
        // the fields the clerk was working on.
        TfTransmitOptions dialog(&window_);
        return dialog.exec();
    };
    // An empty string tells the transmit that the clerk cancelled.
    port.askNewControl = [this](const QString& proposed) {
        TInqNewForm dialog(&window_);
        dialog.setWindowTitle(QStringLiteral("Issue New Temp Tag"));
        dialog.ControlBox->setText(proposed);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        return dialog.ControlNumber();
    };
    // sheetBar matters only when disabling: (false, false) leaves the sheet toolbar alone and
    // (false, true) disables it. Enabling turns it on whatever sheetBar says, so a caller need not
    // remember which form it used before.
    port.setBarsEnabled = [this](bool enabled, bool sheetBar) {
        TransmitBtn->setEnabled(enabled);
        actTransmit->setEnabled(enabled);
        window_.RegEntryToolBar->setEnabled(enabled);
        if (sheetBar || enabled)
            window_.SheetToolBar->setEnabled(enabled);
    };
    port.clearMessages = [this] { window_.controller().ClearMessages(); };
    // The checks' and the tail's focus moves go to the widgets as the actions' do.
    connect(transmit_, &EntryTransmit::focusRequested, &window.actionList(), &RegEntryActionList::applyFocus);
    port.postFollowUp = [this] { postFollowUp(); };
}

// Accepts a null window, which lets the static methods below pass on Instance() unchecked and test
// only the result.
EntryTransmitAction* EntryTransmitAction::of(const RegEntryWindow* window) {
    return window ? window->findChild<EntryTransmitAction*>(QStringLiteral("EntryTransmitAction"),
                                                            Qt::FindDirectChildrenOnly)
                  : nullptr;
}

// A request made while the host is busy is dropped, not queued. The check sits here so that it
// covers the action and TransmitOpenWindow alike.
void EntryTransmitAction::run() {
    if (window_.controller().hostBusy())
        return;
    SlotGuard::run([&] { transmit_->actTransmitExecute(); });
}

void EntryTransmitAction::postFollowUp() {
    // The follow-up runs once the transmit handler has unwound.
    QPointer<EntryTransmitAction> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                SlotGuard::run([&] { self->transmit_->SendFollowUp(); });
        },
        Qt::QueuedConnection);
}

void EntryTransmitAction::TransmitOpenWindow() {
    // The registration list has handed its deals over and the window has
    // taken them (TakeHandOver): they are sent now.
    if (EntryTransmitAction* action = of(RegEntryWindow::Instance()))
        action->run();
}

bool EntryTransmitAction::ReprintingTempTag() {
    EntryTransmitAction* action = of(RegEntryWindow::Instance());
    return action && action->transmit_->reprintingTempTag();
}
