#include "printing/PrintingRegistration.h"

#include "core/config/OptionsRegistry.h"
#include "core/config/TQELApplication.h"
#include "printing/PrintoutRegistry.h"
#include "printing/dmv/TCfgSetup.h"
#include "printing/dmv/TDmvPrint.h"
#include "printing/dmv/TfrmConfig.h"
#include "printing/hub/HubReportServices.h"
#include "printing/hub/TdmReport.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"

#include <utility>

namespace PrintingRegistration {

void RegisterStateForms() {
    if (!CfgSetup)
        CfgSetup = new TCfgSetup(QStringLiteral("PLOVAN"), AppPaths->DataRoot, AppPaths->AppDir);
    // The options dialog's "Configure..." and its two DMV Forms boxes.
    OptionsEntries& options = OptionsRegistry();
    options.configureStateForms = &ShowReportConfiguration;
    options.printOnCompletion = [] { return CfgSetup && CfgSetup->PrintOnCompletion(); };
    options.setPrintOnCompletion = [](bool value) { if (CfgSetup) CfgSetup->SetPrintOnCompletion(value); };
    options.showConfigOnPrint = [] { return CfgSetup && CfgSetup->ShowConfigOnPrint(); };
    options.setShowConfigOnPrint = [](bool value) { if (CfgSetup) CfgSetup->SetShowConfigOnPrint(value); };
}

void UnregisterStateForms() {
    UnregisterReportConfigurationCommand();
    OptionsEntries& options = OptionsRegistry();
    options.configureStateForms = {};
    options.printOnCompletion = {};
    options.setPrintOnCompletion = {};
    options.showConfigOnPrint = {};
    options.setShowConfigOnPrint = {};
    delete CfgSetup;
    CfgSetup = nullptr;
}

void RegisterReports(std::function<void(const QString&)> logError, QWidget* owner) {
    new TdmReport();
    dmReport->OnReportError = std::move(logError);
    dmReport->AskWithoutPrinter = [owner](PrintWithoutPrinter& question) {
        return TdlgPrintWithoutPrinter::Ask(question, owner);
    };
    RegisterAllPrintouts();
    InstallHubReportServices(*dmReport)
        .setStateForms([] { return CfgSetup && CfgSetup->PrintOnCompletion(); },
                       HubReportServices::PrinterMaker([] { return std::make_unique<TDmvPrint>(); }));
}

} // namespace PrintingRegistration
