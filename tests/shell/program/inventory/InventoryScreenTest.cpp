#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "host/exchange/HostLink.h"
#include "host/standin/HostStandIn.h"
#include "host/standin/InventoryStateRecords.h"
#include "inventory/windows/TInvChgForm.h"
#include "inventory/windows/TInvListForm.h"
#include "inventory/windows/TVuroInvxForm.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "core/config/TQELIniFile.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "shell/mainwindow/TLoginForm.h"
#include "shell/mainwindow/TMainForm.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/mainwindow/WidgetUi.h"
#include "tests/common/ListClicks.h"
#include "tests/common/TestSupport.h"
#include "tests/support/InventoryWindowKeys.h"
#include "tests/support/ListRows.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/CommandKeys.h"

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
#include <QAbstractItemView>
#include <QMenu>
#include <QTest>
#include "core/forms/controls/TQELListView.h"
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

QString inventoryScreenFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder;
}

QString inventoryPicture(const QString& name) {
    return inventoryScreenFolder() + QString("%1-%2.png").arg(name, QGuiApplication::platformName());
}

using testing_support::settle;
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
        clicks::activate(form.get());
        QTest::keyClick(form->windowHandle(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    };
    pressCtrlAltV();
    ASSERT_TRUE(waitFor([&] { return form->ChildWindow(ChildKind::InventoryList) != nullptr; }));
    auto* inv = qobject_cast<TInvListForm*>(form->ChildWindow(ChildKind::InventoryList));
    ASSERT_NE(inv, nullptr);

    // Root Mode: the support password of the day, under the site's own keys.
    support_password::setUpSiteKeys();
    std::optional<inventory_keys::NewBatch> batch;
    clerk.onDialog = [&batch](QWidget* modal) {
        return support_password::answer(modal) || inventory_keys::answerNewInventory(modal, batch);
    };
    ASSERT_NO_FATAL_FAILURE(inventory_keys::chooseEditMode(*inv, inv->actEditRootMode, TInvListForm::RootMode));
    ASSERT_EQ(inv->EditMode(), 2);
    ASSERT_TRUE(inv->NewBtn->isEnabled());

    // New Batch: ten 2027 stickers, among the demonstration's own stock.
    const auto newBatch = [](TInvListForm* window) { return inventory_keys::batchRow(*window, "000101-000110"); };
    const int batchesBefore = inv->InvMasterGrid->rows()->rowCount();
    ASSERT_TRUE(inventory_keys::addBatch(*inv, batch, {"2027 REGISTRATION STICKERS", "000101", "000110", "10"}))
        << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(inv->InvMasterGrid->rows()->rowCount(), batchesBefore + 1);
    ASSERT_GE(newBatch(inv), 0);
    ASSERT_TRUE(inv->grab().save(inventoryPicture("inventory-window")));

    // The mode is set once per window: closed and opened again for Daily Mode.
    QTest::mouseClick(inv->ExitBtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return form->ChildWindow(ChildKind::InventoryList) == nullptr; }));
    pressCtrlAltV();
    ASSERT_TRUE(waitFor([&] { return form->ChildWindow(ChildKind::InventoryList) != nullptr; }));
    inv = qobject_cast<TInvListForm*>(form->ChildWindow(ChildKind::InventoryList));
    ASSERT_NO_FATAL_FAILURE(inventory_keys::chooseEditMode(*inv, inv->actEditDailyMode, TInvListForm::DailyMode));
    ASSERT_EQ(inv->EditMode(), 1);
    ASSERT_GE(newBatch(inv), 0);
    // The batch's row clicked; its first five items picked, the fifth with Shift.
    ASSERT_TRUE(list_rows::clickRow(inv->InvMasterGrid, newBatch(inv)));
    ASSERT_TRUE(waitFor([&] { return inv->InvDetailGrid->rows()->rowCount() == 10; }));
    ASSERT_TRUE(list_rows::clickRow(inv->InvDetailGrid, 0));
    ASSERT_TRUE(list_rows::clickRow(inv->InvDetailGrid, 4, Qt::ShiftModifier));
    ASSERT_EQ(inv->InvDetailGrid->selectedRowNumbers().size(), 5);
    bool changeShown = false;
    clerk.onDialog = [&](QWidget* modal) {
        if (auto* c = qobject_cast<TInvChgForm*>(modal)) {
            QListWidgetItem* missing = c->lbStatus->item(TInvChgRules::Missing);
            QTest::mouseClick(c->lbStatus->viewport(), Qt::LeftButton, Qt::NoModifier,
                              c->lbStatus->visualItemRect(missing).center());
            QCoreApplication::processEvents();
            EXPECT_TRUE(c->grab().save(inventoryPicture("inventory-change-dialog")));
            changeShown = true;
            QTest::mouseClick(c->btnOK, Qt::LeftButton);
        }
        return true;
    };
    QTest::mouseClick(inv->ChangeBtn, Qt::LeftButton);
    EXPECT_TRUE(changeShown);
    EXPECT_EQ(inv->InvDetailGrid->rows()->text(0, 0), "Update");
    EXPECT_EQ(inv->InvMasterGrid->rows()->text(newBatch(inv), 2), "5");
    ASSERT_TRUE(inv->SendTransferBtn->isEnabled());

    // Send Update: the stand-in does not know these stickers; the answer shows per range.
    QStringList messages;
    clerk.onDialog = [&](QWidget* modal) {
        if (auto* u = qobject_cast<TVuroInvxForm*>(modal)) {
            if (u->SendBtn->isEnabled() && messages.isEmpty()) {
                QTest::mouseClick(u->SendBtn, Qt::LeftButton);
                for (int i = 0; i < u->MessagesListBox->count(); ++i) messages << u->MessagesListBox->item(i)->text();
                QCoreApplication::processEvents();
                EXPECT_TRUE(u->grab().save(inventoryPicture("inventory-update-list")));
            }
            QTest::mouseClick(u->ExitBtn, Qt::LeftButton);
        }
        return true;
    };
    QTest::mouseClick(inv->SendTransferBtn, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"ITEM NOT FOUND"});

    // Closing with changes pending offers the synchronisation (answered by
    // the default button, which opens the list again; the clerk leaves it).
    const int boxesBefore = clerk.boxes.size();
    QTest::mouseClick(inv->ExitBtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return form->ChildWindow(ChildKind::InventoryList) == nullptr; }));
    EXPECT_TRUE(waitFor([&] { return clerk.boxes.mid(boxesBefore).contains("Synchronize inventory items now?"); },
                        3000));
    ASSERT_TRUE(settle());
    EXPECT_EQ(form->OpenChildForms(), 0);

    EXPECT_TRUE(exitProgram(*form));
    form.reset();
    InventoryStateRecords::Uninstall();
    plat::setUi(nullptr);
    db::Database::closeAll();
    AppPaths = nullptr;
}
