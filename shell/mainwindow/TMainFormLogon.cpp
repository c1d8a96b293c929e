#include "shell/mainwindow/TMainForm.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "platform/UiServices.h"
#include "core/config/TQELApplication.h"
#include "services/vin/TActiveVinExplosion.h"
#include "services/vin/VinDecoder.h"
#include "shell/mainwindow/CompanyLogon.h"
#include "shell/mainwindow/FirstPaint.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

// ---- company switch -------------------------------------------------------------------------

void TMainForm::CompanyComboChange(int index) {
    const auto eachList = [this](const std::function<void(const ChildWindowClass&, QWidget*)>& step) {
        for (const ChildKind kind : {ChildKind::RegistrationList, ChildKind::InquiryList}) {
            const ChildWindowClass* windowClass = ChildWindowClassOf(kind);
            if (windowClass && ChildWindow(kind))
                step(*windowClass, ChildWindow(kind));
        }
    };
    const int picked = CompanyCombo->itemData(index).toInt();
    if (picked != ActiveCompany->CompanyId) {
        // The box was filled when it last opened: another station may have
        // deleted the company since.
        QStringList names;
        QList<int> ids;
        ActiveCompany->ListCompanies(names, ids);
        if (!ids.contains(picked)) {
            const QString gone = CompanyCombo->itemText(index).trimmed();
            FillCompanyCombo();
            plat::ui().showMessage(QStringLiteral("%1 is no longer in the company list: another station deleted it. "
                                                  "You are still working in %2.")
                                       .arg(gone, ActiveCompany->Name1.trimmed()),
                                   plat::MsgIcon::Warning);
            return;
        }
        eachList([](const ChildWindowClass& c, QWidget* w) {
            if (c.beforeCompanySwitch)
                c.beforeCompanySwitch(w);
        });
        const int loggedOn = ActiveCompany->CompanyId;
        ActiveCompany->Load(picked);
        if (Logon(1)) {
            ActiveCompany->Load(picked);
            if (ActiveCompany->CompS2)
                PostMainCommand(3);
            RegDataModule->EditList.clear();
            WarnPendingOfflineTempTags();
        } else {
            // The next start proposes the company that last logged on.
            Settings->SetActiveCompanyId(loggedOn);
            CompanyCombo->setCurrentIndex(CompanyCombo->findText(ActiveCompany->Name1));
        }
    }
    eachList([](const ChildWindowClass& c, QWidget* w) {
        if (c.afterCompanySwitch)
            c.afterCompanySwitch(w);
    });
    try {
        ShowOrderNeeded(Inventory().orderNeeded && Inventory().orderNeeded());
    } catch (const std::exception&) {
    }
}

// ---- log-on ----------------------------------------------------------------------------------

void TMainForm::BuildLogon() {
    CompanyLogon::Window window;
    window.owner = this;
    window.logError = [this](const QString& text) { LogError(text); };
    window.setFunctionsEnabled = [this](bool loggedOn) { SetFunctionsEnabled(loggedOn); };
    window.showUser = [this](const QString& userId) { statusPanels_[1]->setText(userId); };
    window.clearStatusText = [this] { statusPanels_[2]->clear(); };
    window.showMessagePending = [this](bool pending) { MessagePanel->setVisible(pending); };
    window.selectCompany = [this](const QString& name) { CompanyCombo->setCurrentIndex(CompanyCombo->findText(name)); };
    window.postCommand = [this](int command) { PostMainCommand(command); };
    window.deliverCommands = [this] { QCoreApplication::sendPostedEvents(this, QEvent::Type(WM_MAINCOMMAND)); };
    window.updateCommands = [this] {
        LogonItem->setEnabled(!daily_->Failed() && children_.CompanySwitchAllowed());
        UpdateCommandStates();
    };
    window.warnPendingOfflineTempTags = [this] { WarnPendingOfflineTempTags(); };
    window.refreshOrderNeeded = [this] { ShowOrderNeeded(Inventory().orderNeeded && Inventory().orderNeeded()); };
    window.renewVinDecoder = [this] {
        delete ActiveVinExplosion;
        ActiveVinExplosion = new TActiveVinExplosion(VINExplosionMn.get(), QelVINExplosionMn.get());
    };
    window.runTablePassesOnceShown = [this](QWidget* logonWindow) {
        RunTablePassesOnceShown(logonWindow);
        // The VIN database is read on a thread of its own from when the
        // log-on window is up (before, the thread only slows the window's
        // making down); a decode before the read is done waits for it. The
        // global thread pool has its size back from then.
        AfterFirstPaint(logonWindow, this, [this] {
            startPool_.reset();
            if (AppPaths)
                VinDecoder::LoadInBackground(AppPaths->PolkDir);
        });
    };
    window.runDeferredTablePasses = [this] { return RunDeferredTablePasses(); };
    logon_ = std::make_unique<CompanyLogon>(std::move(window), *daily_);
}

bool TMainForm::Logon(int mode) { return logon_->Logon(mode); }

void TMainForm::SetFunctionsEnabled(bool enabled) {
    loggedOn_ = enabled;
    MessagesMenu->setEnabled(enabled);
    CompanyCombo->setEnabled(enabled && children_.CompanySwitchAllowed());
    // At a log-on the menus and the pane take in the windows and dialogs
    // registered since they were laid out (those of the start-up among them).
    if (enabled)
        RefreshCommands();
    else
        UpdateCommandStates();
}

