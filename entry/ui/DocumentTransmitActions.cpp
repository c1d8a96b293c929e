/*
 * Puts the two document commands on the entry window's toolbar and connects them to the host. A
 * click passes the shown control number to the DocumentTransmit model, which was given two
 * functions that lead to THost. Whether a command is visible and enabled is read from the
 * session's field model, and refresh copies that state to the actions whenever the fields, the
 * shown deal or the deal list change. Both clicks share the controller's busy flag, so neither
 * starts while the host is in use.
 */
#include "entry/ui/DocumentTransmitActions.h"

#include "core/forms/controls/SlotGuard.h"
#include "entry/model/actions/DocumentTransmit.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/DocumentsSheet.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/DocImagingServices.h"
#include "host/workflow/transmit/THost.h"

#include <QAction>
#include <QToolButton>

using F = FieldId;

namespace {
// Turns THost's output parameter into a return value; the text stays empty if the call writes
// nothing to it.
QString hostCall(bool provided, const QString& control, const QString& reference) {
    QString result;
    if (provided)
        THost::MarkDocumentsProvided(control, reference, result);
    else
        THost::SubmitDocuments(control, reference, result);
    return result;
}
} // namespace

DocumentTransmitActions::DocumentTransmitActions(RegEntryWindow& window) : QObject(&window), window_(window) {
    setObjectName(QStringLiteral("DocumentTransmitActions"));
    // The model gets its host calls as functions, so it does not depend on THost itself; false
    // selects the submit call and true the mark call.
    DocumentTransmit::Host host;
    host.submit = [](const QString& c, const QString& r) { return hostCall(false, c, r); };
    host.mark = [](const QString& c, const QString& r) { return hostCall(true, c, r); };
    model_ = std::make_unique<DocumentTransmit>(window.controller(), host);

    actDocumentTransmit = new QAction(QStringLiteral("Submit Docs"), &window);
    actDocumentTransmit->setObjectName(QStringLiteral("actDocumentTransmit"));
    RegEntryActionList::setHint(actDocumentTransmit,
                                QStringLiteral("Submit Docs|Submit the deal's documents to DMV through QEL"));
    actManualDocumentTransmit = new QAction(QStringLiteral("Mark Docs"), &window);
    actManualDocumentTransmit->setObjectName(QStringLiteral("actManualDocumentTransmit"));
    RegEntryActionList::setHint(actManualDocumentTransmit,
                                QStringLiteral("Mark Docs|Record that the dealer gave the documents to DMV directly"));
    DocumentTransmitBtn = window.actionList().insertServiceAction(actDocumentTransmit, "DocumentTransmitBtn");
    ManualDocumentTransmitBtn =
        window.actionList().insertServiceAction(actManualDocumentTransmit, "ManualDocumentTransmitBtn");
    connect(actDocumentTransmit, &QAction::triggered, this, &DocumentTransmitActions::DocumentTransmitBtnClick);
    connect(actManualDocumentTransmit, &QAction::triggered, this,
            &DocumentTransmitActions::ManualDocumentTransmitBtnClick);
    // Submit Docs waits for a load that finds the deal's pages stored.
    window.session().model().setEnabled(F::DocumentTransmitBtn, false);
    // refresh reads the field model and writes only to the actions, so it cannot set off this
    // signal again. Other fields are filtered out because their changes do not affect either
    // command.
    connect(&window.session().model(), &FieldModel::stateChanged, this, [this](FieldId id) {
        if (id == F::DocumentTransmitBtn || id == F::ManualDocumentTransmitBtn || id == F::ControlCombo)
            refresh();
    });
    // A deal shown or the list changed: the "no deal shown" state may change.
    connect(&window.session(), &DealSession::statusChanged, this, &DocumentTransmitActions::refresh);
    connect(&window.session(), &DealSession::listChanged, this, &DocumentTransmitActions::refresh);
    // Brings the new actions in line with the state set before the signals were connected.
    refresh();
}

// Defined here because the header only declares DocumentTransmit, and unique_ptr needs the
// complete type to delete it.
DocumentTransmitActions::~DocumentTransmitActions() = default;

void DocumentTransmitActions::refresh() {
    // The screen rules decide (hidden at a station of type 1); the Documents
    // page enables Submit Docs while the shown deal's pages are stored and
    // the deal's pages enable Mark Docs with the Documents page.
    const FieldModel& m = window_.session().model();
    actDocumentTransmit->setVisible(m.visible(F::DocumentTransmitBtn));
    actManualDocumentTransmit->setVisible(m.visible(F::ManualDocumentTransmitBtn));
    // A control of blanks counts as no deal, so both actions are disabled then, even if the field
    // model enables them.
    const bool dealShown = !window_.session().currentControl().trimmed().isEmpty();
    actDocumentTransmit->setEnabled(dealShown && m.enabled(F::DocumentTransmitBtn));
    actManualDocumentTransmit->setEnabled(dealShown && m.enabled(F::ManualDocumentTransmitBtn));
}

void DocumentTransmitActions::DocumentTransmitBtnClick() {
    RegEntryController& c = window_.controller();
    if (c.hostBusy())
        return;
    auto* sheet = window_.findChild<DocumentsSheet*>();
    // The page count is 0 when the window has no documents sheet or the sheet has no imaging
    // frame; the model still gets the call.
    const int pages = sheet && sheet->frame() ? sheet->frame()->PageCount() : 0;
    // The flag is set before the host call so that a second click returns at the check above.
    // Clearing it relies on SlotGuard::run returning.
    c.setHostBusy(true);
    SlotGuard::run([&] { model_->DocumentTransmitBtnClick(window_.session().currentControl(), pages); });
    c.setHostBusy(false);
}

void DocumentTransmitActions::ManualDocumentTransmitBtnClick() {
    RegEntryController& c = window_.controller();
    if (c.hostBusy())
        return;
    // Marking uses the same busy flag as submitting but passes no page count.
    c.setHostBusy(true);
    SlotGuard::run([&] { model_->ManualDocumentTransmitBtnClick(window_.session().currentControl()); });
    c.setHostBusy(false);
}
