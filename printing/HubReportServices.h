#pragma once

#include "host/ReportServices.h"

#include <functional>

class TdmReport;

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
    bool PlateExpiresSoon() override;
    bool ChooseRenewalSides(QWidget* owner) override;
    bool PrintOnCompletion() override;
    bool StateFormsInstalled() const override { return bool(printForms_); }
    void PrintForms(const QString& companyTable, const QString& regTable, int remaining,
                    const QString& control) override;

    // The state-form printing's handlers; empty functions restore the defaults.
    using PrintOnCompletionHandler = std::function<bool()>;
    using PrintFormsHandler = std::function<void(const QString& companyTable, const QString& regTable,
                                                 int remaining, const QString& control)>;
    void setStateForms(PrintOnCompletionHandler printOnCompletion, PrintFormsHandler printForms);
    // Only the answer of PrintOnCompletion (the state-form configuration's
    // option); the forms' printing stays as it is.
    void setPrintOnCompletion(PrintOnCompletionHandler printOnCompletion) {
        printOnCompletion_ = std::move(printOnCompletion);
    }

private:
    TdmReport& hub_;
    PrintOnCompletionHandler printOnCompletion_;
    PrintFormsHandler printForms_;
};

// Makes the program's report services over `hub` and registers them with the
// host layer (start-up); the previous ones are replaced.
HubReportServices& InstallHubReportServices(TdmReport& hub);
// Unregisters and frees them (before the hub goes).
void RemoveHubReportServices();
