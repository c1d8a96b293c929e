/*
 * Answers the application's report requests by passing them to the hub, and prints state forms
 * through whatever printer setStateForms was given. Begin and End calls of a state-form run nest,
 * and one printer made on first use serves the whole run. A failed form marks the run as ended
 * until the outermost End clears it. One installed instance is owned here and registered by plain
 * pointer, so it has to be unregistered before it is destroyed.
 */
#include "printing/hub/HubReportServices.h"
#include "printing/hub/TVR1BPrintForm.h"

#include "platform/UiServices.h"
#include "printing/hub/TdmReport.h"

#include <QRegularExpression>
#include <memory>

// Old parameters are cleared before the new SQL goes in, so no value of an earlier report stays
// bound. True means at least one row came back.
bool HubReportServices::OpenReportQuery(const QString& sql, const QVariantMap& params) {
    hub_.Query.close();
    hub_.Query.clearParams();
    hub_.Query.setSql(sql);
    // The host's print steps read deal rows from the deal table or its
    // transmit and archive copies (Regt, RegtComm, RegtPurge); each row's
    // Control names its own Regt2 row.
    static const QRegularExpression dealTable(QStringLiteral("\\bRegt(Comm|Purge)?\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The closing word boundary matters: "RegtComm" matches, but "Regt2" on its own does not,
    // because the 2 continues the word.
    hub_.QueryReadsRegt = dealTable.match(sql).hasMatch();
    for (auto it = params.begin(); it != params.end(); ++it)
        hub_.Query.setParam(it.key(), it.value());
    hub_.Query.open();
    return !hub_.Query.isEmpty();
}

void HubReportServices::CloseReportQuery() {
    hub_.Query.close();
    hub_.Query.clearSql();
}

int HubReportServices::PrintReport(std::uint8_t kind, Output output) {
    return hub_.PrintReport(kind, output);
}

QStringList HubReportServices::PrintedRows() const { return hub_.PrintedRows; }

void HubReportServices::BeginPrintRun() { hub_.BeginPrintRun(); }
void HubReportServices::EndPrintRun() { hub_.EndPrintRun(); }
bool HubReportServices::PrintsOnPaper(std::uint8_t kind, Output output) { return hub_.PrintsOnPaper(kind, output); }

bool HubReportServices::PlateExpiresSoon() {
    return hub_.PlateExpiresSoon();
}

bool HubReportServices::ChooseRenewalSides(QWidget* owner) {
    TVR1BPrintForm dialog(owner);
    // Cancelling leaves the hub's earlier RenewalSides choice untouched.
    if (dialog.exec() != QDialog::Accepted) return false;
    hub_.RenewalSides = static_cast<std::uint8_t>(dialog.PrintOption());
    return true;
}

bool HubReportServices::PrintOnCompletion() {
    return printOnCompletion_ ? printOnCompletion_() : ReportServices::PrintOnCompletion();
}

void HubReportServices::PrintForms(const QString& companyTable, const QString& regTable, int remaining,
                                   const QString& control) {
    // Without a printer maker the base class handles the form.
    if (!makePrinter_) {
        ReportServices::PrintForms(companyTable, regTable, remaining, control);
        return;
    }
    if (StateFormRunEnded())
        return;
    std::unique_ptr<StateFormPrinter> single;
    StateFormPrinter* printer = nullptr;
    // Inside a run the printer is made at the first form and kept for the next ones; outside a run
    // it lives for this one call.
    if (runDepth_ > 0) {
        if (!runPrinter_)
            runPrinter_ = makePrinter_();
        printer = runPrinter_.get();
    } else {
        single = makePrinter_();
        printer = single.get();
    }
    if (!printer)
        return;
    try {
        printer->PrintForms(companyTable, regTable, remaining, control);
    } catch (const std::exception& e) {
        // The exception stops here, so the caller's loop goes on and learns of the failure through
        // the run state.
        runEnded_ = true;
        // Both values are filled in by one arg call, so a percent sign in the error text is not
        // mistaken for a placeholder.
        QString text = QString::fromLatin1(StateFormsFailedText).arg(control, QString::fromUtf8(e.what()));
        // The extra sentence is for a run with more forms to come; with remaining at 1 it is left
        // off.
        if (runDepth_ > 0 && remaining > 1)
            text += QStringLiteral("\r\n") + QString::fromLatin1(StateFormsRemainingText);
        plat::ui().showMessage(text, plat::MsgIcon::Error);
    }
}

void HubReportServices::BeginStateFormRun() {
    // Only the step from 0 to 1 starts afresh; a nested Begin keeps the printer and the ended
    // mark.
    if (runDepth_++ == 0) {
        runEnded_ = false;
        runPrinter_.reset();
    }
}

void HubReportServices::EndStateFormRun() {
    // An End without a Begin is ignored, so the depth cannot go below zero.
    if (runDepth_ == 0)
        return;
    if (--runDepth_ == 0) {
        runPrinter_.reset();
        runEnded_ = false;
    }
}

namespace {
// Adapts a plain handler to a printer of one run.
class HandlerPrinter : public StateFormPrinter {
public:
    explicit HandlerPrinter(HubReportServices::PrintFormsHandler handler) : handler_(std::move(handler)) {}
    void PrintForms(const QString& companyTable, const QString& regTable, int remaining,
                    const QString& control) override {
        handler_(companyTable, regTable, remaining, control);
    }

private:
    HubReportServices::PrintFormsHandler handler_;
};
} // namespace

void HubReportServices::setStateForms(PrintOnCompletionHandler printOnCompletion,
                                      PrintFormsHandler printForms) {
    PrinterMaker maker;
    // An empty handler leaves the maker empty too, which keeps PrintForms on the base class
    // instead of calling an empty function.
    if (printForms)
        maker = [printForms] { return std::make_unique<HandlerPrinter>(printForms); };
    setStateForms(std::move(printOnCompletion), std::move(maker));
}

void HubReportServices::setStateForms(PrintOnCompletionHandler printOnCompletion, PrinterMaker makePrinter) {
    printOnCompletion_ = std::move(printOnCompletion);
    makePrinter_ = std::move(makePrinter);
    // Drops a printer made by the previous maker; a run still open gets its next one from the new
    // maker.
    runPrinter_.reset();
}

namespace {
std::unique_ptr<HubReportServices>& installed() {
    static std::unique_ptr<HubReportServices> services;
    return services;
}
} // namespace

// Unregisters first, because the assignment destroys the previous instance. The new one starts
// without state-form handlers, so setStateForms has to be called again after each install.
HubReportServices& InstallHubReportServices(TdmReport& hub) {
    setReportServices(nullptr);
    installed() = std::make_unique<HubReportServices>(hub);
    setReportServices(installed().get());
    return *installed();
}

void RemoveHubReportServices() {
    // The pointer is withdrawn before the object it names goes away.
    setReportServices(nullptr);
    installed().reset();
}
