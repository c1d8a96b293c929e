#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "host/exchange/HostLink.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/InventoryStateRecords.h"
#include "inventory/TInvChgForm.h"
#include "inventory/TInvListForm.h"
#include "inventory/TInvNewForm.h"
#include "inventory/TVuroInvxForm.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "core/config/TQELIniFile.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "shell/admin/options/SupportPassword.h"
#include "shell/mainwindow/TLoginForm.h"
#include "shell/mainwindow/TMainForm.h"
#include "shell/admin/options/TPasswordDlg.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/mainwindow/WidgetUi.h"
#include "tests/common/TestSupport.h"
#include "tests/support/ProgramClerk.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidgetItem>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString inventoryScreenFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder;
}

QString inventoryPicture(const QString& name) {
    return inventoryScreenFolder() + QString("%1-%2.png").arg(name, QGuiApplication::platformName());
}

using testing_support::waitFor;

// The shared clerk, who hands every dialog of its own to `onDialog`.
class InventoryClerk : public ProgramClerk {
public:
    InventoryClerk()
        : ProgramClerk([this](QWidget* modal, QStringList&) {
              if (qobject_cast<TfOptions*>(modal) || qobject_cast<TdlgPrintWithoutPrinter*>(modal) ||
                  qobject_cast<rpt::ReportPreview*>(modal))
                  return false;
              return onDialog && onDialog(modal);
          }) {}
    std::function<bool(QWidget*)> onDialog;
};

} // namespace

// The inventory as a new user meets it: Ctrl+Alt+V, Root Mode behind the
// support password, a new batch of stickers, the window closed and opened
// again, Missing on five items in Daily Mode, Send Update, close. Pictures
// of the window, the change dialog and the update list are kept beside the
// test program (screens/).
TEST(InventoryScreen, NewBatchMissingItemsAndSendUpdate) {
    testing_support::TempDataRoot root;
    auto paths = std::make_unique<TQELApplication>(testing_support::programDir() + "/plovan", root.path());
    AppPaths = paths.get();
    HostStandIn host(root.path() + "/host");
    ScopedHostLink link(host);
    InventoryStateRecords::Install();
    WidgetUi screen;
    plat::setUi(&screen);
    InventoryClerk clerk;
    clerk.answerYes = "You are choosing to mark a RANGE";

    TMainForm::Options options;
    options.demoCompany = true;
    auto form = std::make_unique<TMainForm>(options);
    form->showMaximized();
    ASSERT_TRUE(waitFor([&] { return form->StartupSteps().contains("show: order needed"); }));

    // Ctrl+Alt+V opens the inventory window: the key goes to the window as
    // the display delivers it, so the shortcut map decides.
    ASSERT_NE(form->Command("actInventory"), nullptr);
    EXPECT_EQ(form->Command("actInventory")->shortcut(), QKeySequence("Ctrl+Alt+V"));
    EXPECT_TRUE(form->Command("actInventory")->isVisible());
    const auto pressCtrlAltV = [&] {
        form->activateWindow();
        QTest::qWait(20);
        QTest::keyClick(form->windowHandle(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    };
    pressCtrlAltV();
    ASSERT_TRUE(waitFor([&] { return form->ChildWindow(ChildKind::InventoryList) != nullptr; }, 3000));
    auto* inv = qobject_cast<TInvListForm*>(form->ChildWindow(ChildKind::InventoryList));
    ASSERT_NE(inv, nullptr);

    // Root Mode: the support password of the day, under the site's own keys.
    ConfigIniFile()->WriteString("APPLICATION", "SupportPasswordKey", "site-support-key");
    ConfigIniFile()->WriteString("APPLICATION", "UserPasswordKey", "site-user-key");
    clerk.onDialog = [](QWidget* modal) {
        if (auto* pw = qobject_cast<TPasswordDlg*>(modal)) {
            QTest::keyClicks(pw->Password,
                             QString::number(SupportPassword::CodeFor(pw->UserID->text(), QDate::currentDate())));
            pw->OKBtn->click();
        }
        return true;
    };
    inv->actEditRootMode->trigger();
    ASSERT_EQ(inv->EditMode(), 2);
    ASSERT_TRUE(inv->NewBtn->isEnabled());

    // New Batch: ten 2027 stickers.
    clerk.onDialog = [](QWidget* modal) {
        if (auto* n = qobject_cast<TInvNewForm*>(modal)) {
            if (n->BegSerial->text().isEmpty() && n->Series->findText("2027 REGISTRATION STICKERS") >= 0 &&
                n->property("done").isNull()) {
                n->Series->setCurrentIndex(n->Series->findText("2027 REGISTRATION STICKERS"));
                QTest::keyClicks(n->BegSerial, "000101");
                QTest::keyClicks(n->EndSerial, "000110");
                QTest::keyClicks(n->BatchCount, "10");
                n->setProperty("done", true);
                n->OkBtn->click();
            } else {
                n->ExitBtn->click();
            }
        }
        return true;
    };
    // The new batch among the demonstration's own stock.
    const auto newBatch = [](TInvListForm* window) -> QTreeWidgetItem* {
        for (int i = 0; i < window->InvMasterGrid->topLevelItemCount(); ++i)
            if (window->InvMasterGrid->topLevelItem(i)->text(1) == "000101-000110")
                return window->InvMasterGrid->topLevelItem(i);
        return nullptr;
    };
    const int batchesBefore = inv->InvMasterGrid->topLevelItemCount();
    inv->NewBtn->click();
    ASSERT_EQ(inv->InvMasterGrid->topLevelItemCount(), batchesBefore + 1);
    ASSERT_TRUE(newBatch(inv));
    ASSERT_TRUE(inv->grab().save(inventoryPicture("inventory-window")));

    // The mode is set once per window: closed and opened again for Daily Mode.
    inv->close();
    ASSERT_TRUE(waitFor([&] { return form->ChildWindow(ChildKind::InventoryList) == nullptr; }, 3000));
    pressCtrlAltV();
    ASSERT_TRUE(waitFor([&] { return form->ChildWindow(ChildKind::InventoryList) != nullptr; }, 3000));
    inv = qobject_cast<TInvListForm*>(form->ChildWindow(ChildKind::InventoryList));
    inv->actEditDailyMode->trigger();
    ASSERT_EQ(inv->EditMode(), 1);
    ASSERT_TRUE(newBatch(inv));
    inv->InvMasterGrid->setCurrentItem(newBatch(inv));
    ASSERT_TRUE(waitFor([&] { return inv->InvDetailGrid->topLevelItemCount() == 10; }));
    for (int r = 0; r < 5; ++r) inv->InvDetailGrid->topLevelItem(r)->setSelected(true);
    bool changeShown = false;
    clerk.onDialog = [&](QWidget* modal) {
        if (auto* c = qobject_cast<TInvChgForm*>(modal)) {
            c->lbStatus->setCurrentRow(TInvChgRules::Missing);
            QTest::qWait(50);
            EXPECT_TRUE(c->grab().save(inventoryPicture("inventory-change-dialog")));
            changeShown = true;
            c->btnOK->click();
        }
        return true;
    };
    inv->ChangeBtn->click();
    EXPECT_TRUE(changeShown);
    EXPECT_EQ(inv->InvDetailGrid->topLevelItem(0)->text(0), "Update");
    EXPECT_EQ(newBatch(inv)->text(2), "5");
    ASSERT_TRUE(inv->SendTransferBtn->isEnabled());

    // Send Update: the stand-in does not know these stickers; the answer shows per range.
    QStringList messages;
    clerk.onDialog = [&](QWidget* modal) {
        if (auto* u = qobject_cast<TVuroInvxForm*>(modal)) {
            if (u->SendBtn->isEnabled() && messages.isEmpty()) {
                u->SendBtn->click();
                for (int i = 0; i < u->MessagesListBox->count(); ++i) messages << u->MessagesListBox->item(i)->text();
                QTest::qWait(50);
                EXPECT_TRUE(u->grab().save(inventoryPicture("inventory-update-list")));
            }
            u->ExitBtn->click();
        }
        return true;
    };
    inv->SendTransferBtn->click();
    EXPECT_EQ(messages, QStringList{"ITEM NOT FOUND"});

    // Closing with changes pending offers the synchronisation (answered by
    // the default button, which opens the list again; the clerk leaves it).
    const int boxesBefore = clerk.boxes.size();
    inv->close();
    ASSERT_TRUE(waitFor([&] { return form->ChildWindow(ChildKind::InventoryList) == nullptr; }, 3000));
    EXPECT_TRUE(waitFor([&] { return clerk.boxes.mid(boxesBefore).contains("Synchronize inventory items now?"); },
                        3000));
    QTest::qWait(100);
    EXPECT_EQ(form->OpenChildForms(), 0);

    form->close();
    form.reset();
    InventoryStateRecords::Uninstall();
    plat::setUi(nullptr);
    db::Database::closeAll();
    AppPaths = nullptr;
}
