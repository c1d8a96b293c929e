// The inquiry window's VIN test in the running program on the demonstration
// company: a VIN inquiry typed by the clerk whose VIN the decoder cannot
// match is refused before anything is sent, the box named; the VIN typed
// over with one the decoder knows, the inquiry goes to the stand-in host.
#include "core/CommandTargets.h"
#include "host/standin/HostStandIn.h"
#include "host/workflow/inquiry/TInqEntryForm.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "shell/mainwindow/TMainForm.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/ListClicks.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

// The inquiries the stand-in host received, as their requests.
QStringList inquiriesSent(HostStandIn& host) {
    QStringList sent;
    for (const StandInRequest& r : host.requests())
        if (r.request.contains("TINQ"))
            sent << r.request;
    return sent;
}

} // namespace

TEST(InquiryVinInTheProgram, AVinTheDecoderCannotMatchIsRefusedBeforeTheSend) {
    // The new inquiry's number asked for is typed and taken with Return.
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) {
        return ProgramClerk::NewDealNumber(modal, "Q0000001", boxes);
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    HostStandIn& host = program.host();
    TMainForm& form = program.form();

    // The inquiry list by its keys, a new inquiry by Alt+N.
    clicks::activate(&form);
    QTest::keyClick(form.windowHandle(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return TInqListForm::Instance() && TInqListForm::Instance()->isVisible(); }));
    ASSERT_TRUE(clicks::clickToFocus(TInqListForm::Instance()->InqListGrid));
    QTest::keyClick(form.windowHandle(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return TInqEntryForm::Instance() && TInqEntryForm::Instance()->isVisible(); }))
        << clerk.boxes.join('|').toStdString();
    TInqEntryForm* entry = TInqEntryForm::Instance();
    ASSERT_TRUE(waitFor([entry] { return entry->cbControl->currentText() == "Q0000001"; }));
    QToolButton* transmit = nullptr;
    for (QToolButton* button : entry->ToolBar->findChildren<QToolButton*>())
        if (button->defaultAction() == entry->TransmitBtn)
            transmit = button;
    ASSERT_TRUE(transmit);
    host.clearRequests();

    // A VIN the decoder cannot match: Transmit tells why, naming the box,
    // and sends nothing; the clerk is back in the VIN box.
    ASSERT_TRUE(clicks::clickToFocus(entry->edVIN));
    typeAsClerk(entry->edVIN, "ZZZZZZZZZZZZZZZZZ");
    EXPECT_EQ(entry->edVIN->text(), "ZZZZZZZZZZZZZZZZZ");
    clerk.boxes.clear();
    clicks::clickButton(transmit);
    const QString refused = "The VIN box holds ZZZZZZZZZZZZZZZZZ, which the VIN decoder cannot match to a vehicle. "
                            "Correct the VIN, or clear the box, and transmit again; nothing was sent.";
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.contains(refused) && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(inquiriesSent(host).isEmpty()) << inquiriesSent(host).join('|').toStdString();
    EXPECT_EQ(entry->ReadyCount(), 0);
    // Back in the window (as the window manager hands it back), the clerk
    // types where the program left the focus: in the VIN box.
    clicks::activate(&form);
    EXPECT_TRUE(waitFor([entry] { return entry->edVIN->hasFocus(); }));

    // The VIN typed over with one the decoder knows: the inquiry goes.
    pressAsClerk(entry->edVIN, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(entry->edVIN, "1FAHP2E86GG100247");
    EXPECT_EQ(entry->ReadyCount(), 1);
    clerk.boxes.clear();
    clicks::clickButton(transmit);
    ASSERT_TRUE(waitFor([&] { return !inquiriesSent(host).isEmpty(); }, 30000)) << clerk.boxes.join('|').toStdString();
    const QStringList sent = inquiriesSent(host);
    ASSERT_EQ(sent.size(), 1) << sent.join('|').toStdString();
    EXPECT_TRUE(sent[0].contains("1FAHP2E86GG100247")) << sent[0].toStdString();
    EXPECT_FALSE(clerk.boxes.contains(refused));
}
