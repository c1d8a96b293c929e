// The first start of the program on an empty data root, played at the screen
// with the real event loop: the MVA notice, the log-on with a typed CMF, the
// company set-up the main window opens by itself, then every page of the
// maintenance view and every editor it opens. A picture of each page and
// editor is kept beside the test program (screens/, one per display
// platform); the same test runs on a virtual X display when one can be
// started (see CMakeLists.txt).
#include "core/MainWindowServices.h"
#include "core/forms/controls/TCombo2Box.h"
#include "core/data/TCompany.h"
#include "core/forms/windows/TEditDefaultsForm.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "host/exchange/HostLink.h"
#include "host/standin/HostStandIn.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "shell/admin/maintenance/MaintViewLogic.h"
#include "shell/mainwindow/TLoginForm.h"
#include "shell/mainwindow/TMainForm.h"
#include "shell/admin/maintenance/TfCompMaint.h"
#include "shell/admin/maintenance/TfMaintEditors.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/mainwindow/WidgetUi.h"
#include "tests/common/ListClicks.h"
#include "tests/common/TestSupport.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/CommandKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString maintScreenFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder;
}

// Keeps a picture of `widget` (its window frame when it has one) as
// screens/first-start-<name>-<platform>.png; returns the file.
QString keepPicture(QWidget* widget, const QString& name) {
    const QString file = maintScreenFolder() + QString("first-start-%1-%2.png").arg(name, QGuiApplication::platformName());
    QWidget* shown = widget->parentWidget() && !widget->isWindow() ? widget->parentWidget() : widget;
    EXPECT_TRUE(shown->grab().save(file)) << file.toStdString();
    return file;
}

void maintTypeInto(QLineEdit* edit, const QString& text) {
    ProgramClerk::typeIn(edit, text, false);
}

// The shared clerk, who besides types the company's code into the log-on
// (a first start has no company to offer), sets up the first company in the
// company editor, and closes every other editor after keeping its picture.
class FirstStartClerk : public ProgramClerk {
public:
    FirstStartClerk() : ProgramClerk([this](QWidget* modal, QStringList&) { return answer(modal); }) {
        beforeLogon = [this](TLoginForm* logon) {
            ++logons;
            pictures << keepPicture(logon, "logon");
            if (logon->cbCMF->isEditable())
                maintTypeInto(logon->cbCMF->lineEdit(), "QEL00001");
        };
    }
    QStringList editors; // window titles, in the order they came up
    QStringList pictures;
    int logons = 0;
    bool savedEnabled_ = false;

private:
    bool answer(QWidget* modal) {
        if (auto* options = qobject_cast<TfOptions*>(modal)) {
            // The welcome of a new version opens the options; the clerk's
            // OK keeps them.
            if (!handling_.contains(modal)) {
                handling_ << modal;
                pictures << keepPicture(options, "options-at-welcome");
            }
            return false;
        }
        if (!qobject_cast<TfCompMaint*>(modal) && !qobject_cast<TfRecordMaint*>(modal) &&
            !qobject_cast<TfMaintLienSelect*>(modal) && !qobject_cast<TEditDefaultsForm*>(modal))
            return false;
        // An editor is handled once, after the clerk's timer has returned,
        // so that a message box it opens (a nested event loop) is answered.
        if (handling_.contains(modal))
            return true;
        handling_ << modal;
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, this, [this, target] {
            if (target)
                handleEditor(target);
        });
        return true;
    }
    void handleEditor(QWidget* modal) {
        if (auto* company = qobject_cast<TfCompMaint*>(modal)) {
            editors << company->windowTitle();
            if (company->State().NewMode() && !setUp_) {
                setUp_ = true;
                pictures << keepPicture(company, "company-editor-new");
                maintTypeInto(company->edtName, "First Motors");
                maintTypeInto(company->edtQELCode, "QEL00001");
                maintTypeInto(company->edtAddress1, "1 Main St");
                maintTypeInto(company->edtZip, "21201");
                maintTypeInto(company->edtMVAAccessCode, "12345");
                savedEnabled_ = company->tlbSave->isEnabled();
                QTest::mouseClick(company->tlbSave, Qt::LeftButton);
                pictures << keepPicture(company, "company-editor-saved");
            } else if (!company->State().NewMode()) {
                pictures << keepPicture(company, "company-editor-open");
            }
            QTest::mouseClick(company->tlbExit, Qt::LeftButton);
        } else if (auto* record = qobject_cast<TfRecordMaint*>(modal)) {
            editors << record->windowTitle();
            pictures << keepPicture(record, "editor-" + record->windowTitle().section(' ', 0, 0).toLower());
            QTest::mouseClick(record->tlbExit, Qt::LeftButton);
        } else if (auto* select = qobject_cast<TfMaintLienSelect*>(modal)) {
            editors << select->windowTitle();
            pictures << keepPicture(select, "lien-selection");
            QTest::mouseClick(select->btnExit, Qt::LeftButton);
        } else if (auto* defaults = qobject_cast<TEditDefaultsForm*>(modal)) {
            editors << "Edit Field Defaults";
            pictures << keepPicture(defaults, "defaults-editor");
            QTest::mouseClick(defaults->ExitButton, Qt::LeftButton);
        }
        handling_.removeAll(modal);
    }
    bool setUp_ = false;
    QList<QWidget*> handling_;
};

using testing_support::waitFor;

} // namespace

TEST(MaintScreen, FirstStartSetsUpTheFirstCompanyThenEveryPageAndEditor) {
    testing_support::TempDataRoot root;
    auto paths = std::make_unique<TQELApplication>(testing_support::programDir() + "/plovan", root.path());
    AppPaths = paths.get();
    HostStandIn host(root.path() + "/host");
    host.addUser("QEL00001", "CLERK", "DEMO123", "Jane Clerk");
    ScopedHostLink link(host);
    WidgetUi screen;
    plat::setUi(&screen);
    FirstStartClerk clerk;

    auto form = std::make_unique<TMainForm>(TMainForm::Options{});
    form->showMaximized();
    // Notice, log-on, then the company set-up the main window starts itself.
    ASSERT_TRUE(waitFor([&] { return ActiveCompany && ActiveCompany->CompanyId > 0; }))
        << clerk.boxes.join(" | ").toStdString();
    ASSERT_FALSE(clerk.boxes.isEmpty());
    EXPECT_TRUE(clerk.boxes.first().startsWith("Access to the Motor Vehicle Administration (MVA) Mainframe"));
    EXPECT_EQ(clerk.logons, 1);
    EXPECT_TRUE(clerk.savedEnabled_);
    ASSERT_FALSE(clerk.editors.isEmpty());
    EXPECT_EQ(clerk.editors.first(), "Company Maintenance");

    // The new company is active, has its folder, and the Process page is on.
    EXPECT_EQ(ActiveCompany->CompanyId, 1);
    EXPECT_EQ(ActiveCompany->QelCodeOfId(1), "QEL00001");
    EXPECT_TRUE(QFileInfo(TCompany::FolderOf(1)).isDir());
    ASSERT_TRUE(waitFor([&] { return form->CompanyPagesEnabled(); }));
    ASSERT_NE(form->Command("actProcess"), nullptr);
    EXPECT_TRUE(form->Command("actProcess")->isVisible());
    EXPECT_TRUE(form->Command("actProcess")->isEnabled());
    ASSERT_NE(form->PaneButton("actShowRegList"), nullptr);
    EXPECT_TRUE(form->PaneButton("actShowRegList")->isEnabled());
    EXPECT_EQ(form->CompanyCombo->currentText(), "FIRST MOTORS");
    EXPECT_EQ(form->StatusPanel(1)->text(), "CLERK");
    clerk.pictures << keepPicture(form.get(), "main-window");

    // Every page of the view; an empty page opens its editor at once.
    auto* view = qobject_cast<TfMaintView*>(form->ChildWindow(ChildKind::MaintenanceView));
    ASSERT_NE(view, nullptr);
    const char* const names[] = {"companies", "owners", "lienholders", "insurers", "templates"};
    // Each page's key on the main window (Ctrl+Alt+ the pane's letter).
    const Qt::Key keys[] = {Qt::Key_N, Qt::Key_O, Qt::Key_L, Qt::Key_U, Qt::Key_D};
    // A button of the view's tool bar clicked: its handler runs in a loop of
    // its own (a modal editor), so the click comes from the event loop.
    const auto clickTool = [view](QAction* action) {
        QWidget* button = nullptr;
        for (QToolBar* bar : view->findChildren<QToolBar*>())
            if (QWidget* w = bar->widgetForAction(action)) button = w;
        ASSERT_NE(button, nullptr) << action->objectName().toStdString();
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    };
    for (int page = int(MaintPage::Company); page <= int(MaintPage::DefaultTemplates); ++page) {
        clicks::activate(form.get());
        QTest::keyClick(form->windowHandle(), keys[page], Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(waitFor([&] { return view->Page() == page && !QApplication::activeModalWidget(); }))
            << names[page];
        clerk.pictures << keepPicture(view, QString("view-%1").arg(names[page]));
        // Open the first row's editor where the page has rows; the lienholder
        // page's selection too.
        if (view->lvMaint->model()->rowCount() > 0) {
            QTest::mouseClick(view->lvMaint->viewport(), Qt::LeftButton, Qt::NoModifier,
                              view->lvMaint->visualRect(view->lvMaint->model()->index(0, 0)).center());
            ASSERT_TRUE(waitFor([&] { return view->lvMaint->currentRow() == 0 && view->tbOpen->isEnabled(); }))
                << names[page];
            const int before = clerk.editors.size();
            clickTool(view->tbOpen);
            EXPECT_TRUE(waitFor([&] { return clerk.editors.size() > before && !QApplication::activeModalWidget(); }))
                << names[page];
        }
        if (page == int(MaintPage::Lienholder)) {
            const int before = clerk.editors.size();
            clickTool(view->tbSelect);
            EXPECT_TRUE(waitFor([&] { return clerk.editors.size() > before && !QApplication::activeModalWidget(); }));
        }
    }
    for (const char* title : {"Owner Maintenance", "Lienholder Maintenance", "Insurance Maintenance",
                              "Lienholder Maintenance Selection", "Edit Field Defaults"})
        EXPECT_TRUE(clerk.editors.contains(title)) << title << " in " << clerk.editors.join(", ").toStdString();
    for (const QString& picture : clerk.pictures)
        EXPECT_GT(QFileInfo(picture).size(), 0) << picture.toStdString();

    EXPECT_TRUE(closeChildWindow(*form, view));
    EXPECT_TRUE(waitFor([&] { return form->ChildWindow(ChildKind::MaintenanceView) == nullptr; }));
    EXPECT_TRUE(exitProgram(*form));
    form.reset();
    plat::setUi(nullptr);
    db::Database::closeAll();
    AppPaths = nullptr;
}
