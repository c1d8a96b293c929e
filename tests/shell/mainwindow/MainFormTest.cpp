#include "core/data/TCompany.h"
#include "core/data/TGenTable.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/data/TRegDataModule.h"
#include "host/exchange/HostLink.h"
#include "host/standin/HostStandIn.h"
#include "host/exchange/TCacheValues.h"
#include "platform/Clock.h"
#include "platform/OffThread.h"
#include "platform/StationLock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "shell/mainwindow/TLoginForm.h"
#include "shell/mainwindow/CompanyLogon.h"
#include "shell/mainwindow/TMainForm.h"
#include "core/config/OptionsRegistry.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/admin/options/TfraDmvFormsOptions.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "tests/common/TestSupport.h"
#include "core/MainWindowServices.h"
#include "core/config/TLogFile.h"
#include "core/config/TQELIniFile.h"
#include "platform/db/Table.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "printing/dmv/TCfgSetup.h"
#include "printing/dmv/TfrmConfig.h"
#include "printing/printers/TdlgPrinterSlots.h"
#include "shell/mainwindow/LogonRules.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBox>
#include <stdexcept>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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
    void ShowRefusal(const QString&) override {}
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

// Window classes for every kind of child window, counting what the main
// window asks of them; removed again when the object goes.
struct FormFakeWindows {
    FormFakeWindows() {
        for (int k = 0; k < 8; ++k) {
            ChildWindowClass c;
            c.create = [this, k](QWidget*) -> QWidget* {
                ++created[k];
                return new QWidget;
            };
            c.currentPage = [this](QWidget*) { return page; };
            c.showPage = [this](QWidget*, int p) {
                pages << p;
                page = p;
            };
            c.startNew = [this](QWidget*) { ++startedNew; };
            c.beforeCompanySwitch = [this, k](QWidget*) { switches << QString("before %1").arg(k); };
            c.afterCompanySwitch = [this, k](QWidget*) { switches << QString("after %1").arg(k); };
            RegisterChildWindow(ChildKind(k), c);
        }
    }
    ~FormFakeWindows() {
        for (int k = 0; k < 8; ++k)
            RegisterChildWindow(ChildKind(k), {});
    }
    int created[8] = {};
    int page = 0;
    QList<int> pages;
    int startedNew = 0;
    QStringList switches;
};

// Closes a child window as its close box would.
void closeWindow(QWidget* window) {
    ASSERT_NE(window, nullptr);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString readLog(TLogFile& log) { return QString::fromUtf8(testing_support::readFile(log.FullFileName())); }

using testing_support::waitFor;

} // namespace

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        paths_ = std::make_unique<TQELApplication>(testing_support::programDir() + "/plovan", root_.path());
        AppPaths = paths_.get();
        host_ = std::make_unique<HostStandIn>(root_.path() + "/host");
        link_ = std::make_unique<ScopedHostLink>(*host_);
        CompanyLogon::SetDialogFactory([this](QWidget*) -> std::unique_ptr<LogonDialog> {
            return std::make_unique<ScriptedLogonDialog>(&script_, &shown_);
        });
        TfMaintView::SetDefaultEditorRunner([this](int page, const QStringList&, bool isNew) {
            editors_ << QString("%1%2").arg(page).arg(isNew ? "new" : "open");
        });
    }
    void TearDown() override {
        form_.reset();
        Inventory() = InventoryHooks();
        Welcome() = WelcomeHooks();
        CompanyLogon::SetDialogFactory(nullptr);
        DailyRunTimer::SetRunner(nullptr);
        TfMaintView::SetDefaultEditorRunner(nullptr);
        link_.reset();
        host_.reset();
        db::Database::closeAll();
        AppPaths = nullptr;
    }
    // Starts the main window; the test's clerk replaces the demonstration one.
    void start(bool demoCompany, bool testClerk = true, bool logonOnShow = false) {
        TMainForm::Options options;
        options.demoCompany = demoCompany;
        options.logonOnShow = logonOnShow;
        form_ = std::make_unique<TMainForm>(options);
        // The welcome's options dialog is tested with the dialog itself.
        Welcome().showOptions = [](QWidget*) {};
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
    QStringList editors_; // the maintenance editors the view ran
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

// A first start cut short after the demonstration company's row was written
// (no company tables, no active company, no schedule yet) finishes on the
// next start; a company row that is there is never reported as missing.
TEST_F(MainFormTest, AnInterruptedFirstStartFinishesOnTheNextStart) {
    start(true, false);
    form_.reset();
    db::Database::closeAll();
    const QString ini = AppPaths->DataRoot + "PLCONFIG.INI";
    const auto dropKeys = [&ini] {
        QStringList kept;
        for (const QString& line : QString::fromUtf8(testing_support::readFile(ini)).split("\r\n"))
            if (!line.startsWith("ActiveCompanyId=") && !line.startsWith("NextDailyProcessingTime="))
                kept << line;
        testing_support::writeFile(ini, kept.join("\r\n").toUtf8());
    };
    dropKeys();
    ASSERT_TRUE(QDir(AppPaths->DataDir + "Company 1").removeRecursively());
    ui_->clear();
    start(true, false);
    EXPECT_EQ(ActiveCompany->CompanyId, 1);
    EXPECT_TRUE(form_->CompanyPagesEnabled());
    EXPECT_TRUE(db::Database::dbCompany().tableExists("Regt"));
    EXPECT_TRUE(host_->PreAuthenticate("DEMO0001", "CLERK", "DEMO123", "", "", "", "", ""));
    QCoreApplication::sendPostedEvents(form_.get());
    for (const QString& text : ui_->texts())
        EXPECT_FALSE(text.startsWith("No company is set up yet.")) << text.toStdString();

    // Without the demonstration option: the company row is used all the same.
    form_.reset();
    db::Database::closeAll();
    dropKeys();
    ui_->clear();
    start(false);
    EXPECT_EQ(ActiveCompany->CompanyId, 1);
    QCoreApplication::sendPostedEvents(form_.get());
    for (const QString& text : ui_->texts())
        EXPECT_FALSE(text.startsWith("No company is set up yet.")) << text.toStdString();
}

namespace {

// The scripted screen, which lets the settings file's lock go once the
// clerk has been told that the company could not be loaded.
class LockLettingUi : public plat::ScriptedUi {
public:
    explicit LockLettingUi(plat::StationLock& held) : held_(held) {}
    void showMessage(const QString& text, plat::MsgIcon icon, const QString& caption) override {
        plat::ScriptedUi::showMessage(text, icon, caption);
        if (text.contains("could not be"))
            held_.unlock();
    }

private:
    plat::StationLock& held_;
};

// The settings file's wait for a live holder of its lock, shortened while a
// test holds the lock itself: each change the program tries then is refused
// as after the full wait, without waiting it out.
class ShortLiveHolderWait {
public:
    ShortLiveHolderWait() { TQELIniFile::SetLiveHolderWaitMs(300); }
    ~ShortLiveHolderWait() { TQELIniFile::SetLiveHolderWaitMs(-1); }
    ShortLiveHolderWait(const ShortLiveHolderWait&) = delete;
    ShortLiveHolderWait& operator=(const ShortLiveHolderWait&) = delete;
};

} // namespace

// A company that cannot be loaded - the station's choice cannot be stored
// while another holder keeps the settings file's lock past the wait - never
// turns the start into one without a company: no company set-up is offered,
// the log-on loads the company again, tells the clerk which one and why,
// and runs again; with the lock let go the clerk works in the company.
TEST_F(MainFormTest, ACompanyThatCannotBeLoadedIsToldAndTheLogOnRunsAgain) {
    start(true, false);
    form_.reset();
    db::Database::closeAll();
    // As a version that kept one company for every station left it: this
    // station has no choice of its own to store. Its user is the one that
    // logs on.
    ConfigIniFile()->DeleteKey(TGlobal::StationSection(), "ActiveCompanyId");
    TGlobal().SetUserID("CLERK");
    const ShortLiveHolderWait shortWait;
    plat::StationLock held(ConfigIniFile()->FileName() + ".lock");
    ASSERT_TRUE(held.tryLock(0));
    LockLettingUi screen(held);
    plat::setUi(&screen);
    start(false);
    QCoreApplication::sendPostedEvents(form_.get());
    for (const QString& text : screen.texts())
        EXPECT_FALSE(text.startsWith("No company is set up yet.")) << text.toStdString();
    EXPECT_EQ(form_->ChildWindow(ChildKind::MaintenanceView), nullptr);
    const QString errors = QString::fromUtf8(testing_support::readFile(AppPaths->LogsDir + "Error.log"));
    EXPECT_TRUE(errors.contains("Company 1 could not be loaded")) << errors.toStdString();

    script_ = {{"CLERK", "SECRET1"}, {"CLERK", "SECRET1"}};
    screen.queueAnswer(plat::BtnOk); // the verification method prompt, should it come
    const bool loggedOn = form_->Logon(0);
    plat::setUi(&ui_.get());
    ASSERT_TRUE(loggedOn);
    EXPECT_EQ(shown_, 2);
    const QStringList told = screen.texts().filter("could not be loaded");
    ASSERT_EQ(told.size(), 1) << screen.texts().join('|').toStdString();
    EXPECT_TRUE(told[0].startsWith("Demo Motors could not be loaded:\nThe settings file ")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("Held by machine")) << told[0].toStdString();
    EXPECT_TRUE(told[0].endsWith("\nLog on again to work in it.")) << told[0].toStdString();
    EXPECT_EQ(ActiveCompany->CompanyId, 1);
    EXPECT_TRUE(form_->CompanyPagesEnabled());
    EXPECT_TRUE(form_->CompanyCombo->isEnabled());
    EXPECT_EQ(ConfigIniFile()->ReadString(TGlobal::StationSection(), "ActiveCompanyId", ""), "1");
}

// The same of anything else a log-on stores: a log-on that cannot be
// completed never leaves the station half logged on with its functions
// off; the clerk is told why and the log-on runs again.
TEST_F(MainFormTest, ALogOnThatCannotBeCompletedIsToldAndRunsAgain) {
    start(true);
    const ShortLiveHolderWait shortWait;
    plat::StationLock held(ConfigIniFile()->FileName() + ".lock");
    ASSERT_TRUE(held.tryLock(0));
    LockLettingUi screen(held);
    plat::setUi(&screen);
    script_ = {{"CLERK", "SECRET1"}, {"CLERK", "SECRET1"}};
    screen.queueAnswer(plat::BtnOk); // the verification method prompt, should it come
    const bool loggedOn = form_->Logon(0);
    plat::setUi(&ui_.get());
    ASSERT_TRUE(loggedOn);
    EXPECT_EQ(shown_, 2);
    const QStringList told = screen.texts().filter("could not be completed");
    ASSERT_EQ(told.size(), 1) << screen.texts().join('|').toStdString();
    EXPECT_TRUE(told[0].startsWith("The log-on could not be completed:\nThe settings file ")) << told[0].toStdString();
    EXPECT_TRUE(told[0].endsWith("\nLog on again.")) << told[0].toStdString();
    EXPECT_EQ(Settings->UserID(), "CLERK");
    EXPECT_TRUE(form_->CompanyCombo->isEnabled());
    EXPECT_TRUE(form_->Command("LogonItem")->isEnabled());
}

TEST_F(MainFormTest, WithoutCompanyTheSetUpIsOffered) {
    start(false);
    EXPECT_EQ(ActiveCompany->CompanyId, 0);
    EXPECT_FALSE(form_->CompanyPagesEnabled());
    QCoreApplication::sendPostedEvents(form_.get());
    // The maintenance view opens on its company page and, that page being
    // empty, starts the set-up of a new company at once.
    auto* view = qobject_cast<TfMaintView*>(form_->ChildWindow(ChildKind::MaintenanceView));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Page(), int(MaintPage::Company));
    EXPECT_EQ(editors_, QStringList{"0new"});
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
    EXPECT_EQ(form_->LogonSteps().ChatUser, "Pat Clerk");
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
    DailyRunTimer::Result result = DailyRunTimer::Result::Succeeded;
    DailyRunTimer::SetRunner([&](bool forced) {
        runs << forced;
        EXPECT_TRUE(form_->Unattended());
        EXPECT_TRUE(IsUnattended());
        EXPECT_TRUE(InDailyProcessing);
        return result;
    });
    form_->MainTimerTimer();
    EXPECT_EQ(runs, QList<bool>({false}));
    EXPECT_FALSE(form_->Unattended());
    EXPECT_TRUE(nearTime(Settings->NextDailyProcessingTime(), QDateTime(QDate(2026, 6, 2), QTime(2, 15))));
    EXPECT_TRUE(form_->MainTimer->isActive());

    // Not due: nothing runs. A forced run runs and leaves the schedule.
    form_->MainTimerTimer();
    EXPECT_EQ(runs.size(), 1);
    form_->Daily().SetForced(true);
    form_->MainTimerTimer();
    EXPECT_EQ(runs.last(), true);
    EXPECT_FALSE(form_->Daily().Forced());
    EXPECT_TRUE(nearTime(Settings->NextDailyProcessingTime(), QDateTime(QDate(2026, 6, 2), QTime(2, 15))));

    result = DailyRunTimer::Result::Failed;
    form_->Daily().SetForced(true);
    form_->MainTimerTimer();
    EXPECT_TRUE(form_->Daily().Failed());
    EXPECT_FALSE(form_->LogonItem->isEnabled());
    EXPECT_FALSE(form_->MainTimer->isActive());
    EXPECT_EQ(ui_->texts().last(), "Failure in overnight processing - functionality disabled");
}

// While the clerk is logged on, the schedule is looked at when the run's
// moment comes (not up to a minute after it), else once a minute; a run a
// dialog holds back starts once that dialog closes, not at the next look.
TEST_F(MainFormTest, TheNightlyRunIsLookedForAtItsMomentAndOnceTheDialogHoldingItCloses) {
    start(true);
    int runs = 0;
    DailyRunTimer::SetRunner([&](bool) {
        ++runs;
        return DailyRunTimer::Result::Succeeded;
    });
    const QDateTime now = clock_->now();
    // The run's time set this many milliseconds ahead of now (the store adds
    // its 2.592 seconds) -> the timer's wait: up to the moment (one
    // millisecond past it), never longer than a minute, never shorter than a
    // quarter second; a run due already is looked at again in a minute.
    const struct {
        qint64 ahead;
        int wait;
    } looks[] = {{2 * 3600 * 1000, 60000}, {20000, 20000 + 2592 + 1}, {-2500, 250}, {-3600 * 1000, 60000}};
    for (const auto& look : looks) {
        Settings->SetNextDailyProcessingTime(now.addMSecs(look.ahead));
        form_->Daily().Watch();
        EXPECT_TRUE(form_->MainTimer->isActive()) << look.ahead;
        EXPECT_EQ(form_->MainTimer->interval(), look.wait) << look.ahead;
    }
    form_->MainTimer->stop();
    EXPECT_EQ(runs, 0);

    // Due while a box waits for the clerk: held back, looked at again in a
    // minute, and run as soon as the box is answered.
    Settings->SetNextDailyProcessingTime(now.addSecs(-60));
    form_->Daily().Watch();
    QMessageBox box(QMessageBox::Warning, "Plovan", "The dealer system did not answer.", QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    ASSERT_TRUE(testing_support::waitFor([&] { return QApplication::activeModalWidget() == &box; }));
    form_->MainTimerTimer();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(form_->MainTimer->isActive());
    EXPECT_EQ(form_->MainTimer->interval(), 60000);
    EXPECT_TRUE(readLog(form_->ErrorLogFile)
                    .contains("Daily processing is due; it starts once \"The dealer system did not answer.\" is answered."));
    box.button(QMessageBox::Ok)->click();
    EXPECT_TRUE(testing_support::waitFor([&] { return runs == 1; }, 30000));
    EXPECT_TRUE(form_->MainTimer->isActive());
    EXPECT_GT(Settings->NextDailyProcessingTime(), now);
}

// Due while Rebuild All or a backup works off the window thread (the window
// thread's timers run meanwhile): held back until the work has ended.
TEST_F(MainFormTest, TheNightlyRunWaitsForWorkOffTheWindowThread) {
    start(true);
    int runs = 0;
    DailyRunTimer::SetRunner([&](bool) {
        ++runs;
        return DailyRunTimer::Result::Succeeded;
    });
    Settings->SetNextDailyProcessingTime(clock_->now().addSecs(-60));
    form_->Daily().Watch();
    std::atomic<bool> ticked{false};
    QTimer::singleShot(0, form_.get(), [&] {
        form_->MainTimerTimer();
        ticked = true;
    });
    plat::runOffThread([&] {
        while (!ticked)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(ticked);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(form_->MainTimer->isActive());
    form_->MainTimerTimer();
    EXPECT_EQ(runs, 1);
}

// A window that does not close yet for a due run (one closing late, say)
// is asked again a second later, then after twice as long each time, up to
// once a minute; the run comes once it closes.
TEST_F(MainFormTest, AWindowNotClosedForTheNightlyRunIsAskedAgainSoonThenLessOften) {
    start(true);
    int runs = 0;
    DailyRunTimer::SetRunner([&](bool) {
        ++runs;
        return DailyRunTimer::Result::Succeeded;
    });
    struct StaysOpen : QWidget {
        bool stays = true;
        void closeEvent(QCloseEvent* event) override {
            if (stays)
                event->ignore();
        }
    };
    auto* window = new StaysOpen;
    window->setWindowTitle("Busy window");
    form_->findChild<QMdiArea*>()->addSubWindow(window)->show();
    Settings->SetNextDailyProcessingTime(clock_->now().addSecs(-60));
    form_->Daily().Watch();
    for (const int wait : {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}) {
        form_->MainTimerTimer();
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(form_->MainTimer->interval(), wait);
    }
    EXPECT_TRUE(readLog(form_->ErrorLogFile)
                    .contains("Daily processing is due; it starts once these windows can close: Busy window"));
    window->stays = false;
    form_->MainTimerTimer();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(form_->MainTimer->isActive());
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

// ---- the services later windows call --------------------------------------------------------

TEST_F(MainFormTest, WindowsNotYetRegisteredAreReportedAsNotAvailable) {
    start(true);
    ASSERT_EQ(&MainWindow(), form_.get());
    // The program registers its purchase-order and entry windows: taken away
    // here, as an installation without them.
    EXPECT_NE(ChildWindowClassOf(ChildKind::RegistrationEntry), nullptr);
    RegisterChildWindow(ChildKind::PurchaseOrders, {});
    RegisterChildWindow(ChildKind::RegistrationEntry, {});
    struct Case {
        std::function<bool()> call;
        QString caption;
    };
    const QList<Case> cases = {
        {[] { return MainWindow().ShowRegEntryForm(1); }, "Registration Data Entry & Review"},
        {[] { return MainWindow().ShowPurchaseOrders(true); }, "Purchase Order"},
        {[] { return MainWindow().AskCreateOrder(); }, "Purchase Order"},
    };
    for (const Case& c : cases) {
        ui_->clear();
        EXPECT_FALSE(c.call()) << c.caption.toStdString();
        EXPECT_EQ(ui_->texts(), QStringList{QString("The window \"%1\" is not available in this installation.")
                                                .arg(c.caption)});
    }
    EXPECT_EQ(form_->OpenChildForms(), 0);
    EXPECT_EQ(form_->EntryFormFlag(), 1);
    // The inquiry windows are registered by the main window itself.
    EXPECT_NE(ChildWindowClassOf(ChildKind::InquiryEntry), nullptr);
    EXPECT_NE(ChildWindowClassOf(ChildKind::InquiryList), nullptr);
}

TEST_F(MainFormTest, ChildWindowsOpenOnceAndFreeTheirKindWhenClosed) {
    start(true);
    FormFakeWindows windows;
    script_ = {{"CLERK", "SECRET1"}};
    ASSERT_TRUE(form_->Logon(0));

    EXPECT_TRUE(MainWindow().ShowRegEntryForm(1));
    EXPECT_EQ(MainWindow().EntryFormFlag(), 1);
    EXPECT_TRUE(MainWindow().ShowRegEntryForm(0)); // brings the open one up
    EXPECT_EQ(windows.created[2], 1);
    EXPECT_EQ(MainWindow().EntryFormFlag(), 0);
    QWidget* entry = form_->ChildWindow(ChildKind::RegistrationEntry);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->windowTitle(), "Registration Data Entry & Review");
    EXPECT_EQ(form_->ActiveFormLbl->text(), "Registration Data Entry & Review");
    EXPECT_EQ(form_->OpenChildForms(), 1u << 2);
    EXPECT_FALSE(form_->CompanyCombo->isEnabled());
    EXPECT_FALSE(form_->LogonItem->isEnabled());

    EXPECT_TRUE(MainWindow().ShowInqEntryForm());
    EXPECT_EQ(windows.created[4], 1);
    // The entry window closed behind the inquiry leaves the caption the
    // inquiry's; the last window closed leaves none.
    QWidget* inquiry = form_->ChildWindow(ChildKind::InquiryEntry);
    ASSERT_NE(inquiry, nullptr);
    EXPECT_EQ(form_->ActiveFormLbl->text(), inquiry->windowTitle());
    closeWindow(entry);
    EXPECT_EQ(form_->ChildWindow(ChildKind::RegistrationEntry), nullptr);
    EXPECT_EQ(form_->OpenChildForms(), 1u << 4);
    EXPECT_FALSE(form_->CompanyCombo->isEnabled());
    EXPECT_EQ(form_->ActiveFormLbl->text(), inquiry->windowTitle());
    closeWindow(inquiry);
    EXPECT_EQ(form_->ActiveFormLbl->text(), "");
    EXPECT_EQ(form_->OpenChildForms(), 0);
    EXPECT_TRUE(form_->CompanyCombo->isEnabled());
    EXPECT_TRUE(form_->LogonItem->isEnabled());

    // A window that fails to build leaves its kind free and says why.
    ChildWindowClass failing;
    failing.create = [](QWidget*) -> QWidget* { throw std::runtime_error("no inquiry tables"); };
    RegisterChildWindow(ChildKind::InquiryEntry, failing);
    ui_->clear();
    EXPECT_FALSE(MainWindow().ShowInqEntryForm());
    EXPECT_EQ(form_->OpenChildForms(), 0);
    EXPECT_TRUE(ui_->texts().last().contains("no inquiry tables"));
    EXPECT_TRUE(readLog(form_->ErrorLogFile).contains("no inquiry tables"));
}

TEST_F(MainFormTest, MaintenanceViewPagesAndNewPurchaseOrders) {
    start(true);
    FormFakeWindows windows;
    EXPECT_TRUE(MainWindow().ShowMaintView(int(MaintPage::Lienholder)));
    EXPECT_TRUE(MainWindow().ShowMaintView(int(MaintPage::Lienholder)));
    EXPECT_TRUE(MainWindow().ShowMaintView(int(MaintPage::Company)));
    EXPECT_EQ(windows.pages, QList<int>({2, 0})); // switched only when it differs
    EXPECT_EQ(windows.created[5], 1);
    EXPECT_FALSE(MainWindow().ShowMaintView(5));

    EXPECT_TRUE(MainWindow().ShowPurchaseOrders(false));
    EXPECT_TRUE(MainWindow().ShowPurchaseOrders(true));
    EXPECT_EQ(windows.startedNew, 0); // started once the window is up
    EXPECT_TRUE(waitFor([&] { return windows.startedNew == 1; }));
    EXPECT_EQ(windows.created[6], 1);
}

TEST_F(MainFormTest, OnlyMainOpenAndTheOrderQuestion) {
    start(true);
    FormFakeWindows windows;
    EXPECT_TRUE(MainWindow().OnlyMainOpen());
    EXPECT_TRUE(ui_->texts().isEmpty());
    ASSERT_TRUE(MainWindow().ShowInqEntryForm());
    EXPECT_FALSE(MainWindow().OnlyMainOpen());
    EXPECT_TRUE(ui_->texts().last().startsWith("Only the main menu may be open when selecting this option."));
    closeWindow(form_->ChildWindow(ChildKind::InquiryEntry));
    EXPECT_TRUE(MainWindow().OnlyMainOpen());

    ui_->queueAnswer(plat::BtnYes);
    EXPECT_TRUE(MainWindow().AskCreateOrder());
    ui_->queueAnswer(plat::BtnNo);
    EXPECT_FALSE(MainWindow().AskCreateOrder());
    EXPECT_TRUE(ui_->texts().last().startsWith("One or more inventory items are below the minimum quantity\r"));
    EXPECT_TRUE(ui_->texts().last().endsWith("\r\rDo you want to create a purchase order now?"));
}

TEST_F(MainFormTest, PlaceFormRelativeToTheMainWindow) {
    start(true);
    form_->setGeometry(100, 50, 1000, 700);
    QWidget child;
    child.resize(300, 200);
    struct Case {
        int left, top;
        QPoint expected;
    };
    for (const Case& c : {Case{10, 20, {110, 70}}, Case{0, 0, {100 + 1000 - 300 + 1, 50 + 700 - 200}},
                          Case{-5, 30, {801, 80}}}) {
        MainWindow().PlaceForm(&child, c.left, c.top);
        EXPECT_EQ(child.pos(), c.expected) << c.left << "," << c.top;
    }
}

TEST_F(MainFormTest, MessagePanelAndPostedMessagesThroughTheServices) {
    start(true);
    MainWindow().SetMessagePanelVisible(true);
    EXPECT_TRUE(form_->MessagePanel->isVisibleTo(form_.get()));
    MainWindow().SetMessagePanelVisible(false);
    EXPECT_FALSE(form_->MessagePanel->isVisibleTo(form_.get()));

    MainWindow().PostResMessage(1, 40003);
    QCoreApplication::sendPostedEvents(form_.get());
    EXPECT_EQ(ui_->texts().last(), "No plate is available in inventory for this transaction.");

    MainWindow().ShowOrderNeeded(true);
    EXPECT_TRUE(form_->OrderNeededShown());
}

TEST_F(MainFormTest, InventorySyncOfferedWhenUpdatesWait) {
    start(true);
    bool pending = false;
    int shownStatusUpdate = 0;
    Inventory().hasPendingUpdates = [&] { return pending; };
    Inventory().showStatusUpdate = [&](QWidget* owner) {
        EXPECT_EQ(owner, form_.get());
        ++shownStatusUpdate;
    };
    MainWindow().PostMainCommand(3);
    QCoreApplication::sendPostedEvents(form_.get());
    EXPECT_TRUE(ui_->texts().isEmpty()); // nothing waits: no question

    pending = true;
    ui_->queueAnswer(plat::BtnCancel);
    form_->MainCommand(3);
    EXPECT_EQ(shownStatusUpdate, 0);
    ui_->queueAnswer(plat::BtnOk);
    form_->MainCommand(3);
    EXPECT_EQ(shownStatusUpdate, 1);
    EXPECT_EQ(ui_->texts().last(), "Synchronize inventory items now?");

    // A company flagged for inventory updates gets the offer during its log-on.
    ActiveCompany->SetCompS2(true);
    script_ = {{"CLERK", "SECRET1"}};
    ui_->queueAnswer(plat::BtnOk);
    ASSERT_TRUE(form_->Logon(1));
    EXPECT_EQ(shownStatusUpdate, 2);
}

TEST_F(MainFormTest, CompanySwitchTellsTheOpenLists) {
    start(true);
    FormFakeWindows windows;
    script_ = {{"CLERK", "SECRET1"}};
    ASSERT_TRUE(form_->Logon(0));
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
    Inventory().orderNeeded = [] { return true; };

    // Without open lists nothing is told.
    script_ = {{"CLERK", "SECRET2"}};
    emit form_->CompanyCombo->activated(1);
    EXPECT_EQ(ActiveCompany->CompanyId, 2);
    EXPECT_TRUE(form_->OrderNeededShown());
    EXPECT_TRUE(windows.switches.isEmpty());

    // Open lists skip their next refresh before the switch and take the
    // focus back after it, whether or not the company changed.
    ASSERT_TRUE(form_->OpenChild(ChildKind::RegistrationList));
    ASSERT_TRUE(form_->OpenChild(ChildKind::InquiryList));
    script_ = {{"CLERK", "SECRET1"}};
    emit form_->CompanyCombo->activated(0);
    EXPECT_EQ(ActiveCompany->CompanyId, 1);
    EXPECT_EQ(windows.switches, QStringList({"before 0", "before 3", "after 0", "after 3"}));
    windows.switches.clear();
    emit form_->CompanyCombo->activated(0);
    EXPECT_EQ(windows.switches, QStringList({"after 0", "after 3"}));
}

TEST_F(MainFormTest, PrintScreenHandsTheMainWindowPictureOn) {
    start(true);
    form_->resize(820, 640);
    QList<QSize> printed;
    TMainForm::SetScreenPrint([&](const QImage& picture) { printed << picture.size(); });
    // Whatever the clipboard holds, the picture is the main window itself.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QGuiApplication::clipboard()->setImage(picture);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Print, Qt::NoModifier);
    QCoreApplication::sendEvent(form_->CompanyCombo, &release);
    TMainForm::SetScreenPrint(nullptr);
    EXPECT_EQ(printed, QList<QSize>{form_->grab().size()}); // once, though the key passes up the parents
    EXPECT_EQ(printed.value(0), form_->size() * form_->devicePixelRatioF());
}

// ---- log-on -----------------------------------------------------------------------------------

TEST_F(MainFormTest, LogonWithoutCompanyRunsTheRemindersAndNeverThrows) {
    start(false);
    QCoreApplication::sendPostedEvents(form_.get()); // the start-up's company set-up
    ui_->clear();
    script_ = {{"CLERK", "SECRET1"}};
    bool result = false;
    EXPECT_NO_THROW(result = form_->Logon(0));
    EXPECT_TRUE(result);
    // The company set-up is offered in the maintenance view, on its company page.
    auto* view = qobject_cast<TfMaintView*>(form_->ChildWindow(ChildKind::MaintenanceView));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Page(), int(MaintPage::Company));
    EXPECT_TRUE(editors_.contains("0new"));
    EXPECT_EQ(CacheValues().CMF, "DEMO0001");
    // The steps that need a company were skipped: the functions stay off.
    EXPECT_FALSE(form_->CompanyCombo->isEnabled());
    EXPECT_TRUE(form_->StatusPanel(1)->text().isEmpty());
    // Nothing went wrong: the error log holds at most the start-up's notes
    // of commands this test program registers no target for.
    QStringList logged = readLog(form_->ErrorLogFile).split("\r\n", Qt::SkipEmptyParts);
    logged.removeIf([](const QString& line) { return line.startsWith("Log File - ") || line.contains(") hidden: no target "); });
    EXPECT_EQ(logged, QStringList());
}

TEST_F(MainFormTest, LogonStoresTheStationCodeAndRunsTheWelcomeSteps) {
    start(true);
    ASSERT_TRUE(Settings->WelcomePending());
    QStringList steps;
    Welcome().showOptions = [&](QWidget* owner) {
        EXPECT_EQ(owner, form_.get());
        steps << "options";
    };
    Welcome().runDataUpdater = [&](TLogFile& log) {
        steps << "updater";
        log.WriteEntry("Tables brought up to date");
    };
    int stationCodes = 0;
    Inventory().ensureStationCodes = [&] { ++stationCodes; };
    // An old log of the updater is emptied for the new run.
    testing_support::writeFile(AppPaths->LogsDir + "TableUpdate.Log", "old line\n");
    script_ = {{"CLERK", "SECRET1"}};
    ASSERT_TRUE(form_->Logon(0));
    EXPECT_EQ(steps, QStringList({"options", "updater"}));
    EXPECT_TRUE(Settings->RetainTrans());
    const QString updateLog = QString::fromUtf8(testing_support::readFile(AppPaths->LogsDir + "TableUpdate.Log"));
    EXPECT_TRUE(updateLog.contains("Tables brought up to date"));
    EXPECT_FALSE(updateLog.contains("old line"));
    EXPECT_EQ(stationCodes, 1);
    db::Table stations(ActiveCompany->Folder, "Stations");
    stations.open();
    ASSERT_FALSE(stations.isEmpty());
    EXPECT_EQ(stations["IvSecurityCode"].asString(), host_->PCID().left(8)); // the field holds eight
}

TEST(LogonRules, LiveChatNameFromTheUsersDisplayName) {
    const QList<QPair<QString, QString>> cases = {
        {"JOHN Q. SMITH", "John+Q+Smith"}, {"mary-ann o'neil 2", "Mary+Ann+O+Neil"}, {"  42 pat", "Pat"},
        {"", ""},                          {"Pat Clerk", "Pat+Clerk"},              {"X", "X"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(LogonRules::ChatQueryName(name), expected) << name.toStdString();
}

// ---- start-up ----------------------------------------------------------------------------------

TEST_F(MainFormTest, StartUpRunsItsStepsInOrderAndTheNoticeComesFirst) {
    start(false, true, true);
    form_->show();
    ASSERT_TRUE(waitFor([&] { return form_->StartupSteps().contains("show: order needed"); }));
    const QStringList expected = {"1 fields",
                                  "3 application hooks",
                                  "4 child registry",
                                  "5 folders",
                                  "6 string library",
                                  "7 settings",
                                  "8 state-form configuration",
                                  "10 splash",
                                  "11 force table update",
                                  "13 active company",
                                  "14 data modules",
                                  "15 table passes",
                                  "16 company",
                                  "17 tables closed",
                                  "19 log roots",
                                  "20 company box",
                                  "21 schedule",
                                  "22 update note",
                                  "24 cache values",
                                  "25 NMVTIS folder",
                                  "26 Service Connect",
                                  "after construction: update markers",
                                  "show: notice",
                                  "show: log-on",
                                  "show: order needed"};
    EXPECT_EQ(form_->StartupSteps(), expected);
    const QStringList texts = ui_->texts();
    ASSERT_GE(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith("Access to the Motor Vehicle Administration (MVA) Mainframe"));
    // Without a company the maintenance view starts the company set-up.
    EXPECT_NE(form_->ChildWindow(ChildKind::MaintenanceView), nullptr);
    EXPECT_EQ(editors_.value(0), "0new");
    EXPECT_EQ(shown_, 1); // the log-on ran after them (and was cancelled)
}

TEST_F(MainFormTest, UpdateMarkersGoWhateverTheirCase) {
    QDir().mkpath(AppPaths->UpdatesDir);
    testing_support::writeFile(AppPaths->UpdatesDir + "make.TXT", "");
    testing_support::writeFile(AppPaths->UpdatesDir + "Regt.txt", "");
    start(true, false);
    EXPECT_TRUE(QDir(AppPaths->UpdatesDir).entryList(QDir::Files).isEmpty());
}

TEST_F(MainFormTest, InventoryListBeforeLogonLeavesTheCompanyBoxOff) {
    start(true);
    ASSERT_FALSE(form_->CompanyCombo->isEnabled());
    EXPECT_TRUE(form_->ChildFormOpening(ChildKind::InventoryList));
    EXPECT_FALSE(form_->CompanyCombo->isEnabled());
    EXPECT_TRUE(form_->LogonItem->isEnabled());
    EXPECT_TRUE(form_->ChildFormClosed(ChildKind::InventoryList));
    EXPECT_FALSE(form_->CompanyCombo->isEnabled());
    EXPECT_TRUE(form_->LogonItem->isEnabled());
}

TEST_F(MainFormTest, HintsHelpKeyAndLongHints) {
    start(true);
    for (const auto& [hint, expected] : QList<QPair<QString, QString>>{
             {"Close|Close the active window", "Close the active window"}, {"Plain hint", "Plain hint"}, {"a|", ""}})
        EXPECT_EQ(TMainForm::LongHint(hint), expected);
    QStatusTipEvent tip("Skip|Skip this deal");
    QCoreApplication::sendEvent(form_.get(), &tip);
    EXPECT_EQ(form_->StatusPanel(2)->text(), "Skip this deal");

    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(form_->CompanyCombo, &f1);
    EXPECT_EQ(ui_->openedAddresses(), QStringList{WebhelpUrl()});
}

// ---- daily processing ------------------------------------------------------------------------

TEST_F(MainFormTest, ThrowingDailyRunRestoresTheWindow) {
    start(true);
    script_ = {{"CLERK", "SECRET1"}};
    ASSERT_TRUE(form_->Logon(0));
    Settings->SetNextDailyProcessingTime(QDateTime(QDate(2026, 6, 1), QTime(2, 15)));
    int runs = 0;
    DailyRunTimer::SetRunner([&](bool) -> DailyRunTimer::Result {
        ++runs;
        throw std::runtime_error("archive folder is full");
    });
    EXPECT_NO_THROW(form_->MainTimerTimer());
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(form_->Unattended());
    EXPECT_FALSE(InDailyProcessing);
    EXPECT_TRUE(RegDataModule->PlateTbl.active());
    EXPECT_EQ(ActiveCompany->CompanyId, 1);
    // Functions off as after a failure at log-on; the timer stays off.
    EXPECT_FALSE(form_->MainTimer->isActive());
    EXPECT_TRUE(form_->Daily().Failed());
    EXPECT_FALSE(form_->LogonItem->isEnabled());
    EXPECT_FALSE(form_->napMain->isEnabled());
    EXPECT_FALSE(form_->CompanyCombo->isEnabled());
    EXPECT_EQ(ui_->texts().last(), "Failure in overnight processing - functionality disabled");
    EXPECT_TRUE(readLog(form_->ErrorLogFile).contains("archive folder is full"));
    // The schedule is kept and the failed run is not tried again.
    EXPECT_EQ(Settings->NextDailyProcessingTime(), QDateTime(QDate(2026, 6, 1), QTime(2, 15, 2, 592)));
    form_->MainTimerTimer();
    EXPECT_EQ(runs, 1);
}

TEST_F(MainFormTest, TenDailyRunsKeepTheScheduledTime) {
    start(true);
    Settings->SetNextDailyProcessingTime(QDateTime(QDate(2026, 6, 1), QTime(2, 15)));
    int runs = 0;
    DailyRunTimer::SetRunner([&](bool) {
        ++runs;
        return DailyRunTimer::Result::Succeeded;
    });
    for (int day = 1; day <= 10; ++day) {
        // The timer ticks a little after the scheduled minute each night.
        clock_->set(QDateTime(QDate(2026, 6, day), QTime(2, 16, 30)));
        form_->MainTimerTimer();
        EXPECT_EQ(runs, day);
        EXPECT_EQ(Settings->NextDailyProcessingTime(), QDateTime(QDate(2026, 6, day + 1), QTime(2, 15, 2, 592)))
            << "after run " << day;
        EXPECT_EQ(Settings->LastDateProcessed(), QDateTime(QDate(2026, 6, day), QTime(0, 0)));
    }
}

TEST_F(MainFormTest, OptionsConfigureOpensTheStateFormDialog) {
    ScopedFakePrinters printers;
    printers->addPrinter("Office", {{"Upper", 1}});
    start(true, false);
    ASSERT_NE(CfgSetup, nullptr);
    // The start reads neither the printers nor the lists: the dialog does.
    EXPECT_FALSE(CfgSetup->PrintersLoaded);
    EXPECT_FALSE(CfgSetup->ConfigSet);
    // With the options dialog registered, the state-form configuration is
    // reached through its "Configure..." button (the Tools list is checked by
    // the command tests).
    QString shown;
    int dealTypes = 0;
    bool configureShown = false;
    QTimer::singleShot(0, [&] {
        auto* options = qobject_cast<TfOptions*>(QApplication::activeModalWidget());
        if (!options) return;
        configureShown = !options->dmvForms->btnDMVFormConfig->isHidden();
        QTimer::singleShot(0, [&, options] {
            if (auto* dlg = dynamic_cast<TfrmConfig*>(QApplication::activeModalWidget())) {
                shown = dlg->windowTitle();
                dealTypes = dlg->cbxDealType->count();
                dlg->reject();
            }
            options->reject();
        });
        options->dmvForms->btnDMVFormConfig->click();
    });
    form_->findChild<QAction*>("OptionsItem")->trigger();
    EXPECT_TRUE(configureShown);
    EXPECT_EQ(shown, "Report Configuration Screen");
    EXPECT_EQ(dealTypes, 28);
    EXPECT_EQ(CfgSetup->DealTypes->Count(), 28); // the shipped deal types
    EXPECT_EQ(CfgSetup->ConfigSet->Count(), 28);
    EXPECT_EQ(CfgSetup->DefaultPrinter, "Office");
    form_.reset();
    EXPECT_EQ(CfgSetup, nullptr);
    EXPECT_FALSE(bool(OptionsRegistry().configureStateForms));
}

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
