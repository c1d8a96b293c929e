/*
 * Puts a send action and its toolbar button into the entry window and keeps them in step with the
 * deal on screen. Signals from the field model and the session all end in refresh, which works out
 * visibility, enabling, caption and key from the current state, not from the signal. A trigger
 * runs the export under the controller's host-busy flag, so a second trigger during a send does
 * nothing.
 */
#include "entry/ui/SendToJyvAction.h"

#include "core/forms/controls/SlotGuard.h"
#include "entry/model/actions/JyvDealExport.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

using F = FieldId;

SendToJyvAction::SendToJyvAction(RegEntryWindow& window) : QObject(&window), window_(window) {
    setObjectName(QStringLiteral("SendToJyvAction"));
    export_ = std::make_unique<JyvDealExport>(window.session());

    actSendToJyv = new QAction(QStringLiteral("&Send To Jyv"), &window);
    actSendToJyv->setObjectName(QStringLiteral("actSendToJyv"));
    actSendToJyv->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    RegEntryActionList::setHint(actSendToJyv, QStringLiteral("Send to Jyv"));
    JyvBtn = window.actionList().insertServiceAction(actSendToJyv, "JyvBtn");
    connect(actSendToJyv, &QAction::triggered, this, &SendToJyvAction::actSendToJyvExecute);
    connect(&window.session().model(), &FieldModel::stateChanged, this, [this](FieldId id) {
        // refresh recomputes everything, so this list only limits how often it runs; if refresh
        // starts to read another field, that field's id belongs here too.
        if (id == F::actSendToJyv || id == F::JyvBtn || id == F::ControlCombo || id == F::LesseeSheet) refresh();
    });
    // A deal switch lays the form out before the shown deal's number is set.
    connect(&window.session(), &DealSession::statusChanged, this, &SendToJyvAction::refresh);
    connect(&window.session(), &DealSession::listChanged, this, &SendToJyvAction::refresh);
    refresh();
}

// Defined here, where JyvDealExport is a complete type, because the unique_ptr member has to
// delete it.
SendToJyvAction::~SendToJyvAction() = default;

SendToJyvAction* SendToJyvAction::of(const RegEntryWindow* window) {
    return window ? window->findChild<SendToJyvAction*>(QStringLiteral("SendToJyvAction"),
                                                        Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void SendToJyvAction::refresh() {
    const FieldModel& m = window_.session().model();
    const bool dealShown = !window_.session().currentControl().trimmed().isEmpty();
    const bool shown = dealShown && m.visible(F::actSendToJyv);
    actSendToJyv->setVisible(shown);
    // Enabled implies shown, so the isEnabled check in actSendToJyvExecute also refuses a send
    // while no deal is shown.
    actSendToJyv->setEnabled(shown && m.enabled(F::actSendToJyv));
    // Alt+S is the Lessee tab's while that tab is shown (a lease's 60-day
    // tag shows both): the action then underlines no letter and has no key.
    const bool lesseeTab = m.visible(F::LesseeSheet);
    actSendToJyv->setText(lesseeTab ? QStringLiteral("Send To Jyv") : QStringLiteral("&Send To Jyv"));
    actSendToJyv->setShortcut(lesseeTab ? QKeySequence() : QKeySequence(Qt::ALT | Qt::Key_S));
}

void SendToJyvAction::actSendToJyvExecute() {
    RegEntryController& c = window_.controller();
    if (c.hostBusy() || !actSendToJyv->isEnabled()) return;
    c.setHostBusy(true);
    SlotGuard::run([&] { export_->actSendToJyvExecute(); });
    c.setHostBusy(false);
}
