#include "core/TCompany.h"
#include "core/TGenTable.h"
#include "core/TGlobal.h"
#include "core/TQELApplication.h"
#include "core/TRegDataModule.h"
#include "host/HostLink.h"
#include "host/HostStandIn.h"
#include "host/TCacheValues.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "shell/TLoginForm.h"
#include "shell/TMainForm.h"
#include "tests/common/TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A log-on dialog answering from a script of (user, password) attempts;
// an exhausted script cancels.
class ScriptedLogonDialog : public LogonDialog {
public:
    struct Attempt {
        QString userId;
        QString password;
    };
    explicit ScriptedLogonDialog(QList<Attempt>* script, int* shown) : script_(script), shown_(shown) {}
    void SetCompanies(const QStringList& names, const QString& selected) override {
        names_ = names;
        cmf_ = names.isEmpty() ? QStringLiteral("DEMO0001") : selected;
    }
    void SetUserId(const QString& userId) override { user_ = userId; }
    void SetSetupLinkVisible(bool) override {}
    void ClearPassword() override { password_.clear(); }
    bool Execute() override {
        ++*shown_;
        if (script_->isEmpty())
            return false;
        const Attempt a = script_->takeFirst();
        user_ = a.userId;
        password_ = a.password;
        return true;
    }
    QString CmfText() const override { return cmf_; }
    QString UserId() const override { return user_; }
    QString Password() const override { return password_; }

private:
    QList<Attempt>* script_;
    int* shown_;
    QStringList names_;
    QString cmf_, user_, password_;
};

const QDateTime Morning(QDate(2026, 6, 1), QTime(9, 30));

// The stored next daily-processing time carries a small offset of a few
// seconds added on every store.
bool nearTime(const QDateTime& actual, const QDateTime& expected) {
    const qint64 secs = expected.secsTo(actual);
    return secs >= 0 && secs < 10;
}

} // namespace

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        paths_ = std::make_unique<TQELApplication>(testing_support::programDir() + "/plovan", root_.path());
        AppPaths = paths_.get();
        host_ = std::make_unique<HostStandIn>(root_.path() + "/host");
        link_ = std::make_unique<ScopedHostLink>(*host_);
        TMainForm::SetLogonDialogFactory([this](QWidget*) -> std::unique_ptr<LogonDialog> {
            return std::make_unique<ScriptedLogonDialog>(&script_, &shown_);
        });
    }
    void TearDown() override {
        form_.reset();
        TMainForm::SetLogonDialogFactory(nullptr);
        TMainForm::SetDailyRunner(nullptr);
        link_.reset();
        host_.reset();
        db::Database::closeAll();
        AppPaths = nullptr;
    }
    // Starts the main window; the test's clerk replaces the demonstration one.
    void start(bool demoCompany, bool testClerk = true) {
        TMainForm::Options options;
        options.demoCompany = demoCompany;
        options.logonOnShow = false;
        form_ = std::make_unique<TMainForm>(options);
        if (testClerk)
            host_->addUser("DEMO0001", "CLERK", "SECRET1", "Pat Clerk");
    }

    testing_support::TempDataRoot root_;
    plat::ScopedScriptedUi ui_;
    plat::ScopedFixedClock clock_{Morning};
    std::unique_ptr<TQELApplication> paths_;
    std::unique_ptr<HostStandIn> host_;
    std::unique_ptr<ScopedHostLink> link_;
    std::unique_ptr<TMainForm> form_;
    QList<ScriptedLogonDialog::Attempt> script_;
    int shown_ = 0;
};

TEST_F(MainFormTest, FreshDataRootGetsTablesAndTheDemoCompany) {
    start(true, false);
    EXPECT_EQ(ActiveCompany->CompanyId, 1);
    EXPECT_TRUE(form_->CompanyPagesEnabled());
    EXPECT_EQ(form_->CompanyCombo->count(), 1);
    EXPECT_EQ(form_->CompanyCombo->currentText(), "Demo Motors");
    EXPECT_TRUE(db::Database::dbCompany().tableExists("Regt"));
    EXPECT_TRUE(db::Database::dbTbls().tableExists("Make"));
    EXPECT_GT(db::Database::dbTbls().scalar("select count(*) from Make").toInt(), 10);
    EXPECT_TRUE(nearTime(Settings->NextDailyProcessingTime(), QDateTime(QDate(2026, 6, 2), QTime(0, 0))));
    EXPECT_EQ(form_->StatusPanel(0)->text(), "Single");
    // The stand-in host knows the demonstration clerk.
    EXPECT_TRUE(host_->PreAuthenticate("DEMO0001", "CLERK", "DEMO123", "", "", "", "", ""));
    for (const QString& marker : QDir(AppPaths->UpdatesDir).entryList(QDir::Files))
        ADD_FAILURE() << "update marker left: " << marker.toStdString();
}

TEST_F(MainFormTest, WithoutCompanyTheSetUpIsOffered) {
    start(false);
    EXPECT_EQ(ActiveCompany->CompanyId, 0);
    EXPECT_FALSE(form_->CompanyPagesEnabled());
    QCoreApplication::sendPostedEvents(form_.get());
    ASSERT_FALSE(ui_->texts().isEmpty());
    EXPECT_TRUE(ui_->texts().last().startsWith("No company is set up yet."));
}

TEST_F(MainFormTest, ThreeRefusedAttemptsEndTheLogon) {
    start(true);
    script_ = {{"CLERK", "WRONG1"}, {"CLERK", "WRONG2"}, {"CLERK", "WRONG3"}, {"CLERK", "SECRET1"}};
    EXPECT_FALSE(form_->Logon(0));
    EXPECT_EQ(shown_, 3);
    EXPECT_FALSE(form_->CompanyCombo->isEnabled());
    EXPECT_TRUE(CacheValues().UserID.isEmpty());
}

TEST_F(MainFormTest, AcceptedLogonFillsTheCacheAndOpensTheFunctions) {
    start(true);
    script_ = {{"CLERK", "WRONG1"}, {"CLERK", "SECRET1"}};
    ui_->queueAnswer(plat::BtnOk); // the verification method prompt, should it come
    ASSERT_TRUE(form_->Logon(0));
    EXPECT_EQ(shown_, 2);
    EXPECT_EQ(Settings->UserID(), "CLERK");
    EXPECT_EQ(CacheValues().UserID, "CLERK");
    EXPECT_EQ(CacheValues().CMF, "DEMO0001");
    EXPECT_FALSE(CacheValues().Token.isEmpty());
    EXPECT_EQ(form_->StatusPanel(1)->text(), "CLERK");
    EXPECT_TRUE(form_->CompanyCombo->isEnabled());
    EXPECT_EQ(form_->ChatUser, "Pat Clerk");
    EXPECT_TRUE(form_->MainTimer->isActive());
    for (const QString& text : ui_->texts())
        EXPECT_FALSE(text.contains("SECRET1"));
}

TEST_F(MainFormTest, SwitchingTheCompanyRepeatsTheLogonAndRepointsTheTables) {
    start(true);
    {
        db::Table companies(AppPaths->DataDir, "Company");
        companies.open();
        companies.append();
        companies["CompanyId"].setAsInteger(2);
        companies["CompType"].setAsString("D");
        companies["QELCode"].setAsString("DEMO0002");
        companies["Name1"].setAsString("Second Lot");
        companies.post();
    }
    QDir().mkpath(TCompany::FolderOf(2));
    TGenTable::CreateNewCompanyTables(TCompany::FolderOf(2));
    host_->addUser("DEMO0002", "CLERK", "SECRET2");
    form_->FillCompanyCombo();
    ASSERT_EQ(form_->CompanyCombo->count(), 2);

    script_ = {{"CLERK", "SECRET2"}};
    form_->CompanyCombo->setCurrentIndex(1);
    emit form_->CompanyCombo->activated(1);
    EXPECT_EQ(shown_, 1);
    EXPECT_EQ(ActiveCompany->CompanyId, 2);
    EXPECT_EQ(db::Database::dbCompany().path(), QDir::cleanPath(TCompany::FolderOf(2)));
    EXPECT_EQ(CacheValues().CMF, "DEMO0002");
    EXPECT_TRUE(form_->CompanyCombo->isEnabled());

    // A refused log-on leaves the picked company loaded with the functions off.
    script_ = {};
    form_->CompanyCombo->setCurrentIndex(0);
    emit form_->CompanyCombo->activated(0);
    EXPECT_EQ(shown_, 2);
    EXPECT_EQ(ActiveCompany->CompanyId, 1);
    EXPECT_EQ(form_->CompanyCombo->currentText(), "Demo Motors");
    EXPECT_FALSE(form_->CompanyCombo->isEnabled());
}

TEST_F(MainFormTest, ChildWindowsLockTheCompanyBox) {
    start(true);
    script_ = {{"CLERK", "SECRET1"}};
    ASSERT_TRUE(form_->Logon(0));
    ASSERT_TRUE(form_->CompanyCombo->isEnabled());
    EXPECT_TRUE(form_->ChildFormOpening(ChildKind::InventoryList));
    EXPECT_TRUE(form_->CompanyCombo->isEnabled());
    EXPECT_TRUE(form_->ChildFormOpening(ChildKind::RegistrationList));
    EXPECT_FALSE(form_->ChildFormOpening(ChildKind::RegistrationList));
    EXPECT_FALSE(form_->CompanyCombo->isEnabled());
    EXPECT_FALSE(form_->LogonItem->isEnabled());
    EXPECT_TRUE(form_->ChildFormClosed(ChildKind::RegistrationList));
    EXPECT_FALSE(form_->ChildFormClosed(ChildKind::RegistrationList));
    EXPECT_TRUE(form_->CompanyCombo->isEnabled());
    EXPECT_TRUE(form_->LogonItem->isEnabled());
    EXPECT_EQ(form_->OpenChildForms(), 1u << 1);
}

TEST_F(MainFormTest, DailyProcessingSchedule) {
    start(true);
    Settings->SetNextDailyProcessingTime(QDateTime(QDate(2026, 6, 1), QTime(2, 15)));
    QList<bool> runs;
    TMainForm::DailyResult result = TMainForm::DailyResult::Succeeded;
    TMainForm::SetDailyRunner([&](bool forced) {
        runs << forced;
        EXPECT_TRUE(form_->Unattended);
        EXPECT_TRUE(InDailyProcessing);
        return result;
    });
    form_->MainTimerTimer();
    EXPECT_EQ(runs, QList<bool>({false}));
    EXPECT_FALSE(form_->Unattended);
    EXPECT_TRUE(nearTime(Settings->NextDailyProcessingTime(), QDateTime(QDate(2026, 6, 2), QTime(2, 15))));
    EXPECT_TRUE(form_->MainTimer->isActive());

    // Not due: nothing runs. A forced run runs and leaves the schedule.
    form_->MainTimerTimer();
    EXPECT_EQ(runs.size(), 1);
    form_->ForcedDailyRun = true;
    form_->MainTimerTimer();
    EXPECT_EQ(runs.last(), true);
    EXPECT_FALSE(form_->ForcedDailyRun);
    EXPECT_TRUE(nearTime(Settings->NextDailyProcessingTime(), QDateTime(QDate(2026, 6, 2), QTime(2, 15))));

    result = TMainForm::DailyResult::Failed;
    form_->ForcedDailyRun = true;
    form_->MainTimerTimer();
    EXPECT_TRUE(form_->DailyFailed);
    EXPECT_FALSE(form_->LogonItem->isEnabled());
    EXPECT_FALSE(form_->MainTimer->isActive());
    EXPECT_EQ(ui_->texts().last(), "Failure in overnight processing - functionality disabled");
}

TEST_F(MainFormTest, WindowMessagesKeepTheirNumbers) {
    start(true);
    form_->PostResMessage(1, 40003);
    form_->PostResMessage(1, 99999);
    form_->PostMainCommand(123456, "hello there");
    QCoreApplication::sendPostedEvents(form_.get());
    const QStringList texts = ui_->texts();
    EXPECT_TRUE(texts.contains("No plate is available in inventory for this transaction."));
    EXPECT_TRUE(texts.contains("String resource 99999 not found."));
    EXPECT_EQ(form_->StatusPanel(2)->text(), "hello there");
}

#include "printing/FakePrinterCatalogue.h"
#include "printing/TdlgPrinterSlots.h"

#include <QAction>
#include <QApplication>

TEST_F(MainFormTest, PrinterSettingsCommandOpensTheSlotDialog) {
    ScopedFakePrinters printers;
    printers->addPrinter("Office", {{"Upper", 1}});
    start(true, false);
    auto* command = form_->findChild<QAction*>("actPrinterSlots");
    ASSERT_NE(command, nullptr);
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<TdlgPrinterSlots*>(QApplication::activeModalWidget())) {
            shown = dlg->windowTitle();
            dlg->reject();
        }
    });
    command->trigger();
    EXPECT_EQ(shown, "Printer Settings");
}
