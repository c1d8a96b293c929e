// The Delivery Date box and the temporary tag it dates, in the running
// program on the demonstration company, driven only by the clerk's keys and
// clicks. The box takes the clerk's keys on every deal type that offers it,
// an in-transit tag made of a 60-day deal by the list's Deal Type among
// them: what it shows is what is stored, and the tag's expiration follows
// the typed date. A date partly deleted is refused on every way out of the
// box with a message naming it, the stored date kept, also on a lease after
// the owner-save question. A 60-day tag whose delivery is years old (the
// demonstration's imported deal) is not sent or printed: the clerk is told
// before anything goes and corrects the date; among other deals of a send,
// it alone stays behind.
#include "entry/model/actions/EntryTransmit.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/standin/HostStandIn.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/StatusLineWatch.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;
using F = FieldId;

namespace {

using Fields = QList<std::pair<QString, QString>>;

QString deliveryStored(const QDate& d) { return d.toString("yyyyMMdd"); }
QString deliveryShown(const QDate& d) { return d.toString("MM/dd/yyyy"); }
// The keys that type a date into a date box.
QString deliveryKeys(const QDate& d) { return d.toString("MMddyyyy"); }

// What the Delivery Date box of the window shows.
QString deliveryBoxText(RegEntryWindow* entry) {
    auto* box = qobject_cast<QLineEdit*>(entry->binder().widget(F::deDeliveryDate));
    return box ? box->text() : QStringLiteral("(no box)");
}

// True for a date box that shows no date.
bool deliveryBlank(QString shown) { return shown.remove(u' ').remove(u'/').isEmpty(); }

// A 60-day deal the stand-in takes, ready to send (status N), without a
// delivery date or an expiration; `more` replaces or adds fields.
void deliveryAddSixtyDayDeal(const QString& control, const Fields& more) {
    RunningProgram::addDeal(RunningProgram::dealWith(
        {{"Control", control},         {"StateCode", "MD01"},        {"TransactionStatus", "N"},
         {"TransType", "REGT"},        {"PlateTagCode", "X"},        {"RegMonths", "24"},
         {"VehEmptyWeight", "3200"},   {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},
         {"VehMake", "TOYT"},          {"VehType", "P"},             {"Lease2Character", "BLK"},
         {"Own1Type", "I"},            {"Own1LastName", "BELL"},     {"Own1FirstName", "JANE"},
         {"OwnAddress1", "5 ELM ST"},  {"OwnCity", "TOWSON"},        {"OwnState", "MD"},
         {"OwnZIP", "21204"},          {"OwnCounty", "BALTIMORE COUNTY"}, {"LienNames", "N"},
         {"Own1TimeState", "MD"},      {"LeaseMailState", "MD"},     {"OwnNames", "1"},
         {"OwnSupp1", "B400"},         {"Own1ID", "19800101"},       {"VehModel", "CAMRY"},
         {"ExtraTax", "PRIVATE"},      {"VehBody", "4D"},            {"VehFuel", "G"},
         {"OwnExempt", "P"},           {"VehicleClass", "A"},        {"VehOdom", "12"},
         {"VehOdomStatus", "A"},       {"VehicleStatus", "N"},       {"LienA2MiddleName", "20260501"},
         {"VehGVW", "4500"}},
        more));
}

// A lessor's deal (FIRST LEASING, customer ID L123456789012, which no saved
// customer has: leaving its Owner page asks whether to save it) with its
// lessee JANE DOE.
Fields deliveryLease() {
    return {{"Own1Type", "L"},         {"Own1LastName", "FIRST LEASING"}, {"Own1FirstName", ""},
            {"OwnSupp1", "L123456789012"}, {"LeaseNames", "1"},        {"LeaseNameType", "I"},
            {"LeaseName", "DOE"},      {"LeaseFirstName", "JANE"},       {"LeaseAddress", "9 PINE RD"},
            {"LeaseCity", "TOWSON"},   {"LeaseState", "MD"},             {"LeaseZIP", "21204"}};
}

// A title registration of a new car (`type` its type of registration, N a
// title and registration, NR tag only), not yet complete.
void deliveryAddTitleDeal(const QString& control, const QString& type, const Fields& more) {
    RunningProgram::addDeal(RunningProgram::dealWith({{"Control", control},
                                          {"TransactionStatus", "I"},
                                          {"TransType", "REGT"},
                                          {"PlateTagCode", type},
                                          {"VehVIN", "1HGCM82633A004352"},
                                          {"VehYear", QString::number(plat::clock().today().year())},
                                          {"VehType", "A"},
                                          {"VehMake", "HOND"},
                                          {"VehicleStatus", "N"},
                                          {"VehBody", "4D"},
                                          {"Own1Type", "I"},
                                          {"OwnNames", "1"},
                                          {"Own1FirstName", "ANNA"},
                                          {"Own1LastName", "BELL"},
                                          {"OwnAddress1", "5 ELM ST"},
                                          {"OwnCity", "TOWSON"},
                                          {"OwnState", "MD"},
                                          {"OwnZIP", "21204"},
                                          {"OwnCounty", "BALTIMORE COUNTY"},
                                          {"Own1ID", "19800101"},
                                          {"LienNames", "N"}},
                                         more));
}

// The deal picked by a click in the registration list, opened afresh, and
// Deal Type pressed (Alt+Y): the clerk chooses In-Transit; the deal is an
// in-transit tag once the list wrote it.
void deliveryMakeInTransit(RunningProgram& program, const QString& control) {
    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(clicks::selectByClicks(list, {control}));
    clicks::press(list, Qt::Key_Y, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return RunningProgram::regt(control, "PlateTagCode") == "XI"; })) << control.toStdString();
}

// Alt+X; true once the window is gone (also when it closed itself first,
// its deals all sent).
bool deliveryAltX(RegEntryWindow* entry) {
    QPointer<RegEntryWindow> alive(entry);
    if (alive)
        entry_keys::backToWindow(alive);
    if (alive)
        entry_keys::press(alive, Qt::Key_X, Qt::AltModifier);
    return testing_support::waitForStep("the entry window closed by Alt+X",
                                        [&alive] { return alive.isNull(); });
}

// The refusal of the Delivery Date box holding `shown`.
QString deliveryRefusal(const QString& shown) {
    return QStringLiteral("Invalid input value: %1\nDelivery Date takes a whole date, as mm/dd/yyyy.").arg(shown);
}

// The text of every print-out the printers were given.
QString deliveryPrinted(RunningProgram& program) {
    QString printed;
    for (const FakePrinterCatalogue::Recorded& job : program.printers().jobs()) {
        std::unique_ptr<Poppler::Document> doc(Poppler::Document::loadFromData(job.pdf));
        for (int p = 0; doc && p < doc->numPages(); ++p)
            printed += std::unique_ptr<Poppler::Page>(doc->page(p))->text(QRectF()).simplified() + "\n";
    }
    return printed;
}

// The requests the stand-in had for a deal.
int deliveryRequestsOf(RunningProgram& program, const QString& control) {
    int n = 0;
    for (const StandInRequest& r : program.host().requests())
        if (r.control.trimmed() == control) ++n;
    return n;
}

} // namespace

// Each deal type that offers the Delivery Date box takes the date the clerk
// types there, and the next action, Alt+X, stores it as typed; an in-transit
// tag's expiration follows it (14 days). The in-transit tags are made of
// 60-day deals by the list's Deal Type, one without a stored delivery date
// (its box shows none until the clerk's work, and opening and leaving it
// changes nothing) and a lease's; beside them a title registration, a lease's
// title registration and a tag-only deal. A deal the clerk changes elsewhere
// first stores the delivery date the form fills in for an empty box, today,
// as the box then shows it.
TEST(DeliveryDateInTheProgram, TheBoxTakesTheClerksDateOnEveryDealType) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk(
        [](QWidget* modal, QStringList& boxes) { return ProgramClerk::ChooseDealType(modal, "In-Transit", boxes); });
    clerk.answerNo = QStringLiteral("Save owner information");
    RunningProgram program;
    program.showMaximized = true;
    ASSERT_TRUE(program.start());
    const QDate today = plat::clock().today();
    const QDate stored = today.addDays(-5);
    const QDate typed = today.addDays(-2);
    deliveryAddSixtyDayDeal("D0000001", {});
    deliveryAddSixtyDayDeal("D0000002", RunningProgram::dealWith(deliveryLease(), {{"NotaryDate", deliveryStored(stored)}}));
    deliveryAddSixtyDayDeal("D0000003", {});
    deliveryAddTitleDeal("D0000004", "N", {{"NotaryDate", deliveryStored(stored)}});
    deliveryAddTitleDeal("D0000005", "N", RunningProgram::dealWith(deliveryLease(), {{"NotaryDate", deliveryStored(stored)}}));
    deliveryAddTitleDeal("D0000006", "NR", {{"NotaryDate", deliveryStored(stored)}});
    for (const char* control : {"D0000001", "D0000002", "D0000003"})
        ASSERT_NO_FATAL_FAILURE(deliveryMakeInTransit(program, control)) << clerk.boxes.join('|').toStdString();

    // Shown and left: nothing stored, the box showed what the deal holds.
    {
        const QStringList before = RunningProgram::regtRow("D0000001");
        RegEntryWindow* entry = entry_keys::openDeals(program, {"D0000001"});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        EXPECT_TRUE(deliveryBlank(deliveryBoxText(entry))) << deliveryBoxText(entry).toStdString();
        ASSERT_TRUE(deliveryAltX(entry));
        EXPECT_EQ(RunningProgram::regtRow("D0000001"), before);
    }

    const struct {
        const char* control;
        const char* what;
        bool inTransit;
    } deals[] = {{"D0000001", "in-transit by Deal Type, no date stored", true},
                 {"D0000002", "a lease's in-transit by Deal Type", true},
                 {"D0000004", "title registration", false},
                 {"D0000005", "a lease's title registration", false},
                 {"D0000006", "tag only", false}};
    for (const auto& d : deals) {
        SCOPED_TRACE(d.what);
        RegEntryWindow* entry = entry_keys::openDeals(program, {d.control});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        FieldModel& m = entry->session().model();
        entry_keys::typeKeys(entry, F::deDeliveryDate, deliveryKeys(typed));
        EXPECT_EQ(deliveryBoxText(entry), deliveryShown(typed));
        if (d.inTransit) {
            EXPECT_EQ(m.text(F::de60dayPlateExpDate), deliveryShown(typed.addDays(14)));
        }
        ASSERT_TRUE(deliveryAltX(entry)) << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(RunningProgram::regt(d.control, "NotaryDate"), deliveryStored(typed));
        if (d.inTransit) {
            EXPECT_EQ(RunningProgram::regt(d.control, "PlateExpDate"), deliveryStored(typed.addDays(14)));
        }
    }

    // The clerk's first change is elsewhere: the empty box shows today from
    // then on, and today is stored with the tag's expiration from it.
    RegEntryWindow* entry = entry_keys::openDeals(program, {"D0000003"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(deliveryBlank(deliveryBoxText(entry))) << deliveryBoxText(entry).toStdString();
    entry_keys::typeKeys(entry, F::edOwn1Street, "7 OAK AVE");
    EXPECT_EQ(deliveryBoxText(entry), deliveryShown(today));
    ASSERT_TRUE(deliveryAltX(entry)) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt("D0000003", "OwnAddress1"), "7 OAK AVE");
    EXPECT_EQ(RunningProgram::regt("D0000003", "NotaryDate"), deliveryStored(today));
    EXPECT_EQ(RunningProgram::regt("D0000003", "PlateExpDate"), deliveryStored(today.addDays(14)));
}

// A date partly deleted in the Delivery Date box (BackSpace on the year's
// last digit) and each way out of the box at once: Alt+X, Tab, New (Alt+N),
// the next deal (Page Down), Transmit (Alt+T) and the Vehicle page (Alt+V).
// Each is refused with a message naming the box; the window stays on the
// deal with the clerk back in the box, no new deal is asked for, nothing
// reaches the stand-in and the stored date is kept. On an in-transit tag made
// of a 60-day deal by Deal Type, on a lease's in-transit tag and on a lease's
// title registration, each lease after the owner-save question was answered
// No on the way to the Vehicle page and back. The last action, Alt+X with
// the date whole again, keeps every delivery date as stored, an in-transit
// tag's expiration 14 days after it.
TEST(DeliveryDateInTheProgram, APartlyDeletedDateIsRefusedOnEveryWayOut) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    bool newDealAsked = false;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (auto* asked = qobject_cast<TRegNewForm*>(modal)) {
            newDealAsked = true;
            QTest::mouseClick(asked->btnCancel, Qt::LeftButton);
            return true;
        }
        return ProgramClerk::ChooseDealType(modal, "In-Transit", boxes);
    });
    clerk.answerNo = QStringLiteral("Save owner information");
    RunningProgram program;
    program.showMaximized = true;
    ASSERT_TRUE(program.start());
    const QDate stored = plat::clock().today().addDays(-5);
    const Fields delivered{{"NotaryDate", deliveryStored(stored)}};
    deliveryAddSixtyDayDeal("E0000001", delivered);
    deliveryAddSixtyDayDeal("E0000002", RunningProgram::dealWith(deliveryLease(), delivered));
    deliveryAddTitleDeal("E0000003", "N", RunningProgram::dealWith(deliveryLease(), delivered));
    deliveryAddTitleDeal("E0000004", "N", delivered);
    for (const char* control : {"E0000001", "E0000002"})
        ASSERT_NO_FATAL_FAILURE(deliveryMakeInTransit(program, control)) << clerk.boxes.join('|').toStdString();

    RegEntryWindow* entry = entry_keys::openDeals(program, {"E0000001", "E0000002", "E0000003", "E0000004"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    QPointer<RegEntryWindow> alive(entry);
    FieldModel& m = entry->session().model();
    QWidget* box = entry->binder().widget(F::deDeliveryDate);
    ASSERT_TRUE(box);
    QStatusBar* status = program.form().statusBar();
    const QString partly = deliveryShown(stored).chopped(1);

    const struct {
        const char* name;
        std::function<void()> press;
    } exits[] = {
        {"Alt+X", [&] { entry_keys::press(entry, Qt::Key_X, Qt::AltModifier); }},
        {"Tab", [&] { pressAsClerk(box, Qt::Key_Tab); }},
        {"Alt+N", [&] { entry_keys::press(entry, Qt::Key_N, Qt::AltModifier); }},
        {"Page Down", [&] { entry_keys::press(entry, Qt::Key_PageDown); }},
        {"Alt+T", [&] { entry_keys::press(entry, Qt::Key_T, Qt::AltModifier); }},
        {"Alt+V", [&] { entry_keys::press(entry, Qt::Key_V, Qt::AltModifier); }},
    };
    const struct {
        const char* control;
        const char* what;
        bool lease;
    } deals[] = {{"E0000001", "in-transit by Deal Type", false},
                 {"E0000002", "a lease's in-transit by Deal Type", true},
                 {"E0000003", "a lease's title registration", true}};
    for (const auto& d : deals) {
        SCOPED_TRACE(d.what);
        ASSERT_EQ(entry->session().currentControl(), d.control);
        if (d.lease) {
            entry_keys::showPage(entry, EntryPage::Owner);
            clerk.boxes.clear();
            entry_keys::showPage(entry, EntryPage::Vehicle);
            ASSERT_TRUE(waitFor([&] { return clerk.boxes.contains("Save owner information for future use?"); }))
                << clerk.boxes.join('|').toStdString() << " owner " << m.text(F::mcbOwnType).toStdString() << "/"
                << m.text(F::edOwn1FirstMiddleCompany).toStdString() << "/" << m.text(F::edOwn1Soundex).toStdString();
            entry_keys::showPage(entry, EntryPage::Owner);
        }
        for (const auto& exit : exits) {
            SCOPED_TRACE(exit.name);
            entry_keys::focus(entry, box);
            pressAsClerk(box, Qt::Key_End);
            pressAsClerk(box, Qt::Key_Backspace);
            ASSERT_EQ(deliveryBoxText(entry).trimmed(), partly);
            clerk.boxes.clear();
            const StatusLineWatch statusLine(status);
            exit.press();
            ASSERT_TRUE(waitFor([&] { return !clerk.boxes.isEmpty(); })) << "nothing was said";
            EXPECT_EQ(clerk.boxes, QStringList{deliveryRefusal(partly)});
            ASSERT_TRUE(alive) << "the window closed";
            entry_keys::backToWindow(entry);
            EXPECT_TRUE(waitFor([box] { return box->hasFocus(); })) << "the clerk is back in the box";
            EXPECT_EQ(entry->session().currentControl(), d.control);
            EXPECT_EQ(m.activePage(), EntryPage::Owner);
            EXPECT_FALSE(newDealAsked);
            EXPECT_TRUE(program.host().requests().isEmpty());
            EXPECT_EQ(RunningProgram::regt(d.control, "NotaryDate"), deliveryStored(stored));
            if (QString(exit.name) == "Alt+T") {
                EXPECT_TRUE(statusLine.shownStartingWith(EntryTransmit::NotSentText)) << statusLine.seen().toStdString();
                EXPECT_EQ(status->currentMessage(), EntryTransmit::NotSentText);
            }
            // The date whole again, as stored.
            pressAsClerk(box, Qt::Key_A, Qt::ControlModifier);
            typeAsClerk(box, deliveryKeys(stored));
            ASSERT_EQ(deliveryBoxText(entry), deliveryShown(stored));
        }
        pressAsClerk(box, Qt::Key_Tab);
        entry_keys::press(entry, Qt::Key_PageDown);
        ASSERT_TRUE(waitFor([&] { return entry->session().currentControl() != d.control; }))
            << clerk.boxes.join('|').toStdString();
    }
    ASSERT_TRUE(deliveryAltX(entry)) << clerk.boxes.join('|').toStdString();
    for (const auto& d : deals)
        EXPECT_EQ(RunningProgram::regt(d.control, "NotaryDate"), deliveryStored(stored)) << d.control;
    EXPECT_EQ(RunningProgram::regt("E0000001", "PlateExpDate"), deliveryStored(stored.addDays(14)));
    EXPECT_TRUE(program.host().requests().isEmpty());
}

// A date partly deleted in the Delivery Date box stays refused for as long
// as the box holds it: Alt+X refused and its message answered, then Alt+X
// again, Page Down, Alt+N and Alt+T, each refused with the same message
// naming the box, the text kept as typed, the clerk kept in it on the Owner
// page, the deal's rows as stored and nothing sent. Leaving the box itself
// (a click on the Vehicle tab, Tab, Alt+V) is refused the same way, the
// page kept, and the box gets back the date it had when the clerk entered
// it; the date deleted again is refused again. The next deal comes up with
// Page Down once the date is whole. On an in-transit tag made of a 60-day
// deal by Deal Type and on a title registration; once the window is left
// both keep their delivery date, the in-transit tag its expiration.
TEST(DeliveryDateInTheProgram, APartlyDeletedDateStaysRefusedUntilTheClerkMendsIt) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    bool newDealAsked = false;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        if (auto* asked = qobject_cast<TRegNewForm*>(modal)) {
            newDealAsked = true;
            QTest::mouseClick(asked->btnCancel, Qt::LeftButton);
            return true;
        }
        return ProgramClerk::ChooseDealType(modal, "In-Transit", boxes);
    });
    RunningProgram program;
    program.showMaximized = true;
    ASSERT_TRUE(program.start());
    const QDate stored = plat::clock().today().addDays(-5);
    const QString expiry = deliveryStored(stored.addDays(14));
    deliveryAddSixtyDayDeal("G0000001", {{"NotaryDate", deliveryStored(stored)}, {"PlateExpDate", expiry}});
    deliveryAddTitleDeal("G0000002", "N", {{"NotaryDate", deliveryStored(stored)}});
    deliveryAddTitleDeal("G0000003", "N", {{"NotaryDate", deliveryStored(stored)}});
    ASSERT_NO_FATAL_FAILURE(deliveryMakeInTransit(program, "G0000001")) << clerk.boxes.join('|').toStdString();
    const auto rowsOf = [](const QString& control) {
        return RunningProgram::regtRow(control) + RunningProgram::regt2Row(control);
    };

    RegEntryWindow* entry = entry_keys::openDeals(program, {"G0000001", "G0000002", "G0000003"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    QPointer<RegEntryWindow> alive(entry);
    FieldModel& m = entry->session().model();
    QWidget* box = entry->binder().widget(F::deDeliveryDate);
    ASSERT_TRUE(box);
    const QString whole = deliveryShown(stored);
    const QString partly = whole.chopped(1);

    const struct {
        const char* name;
        std::function<void()> press;
        bool givesBackTheDate;
    } exits[] = {
        {"Alt+X", [&] { entry_keys::press(entry, Qt::Key_X, Qt::AltModifier); }, false},
        {"Alt+X again", [&] { entry_keys::press(entry, Qt::Key_X, Qt::AltModifier); }, false},
        {"Page Down", [&] { entry_keys::press(entry, Qt::Key_PageDown); }, false},
        {"Alt+N", [&] { entry_keys::press(entry, Qt::Key_N, Qt::AltModifier); }, false},
        {"Alt+T", [&] { entry_keys::press(entry, Qt::Key_T, Qt::AltModifier); }, false},
        {"a click on the Vehicle tab", [&] { entry_keys::clickTabOnly(entry, EntryPage::Vehicle); }, true},
        {"Tab", [&] { pressAsClerk(box, Qt::Key_Tab); }, true},
        {"Alt+V", [&] { entry_keys::press(entry, Qt::Key_V, Qt::AltModifier); }, true},
    };
    const struct {
        const char* control;
        const char* what;
    } deals[] = {{"G0000001", "in-transit by Deal Type"}, {"G0000002", "title registration"}};
    for (const auto& d : deals) {
        SCOPED_TRACE(d.what);
        ASSERT_EQ(entry->session().currentControl(), d.control);
        const QStringList before = rowsOf(d.control);
        entry_keys::focus(entry, box);
        for (const auto& exit : exits) {
            SCOPED_TRACE(exit.name);
            if (deliveryBoxText(entry) == whole) {
                pressAsClerk(box, Qt::Key_End);
                pressAsClerk(box, Qt::Key_Backspace);
            }
            ASSERT_EQ(deliveryBoxText(entry).trimmed(), partly);
            clerk.boxes.clear();
            exit.press();
            ASSERT_TRUE(waitFor([&] { return !clerk.boxes.isEmpty(); })) << "nothing was said";
            EXPECT_EQ(clerk.boxes, QStringList{deliveryRefusal(partly)});
            ASSERT_TRUE(alive) << "the window closed";
            entry_keys::backToWindow(entry);
            EXPECT_TRUE(waitFor([box] { return box->hasFocus(); }))
                << "the clerk is back in the box, not in "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "-");
            EXPECT_EQ(deliveryBoxText(entry).trimmed(), exit.givesBackTheDate ? whole : partly);
            EXPECT_EQ(entry->session().currentControl(), d.control);
            EXPECT_EQ(m.activePage(), EntryPage::Owner);
            EXPECT_EQ(entry->RegEntryPageControl->currentWidget(), entry_keys::pageArea(entry, EntryPage::Owner));
            EXPECT_FALSE(newDealAsked);
            EXPECT_TRUE(program.host().requests().isEmpty());
            EXPECT_EQ(rowsOf(d.control), before);
        }
        ASSERT_EQ(deliveryBoxText(entry), whole);
        clerk.boxes.clear();
        entry_keys::press(entry, Qt::Key_PageDown);
        ASSERT_TRUE(waitFor([&] { return entry->session().currentControl() != d.control; }))
            << clerk.boxes.join('|').toStdString();
    }
    ASSERT_TRUE(deliveryAltX(entry)) << clerk.boxes.join('|').toStdString();
    for (const auto& d : deals)
        EXPECT_EQ(RunningProgram::regt(d.control, "NotaryDate"), deliveryStored(stored)) << d.control;
    EXPECT_EQ(RunningProgram::regt("G0000001", "PlateExpDate"), expiry);
    EXPECT_TRUE(program.host().requests().isEmpty());
}

// The demonstration's 60-day deal of SMITH JR (A0000001), brought in by Get
// Deals with its dealer-system delivery date of 07/04/2021, and Alt+T at
// once: the clerk is told that its tag would have expired on 09/02/2021 and
// what to correct before anything is sent or printed; the status line says
// the deal was not sent, its rows are as Get Deals wrote them, and the clerk
// is in the Delivery Date box. The next action, today's date typed there,
// moves the tag's expiration to 60 days from today, and Alt+X stores both.
TEST(DeliveryDateInTheProgram, AnImportedTagDeliveredYearsAgoIsToldBeforeTheSend) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk;
    RunningProgram program;
    program.showMaximized = true;
    ASSERT_TRUE(program.start());
    program.printers().addPrinter("Office", {{"Auto", 7}});
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list) << clerk.boxes.join('|').toStdString();
    clicks::press(list->lvRegListGrid, Qt::Key_G, Qt::AltModifier); // Get Deals
    ASSERT_TRUE(waitFor([] {
        return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() >= 1 &&
               RegEntryWindow::Instance()->session().currentControl() == "A0000001";
    })) << clerk.boxes.join('|').toStdString();
    RegEntryWindow* entry = RegEntryWindow::Instance();
    FieldModel& m = entry->session().model();
    ASSERT_EQ(RunningProgram::regt("A0000001", "PlateTagCode"), "X");
    ASSERT_EQ(RunningProgram::regt("A0000001", "NotaryDate"), "20210704");
    ASSERT_EQ(deliveryBoxText(entry), "07/04/2021");
    const QStringList before = RunningProgram::regtRow("A0000001") + RunningProgram::regt2Row("A0000001");
    const auto requests = program.host().requests().size();

    clerk.boxes.clear();
    EXPECT_EQ(entry_keys::transmitByAltT(program, entry), EntryTransmit::NotSentText);
    EXPECT_EQ(clerk.boxes,
              QStringList{"This tag cannot be issued: it would expire on 09/02/2021, which is not after today; a 60 Day "
                          "Temp Tag runs 60 days from the delivery date, 07/04/2021. Correct the Delivery Date on the "
                          "Owner page and send the deal again."});
    EXPECT_EQ(program.host().requests().size(), requests);
    EXPECT_TRUE(program.printers().jobs().isEmpty());
    EXPECT_EQ(RunningProgram::regtRow("A0000001") + RunningProgram::regt2Row("A0000001"), before);
    entry_keys::backToWindow(entry);
    QWidget* box = entry->binder().widget(F::deDeliveryDate);
    ASSERT_TRUE(box);
    EXPECT_TRUE(waitFor([box] { return box->hasFocus(); })) << "the clerk is not in the Delivery Date box";
    entry_keys::shoot(entry->window(), "delivery-date-expired-tag-told");

    const QDate today = plat::clock().today();
    entry_keys::typeKeys(entry, F::deDeliveryDate, deliveryKeys(today));
    EXPECT_EQ(m.text(F::de60dayPlateExpDate), deliveryShown(today.addDays(60)));
    ASSERT_TRUE(deliveryAltX(entry)) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt("A0000001", "NotaryDate"), deliveryStored(today));
    EXPECT_EQ(RunningProgram::regt("A0000001", "PlateExpDate"), deliveryStored(today.addDays(60)));
    EXPECT_EQ(program.host().requests().size(), requests);
}

// Two 60-day deals sent together from the entry window (Alt+T, Send All):
// BELL's delivered yesterday, STONE's delivered more than a year ago. BELL's
// tag is issued and printed; STONE's is not sent, nothing of it is printed,
// its rows stay as they were, and the run's summary says why and what to
// do. The next action, STONE's delivery date corrected to today in its box
// and Alt+T, sends it with a tag running 60 days from today.
TEST(DeliveryDateInTheProgram, AnExpiredTagStaysBehindWhenOthersAreSent) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) { return list_keys::answerTransmitDialogs(modal, boxes); });
    clerk.answerNo = QStringLiteral("convert this 60 Day Temp Tag");
    RunningProgram program;
    program.showMaximized = true;
    ASSERT_TRUE(program.start());
    program.printers().addPrinter("Office", {{"Auto", 7}});
    const QDate today = plat::clock().today();
    const QDate longAgo = today.addDays(-400);
    deliveryAddSixtyDayDeal("S0000001", {{"NotaryDate", deliveryStored(today.addDays(-1))}});
    deliveryAddSixtyDayDeal("S0000002", {{"NotaryDate", deliveryStored(longAgo)},
                                         {"PlateExpDate", deliveryStored(longAgo.addDays(60))},
                                         {"Own1LastName", "STONE"},
                                         {"VehVIN", "1FAHP2E86GG100247"}});
    const QStringList before = RunningProgram::regtRow("S0000002") + RunningProgram::regt2Row("S0000002");

    RegEntryWindow* entry = entry_keys::openDeals(program, {"S0000001", "S0000002"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(entry->session().currentControl(), "S0000001");
    ASSERT_TRUE(waitFor([&] { return entry->ReadyToGoLabel->text() == "2 ready to transmit"; }))
        << entry->ReadyToGoLabel->text().toStdString();
    const QString why = QStringLiteral("S0000002: not sent: This tag cannot be issued: it would expire on %1, which "
                                       "is not after today; a 60 Day Temp Tag runs 60 days from the delivery date, "
                                       "%2. Correct the Delivery Date on the Owner page and send the deal again.")
                            .arg(deliveryShown(longAgo.addDays(60)), deliveryShown(longAgo));
    EXPECT_EQ(entry_keys::transmitByAltT(program, entry),
              "Transmit: 1 sent, 0 refused, 1 failed (" + why + ")")
        << clerk.boxes.join('|').toStdString();
    EXPECT_FALSE(clerk.boxes.filter("\n" + why).isEmpty()) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt("S0000001", "TransactionStatus"), "T");
    EXPECT_GT(deliveryRequestsOf(program, "S0000001"), 0);
    EXPECT_EQ(deliveryRequestsOf(program, "S0000002"), 0);
    const QString printed = deliveryPrinted(program);
    EXPECT_TRUE(printed.contains("BELL")) << printed.toStdString();
    EXPECT_FALSE(printed.contains("STONE")) << printed.toStdString();
    EXPECT_EQ(RunningProgram::regtRow("S0000002") + RunningProgram::regt2Row("S0000002"), before);
    if (QPointer<RegEntryWindow> open = RegEntryWindow::Instance()) {
        ASSERT_TRUE(deliveryAltX(open));
    }

    entry = entry_keys::openDeals(program, {"S0000002"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    entry_keys::typeKeys(entry, F::deDeliveryDate, deliveryKeys(today));
    EXPECT_EQ(entry_keys::transmitByAltT(program, entry), "Transmit: 1 sent, 0 refused, 0 failed")
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt("S0000002", "TransactionStatus"), "T");
    EXPECT_EQ(RunningProgram::regt("S0000002", "NotaryDate"), deliveryStored(today));
    EXPECT_EQ(RunningProgram::regt("S0000002", "PlateExpDate"), deliveryStored(today.addDays(60)));
    EXPECT_GT(deliveryRequestsOf(program, "S0000002"), 0);
    EXPECT_TRUE(deliveryPrinted(program).contains("STONE"));
    if (QPointer<RegEntryWindow> open = RegEntryWindow::Instance()) {
        EXPECT_TRUE(deliveryAltX(open));
    }
}
