#include "printing/HubReportServices.h"
#include "printing/TVR1BPrintForm.h"

#include "printing/TdmReport.h"

#include <QRegularExpression>
#include <memory>

bool HubReportServices::OpenReportQuery(const QString& sql, const QVariantMap& params) {
    hub_.Query.close();
    hub_.Query.clearParams();
    hub_.Query.setSql(sql);
    // The host's print steps read deal rows from the deal table or its
    // transmit and archive copies (Regt, RegtComm, RegtPurge); each row's
    // Control names its own Regt2 row.
    static const QRegularExpression dealTable(QStringLiteral("\\bRegt(Comm|Purge)?\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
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

bool HubReportServices::PlateExpiresSoon() {
    return hub_.PlateExpiresSoon();
}

bool HubReportServices::ChooseRenewalSides(QWidget* owner) {
    TVR1BPrintForm dialog(owner);
    if (dialog.exec() != QDialog::Accepted) return false;
    hub_.RenewalSides = static_cast<std::uint8_t>(dialog.PrintOption());
    return true;
}

bool HubReportServices::PrintOnCompletion() {
    return printOnCompletion_ ? printOnCompletion_() : ReportServices::PrintOnCompletion();
}

void HubReportServices::PrintForms(const QString& companyTable, const QString& regTable, int remaining,
                                   const QString& control) {
    if (printForms_)
        printForms_(companyTable, regTable, remaining, control);
    else
        ReportServices::PrintForms(companyTable, regTable, remaining, control);
}

void HubReportServices::setStateForms(PrintOnCompletionHandler printOnCompletion,
                                      PrintFormsHandler printForms) {
    printOnCompletion_ = std::move(printOnCompletion);
    printForms_ = std::move(printForms);
}

namespace {
std::unique_ptr<HubReportServices>& installed() {
    static std::unique_ptr<HubReportServices> services;
    return services;
}
} // namespace

HubReportServices& InstallHubReportServices(TdmReport& hub) {
    setReportServices(nullptr);
    installed() = std::make_unique<HubReportServices>(hub);
    setReportServices(installed().get());
    return *installed();
}

void RemoveHubReportServices() {
    setReportServices(nullptr);
    installed().reset();
}
