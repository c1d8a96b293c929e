// The main window's status panels (station type, user, date) after a
// Transmit: the run's summary stands over them until the clerk's next key or
// click in the program, then they show again with their texts. The main
// window is pictured with the summary standing and after the key
// (status-after-transmit- and status-after-key-<platform>.png beside the
// test program in screens/).
#include "entry/model/actions/RegEntryController.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/Clock.h"
#include "tests/common/ListClicks.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A complete deal whose last send got no answer: ready to send.
void addStatusPanelsDeal(const QString& control) {
    RunningProgram::addDeal({{"Control", control},         {"StateCode", "MD01"},  {"TransactionStatus", "V"},
                             {"TransType", "REGT"},       {"PlateTagCode", "N"},  {"RegMonths", "24"},
                             {"VehEmptyWeight", "3200"},  {"VehVIN", "2T1BURHE0JC012345"},
                             {"VehYear", "2018"},         {"VehMake", "TOYT"},    {"VehType", "P"},
                             {"Lease2Character", "BLK"},  {"Own1Type", "I"},      {"OwnNames", "1"},
                             {"Own1LastName", "PANEL"},   {"Own1FirstName", "JANE"},
                             {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},  {"OwnState", "MD"},
                             {"OwnZIP", "21204"},         {"LienNames", "N"},     {"NotaryDate", "20261101"}});
}

// The texts of the status panels of the station type, the user and the
// date, and whether the hints' panel shows; hidden ones as "(hidden)".
QStringList statusPanelsShown(TMainForm& form) {
    QStringList shown;
    for (int panel = 0; panel < 4; ++panel) {
        const QLabel* label = form.StatusPanel(panel);
        shown << (!label->isVisible() ? QStringLiteral("(hidden)") : panel == 2 ? QStringLiteral("shown") : label->text());
    }
    return shown;
}

} // namespace

// Each deal sent from the registration list with Alt+T; the summary then
// ended by the clerk's next key or click.
TEST(StatusPanelsInTheProgram, ThePanelsShowAgainAtTheNextKeyOrClickAfterATransmit) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();
    addStatusPanelsDeal("S0000001");
    addStatusPanelsDeal("S0000002");
    addStatusPanelsDeal("S0000003");
    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    const QStringList panels{"Single", "CLERK", "shown", plat::clock().today().toString("MM/dd/yyyy")};
    EXPECT_EQ(statusPanelsShown(form), panels) << form.statusBar()->currentMessage().toStdString();

    // The run opens the deal's entry window, which closes itself once its
    // deal is sent; the summary stands until the clerk's next key (the arrow
    // down the list) or click (on a row of the list).
    const struct {
        QString deal, picture;
        std::function<void(TfrmReglist*)> clerksAction;
    } cases[] = {
        {"S0000001", "status-after-key", [](TfrmReglist* list) { clicks::press(list->lvRegListGrid, Qt::Key_Down); }},
        {"S0000002", "status-after-click", [](TfrmReglist* list) { ASSERT_TRUE(clicks::clickRow(list, "S0000003")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deal.toStdString());
        ASSERT_TRUE(clicks::clickRow(list, c.deal));
        QStatusBar* status = form.statusBar();
        clicks::press(list, Qt::Key_T, Qt::AltModifier);
        ASSERT_TRUE(waitFor([status] { return status->currentMessage().startsWith("Transmit:"); }, 60000))
            << clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(waitFor([] {
            return RegEntryWindow::Instance() != nullptr && !RegEntryWindow::Instance()->controller().hostBusy();
        }));
        // The summary stands alone, over the panels.
        EXPECT_EQ(status->currentMessage(), "Transmit: 1 sent, 0 refused, 0 failed") << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(statusPanelsShown(form), QStringList(4, "(hidden)")) << status->currentMessage().toStdString();
        entry_keys::shoot(&form, "status-after-transmit");

        const QPointer<RegEntryWindow> entry = RegEntryWindow::Instance();
        ASSERT_TRUE(testing_support::waitForStep("the entry window closed by itself once its deal was sent",
                                                 [&entry] { return entry.isNull(); }));
        ASSERT_TRUE(testing_support::settle());
        EXPECT_EQ(status->currentMessage(), "Transmit: 1 sent, 0 refused, 0 failed")
            << "the summary went before the clerk's key or click";
        c.clerksAction(list);
        EXPECT_TRUE(waitFor([status] { return status->currentMessage().isEmpty(); }))
            << status->currentMessage().toStdString();
        EXPECT_EQ(statusPanelsShown(form), panels) << status->currentMessage().toStdString();
        entry_keys::shoot(&form, c.picture);
    }
}
