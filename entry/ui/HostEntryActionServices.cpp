/*
 * Carries the entry form's actions to the host layer: stock changes go to the inventory services,
 * printing to the report services, transmission to THost, and the back-out questions to dialogs
 * run over the owner widget. The owner pointer is the only state kept, so each call asks for its
 * service afresh. The stock calls are plain forwards, while printDeal brackets its print with
 * opening and closing a query, and the dialog calls turn a form's answers into the action layer's
 * own result structs.
 */
#include "entry/ui/HostEntryActionServices.h"

#include "host/InventoryServices.h"
#include "host/ReportServices.h"
#include "host/workflow/transmit/THost.h"
#include "host/workflow/dialogs/TRegBackoutForm.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/dialogs/TfrmSalvCertBackOut.h"

#include <QDialog>

// The placeholder is filled by the parameter that printDeal passes under the name "control"; the
// two names must change together.
const char* const HostEntryActionServices::DealQuery = "select * from Regt where Control = :control";

void HostEntryActionServices::setItemStatus(QChar newStat, int& detailId, const QString& serial,
                                            const QString& tagCode, const QString& reasonCode,
                                            const QString& controlId, const QDateTime& when) {
    inventoryServices().SetItemStatus(newStat, detailId, serial, tagCode, reasonCode, controlId, when);
}

void HostEntryActionServices::setItemStatusQuiet(QChar newStat, int& detailId, const QString& serial,
                                                 const QString& tagCode, const QString& reasonCode,
                                                 const QString& controlId, const QDateTime& when) {
    inventoryServices().SetItemStatusQuiet(newStat, detailId, serial, tagCode, reasonCode, controlId, when);
}

void HostEntryActionServices::releaseDealItems(int plateId, int stickerId, int unstickerId, int otherId,
                                               const QString& controlId) {
    inventoryServices().ReleaseDealItems(DealItemsOf(plateId, stickerId, unstickerId, otherId), controlId);
}

bool HostEntryActionServices::transmit(QStringList& controls) { return THost::Transmit(controls); }

void HostEntryActionServices::printDeal(const QString& control, int kind, int output) {
    ReportServices& reports = reportServices();
    // Printing needs the query open, so a failed open prints nothing, yet the close below runs in
    // both cases. The kind is narrowed to eight bits: 256 would arrive as 0.
    if (reports.OpenReportQuery(QString::fromLatin1(DealQuery), {{QStringLiteral("control"), control}}))
        reports.PrintReport(std::uint8_t(kind), ReportServices::Output(output));
    reports.CloseReportQuery();
}

bool HostEntryActionServices::stateFormsInstalled() const { return reportServices().StateFormsInstalled(); }

void HostEntryActionServices::printForms(const QString& companyTable, const QString& regTable, int remaining,
                                         const QString& control) {
    reportServices().PrintForms(companyTable, regTable, remaining, control);
}

EntryActionServices::NewDeal HostEntryActionServices::newRegistration() {
    const NewRegistrationResult r = RunNewRegistration(owner_);
    return {r.result, r.control, r.preloadFailed};
}

EntryActionServices::BackoutChoice HostEntryActionServices::registrationBackout(bool showDisposition,
                                                                                bool preCutover) {
    TRegBackoutForm form(owner_);
    // Both settings must be in place before exec, which blocks until the clerk closes the form.
    form.PreCutover = preCutover;
    form.SetShowInventoryDisposition(showDisposition);
    BackoutChoice choice;
    // exec gives 1 for an accepted dialog. On anything else the choice goes back with its default
    // reason and disposition.
    choice.ok = form.exec() == 1;
    if (choice.ok) {
        choice.reasonCode = form.ReasonCode();
        choice.reasonText = form.ReasonText();
        // When the disposition question was not shown, the form's answer to it is not read and 3
        // is reported instead.
        choice.disposition = showDisposition ? form.InventoryDisposition() : 3;
    }
    return choice;
}

bool HostEntryActionServices::salvageCertificateBackout() {
    TfrmSalvCertBackOut form(owner_);
    return form.exec() == QDialog::Accepted;
}
