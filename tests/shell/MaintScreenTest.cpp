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
#include "tests/common/TestSupport.h"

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
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Plays the clerk at the screen: answers message boxes with their default
// button, logs on with a typed CMF, sets up the first company in the company
// editor, and closes every other editor after keeping its picture.
class FirstStartClerk : public QObject {
public:
    FirstStartClerk() {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] { act(); });
        timer_.start();
    }
    QStringList boxes;
    QStringList editors; // window titles, in the order they came up
    QStringList pictures;
    int logons = 0;

private:
    void act() {
        // Each dialog is handled once, after this timer slot has returned, so
        // that a message box it opens (a nested event loop) is answered here.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || handling_.contains(modal))
            return;
        handling_ << modal;
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, this, [this, target] {
            if (target)
                handle(target);
            handling_.removeAll(target.data());
        });
    }
    void handle(QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            QAbstractButton* button = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
            if (button)
                button->click();
            else
                box->accept();
        } else if (auto* logon = qobject_cast<TLoginForm*>(modal)) {
            ++logons;
            pictures << keepPicture(logon, "logon");
            if (logon->cbCMF->isEditable())
                maintTypeInto(logon->cbCMF->lineEdit(), "QEL00001");
            maintTypeInto(logon->edtUserId, "CLERK");
            maintTypeInto(logon->edtPassword, "DEMO123");
            QTest::keyClick(logon->edtPassword, Qt::Key_Return);
        } else if (auto* options = qobject_cast<TfOptions*>(modal)) {
            // The welcome of a new version opens the options; OK keeps them.
            pictures << keepPicture(options, "options-at-welcome");
            options->btnOK->setFocus();
            QTest::keyClick(options->btnOK, Qt::Key_Return);
        } else if (auto* company = qobject_cast<TfCompMaint*>(modal)) {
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
    }

public:
    bool savedEnabled_ = false;

private:
    bool setUp_ = false;
    QList<QWidget*> handling_;
    QTimer timer_;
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
    QTest::qWait(50);
    clerk.pictures << keepPicture(form.get(), "main-window");

    // Every page of the view; an empty page opens its editor at once.
    auto* view = qobject_cast<TfMaintView*>(form->ChildWindow(ChildKind::MaintenanceView));
    ASSERT_NE(view, nullptr);
    const char* const names[] = {"companies", "owners", "lienholders", "insurers", "templates"};
    for (int page = int(MaintPage::Company); page <= int(MaintPage::DefaultTemplates); ++page) {
        ASSERT_TRUE(MainWindow().ShowMaintView(page));
        ASSERT_TRUE(waitFor([&] { return view->Page() == page && !QApplication::activeModalWidget(); }));
        QTest::qWait(20);
        clerk.pictures << keepPicture(view, QString("view-%1").arg(names[page]));
        // Open the first row's editor where the page has rows; the lienholder
        // page's selection too.
        if (view->lvMaint->topLevelItemCount() > 0) {
            view->lvMaint->setCurrentItem(view->lvMaint->topLevelItem(0));
            const int before = clerk.editors.size();
            QTimer::singleShot(0, view, [view] { view->OpenClick(); });
            EXPECT_TRUE(waitFor([&] { return clerk.editors.size() > before && !QApplication::activeModalWidget(); }))
                << names[page];
        }
        if (page == int(MaintPage::Lienholder)) {
            const int before = clerk.editors.size();
            QTimer::singleShot(0, view, [view] { view->SelectClick(); });
            EXPECT_TRUE(waitFor([&] { return clerk.editors.size() > before && !QApplication::activeModalWidget(); }));
        }
    }
    for (const char* title : {"Owner Maintenance", "Lienholder Maintenance", "Insurance Maintenance",
                              "Lienholder Maintenance Selection", "Edit Field Defaults"})
        EXPECT_TRUE(clerk.editors.contains(title)) << title << " in " << clerk.editors.join(", ").toStdString();
    for (const QString& picture : clerk.pictures)
        EXPECT_GT(QFileInfo(picture).size(), 0) << picture.toStdString();

    view->close();
    EXPECT_TRUE(waitFor([&] { return form->ChildWindow(ChildKind::MaintenanceView) == nullptr; }));
    form->close();
    form.reset();
    plat::setUi(nullptr);
    db::Database::closeAll();
    AppPaths = nullptr;
}
