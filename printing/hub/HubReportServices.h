#pragma once

#include "host/ReportServices.h"

#include <functional>
#include <memory>

class TdmReport;

// One caller's run over the state forms of its deals (the state-form
// printing implements it): made at the start of the run, asked once per deal,
// freed at its end. An exception out of PrintForms ends the run.
class StateFormPrinter {
public:
    virtual ~StateFormPrinter() = default;
    virtual void PrintForms(const QString& companyTable, const QString& regTable, int remaining,
                            const QString& control) = 0;
};

// The host exchange's report services over the report hub: the shared query
// is the hub's Query (company database), prints go through
// TdmReport::PrintReport, which reports its own failures. The state forms keep
// the defaults of ReportServices until the state-form printing installs its
// handlers (setStateForms).
class HubReportServices : public ReportServices {
public:
    explicit HubReportServices(TdmReport& hub) : hub_(hub) {}

    bool OpenReportQuery(const QString& sql, const QVariantMap& params = {}) override;
    void CloseReportQuery() override;
    int PrintReport(std::uint8_t kind, Output output) override;
    QStringList PrintedRows() const override;
    bool PlateExpiresSoon() override;
    void BeginPrintRun() override;
    void EndPrintRun() override;
    bool PrintsOnPaper(std::uint8_t kind, Output output) override;
    bool ChooseRenewalSides(QWidget* owner) override;
    bool PrintOnCompletion() override;
    bool StateFormsInstalled() const override { return bool(makePrinter_); }
    // Outside a run a printer is made for the one call. A printer's
    // exception is shown once, naming the deal, and ends the run.
    void PrintForms(const QString& companyTable, const QString& regTable, int remaining,
                    const QString& control) override;
    void BeginStateFormRun() override;
    void EndStateFormRun() override;
    bool StateFormRunEnded() const override { return runDepth_ > 0 && runEnded_; }

    // The state-form printing's handlers; empty functions restore the defaults.
    using PrintOnCompletionHandler = std::function<bool()>;
    using PrintFormsHandler = std::function<void(const QString& companyTable, const QString& regTable,
                                                 int remaining, const QString& control)>;
    void setStateForms(PrintOnCompletionHandler printOnCompletion, PrintFormsHandler printForms);
    // The same with a printer made per run; an empty maker restores the default.
    using PrinterMaker = std::function<std::unique_ptr<StateFormPrinter>()>;
    void setStateForms(PrintOnCompletionHandler printOnCompletion, PrinterMaker makePrinter);
    // Only the answer of PrintOnCompletion (the state-form configuration's
    // option); the forms' printing stays as it is.
    void setPrintOnCompletion(PrintOnCompletionHandler printOnCompletion) {
        printOnCompletion_ = std::move(printOnCompletion);
    }

private:
    TdmReport& hub_;
    PrintOnCompletionHandler printOnCompletion_;
    PrinterMaker makePrinter_;
    std::unique_ptr<StateFormPrinter> runPrinter_;
    int runDepth_ = 0;
    bool runEnded_ = false;
};

// Makes the program's report services over `hub` and registers them with the
// host layer (start-up); the previous ones are replaced.
HubReportServices& InstallHubReportServices(TdmReport& hub);
// Unregisters and frees them (before the hub goes).
void RemoveHubReportServices();

// The message when the state forms of a deal end in a failure (control, the
// failure), and the line added when the caller's later deals are not printed.
inline constexpr const char* StateFormsFailedText = "The state forms of control %1 could not be printed: %2";
inline constexpr const char* StateFormsRemainingText = "The state forms of the remaining deals were not printed.";
