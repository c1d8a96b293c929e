// What a 60-day tag keeps on its deal record, in the running program on the
// demonstration company, driven only by the clerk's keys and clicks: a
// transfer tag asked about and typed in goes to the host with the deal and
// stays on the row beside the tag the host issues, which is never shown as
// the transferred tag, and its owner is taken over as one person (or, when
// the host cannot be asked, the typed owner kept whole); a reissue of a tag
// that expired long ago is refused with its reason and leaves the deal, the
// printers and the host untouched, also when the clerk's Alt+T leaves the
// status box and the Transmit stops; a lease's second lessee and the tag's
// current status, police report and co-owner's licence state never share a
// column, so a stolen report leaves the lessee's name, the printed tag shows
// no lessee's date of birth as a licence state, and a stolen tag's new deal
// and a conversion to a metal tag keep the second lessee whole; a second
// click on Transmit while a stolen tag's deal is copied into its new number
// waits for the Transmit. Rows are compared whole. Pictures are kept beside
// the test program (screens/).
#include "entry/model/actions/EntryTransmit.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/fields/EntryValidation.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "entry/model/pages/TempTagPage.h"
#include "host/exchange/TParse.h"
#include "host/standin/HostStandIn.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/RowWriteListener.h"
#include "printing/engine/ReportPreview.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/HostTestRows.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ReadyDeals.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/StatusLineWatch.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;
using F = FieldId;

namespace {

// The deal's stored rows, Regt then Regt2, "Name=value".
QStringList recordRows(const QString& control) {
    return RunningProgram::regtRow(control) + RunningProgram::regt2Row(control);
}

// The fields whose stored values differ between two whole rows.
QString recordDifferences(const QStringList& before, const QStringList& after) {
    QStringList out;
    for (int i = 0; i < qMin(before.size(), after.size()); ++i)
        if (before[i] != after[i]) out << before[i] + " -> " + after[i].section(u'=', 1);
    if (before.size() != after.size()) out << QStringLiteral("%1 fields -> %2").arg(before.size()).arg(after.size());
    return out.join("; ");
}

// The requests the stand-in had for a deal.
QList<StandInRequest> recordRequestsOf(RunningProgram& program, const QString& control) {
    QList<StandInRequest> out;
    for (const StandInRequest& r : program.host().requests())
        if (r.kind == 0 && r.control.trimmed() == control) out << r;
    return out;
}

// A sent deal opened from the list and put into correction by Alt+C.
RegEntryWindow* recordCorrect(RunningProgram& program, const QString& control) {
    RegEntryWindow* entry = entry_keys::openDeals(program, {control});
    if (!entry) return nullptr;
    QToolButton* correction = entry->actionList().CorrectionBtn;
    EXPECT_TRUE(correction->isEnabled());
    entry_keys::press(entry, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(waitFor([&] { return correction->isChecked(); }));
    return entry;
}

// A lease's 60-day deal whose second lessee (type I, PAUL Q DOE, born
// 19800101) is stored as the dealer-system import writes it.
void recordAddLeaseDeal(const QString& control) {
    ready_deals::addSixtyDayDeal(control, {{"Own1Type", "L"},
                                    {"Own1LastName", "FIRST LEASING"},
                                    {"Own1FirstName", ""},
                                    {"LeaseNames", "2"},
                                    {"LeaseNameType", "I"},
                                    {"LeaseName", "DOE"},
                                    {"Lease1Id", "D100"},
                                    {"LeaseFirstName", "D200"},
                                    {"LeaseMiddleName", "19820304"},
                                    {"LeaseAddress", "9 PINE RD"},
                                    {"LeaseCity", "TOWSON"},
                                    {"LeaseState", "MD"},
                                    {"LeaseZIP", "21204"},
                                    {"Lease2NameType", "I"},
                                    {"Lease2Name", "DOE"},
                                    {"Lease2FirstName", "PAUL"},
                                    {"Lease2MiddleName", "Q"},
                                    {"Lease2DOB", "19800101"}});
}

// The lessee columns of a stored row ("Name=value"), less those a
// temporary tag keeps its own values in (its new status, police report,
// jurisdiction and the "Issue New Tag" tick).
QStringList recordLesseeColumns(const QStringList& row) {
    QStringList out;
    for (const QString& field : row)
        if (field.startsWith("Lease") && !field.startsWith("LeaseCheck=") && !field.startsWith("LeaseMailCity=") &&
            !field.startsWith("LeaseSupp1=") && !field.startsWith("Lease1Sex="))
            out << field;
    return out;
}

// The text of the last temporary tag (VR-007) the printers were given.
QString recordPrintedTag(RunningProgram& program) {
    QString tag;
    for (const FakePrinterCatalogue::Recorded& job : program.printers().jobs()) {
        std::unique_ptr<Poppler::Document> doc(Poppler::Document::loadFromData(job.pdf));
        QString text;
        for (int p = 0; doc && p < doc->numPages(); ++p)
            text += std::unique_ptr<Poppler::Page>(doc->page(p))->text(QRectF()).simplified() + "\n";
        if (text.contains("(VR-007)"))
            tag = text;
    }
    return tag;
}

// A request as the stand-in logged it, read by the host's own field table:
// the new status and the slots a temporary tag's values travel in, then the
// slots of the columns the deal keeps them in ("Name=value").
QStringList recordSlots(const StandInRequest& logged) {
    host::MemoryRow request = host_testing::rowForKind(hmkTransaction);
    TParse().Parse(request, logged.request, hmkTransaction);
    QStringList out;
    for (const char* slot : {"LeaseCheck", "Lease2NameType", "Lease2MiddleName", "Lease2FirstName", "Lease2DOB",
                             "EmisOdom", "LeaseMailCity", "LeaseSupp1", "Own1TimeZIP"})
        out << QString::fromLatin1(slot) + "=" + request.value(QString::fromLatin1(slot));
    return out;
}

// A 60-day tag sent today, stored as if it had been issued on its delivery
// day `delivery`: its delivery date and the expiration of that issue put
// back on its row (a tag that would be issued expired today is not sent).
void recordIssuedOn(const QString& control, const QDate& delivery) {
    db::Database::dbCompany().execSql("update Regt set NotaryDate = ?, PlateExpDate = ? where Control = ?",
                                      {delivery.toString("yyyyMMdd"), delivery.addDays(60).toString("yyyyMMdd"), control});
}

void recordExitIfOpen() {
    if (QPointer<RegEntryWindow> open = RegEntryWindow::Instance()) {
        ASSERT_TRUE(entry_keys::exitDeal(open));
    }
}

} // namespace

// A 60-day deal transfers plate 2DX4817 from another vehicle: the tag number
// typed, its inquiry run (the state's record fills the sticker and VIN), its
// type picked by its class code (A, PASSENGER), Alt+T and OK. Every request the stand-in had
// for the deal carries the tag, its sticker and its type (the document
// list's plate type, PLTTYP); the host issues
// the deal's own tag into Plate, and the transfer tag stays on the row. The
// reopened deal shows both, each in its own box, and leaving it changes no
// field.
TEST(TempTagRecordInTheProgram, ATransferTagTravelsWithTheDealBesideItsOwnTag) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) {
        if (auto* preview = qobject_cast<rpt::ReportPreview*>(modal)) {
            pressAsClerk(preview, Qt::Key_Escape);
            return true;
        }
        return list_keys::answerTransmitDialogs(modal, boxes);
    });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    ready_deals::addSixtyDayDeal("X0000011", {});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"X0000011"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();

    entry_keys::typeKeys(entry, F::edTagNumberForTempTag, "2DX4817");
    EXPECT_EQ(m.text(F::ed60dayTempTag), "") << "the transfer tag is not the deal's own tag";
    auto* inquiry = entry->findChild<QPushButton*>("btnTempTagNumberInq");
    ASSERT_TRUE(inquiry);
    entry_keys::focus(entry, inquiry);
    entry_keys::press(entry, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return !m.text(F::edVINforTempTagTransfer).isEmpty(); }))
        << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(m.text(F::edTempTagtransferSticker), "2027 4418203");
    entry_keys::typeKeys(entry, F::mcbTempTagTransferTagType, "A");
    const QString type = m.code(F::mcbTempTagTransferTagType);
    ASSERT_EQ(type, "A");
    ASSERT_TRUE(waitFor([&] { return entry->ReadyToGoLabel->text() == "1 ready to transmit"; }))
        << entry->ReadyToGoLabel->text().toStdString();

    EXPECT_EQ(entry_keys::transmitByAltT(program, entry), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();
    recordExitIfOpen();
    const QList<StandInRequest> requests = recordRequestsOf(program, "X0000011");
    ASSERT_FALSE(requests.isEmpty());
    for (const StandInRequest& r : requests)
        for (const QString& carried :
             {QStringLiteral("2DX4817"), QStringLiteral("2027 4418203"), QStringLiteral("PLTTYP|") + type})
            EXPECT_TRUE(r.request.contains(carried)) << r.transType.toStdString() << " lacks " << carried.toStdString()
                                                     << ": " << r.request.toStdString();

    const auto regt = [](const char* field) { return RunningProgram::regt("X0000011", field); };
    ASSERT_EQ(regt("TransactionStatus"), "T") << clerk.boxes.join('|').toStdString();
    const QString ownTag = regt("Plate");
    EXPECT_TRUE(ownTag.startsWith('T') && ownTag != "2DX4817") << ownTag.toStdString();
    EXPECT_EQ(regt("RepPlate"), "2DX4817");
    EXPECT_EQ(regt("Lien1FirstName"), "2027 4418203");
    EXPECT_EQ(regt("Lien2FirstName"), "1FAHP2E86GG100247");
    EXPECT_EQ(db::Database::dbCompany().scalar("select PlateType from Regt2 where Control = 'X0000011'").toString(),
              type);
    const QStringList sent = recordRows("X0000011");

    entry = entry_keys::openDeals(program, {"X0000011"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& shown = entry->session().model();
    EXPECT_EQ(shown.text(F::ed60dayTempTag), ownTag);
    EXPECT_EQ(shown.text(F::edTagNumberForTempTag), "2DX4817");
    EXPECT_EQ(shown.code(F::mcbTempTagTransferTagType), type);
    EXPECT_EQ(shown.text(F::edTempTagtransferSticker), "2027 4418203");
    EXPECT_EQ(shown.text(F::edVINforTempTagTransfer), "1FAHP2E86GG100247");
    entry_keys::shootField(entry, F::edTagNumberForTempTag, "temp-tag-record-transfer-sent");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    const QStringList left = recordRows("X0000011");
    EXPECT_EQ(left, sent) << recordDifferences(sent, left).toStdString();
}

namespace {

// The owner boxes of the Owner page, in the order of recordOwnerColumns.
const QList<FieldId> recordOwnerBoxes{F::edOwn1Soundex, F::deOwn1DateOfBirth, F::edOwn1FirstMiddleCompany,
                                      F::edOwn1LastNameContinuation, F::edOwn1Street, F::edOwn1Zip,
                                      F::mcbOwn1City, F::edOwn1State};
const QStringList recordOwnerColumns{"OwnSupp1",     "Own1ID", "Own1FirstName", "Own1LastName",
                                     "OwnAddress1", "OwnZIP", "OwnCity",       "OwnState"};

} // namespace

// A 60-day deal whose owner the clerk typed (customer S123456789012, JOHN /
// ACME, INC) transfers plate 2DX4817, the plate's type picked and its
// inquiry run. The inquiry takes the plate's owner over as the state's
// customer record has her, without a print-out of that record: her ID,
// date of birth, name and address, MARY K JONES's; the send then carries
// her alone and stores her. With the host refusing customer inquiries, the
// clerk is told and the typed owner stays whole, and the send carries him.
TEST(TempTagRecordInTheProgram, ATransferTagsOwnerIsTakenOverAsOnePerson) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    int previews = 0;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (auto* preview = qobject_cast<rpt::ReportPreview*>(modal)) {
            ++previews;
            pressAsClerk(preview, Qt::Key_Escape);
            return true;
        }
        return list_keys::answerTransmitDialogs(modal, boxes);
    });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    struct Case {
        const char* control;
        bool refused; // the host refuses customer inquiries
        QStringList owner; // the owner's boxes after the inquiry, as recordOwnerBoxes
    };
    const QStringList typed{"S123456789012", "19800101", "JOHN", "ACME, INC", "5 ELM ST", "21204", "TOWSON", "MD"};
    const QStringList mary{"J52018473629",    "19710423", "MARY K",   "JONES",
                           "1407 E FORT AVE", "21230",    "BALTIMORE", "MD"};
    const Case cases[] = {{"X0000031", false, mary}, {"X0000032", true, typed}};
    for (const Case& c : cases)
        ready_deals::addSixtyDayDeal(c.control,
                              {{"OwnSupp1", "S123456789012"}, {"Own1FirstName", "JOHN"}, {"Own1LastName", "ACME, INC"}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // The customer inquiries go under the deal's number, the tag's
        // under the number and "T".
        if (c.refused)
            program.host().addRule({.kind = hmkInquiry, .control = c.control, .action = StandInRule::ErrorText,
                                    .payload = "CUSTOMER FILE NOT AVAILABLE"});
        RegEntryWindow* entry = entry_keys::openDeals(program, {c.control});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        FieldModel& m = entry->session().model();
        const auto shownOwner = [&m] {
            QStringList shown;
            for (FieldId id : recordOwnerBoxes)
                shown << (id == F::deOwn1DateOfBirth ? m.storage(id) : m.text(id));
            return shown;
        };
        ASSERT_EQ(shownOwner(), typed);

        entry_keys::typeKeys(entry, F::edTagNumberForTempTag, "2DX4817");
        entry_keys::typeKeys(entry, F::mcbTempTagTransferTagType, "A");
        ASSERT_EQ(m.code(F::mcbTempTagTransferTagType), "A");
        clerk.boxes.clear();
        previews = 0;
        auto* inquiry = entry->findChild<QPushButton*>("btnTempTagNumberInq");
        ASSERT_TRUE(inquiry);
        entry_keys::focus(entry, inquiry);
        entry_keys::press(entry, Qt::Key_Space);
        ASSERT_TRUE(waitFor([&] { return !m.text(F::edVINforTempTagTransfer).isEmpty(); }))
            << clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(previews, 1) << "the tag's answer alone is shown";
        EXPECT_EQ(shownOwner(), c.owner);
        if (c.refused) {
            ASSERT_FALSE(clerk.boxes.isEmpty());
            EXPECT_TRUE(clerk.boxes.last().startsWith(
                QString::fromLatin1(TempTagPage::OwnersKeptText).arg("2DX4817")))
                << clerk.boxes.join('|').toStdString();
        } else {
            EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
            EXPECT_EQ(m.text(F::cbOwn1County), "BALTIMORE CITY");
        }
        entry_keys::shootField(entry, F::edOwn1Soundex, QString("temp-tag-record-owner-taken-over-%1").arg(c.refused));
        ASSERT_TRUE(waitFor([&] { return entry->ReadyToGoLabel->text() == "1 ready to transmit"; }))
            << entry->ReadyToGoLabel->text().toStdString();

        EXPECT_EQ(entry_keys::transmitByAltT(program, entry), "Transmit: 1 sent, 0 refused, 0 failed")
            << clerk.boxes.join('|').toStdString();
        recordExitIfOpen();
        const QList<StandInRequest> requests = recordRequestsOf(program, c.control);
        ASSERT_FALSE(requests.isEmpty());
        const QStringList other = c.refused ? mary : typed;
        for (const StandInRequest& r : requests) {
            for (const QString& carried : {c.owner[0], c.owner[1], c.owner[2], c.owner[3], c.owner[4]})
                EXPECT_TRUE(r.request.contains(carried)) << r.transType.toStdString() << " lacks "
                                                         << carried.toStdString();
            for (const QString& dropped : {other[0], other[1], other[2], other[3], other[4]})
                EXPECT_FALSE(r.request.contains(dropped)) << r.transType.toStdString() << " carries "
                                                          << dropped.toStdString();
        }
        ASSERT_EQ(RunningProgram::regt(c.control, "TransactionStatus"), "T") << clerk.boxes.join('|').toStdString();
        QStringList stored;
        for (const QString& column : recordOwnerColumns)
            stored << RunningProgram::regt(c.control, column);
        EXPECT_EQ(stored, c.owner);
    }
}

// A 60-day tag delivered and issued 200 days ago expired long since; a
// reissue would run 91 days from delivery, until a day already past. Chosen
// as the new status in Correction, it is refused with that reason: the
// status box is emptied, no reason is asked for (no box is left red), and
// nothing is stored, sent or printed.
TEST(TempTagRecordInTheProgram, AReissueOfALongExpiredTagIsRefusedAndLeavesNothing) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk(
        [](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    const QDate delivery = plat::clock().today().addDays(-200);
    const auto storage = [](const QDate& d) { return d.toString("yyyyMMdd"); };
    const QDate today = plat::clock().today();
    ready_deals::addSixtyDayDeal("R0000011", {{"NotaryDate", storage(today)}, {"PlateExpDate", storage(today.addDays(60))}});
    ASSERT_EQ(list_keys::transmitByKeys(program, {"R0000011"}), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(RunningProgram::regt("R0000011", "TransactionStatus"), "T");
    recordIssuedOn("R0000011", delivery);
    const QStringList before = recordRows("R0000011");
    const auto sentToHost = [&] { return program.host().requests().size(); };
    const auto requestsBefore = sentToHost();
    program.printers().clearJobs();

    RegEntryWindow* entry = recordCorrect(program, "R0000011");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    clerk.boxes.clear();
    entry_keys::typeKeys(entry, F::mcb60dayNewStatus, "R");
    const QString refusal = QStringLiteral("This tag cannot be reissued: a reissued tag runs 91 days from the "
                                           "delivery date, until %1, which is not after today. Make a new 60 Day "
                                           "Temp Tag deal for the vehicle instead.")
                                .arg(delivery.addDays(91).toString("MM/dd/yyyy"));
    EXPECT_EQ(clerk.boxes, QStringList{refusal});
    EXPECT_EQ(m.code(F::mcb60dayNewStatus), "");
    EXPECT_EQ(m.storage(F::de60dayPlateExpDate), storage(delivery.addDays(60)));
    EXPECT_FALSE(entry->session().groups().invalidFields().contains(F::mcb60dayReasonCode))
        << "the reason box is left red";
    entry_keys::shootField(entry, F::mcb60dayNewStatus, "temp-tag-record-expired-reissue");

    // Correction ended by Alt+C again, the window left.
    entry_keys::press(entry, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(waitFor([&] { return !entry->actionList().CorrectionBtn->isChecked(); }));
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    const QStringList after = recordRows("R0000011");
    EXPECT_EQ(after, before) << recordDifferences(before, after).toStdString();
    EXPECT_EQ(db::Database::dbCompany().scalar("select count(*) from RegtCorr").toInt(), 0);
    EXPECT_EQ(sentToHost(), requestsBefore);
    EXPECT_TRUE(program.printers().jobs().isEmpty());
}

// A reissue picked as the new status of a sent 60-day tag, and Alt+T at
// once, the status box not left: the Transmit's checks leave the box, whose
// rule refuses the reissue, and the Transmit stops there. For a tag expired
// long ago and for one with more than ten days to run, each with its
// refusal: nothing new at the stand-in, no tag printed, the status line
// says the deal was not sent; Correction ended and the deal left, its rows
// are as before, to the byte.
TEST(TempTagRecordInTheProgram, ARefusedReissueStopsTheTransmitThatLeftItsBox) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk(
        [](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    const auto storage = [](const QDate& d) { return d.toString("yyyyMMdd"); };
    const QDate today = plat::clock().today();
    struct Case {
        const char* control;
        QDate delivery;
        QString refusal;
    };
    const Case cases[] = {
        {"R0000021", today.addDays(-200),
         QStringLiteral("This tag cannot be reissued: a reissued tag runs 91 days from the delivery date, until %1, "
                        "which is not after today. Make a new 60 Day Temp Tag deal for the vehicle instead.")
             .arg(today.addDays(-109).toString("MM/dd/yyyy"))},
        {"R0000022", today.addDays(-20),
         QStringLiteral("You can only choose to reissue in the last ten days before current expiration")},
    };
    for (const Case& c : cases)
        ready_deals::addSixtyDayDeal(c.control, {{"NotaryDate", storage(today)}, {"PlateExpDate", storage(today.addDays(60))}});
    ASSERT_EQ(list_keys::transmitByKeys(program, {"R0000021", "R0000022"}), "Transmit: 2 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();
    for (const Case& c : cases)
        recordIssuedOn(c.control, c.delivery);
    QStatusBar* status = program.form().statusBar();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_EQ(RunningProgram::regt(c.control, "TransactionStatus"), "T");
        const QStringList before = recordRows(c.control);
        const auto requestsBefore = program.host().requests().size();
        program.printers().clearJobs();

        RegEntryWindow* entry = recordCorrect(program, c.control);
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        FieldModel& m = entry->session().model();
        entry_keys::typeKeys(entry, F::mcb60dayNewStatus, "R", false);
        ASSERT_EQ(m.code(F::mcb60dayNewStatus), "2");
        clerk.boxes.clear();
        const StatusLineWatch statusLine(status);
        entry_keys::press(entry, Qt::Key_T, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&] { return statusLine.shownStartingWith(""); }, 60000))
            << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(status->currentMessage(), EntryTransmit::NotSentText);
        EXPECT_EQ(clerk.boxes, QStringList{c.refusal});
        EXPECT_EQ(m.code(F::mcb60dayNewStatus), "");
        EXPECT_EQ(program.host().requests().size(), requestsBefore);
        EXPECT_TRUE(program.printers().jobs().isEmpty());

        entry_keys::press(entry, Qt::Key_C, Qt::AltModifier);
        EXPECT_TRUE(waitFor([&] { return !entry->actionList().CorrectionBtn->isChecked(); }));
        ASSERT_TRUE(entry_keys::exitDeal(entry));
        const QStringList after = recordRows(c.control);
        EXPECT_EQ(after, before) << recordDifferences(before, after).toStdString();
        EXPECT_EQ(program.host().requests().size(), requestsBefore);
        EXPECT_TRUE(program.printers().jobs().isEmpty());
    }
    EXPECT_EQ(db::Database::dbCompany().scalar("select count(*) from RegtCorr").toInt(), 0);
}

// A 60-day deal ready to send, its owner's Date of Birth typed over with
// what no date box reads whole (a year with a digit missing, a day that
// does not exist) and Alt+T at once, the box not left: a message names the
// box, the Transmit stops there, nothing reaches the stand-in or a printer,
// the status line says the deal was not sent and its rows are as before,
// to the byte. The clerk's next action, the date typed whole and Alt+T,
// sends the deal with that date.
TEST(TempTagRecordInTheProgram, AnUnreadableDateStopsTheTransmit) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) {
        if (auto* preview = qobject_cast<rpt::ReportPreview*>(modal)) {
            pressAsClerk(preview, Qt::Key_Escape);
            return true;
        }
        return list_keys::answerTransmitDialogs(modal, boxes);
    });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    ready_deals::addSixtyDayDeal("D0000011", {});
    const QStringList before = recordRows("D0000011");
    RegEntryWindow* entry = entry_keys::openDeals(program, {"D0000011"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return entry->ReadyToGoLabel->text() == "1 ready to transmit"; }))
        << entry->ReadyToGoLabel->text().toStdString();
    FieldModel& m = entry->session().model();
    QWidget* box = entry->binder().widget(F::deOwn1DateOfBirth);
    ASSERT_TRUE(box);
    ASSERT_EQ(m.text(F::deOwn1DateOfBirth), "01/01/1980");
    QStatusBar* status = program.form().statusBar();
    const struct {
        const char* keys;
        const char* shown;
    } unreadable[] = {{"0102198", "01/02/198"}, {"02301980", "02/30/1980"}};
    for (const auto& u : unreadable) {
        SCOPED_TRACE(u.shown);
        const QString told = QStringLiteral("Invalid input value: %1\nOwner Date of Birth takes a whole date, as mm/dd/yyyy.")
                                 .arg(QLatin1String(u.shown));
        entry_keys::focus(entry, box);
        pressAsClerk(box, Qt::Key_A, Qt::ControlModifier);
        typeAsClerk(box, QLatin1String(u.keys));
        ASSERT_EQ(m.text(F::deOwn1DateOfBirth).trimmed(), u.shown);
        const int boxesBefore = clerk.boxes.size();
        const StatusLineWatch statusLine(status);
        entry_keys::press(entry, Qt::Key_T, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&] { return statusLine.shownStartingWith(""); }, 60000))
            << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(status->currentMessage(), EntryTransmit::NotSentText);
        EXPECT_EQ(clerk.boxes.mid(boxesBefore), QStringList{told});
        entry_keys::backToWindow(entry);
        EXPECT_TRUE(waitFor([box] { return box->hasFocus(); })) << "the clerk is back in the box";
        EXPECT_EQ(m.text(F::deOwn1DateOfBirth).trimmed(), u.shown);
        EXPECT_TRUE(recordRequestsOf(program, "D0000011").isEmpty());
        EXPECT_TRUE(program.printers().jobs().isEmpty());
        const QStringList after = recordRows("D0000011");
        EXPECT_EQ(after, before) << recordDifferences(before, after).toStdString();
    }

    // New from that box: told the same, the deal kept as stored and shown,
    // the clerk still in the box; no new deal.
    pressAsClerk(box, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(box, "0102198");
    const int boxesBeforeNew = clerk.boxes.size();
    entry_keys::press(entry, Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return clerk.boxes.size() > boxesBeforeNew; })) << "New said nothing";
    EXPECT_EQ(clerk.boxes.mid(boxesBeforeNew),
              QStringList{"Invalid input value: 01/02/198\nOwner Date of Birth takes a whole date, as mm/dd/yyyy."});
    entry_keys::backToWindow(entry);
    EXPECT_TRUE(waitFor([box] { return box->hasFocus(); })) << "the clerk is back in the box";
    EXPECT_EQ(entry->session().currentControl(), "D0000011");
    EXPECT_EQ(recordRows("D0000011"), before) << recordDifferences(before, recordRows("D0000011")).toStdString();

    pressAsClerk(box, Qt::Key_A, Qt::ControlModifier);
    typeAsClerk(box, "01021980");
    EXPECT_EQ(entry_keys::transmitByAltT(program, entry), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();
    recordExitIfOpen();
    EXPECT_EQ(RunningProgram::regt("D0000011", "Own1ID"), "19800102");
    EXPECT_EQ(RunningProgram::regt("D0000011", "TransactionStatus"), "T");
    EXPECT_FALSE(recordRequestsOf(program, "D0000011").isEmpty());
}

// A lease's 60-day tag with a second lessee (type I, PAUL Q DOE, as the
// dealer-system import writes it): sent, the 60-day group shows neither the
// lessee's type as the tag's status nor the lessee's name as the police
// jurisdiction. A stolen report (Correction, New Status "Stolen", the police
// report typed, Alt+T) is accepted: the tag's status and report are stored,
// and every lessee column is as it was.
TEST(TempTagRecordInTheProgram, ASecondLesseeKeepsItsNameThroughAStolenReport) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk(
        [](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    ready_deals::addSixtyDayDeal("L0000011", {{"Own1Type", "L"},
                                       {"Own1LastName", "FIRST LEASING"},
                                       {"Own1FirstName", ""},
                                       {"LeaseNames", "2"},
                                       {"LeaseNameType", "I"},
                                       {"LeaseName", "DOE"},
                                       {"Lease1Id", "D100"},
                                       {"LeaseFirstName", "D200"},
                                       {"LeaseMiddleName", "19820304"},
                                       {"LeaseAddress", "9 PINE RD"},
                                       {"LeaseCity", "TOWSON"},
                                       {"LeaseState", "MD"},
                                       {"LeaseZIP", "21204"},
                                       {"Lease2NameType", "I"},
                                       {"Lease2Name", "DOE"},
                                       {"Lease2FirstName", "PAUL"},
                                       {"Lease2MiddleName", "Q"}});
    ASSERT_EQ(list_keys::transmitByKeys(program, {"L0000011"}), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(RunningProgram::regt("L0000011", "TransactionStatus"), "T");
    const QStringList before = recordRows("L0000011");

    RegEntryWindow* entry = recordCorrect(program, "L0000011");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    EXPECT_EQ(m.text(F::mcb60dayCurrentStatus), "");
    EXPECT_EQ(m.text(F::ed60dayPoliceJurisdiction), "");
    EXPECT_EQ(m.text(F::ed60dayPoliceReportNumber), "");
    entry_keys::typeKeys(entry, F::mcb60dayNewStatus, "S");
    ASSERT_EQ(m.code(F::mcb60dayNewStatus), "5");
    entry_keys::typeKeys(entry, F::ed60dayPoliceReportNumber, "PR4471");
    entry_keys::typeKeys(entry, F::ed60dayPoliceJurisdiction, "BCPD");
    EXPECT_EQ(entry_keys::transmitByAltT(program, entry), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();
    recordExitIfOpen();

    const QStringList after = recordRows("L0000011");
    const auto value = [](const QStringList& row, const QString& field) {
        return row.filter(QRegularExpression("^" + field + "=")).value(0).section('=', 1);
    };
    EXPECT_EQ(value(after, "EmisOdom"), "5");
    EXPECT_EQ(value(after, "LeaseMailCity"), "PR4471");
    EXPECT_EQ(value(after, "LeaseSupp1"), "BCPD");
    // Every lessee column, the second lessee's among them, as before.
    for (const QString& field : before)
        if (field.startsWith("Lease") && !field.startsWith("LeaseCheck=") && !field.startsWith("LeaseMailCity=") &&
            !field.startsWith("LeaseSupp1=")) {
            EXPECT_TRUE(after.contains(field)) << field.toStdString() << ": " << recordDifferences(before, after).toStdString();
        }
    EXPECT_EQ(value(after, "Lease2FirstName"), "PAUL");

    entry = entry_keys::openDeals(program, {"L0000011"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(entry->session().model().text(F::mcb60dayCurrentStatus), "Stolen");
    EXPECT_EQ(entry->session().model().text(F::ed60dayPoliceJurisdiction), "BCPD");
    entry_keys::shootField(entry, F::mcb60dayCurrentStatus, "temp-tag-record-lessee-stolen");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    const QStringList left = recordRows("L0000011");
    EXPECT_EQ(left, after) << recordDifferences(after, left).toStdString();
}

// A lease's stolen 60-day tag replaced by a new one: Correction, New Status
// "Stolen", the police report typed, "Issue New Tag" ticked, Alt+T and the
// new deal's number L0000022 typed into "Issue New Temp Tag". The new deal
// starts without the old tag's report and its co-owner's licence state, and
// with every lessee column of the old deal, the second lessee's date of
// birth among them; the old deal's lessee columns are as they were.
TEST(TempTagRecordInTheProgram, AStolenTagsNewDealKeepsTheSecondLesseesDateOfBirth) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) {
        return ProgramClerk::NewDealNumber(modal, "L0000022", boxes) ||
               list_keys::answerTransmitDialogs(modal, boxes);
    });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    recordAddLeaseDeal("L0000021");
    ASSERT_EQ(list_keys::transmitByKeys(program, {"L0000021"}), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(RunningProgram::regt("L0000021", "TransactionStatus"), "T");
    const QStringList before = recordRows("L0000021");
    // The tag printed with the send names the lessee as its co-owner, and no
    // licence state for it: the lessee's date of birth is no state.
    const QString tag = recordPrintedTag(program);
    ASSERT_TRUE(tag.contains("DOE")) << tag.toStdString();
    EXPECT_FALSE(tag.contains("19800101")) << tag.toStdString();

    RegEntryWindow* entry = recordCorrect(program, "L0000021");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    entry_keys::typeKeys(entry, F::mcb60dayNewStatus, "S");
    ASSERT_EQ(m.code(F::mcb60dayNewStatus), "5");
    entry_keys::typeKeys(entry, F::ed60dayPoliceReportNumber, "PR4472");
    entry_keys::typeKeys(entry, F::ed60dayPoliceJurisdiction, "BCPD");
    entry_keys::typeKeys(entry, F::cbx60dayIssueNewTag, " ");
    ASSERT_TRUE(m.checked(F::cbx60dayIssueNewTag));
    entry_keys::transmitByAltT(program, entry);
    recordExitIfOpen();
    EXPECT_TRUE(clerk.boxes.contains("Issue New Temp Tag")) << clerk.boxes.join('|').toStdString();

    const QStringList made = recordRows("L0000022");
    ASSERT_FALSE(made.isEmpty()) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt("L0000022", "EmisOdom"), "5");
    EXPECT_EQ(RunningProgram::regt("L0000022", "LeaseMailCity"), "");
    EXPECT_EQ(RunningProgram::regt("L0000022", "Own1TimeZIP"), "");
    EXPECT_EQ(RunningProgram::regt("L0000022", "Lease2DOB"), "19800101");
    EXPECT_EQ(recordLesseeColumns(made), recordLesseeColumns(before)) << recordDifferences(before, made).toStdString();
    const QStringList old = recordRows("L0000021");
    EXPECT_EQ(recordLesseeColumns(old), recordLesseeColumns(before)) << recordDifferences(before, old).toStdString();
    EXPECT_EQ(RunningProgram::regt("L0000021", "LeaseMailCity"), "PR4472");
}

// The clerk clicks Transmit again while the Transmit copies a stolen tag's
// deal into its new number, L0000042, in one transaction. The click lands
// at that moment (when the copy writes the new number, as the table layer
// tells its row writes) and waits: it reaches the button only once the
// copy's transaction has ended and the Transmit is over, so no second
// Transmit starts on the same rows in the middle of the copy. The new deal
// is made once, "Issue New Temp Tag" asked once, and the old deal keeps
// its report.
TEST(TempTagRecordInTheProgram, AClickDuringTheNewNumbersCopyWaitsForTheTransmit) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) {
        return ProgramClerk::NewDealNumber(modal, "L0000042", boxes) ||
               list_keys::answerTransmitDialogs(modal, boxes);
    });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    ready_deals::addSixtyDayDeal("L0000041", {});
    ASSERT_EQ(list_keys::transmitByKeys(program, {"L0000041"}), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();

    RegEntryWindow* entry = recordCorrect(program, "L0000041");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    entry_keys::typeKeys(entry, F::mcb60dayNewStatus, "S");
    ASSERT_EQ(m.code(F::mcb60dayNewStatus), "5");
    entry_keys::typeKeys(entry, F::ed60dayPoliceReportNumber, "PR4473");
    entry_keys::typeKeys(entry, F::ed60dayPoliceJurisdiction, "BCPD");
    entry_keys::typeKeys(entry, F::cbx60dayIssueNewTag, " ");
    ASSERT_TRUE(m.checked(F::cbx60dayIssueNewTag));

    auto* transmit = entry->findChild<QToolButton*>("TransmitBtn");
    ASSERT_TRUE(transmit);
    db::Database& deals = ShownDeal::Table(*RegDataModule).database();
    // Lands the click when the copy writes the new number into its row.
    struct LandsTheClick : db::RowWriteListener {
        QPointer<QToolButton> button;
        db::Database* deals = nullptr;
        bool landed = false, inTheCopy = false;
        void rowWritten(const db::RowWrite& write) override {
            if (landed || write.table.compare("RegtComm", Qt::CaseInsensitive) != 0 ||
                write.values.value("control").toString() != "L0000042" || !button)
                return;
            landed = true;
            inTheCopy = deals->inTransaction();
            clicks::landClick(button);
        }
    } lands;
    lands.button = transmit;
    lands.deals = &deals;
    // What the click finds when it reaches the button.
    struct Arrival : QObject {
        db::Database* deals = nullptr;
        QStatusBar* status = nullptr;
        int presses = 0;
        bool inTheCopy = false, transmitOver = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonPress && ++presses == 1) {
                inTheCopy = deals->inTransaction();
                transmitOver = status->currentMessage().startsWith("Transmit:");
            }
            return false;
        }
    } arrival;
    arrival.deals = &deals;
    arrival.status = program.form().statusBar();
    transmit->installEventFilter(&arrival);
    db::addRowWriteListener(&lands);
    entry_keys::transmitByAltT(program, entry);
    db::removeRowWriteListener(&lands);
    ASSERT_TRUE(lands.landed) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(lands.inTheCopy);
    ASSERT_TRUE(waitFor([&] { return arrival.presses > 0; })) << clerk.boxes.join('|').toStdString();
    EXPECT_FALSE(arrival.inTheCopy);
    EXPECT_TRUE(arrival.transmitOver);
    // The Transmit the click started runs after the first one.
    const QPointer<RegEntryWindow> shown(entry);
    ASSERT_TRUE(waitFor([&] { return !shown || !shown->controller().hostBusy(); }));
    ASSERT_TRUE(testing_support::settle());
    recordExitIfOpen();

    EXPECT_EQ(clerk.boxes.count("Issue New Temp Tag"), 1) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt("L0000042", "Control"), "L0000042");
    EXPECT_EQ(RunningProgram::regt("L0000042", "EmisOdom"), "5");
    EXPECT_EQ(RunningProgram::regt("L0000042", "LeaseMailCity"), "");
    EXPECT_EQ(RunningProgram::regt("L0000041", "LeaseMailCity"), "PR4473");
}

// A lease's 60-day tag converted to a metal tag from the registration list:
// the deal opened by Alt+O, "convert this 60 Day Temp Tag" answered Yes and
// the new deal's number L0000032 typed into "Convert to Metal Tag". The new
// title deal has every lessee column of the tag's deal, the second lessee's
// date of birth among them.
TEST(TempTagRecordInTheProgram, AConvertedLeaseTagKeepsItsSecondLessee) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) {
        return ProgramClerk::NewDealNumber(modal, "L0000032", boxes) ||
               list_keys::answerTransmitDialogs(modal, boxes);
    });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    recordAddLeaseDeal("L0000031");
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    ASSERT_EQ(list_keys::transmitByKeys(program, {"L0000031"}), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(RunningProgram::regt("L0000031", "TransactionStatus"), "T");
    const QStringList before = recordRows("L0000031");

    clerk.answerNo.clear();
    clerk.answerYes = QStringLiteral("convert this 60 Day Temp Tag");
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::selectByClicks(list, {"L0000031"}));
    clicks::press(list, Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return !RunningProgram::regtRow("L0000032").isEmpty(); }, 60000))
        << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    recordExitIfOpen();
    EXPECT_TRUE(clerk.boxes.contains("Convert to Metal Tag")) << clerk.boxes.join('|').toStdString();

    const QStringList made = recordRows("L0000032");
    EXPECT_EQ(RunningProgram::regt("L0000032", "PlateTagCode"), "");
    EXPECT_EQ(RunningProgram::regt("L0000032", "Lease2DOB"), "19800101");
    EXPECT_EQ(recordLesseeColumns(made), recordLesseeColumns(before)) << recordDifferences(before, made).toStdString();
    EXPECT_EQ(RunningProgram::regt("L0000031", "LeaseCheck"), "7");
}

// An individual's 60-day deal with a co-owner: the co-owner's License State
// typed (VA), Alt+X. The state is stored in the co-owner's licence column
// and in no lessee column; opened again, the box shows VA, and leaving
// changes nothing. Then the clerk sends it (Alt+T) and reports the printed
// tag stolen (Correction, New Status "Stolen", the police report and
// jurisdiction typed, Alt+T): the stand-in's log holds each value in the
// slot the host reads for it (the co-owner's licence in the second lessee's
// date of birth, the police report and jurisdiction in its middle and first
// name, the tag's status in its type) and nothing in the slots of the
// columns the deal keeps them in; the host's stolen status comes back into
// the tag's status, so no tag is printed, and the reopened deal shows and
// keeps what the row holds.
TEST(TempTagRecordInTheProgram, ACoOwnersLicenceStateIsStoredApartFromTheLessees) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk(
        [](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    program.form().showMaximized();
    ready_deals::addSixtyDayDeal("C0000041", {{"OwnNames", "2"},
                                       {"Own2Type", "I"},
                                       {"Own2LastName", "BELL"},
                                       {"Own2FirstName", "JOHN"},
                                       {"OwnSupp2", "B401"},
                                       {"Own2ID", "19810202"},
                                       {"OwnSurvivor", "J"},
                                       {"OwnDwellAddr1", "5 ELM ST"},
                                       {"OwnDwellCity", "TOWSON"},
                                       {"OwnDwellState", "MD"},
                                       {"OwnDwellZIP", "21204"}});
    const QStringList before = recordRows("C0000041");
    RegEntryWindow* entry = entry_keys::openDeals(program, {"C0000041"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& m = entry->session().model();
    entry_keys::typeKeys(entry, F::mcb60dayOwn2License, "VA");
    ASSERT_EQ(m.code(F::mcb60dayOwn2License), "VA");
    entry_keys::shootField(entry, F::mcb60dayOwn2License, "temp-tag-record-co-owner-licence");
    entry_keys::press(entry, Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() == nullptr; }));

    const QStringList after = recordRows("C0000041");
    EXPECT_TRUE(after.contains("Own1TimeZIP=VA")) << recordDifferences(before, after).toStdString();
    EXPECT_TRUE(after.contains("Lease2DOB=")) << recordDifferences(before, after).toStdString();
    // Besides the state, what the form completes an unsent deal with once
    // the clerk changed it: the owners' county from their ZIP, the check
    // boxes' N, the delivery date and the expiration from it. Its status
    // stays the ready letter the form showed.
    QStringList changed;
    for (int i = 0; i < qMin(before.size(), after.size()); ++i)
        if (before[i] != after[i])
            changed << after[i].section(u'=', 0, 0);
    EXPECT_EQ(changed, (QStringList{"OwnCounty", "OwnMailCity", "Own1TimeZIP", "Own2Sex",
                                    "Lien1Chg", "TradeBody", "PlateExpDate", "NotaryDate", "RepPlateType"}))
        << recordDifferences(before, after).toStdString();
    entry = entry_keys::openDeals(program, {"C0000041"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(entry->session().model().code(F::mcb60dayOwn2License), "VA");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(recordRows("C0000041"), after) << recordDifferences(after, recordRows("C0000041")).toStdString();

    ASSERT_EQ(list_keys::transmitByKeys(program, {"C0000041"}), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(RunningProgram::regt("C0000041", "TransactionStatus"), "T");
    EXPECT_EQ(recordSlots(recordRequestsOf(program, "C0000041").last()),
              (QStringList{"LeaseCheck=0", "Lease2NameType=", "Lease2MiddleName=", "Lease2FirstName=",
                           "Lease2DOB=VA", "EmisOdom=", "LeaseMailCity=", "LeaseSupp1=", "Own1TimeZIP="}));
    EXPECT_FALSE(recordPrintedTag(program).isEmpty()) << "the issued tag was not printed";
    program.printers().clearJobs();
    const QStringList sent = recordRows("C0000041");

    entry = recordCorrect(program, "C0000041");
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    FieldModel& c = entry->session().model();
    entry_keys::typeKeys(entry, F::mcb60dayNewStatus, "S");
    ASSERT_EQ(c.code(F::mcb60dayNewStatus), "5");
    entry_keys::typeKeys(entry, F::ed60dayPoliceReportNumber, "PR4473");
    entry_keys::typeKeys(entry, F::ed60dayPoliceJurisdiction, "BCPD");
    EXPECT_EQ(entry_keys::transmitByAltT(program, entry), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();
    recordExitIfOpen();
    EXPECT_EQ(recordSlots(recordRequestsOf(program, "C0000041").last()),
              (QStringList{"LeaseCheck=5", "Lease2NameType=", "Lease2MiddleName=PR4473", "Lease2FirstName=BCPD",
                           "Lease2DOB=VA", "EmisOdom=", "LeaseMailCity=", "LeaseSupp1=", "Own1TimeZIP="}));
    EXPECT_TRUE(recordPrintedTag(program).isEmpty()) << "a stolen tag was printed";
    const QStringList reported = recordRows("C0000041");
    QStringList changedByReport;
    for (int i = 0; i < qMin(sent.size(), reported.size()); ++i)
        if (sent[i] != reported[i])
            changedByReport << reported[i];
    // The host's processing day changes only when the day does.
    changedByReport.removeIf(
        [](const QString& f) { return f.startsWith("DMVDate=") || f.startsWith("Own2Character="); });
    EXPECT_EQ(changedByReport, (QStringList{"LeaseSupp1=BCPD", "LeaseMailCity=PR4473", "LeaseCheck=5", "EmisOdom=5",
                                            "RetiredCode=4"}))
        << recordDifferences(sent, reported).toStdString();
    EXPECT_TRUE(reported.contains("Own1TimeZIP=VA")) << recordDifferences(sent, reported).toStdString();
    EXPECT_TRUE(reported.contains("Lease2NameType=")) << recordDifferences(sent, reported).toStdString();

    entry = entry_keys::openDeals(program, {"C0000041"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(entry->session().model().text(F::mcb60dayCurrentStatus), "Stolen");
    EXPECT_EQ(entry->session().model().text(F::ed60dayPoliceReportNumber), "PR4473");
    EXPECT_EQ(entry->session().model().text(F::ed60dayPoliceJurisdiction), "BCPD");
    EXPECT_EQ(entry->session().model().code(F::mcb60dayOwn2License), "VA");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(recordRows("C0000041"), reported) << recordDifferences(reported, recordRows("C0000041")).toStdString();
}
