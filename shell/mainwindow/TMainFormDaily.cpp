#include "shell/admin/maintenance/TfMaintView.h"
#include "shell/mainwindow/TMainForm.h"
#include "shell/mainwindow/WidgetUi.h"
#include "shell/mainwindow/WindowFit.h"

#include "core/CoreHooks.h"
#include "core/data/DatabaseBusyCursor.h"
#include "core/data/TCompany.h"
#include "core/data/TDataMigration.h"
#include "core/data/TGenTable.h"
#include "core/forms/windows/ModalCloseGuard.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TRegDataModule.h"
#include "core/config/TStringLibrary.h"
#include "core/data/TableDefs.h"
#include "core/data/TableUpkeep.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/HostSettings.h"
#include "host/exchange/StandInControl.h"
#include "host/exchange/TCacheValues.h"
#include "host/workflow/inquiry/TInqEntryForm.h"
#include <QToolBox>
#include "host/workflow/inquiry/TInqListForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/CiPath.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaOps.h"
#include "platform/db/Table.h"
#include "printing/PrintoutRegistry.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/hub/HubReportServices.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "printing/hub/TdmReport.h"
#include "printing/printers/TdlgPrinterSlots.h"
#include "printing/dealerinventory/TfrmDealerInvRpt.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/admin/options/TfFilters.h"
#include "shell/admin/options/TfrmMultiStoreSetup.h"
#include "core/config/OptionsRegistry.h"
#include "printing/dmv/TCfgSetup.h"
#include "printing/dmv/TDmvPrint.h"
#include "printing/dmv/TfrmConfig.h"
#include "dealer/import/TfGetDeals.h"
#include "dealer/accounting/TdmdAI.h"
#include "dealer/options/TfraAdpAIOptions.h"
#include "dealer/options/TfraRrAIOptions.h"
#include "dealer/options/TdmdAWS.h"
#include "dealer/options/TfraAWSOptions.h"
#include "dealer/accounting/TdlgAIAcctgTrans.h"
#include "dealer/accounting/TfrmAIAccountingList.h"
#include "printing/reports/TqrPostingStatus.h"
#include "shell/admin/AccountingServices.h"
#include "core/CommandTargets.h"
#include "core/config/SecretCipher.h"
#include "entry/ui/RegEntryWindow.h"
#include "shell/mainwindow/CompanyBox.h"
#include "shell/mainwindow/DemoStock.h"
#include "shell/mainwindow/JyvDealSender.h"
#include "inventory/stock/InvShell.h"
#include "shell/admin/tables/ToolsCommands.h"
#include "shell/admin/backup/BackupCommands.h"
#include "shell/admin/backup/CompanyRestore.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/windows/TInvListForm.h"
#include "shell/admin/options/TPasswordDlg.h"
#include "inventory/windows/TInvServices.h"
#include "inventory/windows/TfrmPoMain.h"
#include "services/dms/AdpDmsStandIn.h"
#include "services/dms/SupportPortal.h"
#include "services/vin/TActiveVinExplosion.h"
#include "services/vin/TPolkRecords.h"
#include "services/vin/TQelVINExplosion.h"
#include "services/vin/TVINExplosion.h"
#include "services/web/TDOCIMAGINGParams.h"
#include "services/imaging/TframeDocImaging.h"
#include "printing/printers/DocPagePrint.h"
#include "services/web/WebServiceStandIn.h"
#include "services/web/TNMVTISParams.h"
#include "services/web/WebServiceFrame.h"
#include "shell/mainwindow/CommandTable.h"
#include "shell/mainwindow/LogonRules.h"
#include "shell/mainwindow/MenuKeyClash.h"
#include "shell/mainwindow/TAboutBox.h"
#include "shell/daily/TDailySchedule.h"
#include "shell/mainwindow/TLoginForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QImage>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <utility>

namespace {

TMainForm::DailyRunner& dailyRunner() {
    static TMainForm::DailyRunner runner;
    return runner;
}

} // namespace

void TMainForm::SetDailyRunner(DailyRunner runner) { dailyRunner() = std::move(runner); }

// ---- daily processing -----------------------------------------------------------------------

void TMainForm::CloseOwnedWindows(QWidget* owner) {
    const QObjectList children = owner->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* window = qobject_cast<QWidget*>(*it);
        if (!window || !window->isWindow() || window == splash_.get())
            continue;
        QPointer<QWidget> alive(window);
        CloseOwnedWindows(window);
        if (alive)
            window->close();
        QCoreApplication::processEvents();
    }
}

bool TMainForm::CloseAllForDaily() {
    CloseOwnedWindows(this);
    const auto stillOpen = [this] {
        QStringList open;
        for (QMdiSubWindow* frame : mdi_->subWindowList())
            if (QWidget* window = frame->widget())
                open << window->windowTitle();
        return open;
    };
    // In the Close All order, entry forms first; a window that refused
    // because another was still open (the list behind its entry form) is
    // asked again once that one is gone.
    for (int round = 0; round < 3 && !stillOpen().isEmpty(); ++round) {
        CloseAllItemClick();
        mdi_->closeAllSubWindows();
        // Windows that close late (deferred deletes) finish their own close
        // handling before the tables go.
        for (int pass = 0; pass < 100 && !stillOpen().isEmpty(); ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    std::uint8_t openKinds = 0;
    for (std::size_t kind = 0; kind < childWindows_.size(); ++kind)
        if (childWindows_[kind])
            openKinds |= std::uint8_t(1u << kind);
    children_.SetOpenChildForms(openKinds);
    repaint();
    const QStringList refused = stillOpen();
    if (!refused.isEmpty()) {
        LogError(QStringLiteral("Daily processing is due; it starts once these windows can close: %1")
                     .arg(refused.join(QStringLiteral(", "))));
        return false;
    }
    return true;
}

void TMainForm::DisableAfterFailedDaily() {
    plat::ui().showMessage("Failure in overnight processing - functionality disabled", plat::MsgIcon::Error);
    DailyFailed = true;
    SetFunctionsEnabled(false);
    LogonItem->setEnabled(false);
}

void TMainForm::MainTimerTimer() {
    // A failed run is not retried until the program starts again.
    if (DailyFailed)
        return;
    const QDateTime next = Settings->NextDailyProcessingTime();
    if (!TDailySchedule::Due(plat::clock().now(), next, ForcedDailyRun))
        return;
    // A dialog or box is up: the code that opened it waits for the clerk's
    // answer, and the run would close its window and tables under it. The
    // run starts at the first tick after it was answered.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        modal = QApplication::activePopupWidget();
    if (modal) {
        // A box is named by its text (its caption is the program's name).
        QString what = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            what = box->text().section(QLatin1Char('\n'), 0, 0);
        if (!dailyWaitLogged_)
            LogError(QStringLiteral("Daily processing is due; it starts once \"%1\" is answered.").arg(what));
        dailyWaitLogged_ = true;
        return;
    }
    dailyWaitLogged_ = false;
    statusPanels_[3]->setText(plat::clock().today().toString("MM/dd/yyyy"));
    if (!dailyRunner()) {
        // Without a daily run there is nothing to do but say so, once.
        if (!dailyUnavailableLogged_)
            LogError("Daily processing is due but not available in this installation.");
        dailyUnavailableLogged_ = true;
        return;
    }
    MainTimer->stop();
    // From here to the run's end no child window opens.
    dailyInProgress_ = true;
    struct DailyEnds {
        bool& flag;
        ~DailyEnds() { flag = false; }
    } dailyEnds{dailyInProgress_};
    if (!CloseAllForDaily()) {
        // Tried again at the next tick.
        MainTimer->start();
        return;
    }
    RegDataModule->CloseLookupTables();
    RegDataModule->RegTbl.close();
    if (Inventory().closeTables)
        Inventory().closeTables();
    unattended_ = true;
    InDailyProcessing = true;
    const int companyId = ActiveCompany->CompanyId;
    const QDateTime runDate = plat::clock().now();
    DailyResult result = DailyResult::Failed;
    QString thrown;
    try {
        result = dailyRunner()(ForcedDailyRun);
    } catch (const std::exception& e) {
        thrown = QString::fromUtf8(e.what());
    } catch (...) {
        thrown = QStringLiteral("unknown error");
    }
    unattended_ = false;
    InDailyProcessing = false;
    // The window comes back whatever the run did: company, tables, timer.
    try {
        if (companyId > 0)
            ActiveCompany->Load(companyId);
        RegDataModule->OpenLookupTables();
        if (companyId > 0 && Inventory().openTables)
            Inventory().openTables();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Tables could not be reopened after daily processing: ") + QString::fromUtf8(e.what()));
    }
    if (!thrown.isEmpty()) {
        LogError(QStringLiteral("MD: Daily processing stopped: ") + thrown);
        FillCompanyCombo();
        DisableAfterFailedDaily();
        return;
    }
    if (result == DailyResult::Failed) {
        DisableAfterFailedDaily();
        return;
    }
    if (result == DailyResult::Succeeded) {
        if (ForcedDailyRun) {
            ForcedDailyRun = false;
        } else {
            Settings->SetNextDailyProcessingTime(TDailySchedule::NextAfterRun(runDate, next));
            Settings->SetLastDateProcessed(QDateTime(runDate.date(), QTime(0, 0)));
        }
    }
    MainTimer->start();
    FillCompanyCombo();
}

