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

// ---- child windows ---------------------------------------------------------------------

bool TMainForm::ChildFormOpening(ChildKind kind) {
    if (!children_.ChildFormOpening(kind))
        return false;
    if (kind != ChildKind::InventoryList)
        CompanyCombo->setEnabled(false);
    LogonItem->setEnabled(!daily_->Failed() && children_.CompanySwitchAllowed());
    UpdateCommandStates();
    return true;
}

bool TMainForm::ChildFormClosed(ChildKind kind) {
    if (!children_.ChildFormClosed(kind))
        return false;
    ActiveFormLbl->clear();
    // Before a log-on the company box stays off whatever closes.
    if (children_.CompanySwitchAllowed() && loggedOn_)
        CompanyCombo->setEnabled(true);
    LogonItem->setEnabled(!daily_->Failed() && children_.CompanySwitchAllowed());
    UpdateCommandStates();
    return true;
}

bool TMainForm::NotAvailable(ChildKind kind) {
    const QString text = QString("The window \"%1\" is not available in this installation.").arg(ChildKindCaption(kind));
    if (Unattended())
        LogError(text);
    else
        plat::ui().showMessage(text, plat::MsgIcon::Information);
    return false;
}

bool TMainForm::OpenChild(ChildKind kind, const std::function<void(QWidget*)>& afterShow) {
    if (daily_->InProgress()) {
        // A window closing before the run (an entry form handing back its
        // list) opens nothing; the clerk opens what is needed afterwards.
        LogError(QStringLiteral("The window \"%1\" was not opened: daily processing is in progress.")
                     .arg(ChildKindCaption(kind)));
        return false;
    }
    const ChildWindowClass* windowClass = ChildWindowClassOf(kind);
    if (!windowClass)
        return NotAvailable(kind);
    QPointer<QWidget>& slot = childWindows_[std::size_t(kind)];
    if (!slot) {
        // The company's own values another station may have changed (its
        // price limit, its control numbers) as the new window should use them.
        if (ActiveCompany)
            ActiveCompany->Reread();
        if (!ChildFormOpening(kind)) {
            // Marked open by a window this one does not hold: leave it be.
            LogError(QString("The window \"%1\" is marked open but cannot be found.").arg(ChildKindCaption(kind)));
            return false;
        }
        QWidget* window = nullptr;
        try {
            window = windowClass->create(this);
        } catch (const std::exception& e) {
            ChildFormClosed(kind);
            LogError(QString("The window \"%1\" could not be opened: %2").arg(ChildKindCaption(kind), QString::fromUtf8(e.what())));
            plat::ui().showMessage(QString("The window \"%1\" could not be opened: %2")
                                       .arg(ChildKindCaption(kind), QString::fromUtf8(e.what())),
                                   plat::MsgIcon::Error);
            return false;
        }
        if (!window) {
            ChildFormClosed(kind);
            return NotAvailable(kind);
        }
        if (window->windowTitle().isEmpty())
            window->setWindowTitle(ChildKindCaption(kind));
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Closed while one of its dialogs or boxes runs (the nightly run, a
        // screen reader), it ends them first and goes once they returned.
        ModalCloseGuard::Install(window);
        // However the window goes, its kind is free again.
        connect(window, &QObject::destroyed, this, [this, kind] { ChildFormClosed(kind); });
        QMdiSubWindow* frame = mdi_->addSubWindow(window);
        // The frame goes with the window however the window is closed.
        connect(window, &QObject::destroyed, frame, &QObject::deleteLater);
        slot = window;
    }
    QWidget* window = slot;
    const bool opening = !window->isVisible();
    window->show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (opening && windowClass->maximized) {
            sub->showMaximized();
        } else if (opening && !sub->isMaximized()) {
            // A window larger than the work area opens fitted into it, its
            // title bar and left edge in view.
            const QSize room = mdi_->viewport()->size();
            sub->resize(sub->size().boundedTo(room).expandedTo(sub->minimumSize()));
            sub->move(qBound(0, sub->x(), qMax(0, room.width() - sub->width())),
                      qBound(0, sub->y(), qMax(0, room.height() - sub->height())));
        }
        // A window of a kind already open comes to the front.
        BringToFront(sub);
    }
    if (afterShow)
        afterShow(window);
    RefreshWindowState();
    return true;
}

void TMainForm::BringToFront(QMdiSubWindow* frame) {
    if (frame->isMinimized())
        frame->showNormal();
    frame->show();
    frame->raise();
    mdi_->setActiveSubWindow(frame);
    RefreshWindowState();
}

bool TMainForm::ShowRegEntryForm(int flag) {
    entryFormFlag_ = flag;
    return OpenChild(ChildKind::RegistrationEntry);
}

bool TMainForm::ShowInqEntryForm() { return OpenChild(ChildKind::InquiryEntry); }

bool TMainForm::AskSupportPassword(QWidget* owner) {
    std::unique_ptr<TPasswordDlg> dialog(TPasswordDlg::CreateForMode(0, owner ? owner : this));
    return dialog->exec() == QDialog::Accepted;
}

void TMainForm::SetNavigationEnabled(bool enabled) {
    if (napMain)
        napMain->setEnabled(enabled);
}

bool TMainForm::ShowPurchaseOrders(bool startNew) {
    return OpenChild(ChildKind::PurchaseOrders, [startNew](QWidget* window) {
        const ChildWindowClass* windowClass = ChildWindowClassOf(ChildKind::PurchaseOrders);
        if (!startNew || !windowClass || !windowClass->startNew)
            return;
        // Started once the window has been shown, as a posted message would.
        QPointer<QWidget> target(window);
        QTimer::singleShot(0, window, [target] {
            const ChildWindowClass* current = ChildWindowClassOf(ChildKind::PurchaseOrders);
            if (target && current && current->startNew)
                current->startNew(target);
        });
    });
}

bool TMainForm::ShowMaintView(int page) {
    if (page < int(MaintPage::Company) || page > int(MaintPage::DefaultTemplates)) {
        LogError(QString("Maintenance view page %1 does not exist.").arg(page));
        return false;
    }
    return OpenChild(ChildKind::MaintenanceView, [page](QWidget* window) {
        const ChildWindowClass* windowClass = ChildWindowClassOf(ChildKind::MaintenanceView);
        if (windowClass && windowClass->showPage &&
            (!windowClass->currentPage || windowClass->currentPage(window) != page))
            windowClass->showPage(window, page);
    });
}

bool TMainForm::OnlyMainOpen() {
    // The windows in the way, by their captions, so the clerk knows which to close.
    QStringList open;
    const auto caption = [](const QWidget* w) {
        const QString title = w->windowTitle().trimmed();
        return title.isEmpty() ? QStringLiteral("(untitled window)") : QStringLiteral("\"%1\"").arg(title);
    };
    for (QMdiSubWindow* frame : mdi_->subWindowList())
        if (frame->widget())
            open << caption(frame->widget());
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == this || top == splash_.get() || !top->isVisible() || !top->isWindow())
            continue;
        const Qt::WindowType type = top->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
            continue;
        open << caption(top);
    }
    if (open.isEmpty())
        return true;
    plat::ui().showMessage("Only the main menu may be open when selecting this option. Please close all pop-up "
                           "windows, exit the registration, Inquiry and inventory screens, then select this option "
                           "again.\nStill open: " + open.join(QStringLiteral(", ")) + ".",
                           plat::MsgIcon::Information);
    return false;
}

