// The new-deal dialog's preload by VIN in the running program on the
// demonstration company: a VIN the decoder cannot match is refused before
// anything goes to the host, with the words the inquiry window uses for its
// own VIN box, and the dialog stays for the clerk to correct it; a VIN the
// state knows then preloads the deal.
#include "host/standin/HostStandIn.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryWindow.h"
#include "platform/db/Database.h"
#include "tests/common/ListClicks.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using testing_support::waitFor;

namespace {

// The inquiries the stand-in host received, as their requests.
QStringList inquiriesReceived(HostStandIn& host) {
    QStringList received;
    for (const StandInRequest& r : host.requests())
        if (r.request.contains("TINQ"))
            received << r.request;
    return received;
}

} // namespace

TEST(NewDealPreloadInTheProgram, AVinTheDecoderCannotMatchIsRefusedBeforeTheSend) {
    const QString refused = "The VIN box holds ZZZZZZZZZZZZZZZZZ, which the VIN decoder cannot match to a vehicle. "
                            "Correct the VIN, or clear the box, and press Preload again; nothing was sent.";
    RunningProgram program;
    HostStandIn& host = program.host();
    // What the host had received and the deals there were when the clerk,
    // told of the refusal, typed the VIN over.
    QStringList receivedAtRefusal{"-"};
    int dealsAtRefusal = -1;
    QString shownAtRefusal;
    // The unmatched VIN first; once refused, the VIN the state knows.
    // Anything else (the host's "Preload Error Messages") is named and
    // closed, and the dialog then cancelled.
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        auto* dialog = qobject_cast<TRegNewForm*>(modal);
        if (!dialog) {
            boxes << modal->windowTitle();
            QTest::keyClick(modal, Qt::Key_Escape);
            return true;
        }
        const bool wasRefused = boxes.contains(refused);
        if (!wasRefused && boxes.size() > 1) {
            clicks::clickButton(dialog->btnCancel);
            return true;
        }
        if (wasRefused && dealsAtRefusal < 0) {
            receivedAtRefusal = inquiriesReceived(host);
            dealsAtRefusal = db::Database::dbCompany().scalar("select count(*) from Regt").toInt();
            shownAtRefusal = dialog->edVehVIN->text();
        }
        return ProgramClerk::PreloadByVin(modal, RegNew::dtTempTag60,
                                          wasRefused ? "1FAHP2E86GG100247" : "ZZZZZZZZZZZZZZZZZ", boxes);
    });
    ASSERT_TRUE(program.start());
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list) << clerk.boxes.join('|').toStdString();
    const int dealsBefore = db::Database::dbCompany().scalar("select count(*) from Regt").toInt();
    host.clearRequests();
    clerk.boxes.clear();

    // New, 60 Day Temp Tag, the unmatched VIN, Preload: refused, nothing
    // sent, the dialog still there with the VIN; then the known VIN, Preload:
    // the deal comes from the state's answer.
    QTest::mouseClick(list->tbRegToolBar->widgetForAction(list->actNew), Qt::LeftButton);
    ASSERT_TRUE(waitFor(
        [] { return RegEntryWindow::Instance() && !RegEntryWindow::Instance()->session().currentControl().isEmpty(); },
        60000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(clerk.boxes,
              (QStringList{"Preload ZZZZZZZZZZZZZZZZZ", refused, "Preload 1FAHP2E86GG100247"}));
    EXPECT_TRUE(receivedAtRefusal.isEmpty()) << receivedAtRefusal.join('|').toStdString();
    EXPECT_EQ(dealsAtRefusal, dealsBefore);
    EXPECT_EQ(shownAtRefusal, "ZZZZZZZZZZZZZZZZZ");

    // The preload's inquiry (and the vehicle-class inquiry its answer asks):
    // only the known VIN went.
    const QStringList received = inquiriesReceived(host);
    ASSERT_FALSE(received.isEmpty());
    for (const QString& request : received)
        EXPECT_TRUE(request.contains("1FAHP2E86GG100247")) << request.toStdString();
    const QString control = RegEntryWindow::Instance()->session().currentControl();
    EXPECT_EQ(RunningProgram::regt(control, "VehVIN"), "1FAHP2E86GG100247");
    EXPECT_EQ(RunningProgram::regt(control, "PlateTagCode"), "X");
}
