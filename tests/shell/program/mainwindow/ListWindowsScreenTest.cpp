// The list windows of the running program at 1366 x 768, each with at least
// eight rows of realistic length: the main window, the maintenance view's
// five pages, the bundle window, the inventory window, the purchase-order
// window's four sheets, the status-update list, the received transfers, the
// Missing / Damaged dialog, the inventory reports dialog, the inquiry list,
// the accounting list and the posting template editors; the purchase-order
// sheets are opened with the clerk's Alt keys, and the receiving sheet shows
// an order of nine shipped lines. Every one must show each column (caption
// and widest cell) whole and inside the list as it opens, each button
// caption whole, and stand inside the main window's work area.
// A picture of each is kept beside the test program (screens/lists-*.png).
#include "core/CommandTargets.h"
#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "core/forms/controls/ColumnFit.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "dealer/accounting/TdmdAI.h"
#include "dealer/accounting/TfrmAIPostTmpltDef.h"
#include "dealer/options/TfraAcctOptions.h"
#include "host/standin/HostStore.h"
#include "host/standin/InventoryStateRecords.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "inventory/orders/PoCreateModel.h"
#include "inventory/stock/TInvDM.h"
#include "inventory/windows/TInvListForm.h"
#include "inventory/windows/TVuroInvxForm.h"
#include "inventory/windows/TfrmPoMain.h"
#include "platform/db/Database.h"
#include "printing/dealerinventory/TfrmDealerInvRpt.h"
#include "shell/admin/maintenance/TfMaintView.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/daily/TBundleForm.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <gtest/gtest.h>
#include <string>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;
using testing_support::settle;

namespace {

QString listScreenFile(const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder + QString("lists-%1-%2.png").arg(name, QGuiApplication::platformName());
}

QHeaderView* headerOf(QAbstractItemView* view) {
    if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->header();
    if (auto* table = qobject_cast<QTableView*>(view)) return table->horizontalHeader();
    return nullptr;
}

// Every shown list column at least as wide as its caption and widest cell,
// every shown button as wide as its caption needs; the picture kept.
void expectWhole(QWidget* window, const QString& name, int minimumRows = 8) {
    SCOPED_TRACE(name.toStdString());
    settle(); // the refits the last step posted
    int listed = 0;
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        QHeaderView* header = headerOf(view);
        if (!view->isVisible() || !header) continue;
        listed = std::max(listed, view->model() ? view->model()->rowCount() : 0);
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c)) continue;
            const std::string column = view->objectName().toStdString() + " column " + std::to_string(c) + " \"" +
                                       view->model()->headerData(c, Qt::Horizontal).toString().toStdString() + "\"";
            EXPECT_GE(header->sectionSize(c), ColumnFit::NeededWidth(view, c)) << column;
            // Inside the list as it opens, not scrolled out of sight past
            // its right edge.
            const int left = header->sectionViewportPosition(c);
            EXPECT_TRUE(left >= 0 && left + header->sectionSize(c) <= view->viewport()->width())
                << column << " stands at " << left << " to " << left + header->sectionSize(c) << " of a list "
                << view->viewport()->width() << " wide";
        }
    }
    if (minimumRows > 0) {
        EXPECT_GE(listed, minimumRows);
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) continue;
        EXPECT_GE(button->width(), button->sizeHint().width())
            << button->objectName().toStdString() << " \"" << button->text().toStdString() << "\"";
    }
    EXPECT_TRUE(window->grab().save(listScreenFile(name)));
}

// A child window of the main window: inside its work area.
void expectInWorkArea(TMainForm& form, QWidget* window) {
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_TRUE(frame);
    const QRect area = frame->mdiArea()->viewport()->rect();
    EXPECT_TRUE(area.contains(frame->geometry())) << window->objectName().toStdString();
    EXPECT_TRUE(frame->isMaximized()) << window->objectName().toStdString();
}

// A dialog over the main window: inside the main window.
void expectOverMainWindow(TMainForm& form, QWidget* dialog) {
    const QRect main(form.mapToGlobal(QPoint(0, 0)), form.size());
    const QRect shown(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
    EXPECT_TRUE(main.contains(shown)) << dialog->objectName().toStdString();
}

// The clerk's Alt+letter with the focus in `window`, a child of the main
// window in front: where the focus is elsewhere, the clerk tabs into the
// window first.
void pressAlt(TMainForm& form, QWidget* window, Qt::Key letter) {
    const auto noBox = [](const char* step) {
        testing_support::waitForStep(
            step, [] { return !QApplication::activeModalWidget(); }, 5000);
    };
    noBox("the last message read before the Alt key");
    clicks::activate(&form);
    const auto inWindow = [window] {
        QWidget* focused = QApplication::focusWidget();
        return focused && focused->isVisible() && window->isAncestorOf(focused);
    };
    for (int tab = 0; tab < 100 && !inWindow(); ++tab) {
        QWidget* focused = QApplication::focusWidget();
        pressAsClerk(focused ? focused : &form, Qt::Key_Tab);
    }
    EXPECT_TRUE(inWindow()) << "Tab did not bring the focus into " << window->objectName().toStdString();
    QTest::keyClick(form.windowHandle(), letter, Qt::AltModifier);
    settle();
    noBox("the message of the Alt key read");
}

QWidget* child(TMainForm& form, ChildKind kind, const char* command) {
    typeCommandKey(form, QString::fromLatin1(command));
    if (!testing_support::waitForStep(std::string("the window of ") + command + " shown by its key", [&] {
            return form.ChildWindow(kind) && form.ChildWindow(kind)->isVisible();
        }))
        return nullptr;
    settle();
    return form.ChildWindow(kind);
}

// Closes a child window as the clerk does and waits until it is gone: the
// window and its frame are deleted from the event loop, and a closed window
// still there when the next one opens takes the focus back into itself, so
// the next window's Alt keys would go nowhere.
bool closeChild(TMainForm& form, ChildKind kind) {
    QWidget* window = form.ChildWindow(kind);
    if (!window) {
        ADD_FAILURE() << "no such child window to close";
        return false;
    }
    const std::string closed = testing_support::describedWidget(window) + " gone after its close";
    if (!closeChildWindow(form, window)) return false;
    return testing_support::waitForStep(
        closed, [&] { return form.ChildWindow(kind) == nullptr; }, 15000);
}

// ---- the data: eight or more rows of everything, of realistic length ------------------------------

void seedCompanies() {
    db::Database& data = db::Database::atPath(AppPaths->DataDir);
    // Names of the table's full width (30 characters).
    const char* names[] = {"CHESAPEAKE BAY AUTOMOTIVE GRP", "ANNAPOLIS MOTOR CARS OF MARYLD",
                           "FREDERICK COUNTY TRUCK & TRLR", "EASTERN SHORE CHEVROLET BUICK",
                           "HAGERSTOWN IMPORTS", "OCEAN CITY PRE-OWNED SUPERSTOR",
                           "PRINCE GEORGES CO FLEET SALES", "WESTMINSTER CHRYSLER DODGE JE"};
    for (int i = 0; i < 8; ++i)
        data.execSql("insert into Company (CompanyId, CompType, QELCode, DMVLicense, Name1, City, State, CompL2) "
                     "values (?, 'D', ?, ?, ?, 'SILVER SPRING', 'MD', ?)",
                     {10 + i, QString("QEL%1").arg(40010 + i), QString("MVA%1").arg(771230 + i), names[i],
                      QString("title.clerk%1@dealership-example.com").arg(i)});
}

void seedOwners() {
    db::Database& data = db::Database::atPath(AppPaths->DataDir);
    for (int i = 0; i < 9; ++i)
        data.execSql("insert into Owner (Id, Name, CustomerId, Address, City, State, ZIP) values (?, ?, ?, ?, ?, "
                     "'MD', '20904')",
                     {100 + i, QString("WASHINGTON-MONTGOMERY, ELIZABETH %1").arg(QChar('A' + i)),
                      QString("W252%1").arg(i), QString("%1 NEW HAMPSHIRE AVE APT 12").arg(11000 + i),
                      "SILVER SPRING"});
}

void seedLiensAndTemplates() {
    db::Database& data = db::Database::atPath(AppPaths->DataDir);
    data.execSql("update Lien set Private = 1 where rowid in (select rowid from Lien order by rowid limit 9)");
    for (int i = 0; i < 8; ++i)
        db::Database::dbCompany().execSql("insert into DefTemplate (Description) values (?)",
                                          {QString("USED VEHICLE TRADE-IN WITH LIEN PAYOFF %1").arg(i + 1)});
}

// The plate and sticker series of the stock, the orders and the shipment.
const QList<int> kListPlateSeries{1, 2, 3, 5, 6, 8, 9, 40, 41};

QString listSeriesTag(int series) {
    return db::Database::dbBase()
        .scalar("select IvTagCode from IvSelect where IvSelectIdCode = ?", {series})
        .toString();
}

void seedInventory() {
    db::Database& inv = db::Database::inventory();
    if (inv.scalar("select count(*) from Stations").toInt() == 0)
        inv.execSql("insert into Stations (IvStationIdCode, Name, IvTerminalId) values (1, 'FRONT COUNTER', 'T1')");
    const QList<int>& plateSeries = kListPlateSeries;
    int n = 0;
    TInvDM stock;
    for (int series : plateSeries) {
        const QString low = QString("%1AA0001").arg(++n), high = QString("%1AA0500").arg(n);
        stock.AddSeriesBatch(series, low, high, 500);
    }
    // Items waiting for the host, in nine ranges.
    inv.execSql("update IvDetail set IvStat = 'N', IvPoliceID = 'M', IvOrigStat = 'A' where IvSerial in "
                "('1AA0003', '1AA0007', '1AA0011', '1AA0015', '2AA0003', '2AA0009', '3AA0004', '3AA0100', "
                "'5AA0450')");
    // Order lines on four orders and stock levels of nine series.
    for (int i = 0; i < 9; ++i) {
        const QVariantList series{
            db::Database::dbBase().scalar("select IvTagCode from IvSelect where IvSelectIdCode = ?", {plateSeries[i]}),
            db::Database::dbBase().scalar("select IvDescription from IvSelect where IvSelectIdCode = ?",
                                          {plateSeries[i]})};
        inv.execSql("insert into VuroPos (IvPoNumber, IvPoOrderDate, IvTagCode, IvDescription, IvCount, "
                    "IvDMVPoNumber) values (?, '20260302', ?, ?, ?, ?)",
                    {10000001 + i % 4, series.value(0), series.value(1), 100 * (i + 1), 500001 + i % 4});
        inv.execSql("insert into VuroInvPos (IvTagCode, IvDescription, IvMinLevel, IvMaxLevel, IvStandardPack) "
                    "values (?, ?, 50, 500, 25)",
                    {series.value(0), series.value(1)});
    }
}

// The state's order 10000009 for this station, every one of its nine lines
// shipped in one range of 500: the receiving sheet brings it in.
void seedShippedOrder(HostStore& store) {
    QList<InventoryStateRecords::OrderLine> lines;
    for (int series : kListPlateSeries)
        lines << InventoryStateRecords::OrderLine{listSeriesTag(series), 500, 0, {}, {}, 0};
    InventoryStateRecords::SeedOrder(store, "DEMO0001", "10000009", InvDM->TerminalId(), lines, QDate(2026, 3, 9),
                                     "500009");
    for (int i = 0; i < kListPlateSeries.size(); ++i)
        InventoryStateRecords::SeedShipment(store, "DEMO0001", "10000009", listSeriesTag(kListPlateSeries[i]),
                                            QString("%1AB0501").arg(i + 1), QString("%1AB1000").arg(i + 1), 500);
}

void seedAccounting() {
    db::Database& d = db::Database::dbCompany();
    for (int i = 0; i < 9; ++i)
        d.execSql("insert into AIPostStatus (VoucherSeqDate, Reference, SourceCo, VoucherDate, TransactionDate, "
                  "TransactionID, DebitAmount, CreditAmount, Status, ErrorCount, ErrorMessage) values (?, ?, '2', ?, "
                  "?, ?, ?, ?, ?, ?, ?)",
                  {QString("2026030%1").arg(i + 1), QString("T0302202%1R").arg(i), QString("03/0%1/2026").arg(i + 1),
                   QString("03/0%1/2026").arg(i + 1), QString("TXN-2026-03-0%1-0001").arg(i + 1),
                   "12,345.67", "12,345.67", i % 3 ? "Posted" : "Error", i % 3 ? 0 : 1,
                   i % 3 ? QString() : QString("Account 2000 is closed for posting in company 02")});
    // A day whose cut attempt may have left an entry open: the note, then
    // the dealer system's own words, past the 500 characters a cell shows.
    d.execSql("UPDATE AIPostStatus SET ErrorMessage = ? WHERE VoucherSeqDate = '20260304'",
              {QString("A journal entry of 03/04/2026 may be open on the DMS from the attempt of 03/04/2026 at "
                       "00:04:36: that attempt sent the Journal Entry Header and no answer is recorded, so the DMS "
                       "never named the entry and it cannot be removed from here. Look for it on the DMS and remove "
                       "it there.\r\rAccount 2000 is closed for posting in company 02. Account 4100 needs a "
                       "control number for every line of the entry. Account 6010 is not open for the accounting "
                       "date 03/04/2026; post the day again once the DMS accepts all three accounts.")});
}

// The accounting list's longest message wraps in its column: every column
// and its heading stand inside the window (no sideways scrolling), the
// "Error Message" heading last, and the message's row is as tall as its lines.
void expectMessagesInsideTheWindow(QWidget* accounting) {
    auto* grid = accounting->findChild<QTableView*>("dbgAccountingList");
    ASSERT_TRUE(grid);
    const QHeaderView* header = grid->horizontalHeader();
    const int last = header->count() - 1;
    EXPECT_EQ(grid->model()->headerData(last, Qt::Horizontal).toString(), "Error Message");
    EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last), grid->viewport()->width());
    EXPECT_EQ(header->offset(), 0);
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    int tallest = 0;
    for (int row = 0; row < grid->model()->rowCount(); ++row) tallest = std::max(tallest, grid->rowHeight(row));
    EXPECT_GE(tallest, 4 * grid->fontMetrics().height());
}

void seedInquiries() {
    db::Database& d = db::Database::dbCompany();
    for (int i = 0; i < 9; ++i)
        d.execSql("insert into Inquiry (Reference, VINReq, TitleReq, TransferOption) values (?, ?, ?, ?)",
                  {QString("Q%1").arg(7000001 + i), i % 2 ? QString() : QString("1FTEW1EP5MFA1234%1").arg(i),
                   i % 2 ? QString("MD1903451%1").arg(i) : QString(), i % 2 ? "Y" : "N"});
}

void seedBundles() {
    const QString printer = db::Database::dbCompany().path() + "/Printer/";
    QDir().mkpath(printer);
    for (int i = 0; i < 9; ++i) {
        QFile f(printer + QDate(2026, 3, 1).addDays(i).toString("yyyyMMdd") + (i % 2 ? "Complete.rpt" : "EFT.rpt"));
        f.open(QIODevice::WriteOnly);
    }
}

} // namespace

TEST(ListWindowsScreen, EveryListShowsItsRowsWholeAt1366x768) {
    QStringList seen;
    bool updateListLeft = false;
    TMainForm* mainWindow = nullptr;
    bool toDefinitions = false; // the next options dialog leads to the posting elements
    ProgramClerk clerk([&seen, &updateListLeft, &mainWindow, &toDefinitions](QWidget* modal, QStringList&) {
        const QString name = modal->objectName();
        // The options' accounting page: Posting Template Definitions, Update
        // (the elements' editor comes up), then the options left with Cancel;
        // from a timer of its own, so that the clerk answers the editor.
        auto* options = qobject_cast<TfOptions*>(modal);
        // Left to its answer while that is under way (its keys let the
        // clerk's ticks in).
        if (options && options->property("clerkAnswering").toBool())
            return true;
        if (options && toDefinitions) {
            toDefinitions = false;
            ProgramClerk::FirstAsked(options);
            QPointer<TfOptions> alive(options);
            QTimer::singleShot(0, options, [alive] {
                auto* accounting = alive->findChild<TfraAcctOptions*>();
                ASSERT_TRUE(accounting) << "the options have no accounting page";
                ASSERT_TRUE(printer_clicks::arrowToTab(alive->pcOptions, accounting))
                    << "the arrow keys did not reach the accounting page";
                clicks::clickButton(accounting->rbPostingTemplateDefinitions);
                ASSERT_TRUE(waitFor([accounting] { return accounting->btnDefinePostingTemplate->isEnabled(); }));
                clicks::clickButton(accounting->btnDefinePostingTemplate);
                if (alive)
                    clicks::clickButton(alive->btnCancel);
            });
            return true;
        }
        if (auto* definitions = dynamic_cast<TfrmAIPostTmpltDef*>(modal)) {
            if (!seen.contains("posting-elements")) {
                seen << "posting-elements";
                expectWhole(definitions, "posting-elements");
            }
            clicks::press(definitions, Qt::Key_Escape);
            return true;
        }
        if (auto* bundle = dynamic_cast<TBundleForm*>(modal)) {
            if (!seen.contains("bundle")) {
                seen << "bundle";
                expectWhole(bundle, "bundle", 0);
                EXPECT_GE(bundle->ReportList->count(), 8);
            }
            clicks::clickButton(bundle->ExitBtn);
            return true;
        }
        // Closing the inventory window offers the status-update list of its
        // nine waiting items: looked at, and left unsent.
        if (auto* update = qobject_cast<TVuroInvxForm*>(modal)) {
            if (!seen.contains("status-update")) {
                seen << "status-update";
                expectWhole(update, "status-update");
                if (mainWindow)
                    expectOverMainWindow(*mainWindow, update);
            }
            clicks::clickButton(update->ExitBtn);
            updateListLeft = true;
            return true;
        }
        if (auto* reports = qobject_cast<TfrmDealerInvRpt*>(modal)) {
            if (!seen.contains("inventory-reports")) {
                seen << "inventory-reports";
                expectWhole(reports, "inventory-reports", 0);
            }
            clicks::clickButton(reports->RptExitBtn);
            return true;
        }
        return false;
    });
    // The bundle window's command as the program registers it at start-up.
    RegisterBundleCommand();
    RunningProgram program;
    // The rows of every list are fixture data, written before the program
    // starts as earlier days left them (this test is about how they show).
    ASSERT_TRUE(program.startAfter([] {
        seedCompanies();
        seedOwners();
        seedLiensAndTemplates();
        seedInventory();
        seedAccounting();
        seedInquiries();
        seedBundles();
    }));
    TMainForm& form = program.form();
    mainWindow = &form;
    ASSERT_TRUE(settle());
    ASSERT_NE(InvDM, nullptr);
    seedShippedOrder(program.host().store());

    // Maintenance view, page by page.
    const char* pages[] = {"maint-companies", "maint-owners", "maint-liens", "maint-insurers", "maint-templates"};
    const char* pageCommands[] = {"actCompanyMaint", "actOwnerMaint", "actLienMaint", "actInsMaint",
                                  "actDefineDefaults"};
    for (int page = 0; page < 5; ++page) {
        typeCommandKey(form, QString::fromLatin1(pageCommands[page]));
        ASSERT_TRUE(waitFor([&] {
            auto* shown = qobject_cast<TfMaintView*>(form.ChildWindow(ChildKind::MaintenanceView));
            return shown && shown->Page() == page && !QApplication::activeModalWidget();
        })) << pages[page];
        QWidget* view = form.ChildWindow(ChildKind::MaintenanceView);
        ASSERT_TRUE(settle());
        expectInWorkArea(form, view);
        expectWhole(view, pages[page]);
    }
    ASSERT_TRUE(closeChild(form, ChildKind::MaintenanceView));

    // Inventory window with nine batches of 500 plates.
    QWidget* inventory = child(form, ChildKind::InventoryList, "actInventory");
    ASSERT_TRUE(inventory);
    expectInWorkArea(form, inventory);
    expectWhole(inventory, "inventory");
    expectWhole(&form, "main-window-inventory", 0);
    // Closing offers the waiting items (the question, then the update list
    // the clerk leaves): over, and the window gone, before the next window
    // is worked with.
    ASSERT_TRUE(closeChild(form, ChildKind::InventoryList)) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return updateListLeft && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString();

    // Purchase orders: the four sheets, opened and left with the keys.
    auto* po = qobject_cast<TfrmPoMain*>(child(form, ChildKind::PurchaseOrders, "actPurchaseOrder"));
    ASSERT_TRUE(po);
    expectInWorkArea(form, po);
    // A sheet, or the main tool bar after a sheet's Exit.
    const auto sheetShown = [](QWidget* shown) {
        return testing_support::waitForStep(
            testing_support::describedWidget(shown) + " shown", [shown] { return shown->isVisible(); },
            15000);
    };
    pressAlt(form, po, Qt::Key_V);
    ASSERT_TRUE(sheetShown(po->ViewPoSheet));
    expectWhole(po, "po-view", 2);
    pressAlt(form, po, Qt::Key_X);
    ASSERT_TRUE(sheetShown(po->PoToolBar));
    pressAlt(form, po, Qt::Key_M);
    ASSERT_TRUE(sheetShown(po->MaintainLevelsSheet));
    expectWhole(po, "po-levels");
    pressAlt(form, po, Qt::Key_X);
    ASSERT_TRUE(sheetShown(po->PoToolBar));
    pressAlt(form, po, Qt::Key_C);
    ASSERT_TRUE(sheetShown(po->CreatePoSheet));
    // The create sheet's View All and Exit are not reached by Alt+V and
    // Alt+X while its order-line grid has the focus: the clerk clicks them.
    // View All lists every series and says so in a box the clerk answers.
    const qsizetype boxesBefore = clerk.boxes.size();
    clicks::clickButton(po->CreatePoSheet->CreatePoViewAllToolBar);
    ASSERT_TRUE(waitFor([&clerk, boxesBefore] {
        return clerk.boxes.mid(boxesBefore).contains(PoCreateModel::NewDoneText) && !QApplication::activeModalWidget();
    })) << clerk.boxes.join('|').toStdString();
    expectWhole(po, "po-create");
    clicks::clickButton(po->CreatePoSheet->CreatePoExitToolBar);
    ASSERT_TRUE(sheetShown(po->PoToolBar));
    // Receiving brings the shipped order in from the host; the clerk picks
    // it by its state order number.
    pressAlt(form, po, Qt::Key_R);
    ASSERT_TRUE(sheetShown(po->ReceivePoSheet));
    ASSERT_TRUE(waitFor([po] { return po->ReceivePoSheet->mcbReceivePONum->findText("500009") >= 0; }))
        << clerk.boxes.join('|').toStdString();
    clicks::clickInto(po->ReceivePoSheet->mcbReceivePONum);
    typeAsClerk(po->ReceivePoSheet->mcbReceivePONum, "500009");
    ASSERT_EQ(po->ReceivePoSheet->mcbReceivePONum->currentText(), "500009");
    ASSERT_TRUE(waitFor([po] { return po->ReceivePoSheet->dbgReceiveOrderLines->model()->rowCount() >= 9; }));
    expectWhole(po, "po-receive");
    pressAlt(form, po, Qt::Key_X);
    ASSERT_TRUE(sheetShown(po->PoToolBar));
    ASSERT_TRUE(closeChild(form, ChildKind::PurchaseOrders));

    // Inquiry and accounting lists, the bundle and the inventory reports.
    QWidget* inquiries = child(form, ChildKind::InquiryList, "actShowInqList");
    ASSERT_TRUE(inquiries);
    expectWhole(inquiries, "inquiries");
    ASSERT_TRUE(closeChild(form, ChildKind::InquiryList));
    QWidget* accounting = child(form, ChildKind::AccountingList, "actAccounting");
    ASSERT_TRUE(accounting);
    expectInWorkArea(form, accounting);
    expectWhole(accounting, "accounting");
    expectMessagesInsideTheWindow(accounting);
    ASSERT_TRUE(closeChild(form, ChildKind::AccountingList));
    typeCommandKey(form, "actBundleReports");
    typeCommandKey(form, "actInventoryReports");
    EXPECT_EQ(seen, (QStringList{"status-update", "bundle", "inventory-reports"}));

    // The posting elements' editor, reached from the options' accounting page.
    toDefinitions = true;
    printer_clicks::openOptions(form);
    ASSERT_TRUE(waitFor([] { return !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(seen.contains("posting-elements")) << seen.join(',').toStdString();
    EXPECT_TRUE(clerk.boxes.filter("rror").isEmpty()) << clerk.boxes.join('|').toStdString();
    RegisterCommandTarget(QLatin1String(command_target::BundleReports), CommandTarget{});
}
