// Every window a clerk opens fits the 1366x768 screen with the window
// manager's frame, and its title - the window's caption, or the document and
// its deal for a print-out's preview, followed by the program's name as the
// window manager shows it - reads whole in its title bar, and every label
// in it reads whole. Each window is reached by the clerk's keys and clicks,
// looked at (the whole screen pictured, window-fit-<name>-<platform>.png
// beside the test program in screens/) and closed as the clerk closes it.
// The tests run under a window manager (tests/shell/run-with-window-manager.sh
// on the virtual display), so the pictures hold the title bars the clerk
// reads; without one they are skipped.
#include "core/config/TQELIniFile.h"
#include "core/data/TableUpkeepLock.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "inventory/windows/TInvListForm.h"
#include "shell/admin/options/TPasswordDlg.h"
#include "shell/admin/options/TfraFormsOptions.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "dealer/accounting/TdlgAIAcctgTrans.h"
#include "dealer/accounting/TfrmAIAccountingList.h"
#include "dealer/accounting/TfrmAINewPostRequest.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/dialogs/TInqNewForm.h"
#include "host/workflow/dialogs/TTempTagFrm.h"
#include "host/workflow/inquiry/TInqEntryForm.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "host/workflow/recovery/TRcvrForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "host/workflow/transmit/TCommitAbandon.h"
#include "inventory/windows/TfrmInventorySeriesList.h"
#include "inventory/windows/TfrmPoMain.h"
#include "inventory/windows/TfrmPrintPoDlg.h"
#include "platform/Clock.h"
#include "printing/engine/ReportPreview.h"
#include "tests/common/ClerkTyping.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/WindowManagerRuns.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/support/ProgramClerk.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/RunningProgram.h"

#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

// One window as the clerk saw it.
struct Look {
    QString name;
    QString title; // as the window manager shows it
    QRect frame;   // with the window manager's title bar and borders
    QRect inside;  // the window's own area
    QRect free;    // the screen's free area
    QStringList cutLabels; // labels not shown whole
};

// A label shows its text whole: as wide as its text needs (a wrapped one
// as high as its lines need at its width) and inside its window.
bool shownWhole(const QLabel* label) {
    if (!label->isVisible() || label->text().isEmpty())
        return true;
    const QSize need = label->sizeHint();
    const bool wide = label->wordWrap() ? label->width() >= label->minimumSizeHint().width()
                                        : label->width() >= need.width();
    const int height = label->wordWrap() ? label->heightForWidth(label->width()) : need.height();
    const QRect inWindow(label->mapTo(label->window(), QPoint(0, 0)), label->size());
    return wide && label->height() >= height && label->window()->rect().contains(inWindow);
}

// The title the window manager shows: the caption followed by the
// program's name (Qt adds it unless the caption ends with it).
QString shownTitle(const QWidget* window) {
    QString title = window->windowTitle();
    title.remove(QStringLiteral("[*]"));
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !title.endsWith(program))
        title += (title.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + program;
    return title;
}

// `window` looked at once it is on the screen - under the window manager,
// framed and made the active window - and the whole screen pictured.
Look lookAt(QWidget* window, const QString& name) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window)) << name.toStdString();
    // Framed: the frame around the window, not the passing geometry a loaded
    // window manager reports before it has laid the frame out.
    // The frame is asked of the display's window each time: the widget keeps
    // the frame it last heard of until it is moved or resized, and a window
    // the window manager frames where it asked to be is neither.
    const auto frameOf = [window] { return window->windowHandle()->frameGeometry(); };
    EXPECT_TRUE(waitFor([window, frameOf] {
        return frameOf() != window->geometry() && frameOf().contains(window->geometry());
    })) << name.toStdString() << ": the window manager did not frame it";
    // Placed: a loaded window manager may frame a window where it asked to
    // be and only then move it clear of the screen's edges.
    const auto rectText = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    testing_support::waitForStep(
        name.toStdString() + ": the window manager placed the framed window inside the screen's free area",
        [window, frameOf] { return window->screen()->availableGeometry().contains(frameOf()); },
        [window, frameOf, rectText] {
            return "frame " + rectText(frameOf()) + ", window " + rectText(window->geometry()) + ", free area " +
                   rectText(window->screen()->availableGeometry());
        });
    // A window opened from another's answer may be left behind by the window
    // manager's focus rule; the clerk would click it to the front.
    if (!window->isActiveWindow())
        window->activateWindow();
    EXPECT_TRUE(waitFor([window] { return window->isActiveWindow(); }))
        << name.toStdString() << ": the window manager did not activate it";
    QCoreApplication::processEvents();
    Look look{name, shownTitle(window), frameOf(), window->geometry(),
              window->screen()->availableGeometry(), {}};
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (!shownWhole(label))
            look.cutLabels << label->objectName() + ": " + label->text();
    const QPixmap screen = window->screen()->grabWindow(0);
    EXPECT_TRUE(screen.save(entry_keys::screenFile("window-fit-" + name))) << name.toStdString();
    return look;
}

// The window inside the screen's free area, frame included, and wide
// enough for its title: the window manager's title font (sans 8 bold) and
// beside the title its icon and three buttons, each about as wide as the
// title bar is high.
void expectFits(const Look& look) {
    SCOPED_TRACE(look.name.toStdString());
    EXPECT_TRUE(look.free.contains(look.frame))
        << "frame " << look.frame.x() << "," << look.frame.y() << " " << look.frame.width() << "x"
        << look.frame.height() << " beyond the free area " << look.free.width() << "x" << look.free.height();
    QFont font(QStringLiteral("Sans"));
    font.setPointSize(8);
    font.setBold(true);
    EXPECT_EQ(look.cutLabels, QStringList{});
    const int titleBar = look.inside.top() - look.frame.top();
    const int beside = 4 * std::max(titleBar, 20) + 16;
    EXPECT_GE(look.frame.width() - beside, QFontMetrics(font).horizontalAdvance(look.title))
        << "title \"" << look.title.toStdString() << "\" in a frame " << look.frame.width() << " wide";
}

// The main window's menu `menu` opened with a click on the menu bar and its
// entry `item` taken by its underlined letter.
void takeMenuItem(TMainForm& form, QMenu* menu, const QString& item) {
    QAction* action = form.findChild<QAction*>(item);
    ASSERT_NE(action, nullptr) << item.toStdString();
    ASSERT_TRUE(action->isEnabled()) << item.toStdString() << " is disabled";
    const qsizetype amp = action->text().indexOf(u'&');
    ASSERT_GE(amp, 0) << item.toStdString() << " has no underlined letter";
    QMenuBar* bar = form.menuBar();
    clicks::activate(bar);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(waitFor([menu] { return menu->isVisible(); }));
    typeAsClerk(menu, action->text().mid(amp + 1, 1).toLower());
}

// Waits (generously) until `done`; when it does not come, the test fails
// naming the step and the screen is pictured
// (window-fit-<name>-stuck-<platform>.png) to show what stopped the clerk.
bool reached(const std::function<bool()>& done, const QString& name) {
    if (waitFor(done, 90000))
        return true;
    const QString picture = entry_keys::screenFile("window-fit-" + name + "-stuck");
    QGuiApplication::primaryScreen()->grabWindow(0).save(picture);
    ADD_FAILURE() << "the " << name.toStdString() << " window did not come and go: the screen is in "
                  << picture.toStdString();
    return false;
}

// The tool button of `action` in `parent`.
QToolButton* buttonOf(QWidget* parent, QAction* action) {
    for (QToolButton* button : parent->findChildren<QToolButton*>())
        if (button->defaultAction() == action && button->isVisible())
            return button;
    return nullptr;
}

// The push button of `window` captioned `text`.
QPushButton* buttonTitled(QWidget* window, const QString& text) {
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// The clerk's typing into a line box: clicked, its text replaced key by key.
void typeInto(QLineEdit* edit, const QString& text) {
    clicks::activate(edit);
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    ASSERT_TRUE(waitFor([edit] { return edit->hasFocus(); })) << edit->objectName().toStdString();
    pressAsClerk(edit, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(edit, text);
}

// The registration list, opened by its button in the pane.
TfrmReglist* openRegistrationList(TMainForm& form) {
    QTest::mouseClick(form.PaneButton("actShowRegList"), Qt::LeftButton);
    if (!testing_support::waitForStep("the registration list opened by its pane button and active", [] {
            return TfrmReglist::Instance() && TfrmReglist::Instance()->IsActiveForm();
        }))
        return nullptr;
    return TfrmReglist::Instance();
}

// The frames and titles are the window manager's: without one (the
// offscreen platform, a bare display) there is nothing to look at.
class WindowFitInTheProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!windowManagerRuns())
            GTEST_SKIP() << "needs a window manager: run by the test WindowFitInTheProgram.UnderWindowManager "
                            "(tests/shell/run-with-window-manager.sh)";
    }
};

} // namespace

// Tools > Recover...: "Recover Registration Record", left with Exit.
TEST_F(WindowFitInTheProgram, RecoverRegistrationRecord) {
    std::optional<Look> seen;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* recover = dynamic_cast<TRcvrForm*>(modal);
        if (!recover)
            return false;
        if (!seen) {
            seen = lookAt(recover, "recover-registration");
            QTest::mouseClick(buttonOf(recover, recover->btnExit), Qt::LeftButton);
        }
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    takeMenuItem(program.form(), program.form().ToolsMenu, "RecoverItem");
    ASSERT_TRUE(reached([&] { return seen && !QApplication::activeModalWidget(); }, "recover-registration")) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(seen->title.section(QStringLiteral(" \u2014 "), 0, 0), "Recover Registration Record");
    expectFits(*seen);
}

// Accounting > New: today's date typed into the posting request and OK
// clicked, the question answered Yes, then the posting window ("ADP
// Accounting Interface") looked at and closed with OK.
TEST_F(WindowFitInTheProgram, AdpAccountingInterface) {
    std::optional<Look> seen;
    bool requested = false;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (auto* request = dynamic_cast<TfrmAINewPostRequest*>(modal)) {
            if (requested)
                return true;
            requested = true;
            // OK brings up the question: clicked from a timer of its own.
            QTimer::singleShot(0, request, [request] {
                QTest::mouseClick(request->deAccountingDate, Qt::LeftButton);
                pressAsClerk(request->deAccountingDate, Qt::Key_Home);
                typeAsClerk(request->deAccountingDate, plat::clock().today().toString("MMddyyyy"));
                QTest::mouseClick(request->btnOK, Qt::LeftButton);
            });
            return true;
        }
        auto* posting = qobject_cast<TdlgAIAcctgTrans*>(modal);
        if (!posting || !posting->btnOK->isEnabled())
            return false;
        if (!seen)
            seen = lookAt(posting, "adp-accounting-interface");
        QTest::mouseClick(posting->btnOK, Qt::LeftButton);
        return true;
    });
    clerk.answerYes = "CREATE";
    const plat::ScopedFixedClock today(fixture_dates::shippedStickersDay());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    QTest::mouseClick(program.form().PaneButton("actAccounting"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return TfrmAIAccountingList::Instance() && TfrmAIAccountingList::Instance()->isVisible(); }));
    QTest::mouseClick(TfrmAIAccountingList::Instance()->NewBtn, Qt::LeftButton);
    ASSERT_TRUE(reached([&] { return seen && !QApplication::activeModalWidget(); }, "adp-accounting-interface"))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(seen->title.section(QStringLiteral(" \u2014 "), 0, 0), "ADP Accounting Interface");
    expectFits(*seen);
}

// Estimate Fees on a 60-day tag deal opened from the registration list: the
// values' "Fee Estimation" filled by the clerk's keys, then the fees' "Fee
// Estimation", closed with its Close button.
TEST_F(WindowFitInTheProgram, FeeEstimation) {
    std::optional<Look> values, fees;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (auto* dialog = dynamic_cast<TTempTagFrm*>(modal)) {
            if (values)
                return false;
            values = lookAt(dialog, "fee-estimation-values");
            ProgramClerk::EstimateAsNewIssue(dialog, boxes);
            return true;
        }
        if (auto* shown = dynamic_cast<TCommitAbandon*>(modal)) {
            if (fees)
                return false;
            fees = lookAt(shown, "fee-estimation-fees");
            QTest::mouseClick(shown->btnClose, Qt::LeftButton);
            return true;
        }
        return false;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RunningProgram::addDeal({
        {"Control", "X0000001"},    {"StateCode", "MD01"},     {"TransactionStatus", "I"}, {"TransType", "PEND"},
        {"PlateTagCode", "X"},      {"RegMonths", "24"},       {"VehEmptyWeight", "3200"}, {"VehGrossWeight", "3700"},
        {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},  {"VehMake", "TOYT"},        {"VehType", "P"},
        {"Lease2Character", "BLK"}, {"Own1Type", "I"},         {"OwnNames", "1"},          {"Own1LastName", "BELL"},
        {"Own1FirstName", "JANE"},  {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},    {"OwnState", "MD"},
        {"OwnZIP", "21204"},        {"LienNames", "N"},        {"Cost", "2450000"},        {"TradeAmount", "300000"},
        {"LocalTax", "5000"},       {"Own1ID", "19800101"},    {"OwnSupp1", "B400"},       {"Own1TimeState", "MD"},
        {"LienA2MiddleName", "20260501"}, {"VehModel", "CAMRY"}, {"VehGVW", "4500"},
        {"VehOdom", "12"},          {"LeaseMailState", "MD"},  {"ExtraTax", "PRIVATE"},
        {"VehBody", "4D"},          {"VehFuel", "G"},          {"OwnExempt", "P"},         {"VehicleClass", "A"},
        {"VehOdomStatus", "A"},     {"VehicleStatus", "N"}});
    TfrmReglist* list = openRegistrationList(program.form());
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::clickRow(list, "X0000001"));
    QTest::mouseClick(buttonOf(list, list->actOpen), Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1; }));
    RegEntryWindow* entry = RegEntryWindow::Instance();
    // The tag being transferred completes the deal.
    entry_keys::typeKeys(entry, FieldId::edTempTagtransferSticker, "S0000009");
    entry_keys::typeKeys(entry, FieldId::edVINforTempTagTransfer, "2T1BURHE0JC054321");
    entry_keys::showPage(entry, EntryPage::Owner);
    auto* estimate = entry->SheetToolBar->findChild<QToolButton*>("btnEstimatedFees");
    ASSERT_TRUE(estimate);
    ASSERT_TRUE(waitFor([&] { return estimate->isEnabled(); }));
    entry_keys::click(entry, estimate);
    ASSERT_TRUE(reached([&] { return fees && !QApplication::activeModalWidget(); }, "fee-estimation"))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(values);
    for (const Look& look : {*values, *fees}) {
        EXPECT_EQ(look.title.section(QStringLiteral(" \u2014 "), 0, 0), "Fee Estimation");
        expectFits(look);
    }
}

// A title registration sent from the registration list (Alt+T) on a
// station without a printer, with "Print Receipt" ticked in the options:
// the receipt's preview, titled by the document and the deal, closed with
// its Close button.
TEST_F(WindowFitInTheProgram, ReceiptPreview) {
    bool started = false, ticked = false;
    std::optional<Look> seen;
    QStringList committed;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (auto* options = qobject_cast<TfOptions*>(modal)) {
            if (!started || ticked)
                return false;
            ticked = true;
            QTimer::singleShot(0, options, [options] {
                printer_clicks::clickTab(options->pcOptions, options->forms->chkbxreceipt);
                if (!options->forms->chkbxreceipt->isChecked())
                    clicks::clickButton(options->forms->chkbxreceipt);
                QTest::mouseClick(options->btnOK, Qt::LeftButton);
            });
            return true;
        }
        if (auto* preview = qobject_cast<rpt::ReportPreview*>(modal)) {
            if (!seen && preview->windowTitle().startsWith("Receipt")) {
                seen = lookAt(preview, "receipt-preview");
                QTest::mouseClick(buttonTitled(preview, "Close"), Qt::LeftButton);
            } else {
                pressAsClerk(preview, Qt::Key_Escape);
            }
            return true;
        }
        return list_keys::answerTransmitDialogs(modal, boxes);
    });
    RunningProgram program; // no printer at all
    ASSERT_TRUE(program.start());
    started = true;
    takeMenuItem(program.form(), program.form().ToolsMenu, "OptionsItem");
    ASSERT_TRUE(waitFor([&] { return ticked && !QApplication::activeModalWidget(); }));
    RunningProgram::addDeal({{"Control", "P0000001"}, {"StateCode", "MD01"},          {"TransactionStatus", "V"},
                             {"TransType", "REGT"},    {"PlateTagCode", "N"},          {"RegMonths", "24"},
                             {"VehEmptyWeight", "3200"}, {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},
                             {"VehMake", "TOYT"},      {"VehType", "P"},               {"Own1Type", "I"},
                             {"Own1LastName", "DOE"},  {"Own1FirstName", "JANE"},      {"OwnAddress1", "5 ELM ST"},
                             {"OwnCity", "TOWSON"},    {"OwnState", "MD"},             {"OwnZIP", "21204"},
                             {"LienNames", "N"}});
    TfrmReglist* list = openRegistrationList(program.form());
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::clickRow(list, "P0000001"));
    clicks::press(list, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(reached([&] { return seen.has_value(); }, "receipt-preview")) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(seen->title.section(QStringLiteral(" \u2014 "), 0, 0), "Receipt P0000001");
    expectFits(*seen);
}

// A plate inquiry typed by the clerk and sent with "Print" chosen, on a
// station without a printer: the inquiry's preview, closed with Escape.
TEST_F(WindowFitInTheProgram, InquiryPreview) {
    std::optional<Look> seen;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (auto* control = dynamic_cast<TInqNewForm*>(modal)) {
            typeInto(control->ControlBox, "Q0000001");
            pressAsClerk(control->ControlBox, Qt::Key_Return);
            return true;
        }
        auto* preview = qobject_cast<rpt::ReportPreview*>(modal);
        if (!preview)
            return false;
        if (!seen)
            seen = lookAt(preview, "inquiry-preview");
        pressAsClerk(preview, Qt::Key_Escape);
        return true;
    });
    RunningProgram program; // no printer at all
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();
    QTest::mouseClick(form.PaneButton("actShowInqList"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return TInqListForm::Instance() && TInqListForm::Instance()->isVisible(); }));
    TInqListForm* list = TInqListForm::Instance();
    QTest::mouseClick(buttonOf(list, list->NewBtn), Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return TInqEntryForm::Instance() && TInqEntryForm::Instance()->isVisible(); }))
        << clerk.boxes.join('|').toStdString();
    TInqEntryForm* entry = TInqEntryForm::Instance();
    ASSERT_TRUE(waitFor([entry] { return entry->cbControl->currentText() == "Q0000001"; }));
    typeInto(entry->edPlate, "2DX4817");
    clicks::clickButton(entry->PrintBtn);
    ASSERT_TRUE(entry->PrintBtn->isChecked());
    QTest::mouseClick(buttonOf(entry, entry->TransmitBtn), Qt::LeftButton);
    ASSERT_TRUE(reached([&] { return seen.has_value(); }, "inquiry-preview")) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(seen->title.section(QStringLiteral(" \u2014 "), 0, 0), "Inquiry Q0000001");
    expectFits(*seen);
}

// A purchase order of motorcycle plates created and sent from Purchase
// Order; "Print Purchase Order"'s Display shows the order's preview, titled
// by the state's order number the print dialog shows; Escape closes it, Exit
// the dialog.
TEST_F(WindowFitInTheProgram, OrderPreview) {
    std::optional<Look> seen;
    QString orderShown;
    bool seriesPicked = false;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        if (auto* pick = qobject_cast<TfrmInventorySeriesList*>(modal)) {
            // Motorcycle plates picked from the series' list, then OK.
            QComboBox* box = pick->mcbAddInventorySeries;
            if (!seriesPicked) {
                seriesPicked = true;
                if (box->view()->isVisible()) {
                    typeAsClerk(box->view(), "MCB");
                    pressAsClerk(box->view(), Qt::Key_Return);
                } else {
                    ProgramClerk::pickIn(box, "MCB");
                }
            } else if (!box->view()->isVisible()) {
                QTest::mouseClick(pick->btnOKInventorySeries, Qt::LeftButton);
            }
            return true;
        }
        if (auto* print = qobject_cast<TfrmPrintPoDlg*>(modal)) {
            if (seen) {
                QTest::mouseClick(print->ExitBtn, Qt::LeftButton);
            } else if (orderShown.isEmpty()) {
                orderShown = print->PONumberCreated->text();
                QTimer::singleShot(0, print, [print] { QTest::mouseClick(print->DisplayBtn, Qt::LeftButton); });
            }
            return true;
        }
        auto* preview = qobject_cast<rpt::ReportPreview*>(modal);
        if (!preview)
            return false;
        if (!seen)
            seen = lookAt(preview, "order-preview");
        pressAsClerk(preview, Qt::Key_Escape);
        return true;
    });
    RunningProgram program; // no printer at all
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();
    QTest::mouseClick(form.PaneButton("actPurchaseOrder"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return form.ChildWindow(ChildKind::PurchaseOrders) != nullptr; }));
    auto* po = qobject_cast<TfrmPoMain*>(form.ChildWindow(ChildKind::PurchaseOrders));
    ASSERT_TRUE(po);
    const auto click = [](auto* w) {
        ASSERT_TRUE(waitFor([w] { return w->isVisible() && w->isEnabled(); })) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
    };
    click(po->CreatePoBtn);
    ASSERT_TRUE(waitFor([&] { return po->CreatePoSheet->rbType[0]->isVisible(); }));
    click(po->CreatePoSheet->rbType[0]);
    click(po->CreatePoSheet->CreatePoItemAddBtn);
    ASSERT_TRUE(waitFor([&] { return !po->CreatePoSheet->IvDescription->text().isEmpty(); })) << clerk.boxes.join('|').toStdString();
    typeInto(po->CreatePoSheet->dbedOrderQty, "5");
    click(po->CreatePoSheet->CreatePoItemOKBtn);
    click(po->CreatePoSheet->CreatePoSendToolBar);
    ASSERT_TRUE(reached([&] { return seen && !QApplication::activeModalWidget(); }, "order-preview"))
        << clerk.boxes.join('|').toStdString();
    ASSERT_FALSE(orderShown.isEmpty());
    EXPECT_EQ(seen->title.section(QStringLiteral(" \u2014 "), 0, 0), "Purchase Order " + orderShown);
    expectFits(*seen);
}

// Inventory > Edit > Root Mode on a station whose support access is set up:
// the support password's "Password Entry", left with Cancel.
TEST_F(WindowFitInTheProgram, SupportPasswordEntry) {
    std::optional<Look> seen;
    ProgramClerk clerk([&](QWidget* modal, QStringList&) {
        auto* prompt = qobject_cast<TPasswordDlg*>(modal);
        if (!prompt)
            return false;
        if (!seen) {
            seen = lookAt(prompt, "support-password");
            QTest::mouseClick(prompt->CancelBtn, Qt::LeftButton);
        }
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    // The site's support keys, as its set-up writes them.
    ConfigIniFile()->WriteString("APPLICATION", "SupportPasswordKey", "site-support-key");
    ConfigIniFile()->WriteString("APPLICATION", "UserPasswordKey", "site-user-key");
    clicks::activate(&program.form());
    QTest::keyClick(program.form().windowHandle(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return TInvListForm::Instance() != nullptr; }));
    TInvListForm* inventory = TInvListForm::Instance();
    QTest::mouseClick(inventory->EditBtn, Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    pressAsClerk(QApplication::activePopupWidget(), Qt::Key_R);
    ASSERT_TRUE(reached([&] { return seen && !QApplication::activeModalWidget(); }, "support-password"))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(seen->title.section(QStringLiteral(" \u2014 "), 0, 0), "Password Entry");
    expectFits(*seen);
}

// A deal sent from the registration list (Alt+T): the host's preliminary
// answer in "Confirmation", which names the deal, committed with its OK.
TEST_F(WindowFitInTheProgram, CommitConfirmation) {
    std::optional<Look> seen;
    QString deal;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (auto* commit = dynamic_cast<TCommitAbandon*>(modal); commit && !seen && commit->btnOk->isEnabled()) {
            seen = lookAt(commit, "commit-confirmation");
            deal = commit->lblDeal->isVisible() ? commit->lblDeal->text() : QString();
        }
        return list_keys::answerTransmitDialogs(modal, boxes);
    });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    RunningProgram::addDeal({{"Control", "C0000001"}, {"StateCode", "MD01"},          {"TransactionStatus", "V"},
                             {"TransType", "REGT"},    {"PlateTagCode", "N"},          {"RegMonths", "24"},
                             {"VehEmptyWeight", "3200"}, {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},
                             {"VehMake", "TOYT"},      {"VehType", "P"},               {"Own1Type", "I"},
                             {"Own1LastName", "DOE"},  {"Own1FirstName", "JANE"},      {"OwnAddress1", "5 ELM ST"},
                             {"OwnCity", "TOWSON"},    {"OwnState", "MD"},             {"OwnZIP", "21204"},
                             {"LienNames", "N"},       {"NotaryDate", "20261101"}});
    TfrmReglist* list = openRegistrationList(program.form());
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::clickRow(list, "C0000001"));
    clicks::press(list, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(reached([&] { return seen && !QApplication::activeModalWidget(); }, "commit-confirmation"))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(seen->title.section(QStringLiteral(" \u2014 "), 0, 0), "Confirmation");
    EXPECT_EQ(deal, "Deal C0000001: DOE, JANE");
    expectFits(*seen);
}

// Every-day starts while the table lock is held by another station, and
// while a folder stands in the lock file's place (which the start takes over
// once it has not changed for some minutes): the note saying so, whole
// inside its window, until the other station lets go (the folder is taken
// away).
TEST_F(WindowFitInTheProgram, TableLockWaitNote) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.stop();
    const QString lockFile = AppPaths->DataDir + QString::fromLatin1(TableUpkeepLock::FileName);
    struct Holder {
        QString name;
        std::function<void()> take, letGo;
    };
    std::unique_ptr<TableUpkeepLock> other;
    const Holder holders[] = {
        {"held", [&] { other = std::make_unique<TableUpkeepLock>(AppPaths->DataDir); other->acquire(); },
         [&] { other.reset(); }},
        {"damaged", [&] { ASSERT_TRUE(QDir().mkpath(lockFile)); }, [&] { QDir().rmdir(lockFile); }},
    };
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.name.toStdString());
        holder.take();
        std::optional<Look> seen;
        bool noteWhole = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                for (QLabel* note : window->findChildren<QLabel*>()) {
                    if (seen || !window->isVisible() ||
                        !note->text().contains(QString::fromUtf8(TableUpkeepLock::WaitText)))
                        continue;
                    watch.stop();
                    // The note's own window (it may belong to the log-on window).
                    seen = lookAt(note->window(), "table-lock-" + holder.name);
                    noteWhole = shownWhole(note);
                    holder.letGo();
                }
            }
        });
        watch.start();
        ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(reached([&] { return seen.has_value(); }, "table-lock-" + holder.name));
        EXPECT_EQ(seen->title, QGuiApplication::applicationDisplayName());
        EXPECT_TRUE(noteWhole);
        expectFits(*seen);
        program.stop();
    }
}
