#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "host/exchange/HostLink.h"
#include "host/standin/HostStandIn.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/mainwindow/TLoginForm.h"
#include "shell/mainwindow/TMainForm.h"
#include "shell/mainwindow/WidgetUi.h"
#include "tests/common/TestSupport.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/CommandKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Where the screen pictures of the tests are kept (beside the test program).
QString mainScreenFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder;
}

// The shared clerk, who besides counts the log-on dialogs and the options
// of the welcome, and keeps a picture of the options.
class ScreenClerk : public ProgramClerk {
public:
    ScreenClerk() : ProgramClerk([this](QWidget* modal, QStringList&) { return seen(modal); }) {
        beforeLogon = [this](TLoginForm*) { ++logonDialogs; };
    }
    int logonDialogs = 0;
    int optionsDialogs = 0;

private:
    // The welcome of a new version: the options, kept as a picture, then
    // left to the clerk's OK.
    bool seen(QWidget* modal) {
        if (auto* options = qobject_cast<TfOptions*>(modal)) {
            ++optionsDialogs;
            options->grab().save(mainScreenFolder() +
                                 QString("options-at-welcome-%1.png").arg(QGuiApplication::platformName()));
        }
        return false;
    }
};

using testing_support::waitFor;

} // namespace

// The program as the clerk meets it: start, the MVA notice, the log-on, each
// window the main window offers, close. The picture of the main window after
// the log-on is kept beside the test program (screens/, one per display
// platform).
TEST(MainWindowScreen, StartNoticeLogonWindowsAndClose) {
    testing_support::TempDataRoot root;
    auto paths = std::make_unique<TQELApplication>(testing_support::programDir() + "/plovan", root.path());
    AppPaths = paths.get();
    HostStandIn host(root.path() + "/host");
    ScopedHostLink link(host);
    WidgetUi screen;
    plat::setUi(&screen);
    ScreenClerk clerk;

    TMainForm::Options options;
    options.demoCompany = true;
    auto form = std::make_unique<TMainForm>(options);
    form->showMaximized();
    ASSERT_TRUE(waitFor([&] { return form->StartupSteps().contains("show: order needed"); }));
    ASSERT_FALSE(clerk.boxes.isEmpty());
    EXPECT_TRUE(clerk.boxes.first().startsWith("Access to the Motor Vehicle Administration (MVA) Mainframe"));
    EXPECT_EQ(clerk.logonDialogs, 1);
    EXPECT_EQ(clerk.optionsDialogs, 1);
    EXPECT_EQ(form->StatusPanel(1)->text(), "CLERK");
    EXPECT_TRUE(form->CompanyCombo->isEnabled());
    EXPECT_EQ(form->CompanyCombo->currentText(), "Demo Motors");

    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QCoreApplication::processEvents();
    const QString picture =
        mainScreenFolder() + QString("main-window-after-logon-%1.png").arg(QGuiApplication::platformName());
    ASSERT_TRUE(form->grab().save(picture));
    EXPECT_GT(QFileInfo(picture).size(), 0);

    // Each window the main window offers: opened and closed when it exists,
    // otherwise reported as not available.
    struct Offer {
        ChildKind kind;
        std::function<bool()> open;
    };
    const QList<Offer> offers = {
        {ChildKind::RegistrationEntry, [] { return MainWindow().ShowRegEntryForm(0); }},
        {ChildKind::InquiryEntry, [] { return MainWindow().ShowInqEntryForm(); }},
        {ChildKind::PurchaseOrders, [] { return MainWindow().ShowPurchaseOrders(false); }},
        {ChildKind::MaintenanceView, [] { return MainWindow().ShowMaintView(0); }},
    };
    for (const Offer& offer : offers) {
        const int boxesBefore = clerk.boxes.size();
        const bool exists = ChildWindowClassOf(offer.kind) != nullptr;
        EXPECT_EQ(offer.open(), exists) << ChildKindCaption(offer.kind).toStdString();
        if (exists) {
            ASSERT_NE(form->ChildWindow(offer.kind), nullptr);
            if (offer.kind == ChildKind::PurchaseOrders) {
                // The order window as the clerk sees it, kept for a look.
                QCoreApplication::processEvents();
                form->grab().save(mainScreenFolder() +
                                  QString("purchase-order-%1.png").arg(QGuiApplication::platformName()));
            }
            EXPECT_TRUE(closeChildWindow(*form, form->ChildWindow(offer.kind)));
            EXPECT_TRUE(waitFor([&] { return form->ChildWindow(offer.kind) == nullptr; }));
        } else {
            ASSERT_GT(clerk.boxes.size(), boxesBefore);
            EXPECT_EQ(clerk.boxes.last(), QString("The window \"%1\" is not available in this installation.")
                                              .arg(ChildKindCaption(offer.kind)));
        }
    }
    EXPECT_EQ(form->OpenChildForms(), 0);

    EXPECT_TRUE(exitProgram(*form));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->MainTimer->isActive());
    form.reset();
    plat::setUi(nullptr);
    db::Database::closeAll();
    AppPaths = nullptr;
}
