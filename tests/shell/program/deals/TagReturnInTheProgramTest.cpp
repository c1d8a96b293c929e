// A tag return's reason in the running program on the demonstration
// company: New, Tag Return, preloaded by the tag 2DX4817. The Return Reason
// box offers the ten reasons of the reference data (list "TAGRR"), not the
// tags returned; the clerk picks VEHICLE STOLEN by its letters and sends
// the deal with Alt+T. The host's request carries its code, 06, as the
// deal's row does; the receipt printed after the send (as a PDF file, the
// station having no printer) reads "REASON: 06"; opened again, the deal
// shows the reason picked.
#include "core/forms/controls/TMapComboBox.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/standin/HostStandIn.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "platform/Clock.h"
#include "printing/printers/PdfFilePrinter.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/PdfLines.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/HostTestRows.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using F = FieldId;
using testing_support::waitFor;

// The deal request the host received for `control` (empty when none).
QString dealRequestOf(HostStandIn& host, const QString& control) {
    QString found;
    for (const StandInRequest& r : host.requests())
        if (r.control.trimmed() == control && r.transType.trimmed() == QLatin1String("REGT"))
            found = r.request;
    return found;
}

} // namespace

TEST(TagReturnInTheProgram, TheReasonIsOneOfTheReferenceReasonsSentAndPrinted) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    QTemporaryDir out;
    const QString folder = out.filePath("print-outs");
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        return ProgramClerk::PreloadByTag(modal, RegNew::dtTagReturn, "2DX4817", boxes) ||
               ProgramClerk::WritePdfFilesInto(modal, folder);
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    PdfFilePrinter::ForgetRunFolder();
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    ASSERT_EQ(RunningProgram::regt(control, "PlateTagCode"), "CP") << clerk.boxes.join('|').toStdString();

    // The box's list: the reference data's ten reasons.
    entry_keys::showField(entry, F::mcbTagReturnReason);
    auto* box = qobject_cast<QComboBox*>(entry->binder().widget(F::mcbTagReturnReason));
    ASSERT_TRUE(box);
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i).section(u'|', 0, 0); // the list shows the descriptions
    EXPECT_EQ(offered, (QStringList{"INSURANCE CANCELLED", "OWNER MOVED OUT OF STATE", "PLATES DAMAGED OR ILLEGIBLE",
                                    "PLATES NO LONGER NEEDED", "REPLACED WITH NEW PLATES",
                                    "VEHICLE DESTROYED OR TOTAL LOSS", "VEHICLE IN STORAGE", "VEHICLE SOLD OR TRADED",
                                    "VEHICLE STOLEN", "VEHICLE TRANSFERRED TO NEW OWNER"}));

    entry_keys::typeKeys(entry, F::cbTagStickerReturnNumberOfTagsReturned, "BOTH");
    entry_keys::typeKeys(entry, F::mcbTagReturnReason, "VEHICLE ST");
    ASSERT_EQ(entry_keys::shownText(entry, F::mcbTagReturnReason), "VEHICLE STOLEN");
    const QString summary = entry_keys::transmitByAltT(program, entry);
    ASSERT_TRUE(summary.startsWith("Transmit: 1 sent")) << summary.toStdString() << " "
                                                         << clerk.boxes.join('|').toStdString();

    // Sent and stored as its code.
    const QString request = dealRequestOf(program.host(), control);
    ASSERT_FALSE(request.isEmpty());
    host::MemoryRow sent = host_testing::rowForKind(hmkTransaction);
    TParse().Parse(sent, request, hmkTransaction);
    EXPECT_EQ(sent.value("LeaseMailZIP"), "06") << request.toStdString();
    EXPECT_EQ(RunningProgram::regt(control, "LeaseMailZIP"), "06");

    // Printed on the receipt.
    QString receipt;
    ASSERT_TRUE(waitFor([&] {
        for (const QString& f : QDir(folder).entryList({"*.pdf"}, QDir::Files))
            if (f.startsWith("Tag Return Receipt " + control))
                receipt = QDir(folder).filePath(f);
        return !receipt.isEmpty();
    })) << QDir(folder).entryList().join('|').toStdString();
    const QStringList lines = pdfLines(receipt);
    EXPECT_TRUE(lines.contains("REASON: 06 REASON: 06")) << lines.join('\n').toStdString();

    // Opened again, the reason picked.
    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(entry_keys::shownText(entry, F::mcbTagReturnReason), "VEHICLE STOLEN");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    PdfFilePrinter::ForgetRunFolder();
}
