#include "shell/mainwindow/SubsystemRegistration.h"

#include "core/CommandTargets.h"
#include "core/CoreHooks.h"
#include "core/config/OptionsRegistry.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "dealer/accounting/TdlgAIAcctgTrans.h"
#include "dealer/accounting/TdmdAI.h"
#include "dealer/accounting/TfrmAIAccountingList.h"
#include "dealer/import/TfGetDeals.h"
#include "dealer/options/TdmdAWS.h"
#include "dealer/options/TfraAWSOptions.h"
#include "dealer/options/TfraAdpAIOptions.h"
#include "dealer/options/TfraRrAIOptions.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/exchange/HostLink.h"
#include "host/workflow/inquiry/TInqEntryForm.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "inventory/stock/InvShell.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/windows/TInvListForm.h"
#include "inventory/windows/TInvServices.h"
#include "inventory/windows/TfrmPoMain.h"
#include "platform/db/Database.h"
#include "printing/PrintoutRegistry.h"
#include "printing/dmv/TCfgSetup.h"
#include "printing/dmv/TDmvPrint.h"
#include "printing/dmv/TfrmConfig.h"
#include "printing/hub/HubReportServices.h"
#include "printing/hub/TdmReport.h"
#include "printing/printers/DocPagePrint.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "printing/reports/TqrPostingStatus.h"
#include "host/exchange/HostSettings.h"
#include "host/exchange/TCacheValues.h"
#include "services/vin/TActiveVinExplosion.h"
#include "services/web/TDOCIMAGINGParams.h"
#include "services/web/TNMVTISParams.h"
#include "services/vin/TQelVINExplosion.h"
#include "services/vin/TVINExplosion.h"
#include "services/web/WebServiceFrame.h"
#include "services/web/WebServiceStandIn.h"
#include "services/imaging/TframeDocImaging.h"
#include "shell/admin/AccountingServices.h"
#include "shell/admin/options/TPasswordDlg.h"
#include "shell/admin/options/TfFilters.h"
#include "shell/admin/options/TfrmMultiStoreSetup.h"
#include "shell/mainwindow/JyvDealSender.h"
#include "shell/mainwindow/TMainForm.h"

namespace SubsystemRegistration {

void RegisterStateForms() {
    // Ends start-up (TCfgSetupFatal) without "DMVForms.ini" or when its
    // configuration folder cannot be made; ProgramMain gives the exit code.
    if (!CfgSetup)
        CfgSetup = new TCfgSetup(QStringLiteral("PLOVAN"), AppPaths->DataRoot, AppPaths->AppDir);
    // The options dialog's "Configure..." and its two DMV Forms boxes.
    OptionsEntries& options = OptionsRegistry();
    options.configureStateForms = &ShowReportConfiguration;
    options.printOnCompletion = [] { return CfgSetup && CfgSetup->PrintOnCompletion(); };
    options.setPrintOnCompletion = [](bool value) { if (CfgSetup) CfgSetup->SetPrintOnCompletion(value); };
    options.showConfigOnPrint = [] { return CfgSetup && CfgSetup->ShowConfigOnPrint(); };
    options.setShowConfigOnPrint = [](bool value) { if (CfgSetup) CfgSetup->SetShowConfigOnPrint(value); };
    // The remote title clerk filters and the direct import's store list.
    TfFilters::Register();
    TfrmMultiStoreSetup::Register();
}

void UnregisterStateForms() {
    UnregisterReportConfigurationCommand();
    OptionsEntries& options = OptionsRegistry();
    options.configureStateForms = {};
    options.printOnCompletion = {};
    options.setPrintOnCompletion = {};
    options.showConfigOnPrint = {};
    options.setShowConfigOnPrint = {};
    TfFilters::Unregister();
    TfrmMultiStoreSetup::Unregister();
    delete CfgSetup;
    CfgSetup = nullptr;
}

void RegisterReports(TMainForm& form) {
    new TdmReport();
    dmReport->OnReportError = [&form](const QString& detail) { form.LogError(detail); };
    dmReport->AskWithoutPrinter = [&form](PrintWithoutPrinter& question) {
        return TdlgPrintWithoutPrinter::Ask(question, &form);
    };
    RegisterAllPrintouts();
    InstallHubReportServices(*dmReport)
        .setStateForms([] { return CfgSetup && CfgSetup->PrintOnCompletion(); },
                       HubReportServices::PrinterMaker([] { return std::make_unique<TDmvPrint>(); }));
}

void RegisterInventory(TMainForm& form) {
    new TInvDM();
    static TInvServices inventory;
    setInventoryServices(&inventory);
    InvHooks().postResMessage = [&form](int boxType, int textId) { form.PostResMessage(boxType, textId); };
    InvHooks().showOrderNeeded = [&form](bool needed) { form.ShowOrderNeeded(needed); };
    Inventory().hasPendingUpdates = [] { return InvDM->HasPendingUpdates(); };
    Inventory().orderNeeded = [] { return InvDM->OrderNeeded(); };
    Inventory().ensureStationCodes = [] { InvDM->EnsureStationCodes(); };
    Inventory().openTables = [] {
        InvDM->OpenInventoryTables();
        InvDM->OpenOrderTables();
    };
    Inventory().closeTables = [] {
        InvDM->CloseInventoryTables();
        InvDM->CloseOrderTables();
    };
    ActiveCompany->SetLoadListener(TCompany::LoadListener::Inventory, [](TCompany&) {
        InvDM->ReopenForCompany();
        // An open inventory window locks its maintenance again for the new company.
        if (InvHooks().leaveEditMode)
            InvHooks().leaveEditMode();
    });
    InvHooks().askSupportPassword = [](QWidget* owner) {
        std::unique_ptr<TPasswordDlg> dialog(TPasswordDlg::CreateForMode(1, owner));
        return dialog->exec() == QDialog::Accepted;
    };
}

void RegisterAccounting(TMainForm& form) {
    form.accounting_ = std::make_unique<TdmdAI>();
    Accounting() = AccountingServices{
        [] { return dmdAI->InterfaceEnabled(); },
        [] { return dmdAI->PostsOvernight(); },
        [](const QString& companyCode, TLogFile& log) {
            // The company of the given host code, looked up in the company table.
            const QVariant id = db::Database::atPath(AppPaths->DataDir)
                                    .scalar("select CompanyId from Company where QELCode = ?", {companyCode});
            if (!id.isNull()) dmdAI->PurgePostingStatus(TCompany::FolderOf(id.toInt()), log);
        },
        [] { dmdAI->CloseTables(); },
        [] { dmdAI->OpenTables(); },
        [] { dmdAI->UpdateEnabled(); },
        {}, // PostDay, set below
    };
    InstallAccountingList();
    // "&Accounting" shows while the station's accounting interface is on
    // (RefreshCommands asks again after the options change it). The answer
    // is in the company's database: before the start's table work, which
    // opens it once the log-on window shows, the entry waits (hidden) rather
    // than hold that window up; the work lays the commands out again.
    CommandTarget accountingOn;
    accountingOn.visible = [&form] {
        if (form.TablePassesPending()) return false;
        try {
            return AccountingInterfaceEnabled();
        } catch (const std::exception&) {
            return false; // no company tables to read yet
        }
    };
    RegisterCommandTarget(command_target::AccountingEnabled, accountingOn);
    PostingStatusReportHook() = [](const QStringList& dates) { return PreviewPostingStatus(*dmReport, dates); };
    Accounting().PostDay = [](const QString& companyCode, const QString& postingDate,
                              TLogFile& log) -> PostingOutcome {
        if (!dmdAI || !dmdAI->InterfaceEnabled() || !dmdAI->PostsOvernight()) return {};
        // The posting reads the loaded company's tables: the nightly run loads
        // each company before its steps.
        if (!ActiveCompany || ActiveCompany->QELCode != companyCode) {
            const QString text = QStringLiteral("Accounting posting skipped: company %1 is not loaded").arg(companyCode);
            log.WriteEntry(text, TLogLevel::Error);
            return {PostingOutcome::Failed, text};
        }
        TdlgAIAcctgTrans dialog(*dmdAI);
        dialog.Action = TdlgAIAcctgTrans::PostAction;
        dialog.SendAll = false;
        dialog.Unattended = true;
        dialog.PostingDate = postingDate;
        dialog.SetRunLog(log);
        dialog.Execute();
        return dialog.Outcome;
    };
    // The two accounting pages of the options dialog.
    OptionsRegistry().adpAccounting.create = [](QWidget* parent) -> QWidget* {
        return dmdAI ? new TfraAdpAIOptions(*dmdAI, parent) : nullptr;
    };
    OptionsRegistry().adpAccounting.save = [](QWidget* frame) { static_cast<TfraAcctOptions*>(frame)->FrameExit(); };
    OptionsRegistry().rrAccounting.create = [](QWidget* parent) -> QWidget* {
        return dmdAI ? new TfraRrAIOptions(*dmdAI, parent) : nullptr;
    };
    OptionsRegistry().rrAccounting.save = OptionsRegistry().adpAccounting.save;
    // The web-suite settings: their tables join the start-up passes; the
    // page is registered but the dialog keeps it hidden (nothing reads them).
    TdmdAWS::RegisterTables();
    form.webSuite_ = std::make_unique<TdmdAWS>();
    OptionsRegistry().adpWebSuite.create = [&form](QWidget* parent) -> QWidget* {
        return new TfraAWSOptions(*form.webSuite_, parent);
    };
    OptionsRegistry().adpWebSuite.save = [](QWidget* frame) { static_cast<TfraAWSOptions*>(frame)->PostPending(); };
}

void RegisterWindowsAndServices(TMainForm& form) {
    InstallDocumentBundleHook();
    InstallDocumentImaging();
    InstallDocPagePrint();
    // The stand-in image service keeps its bundles beside the host stand-in's files.
    DefaultWebServiceStandIn().SetDocumentStoreFolder(HostStandInFolder() + QStringLiteral("/DocImages"));
    // The VIN database loads on a thread of its own: the windows do not wait
    // for it, the first decode does.
    form.VINExplosionMn = std::make_unique<TVINExplosion>(TPolkVIN::InBackground{});
    form.QelVINExplosionMn = std::make_unique<TQelVINExplosion>();
    Hooks().inDailyProcessing = [] { return InDailyProcessing; };
    InstallRegistrationList();
    InstallPurchaseOrderWindow();
    InstallInventoryWindow();
    InstallRegEntryWindow();
    InstallJyvDealServices();
    InstallInquiryEntry();
    InstallInquiryList();
    InstallVinServices(form.VINExplosionMn.get());
    InstallActiveVinServices();
    InstallNmvtisServices();
}

} // namespace SubsystemRegistration
