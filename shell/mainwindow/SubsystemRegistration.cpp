#include "shell/mainwindow/SubsystemRegistration.h"

#include "core/CommandTargets.h"
#include "core/CoreHooks.h"
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "core/forms/windows/TEditDefaultsForm.h"
#include "dealer/accounting/AccountingListRules.h"
#include "dealer/accounting/PostingDayRecord.h"
#include "dealer/accounting/TdlgAIAcctgTrans.h"
#include "dealer/accounting/TdmdAI.h"
#include "dealer/options/DealerRegistration.h"
#include "entry/ui/RegEntryWindow.h"
#include "entry/ui/TfSelectID.h"
#include "host/exchange/HostSettings.h"
#include "host/exchange/TCacheValues.h"
#include "host/workflow/inquiry/TInqEntryForm.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "inventory/stock/InvShell.h"
#include "inventory/windows/InventoryRegistration.h"
#include "inventory/windows/TInvListForm.h"
#include "inventory/windows/TfrmPoMain.h"
#include "platform/db/Database.h"
#include "printing/PrintingRegistration.h"
#include "printing/hub/TdmReport.h"
#include "printing/printers/DocPagePrint.h"
#include "printing/reports/TqrPostingStatus.h"
#include "services/imaging/TframeDocImaging.h"
#include "services/vin/TActiveVinExplosion.h"
#include "services/vin/TQelVINExplosion.h"
#include "services/vin/TVINExplosion.h"
#include "services/web/TDOCIMAGINGParams.h"
#include "services/web/TNMVTISParams.h"
#include "services/web/WebServiceFrame.h"
#include "services/web/WebServiceStandIn.h"
#include "shell/admin/AccountingServices.h"
#include "shell/admin/options/TPasswordDlg.h"
#include "shell/admin/options/TfFilters.h"
#include "shell/admin/options/TfrmMultiStoreSetup.h"
#include "shell/mainwindow/DemoCompany.h"
#include "shell/mainwindow/JyvDealSender.h"
#include "shell/mainwindow/TMainForm.h"


namespace SubsystemRegistration {

void RegisterStateForms() {
    // Ends start-up (TCfgSetupFatal) when the state forms cannot be
    // configured; ProgramMain gives the exit code.
    PrintingRegistration::RegisterStateForms();
    // The remote title clerk filters and the direct import's store list.
    TfFilters::Register();
    TfrmMultiStoreSetup::Register();
}

void UnregisterStateForms() {
    TfFilters::Unregister();
    TfrmMultiStoreSetup::Unregister();
    PrintingRegistration::UnregisterStateForms();
}

void RegisterReports(TMainForm& form) {
    PrintingRegistration::RegisterReports([&form](const QString& detail) { form.LogError(detail); }, &form);
}

void RegisterInventory(TMainForm& form) {
    ::RegisterInventory(form);
    InvHooks().askSupportPassword = [](QWidget* owner) {
        std::unique_ptr<TPasswordDlg> dialog(TPasswordDlg::CreateForMode(1, owner));
        return dialog->exec() == QDialog::Accepted;
    };
}

void RegisterAccounting(TMainForm& form) {
    RegisterDealerFunctions(form.accounting_, form.webSuite_);
    Accounting() = AccountingServices{
        [] { return dmdAI->InterfaceEnabled(); },
        [] { return dmdAI->PostsOvernight(); },
        [] { return dmdAI->MissingSettings(); },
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
    PostingStatusReportHook() = [](const QStringList& dates) {
        return PreviewPostingStatus(*dmReport, dates, &PostingDayRecord::BookedRow);
    };
    // The demonstration company's stand-in dealer system comes up when a
    // posting first needs it, not at start.
    PostingLink::BeforeConnectHook() = &DemoCompany::UseDealerSystem;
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
}

void RegisterWindowsAndServices(TMainForm& form) {
    InstallDocumentBundleHook();
    InstallDocumentImaging();
    InstallDocPagePrint();
    // The stand-in image service keeps its bundles beside the host stand-in's files.
    DefaultWebServiceStandIn().SetDocumentStoreFolder(HostStandInFolder() + QStringLiteral("/DocImages"));
    // The VIN database loads on a thread of its own, started once the log-on
    // window is up (TMainFormLogon.cpp): the windows do not wait for it, the
    // first decode does.
    form.VINExplosionMn = std::make_unique<TVINExplosion>(TPolkVIN::InBackground{});
    form.QelVINExplosionMn = std::make_unique<TQelVINExplosion>();
    Hooks().inDailyProcessing = [] { return InDailyProcessing; };
    InstallRegistrationList();
    InstallPurchaseOrderWindow();
    InstallInventoryWindow();
    InstallRegEntryWindow();
    // The defaults editor's insurer "...": the ID selection of insurers.
    TEditDefaultsForm::setInsurerSelector(&TfSelectID::SelectInsurer);
    InstallJyvDealServices();
    InstallInquiryEntry();
    InstallInquiryList();
    InstallVinServices(form.VINExplosionMn.get());
    InstallActiveVinServices();
    InstallNmvtisServices();
}

} // namespace SubsystemRegistration
