// The new-deal dialog's preload in the running program on the demonstration
// company: a VIN the decoder cannot match is refused before anything goes to
// the host, with the words the inquiry window uses for its own VIN box, and
// the dialog stays for the clerk to correct it; a VIN the state knows then
// preloads the deal. A file name typed into a window over the open dialog
// keeps every character.
#include "host/standin/HostStandIn.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "platform/db/Database.h"
#include "printing/engine/ReportPreview.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/ListClicks.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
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
            pressAsClerk(modal, Qt::Key_Escape);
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

// The dialog's key rule (letters and digits in its boxes, the tag's own
// characters in the tag box) is for its own boxes only: while it is open a
// window over it keeps every character typed. New, Title Registration, the
// tag 2DX4817, Display, Preload: the state's answer is previewed over the
// dialog; its "PDF..." asks for a file, typed whole with "/", "-" and ".",
// and the PDF is written there under that name. The preload then makes the
// deal; New again, a title number typed with those characters loses them
// in the dialog's own box.
TEST(NewDealPreloadInTheProgram, AFileNameTypedOverTheOpenDialogKeepsItsCharacters) {
    QTemporaryDir folder;
    const QString pdf = folder.filePath("inquiry-2dx4817.v2.pdf");
    QString titleTyped = "<not typed>";
    int dialogs = 0;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            if (!ProgramClerk::FirstAsked(files))
                return true;
            boxes << files->windowTitle();
            answerFolderQuestion(files, pdf);
            // A name the box did not keep is not taken: the question is left.
            if (files->isVisible())
                testing_support::pressAsClerk(files, Qt::Key_Escape);
            return true;
        }
        if (auto* preview = qobject_cast<rpt::ReportPreview*>(modal)) {
            if (preview->property("exported").toBool())
                return false; // closed by the clerk's Escape
            preview->setProperty("exported", true);
            QPushButton* exportButton = nullptr;
            for (QPushButton* b : preview->findChildren<QPushButton*>())
                if (b->text() == "PDF...")
                    exportButton = b;
            if (!exportButton) {
                ADD_FAILURE() << "the preview has no PDF... button";
                return false;
            }
            QPointer<QPushButton> guard(exportButton);
            QTimer::singleShot(0, [guard] {
                if (guard)
                    clicks::clickButton(guard);
            });
            return true;
        }
        auto* dialog = qobject_cast<TRegNewForm*>(modal);
        if (!dialog || !ProgramClerk::FirstAsked(dialog))
            return dialog != nullptr;
        if (++dialogs == 1) {
            clicks::clickButton(dialog->typeButtons.value(RegNew::dtTitleRegistration));
            ProgramClerk::typeIn(dialog->edPlateBox, "2DX4817", false);
            clicks::clickButton(dialog->rbDisplay);
            QPointer<QPushButton> preload = dialog->btnPreload;
            QTimer::singleShot(0, [preload] {
                if (preload)
                    clicks::clickButton(preload);
            });
        } else {
            ProgramClerk::typeIn(dialog->edVehTitleNo, "19-034.512/", false);
            titleTyped = dialog->edVehTitleNo->text();
            clicks::clickButton(dialog->btnCancel);
        }
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list) << clerk.boxes.join('|').toStdString();
    QTest::mouseClick(list->tbRegToolBar->widgetForAction(list->actNew), Qt::LeftButton);
    ASSERT_TRUE(waitFor(
        [] { return RegEntryWindow::Instance() && !RegEntryWindow::Instance()->session().currentControl().isEmpty(); },
        60000))
        << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk.boxes.contains("Export to PDF")) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(clerk.previews, 1);
    EXPECT_TRUE(QFileInfo(pdf).isFile() && QFileInfo(pdf).size() > 0)
        << "written: " << QDir(folder.path()).entryList(QDir::Files).join('|').toStdString();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"inquiry-2dx4817.v2.pdf"});
    const QString control = RegEntryWindow::Instance()->session().currentControl();
    EXPECT_EQ(RunningProgram::regt(control, "Own1LastName"), "JONES") << "the preload made the deal";

    // The dialog's own boxes keep their rule.
    RegEntryWindow* entry = RegEntryWindow::Instance();
    entry_keys::click(entry, entry->actionList().NewBtn);
    ASSERT_TRUE(waitFor([&] { return dialogs == 2 && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(titleTyped, "19034512");
}
