/*
 * Chooses who answers the questions of a transmit: the modal dialogs, or an object registered in
 * their place. Callers get the current one from transmitDecisions() at each question, so a
 * registration takes effect from the next call. The scripted version logs the question, takes the
 * next queued answer and writes the reply row through TransmitDecisionRules.
 */
#include "host/workflow/transmit/TransmitDecisions.h"

#include "core/data/RunDealCursor.h"
#include "core/data/TRegDataModule.h"
#include "host/workflow/transmit/ArrowCursor.h"
#include "host/workflow/transmit/TAddressDecisionForm.h"
#include "host/workflow/transmit/TCommitAbandon.h"
#include "host/workflow/transmit/TNameDecisionForm.h"
#include "host/workflow/transmit/TdlgAdminFees.h"
#include "host/workflow/transmit/TransmitDecisionRules.h"

namespace {

// The program's decisions: the modal dialogs, shown under the arrow cursor.
class WidgetTransmitDecisions : public TransmitDecisions {
public:
    bool CommitPreliminary(const QString& control, bool feeEstimateOnly) override {
        // Declared before the dialog, so it is destroyed after it and covers the dialog's whole
        // life.
        ArrowCursor arrow;
        TCommitAbandon dialog;
        dialog.setControl(control);
        dialog.setFeeEstimateOnly(feeEstimateOnly);
        const bool ok = dialog.exec() == QDialog::Accepted;
        // Accepting a fee estimate only closes it; the result stays false so that nothing is
        // committed.
        return ok && !feeEstimateOnly;
    }
    void DecideAddress(const QString& control) override {
        ArrowCursor arrow;
        TAddressDecisionForm dialog(control);
        dialog.exec();
    }
    void DecideName(const QString& control, int owner) override {
        ArrowCursor arrow;
        TNameDecisionForm dialog(control, owner);
        dialog.exec();
    }
    int AdminFees(const QString& feeCents, const QString& flagCount, QString& controlNumber) override {
        ArrowCursor arrow;
        TAdminFeesDialog dialog;
        const int choice = dialog.Execute(feeCents, flagCount);
        // On choice 0 the caller's number is left as it was.
        if (choice != 0) controlNumber = dialog.ControlNumber;
        return choice;
    }
};

WidgetTransmitDecisions& widgets() {
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    static WidgetTransmitDecisions decisions;
    return decisions;
}
TransmitDecisions* registeredDecisions = nullptr;

} // namespace

TransmitDecisions& transmitDecisions() {
    return registeredDecisions ? *registeredDecisions : widgets();
}
void setTransmitDecisions(TransmitDecisions* decisions) {
    // Only the pointer is kept. The object must outlive its registration, or be replaced with
    // nullptr before it is destroyed.
    registeredDecisions = decisions;
}

bool ScriptedTransmitDecisions::CommitPreliminary(const QString& control, bool feeEstimateOnly) {
    asked << (feeEstimateOnly ? "fee " : "commit ") + control;
    // A fee question also uses up a queued answer, although its result is false either way.
    const bool answer = commits.isEmpty() ? false : commits.takeFirst();
    return answer && !feeEstimateOnly;
}

void ScriptedTransmitDecisions::DecideAddress(const QString& control) {
    asked << "address " + control;
    const bool entered = addressUseEntered.isEmpty() ? false : addressUseEntered.takeFirst();
    // The deal as stored, found by its key through a cursor of its own.
    RunDealCursor deal;
    const bool found = deal.Find(control);
    // When the deal is not found, the entered choice falls back to the DMV address, so no values
    // of an unrelated row are copied. The reply table must already stand on the deal's row.
    TransmitDecisionRules::ApplyAddressDecision(found && entered, deal.Deal(), RegDataModule->RegCommTbl);
}

void ScriptedTransmitDecisions::DecideName(const QString& control, int owner) {
    asked << QString("name %1 %2").arg(control).arg(owner);
    const NameAnswer answer = names.isEmpty() ? NameAnswer{} : names.takeFirst();
    RunDealCursor deal;
    const bool found = deal.Find(control);
    // As with the address, a deal that is not found keeps the DMV name, and the queued reason is
    // then ignored.
    TransmitDecisionRules::ApplyNameDecision(owner, found && answer.useEntered, answer.reason, deal.Deal(),
                                             RegDataModule->RegCommTbl);
}

int ScriptedTransmitDecisions::AdminFees(const QString& feeCents, const QString& flagCount,
                                         QString& controlNumber) {
    asked << QString("admin %1 %2").arg(flagCount, feeCents);
    const AdminAnswer answer = admin.isEmpty() ? AdminAnswer{} : admin.takeFirst();
    if (answer.choice != 0) controlNumber = answer.control;
    return answer.choice;
}
