// Deals stored and sent as the entry form showed them, in the running program
// on the demonstration company, by the clerk's clicks and keys: an address
// change for a company whose saved customer the clerk brings in by its
// CustomerID is stored ready and as a company when left with Alt+X, opens
// again as a company, and goes to the host as one from the form and from
// the registration list; three such deals, the last left with Alt+X, are
// all stored ready and all go with one Transmit from the list; a standard
// renewal whose new expiration year fails its check, or that holds no
// sticker, is not ready and sends nothing, and goes once it holds one (its
// current expiration passed through keeps the year typed); a
// duplicate registration the host refuses, or whose commit the clerk
// cancels, keeps its customer ID; a county the list spells otherwise is
// kept for the clerk to choose; an unknown customer ID typed over a saved
// customer's empties what that customer brought; a substitute sticker saved
// twice keeps its expiration and tag type; a tag return is ready only with
// its returned tag's class and sticker.
// Each step reads the stored row or the stand-in's request before the next.
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/reglist/TRegListModel.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

using F = FieldId;

namespace {

// A customer saved for later use, as the owner maintenance keeps it.
void storedAsShownSavedCustomer(const QString& id, const QString& name) {
    db::Table owners(QString::fromLatin1(db::Database::BaseAlias), QStringLiteral("Owner"));
    owners.open();
    owners.insert();
    owners["CustomerID"].setAsString(id);
    owners["Name"].setAsString(name);
    owners["Address"].setAsString(QStringLiteral("100 MAIN ST"));
    owners["City"].setAsString(QStringLiteral("TOWSON"));
    owners["State"].setAsString(QStringLiteral("MD"));
    owners["Zip"].setAsString(QStringLiteral("21204"));
    owners["County"].setAsString(QStringLiteral("BALTIMORE COUNTY"));
    owners.post();
    owners.close();
}

// The clerk of these tests: the new-deal dialog answered with `dealType`,
// the transmit's dialogs with Send All and a commit.
struct StoredAsShownClerk {
    int dealType = RegNew::dtAddressChange;
    ProgramClerk clerk{[this](QWidget* modal, QStringList& boxes) {
        return ProgramClerk::NewDealOfType(modal, dealType) || list_keys::answerTransmitDialogs(modal, boxes);
    }};
    std::string boxes() const { return clerk.boxes.join('|').toStdString(); }
};

// The status the registration list shows for `control` ("" when it shows
// no such deal).
QString storedAsShownListStatus(TfrmReglist* list, const QString& control) {
    for (int r = 0; r < list->model->rowCount(); ++r)
        if (list->model->rowAt(r).control() == control)
            return list->model->index(r, rcStatus).data(Qt::DisplayRole).toString();
    return {};
}

// The host requests of `control` with the transaction type `transType`.
QStringList storedAsShownRequests(RunningProgram& program, const QString& control, const QString& transType) {
    QStringList out;
    for (const StandInRequest& r : program.host().requests())
        if (r.control == control && r.transType == transType)
            out << r.request;
    return out;
}

// The deal left with Alt+X; true once the window is gone.
bool storedAsShownLeaveByAltX(RegEntryWindow* entry) {
    const QPointer<RegEntryWindow> alive(entry);
    entry_keys::backToWindow(entry);
    entry_keys::press(entry, Qt::Key_X, Qt::AltModifier);
    return testing_support::waitForStep("the entry window closed by Alt+X", [&alive] { return !alive; });
}

// A new address change for the company saved as `customerId`, brought in
// by the CustomerID the clerk types and leaves with Tab: ready, as its
// status shows.
void storedAsShownCompanyAddressChange(RegEntryWindow* entry, const QString& customerId) {
    entry_keys::typeKeys(entry, F::mcbACOwnerType, "COMPANY");
    entry_keys::typeKeys(entry, F::edtCustId, customerId);
    FieldModel& m = entry->session().model();
    EXPECT_EQ(m.code(F::mcbACOwnerType), "C");
    EXPECT_EQ(m.text(F::edtACFirstMiddle), "ACME LEASING LLC") << "the saved customer's name, brought in by its ID";
    EXPECT_EQ(m.text(F::edtACStreet), "100 MAIN ST");
    EXPECT_EQ(entry->StatusLabel->text(), TRegDataModule::StatusText("O")) << "the form shows the deal ready";
}

} // namespace

// The company's address change: stored ready and as a company at Alt+X,
// shown as a company when opened again, sent as a company from the form;
// a second one sent from the list the same way.
TEST(DealsStoredAsShownInTheProgram, ACompanyAddressChangeIsStoredAndSentAsTheFormShowedIt) {
    StoredAsShownClerk clerk;
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    const auto regt = RunningProgram::regt;
    storedAsShownSavedCustomer("AC1234567", "ACME LEASING LLC");

    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes();
    const QString first = entry->session().currentControl();
    ASSERT_NO_FATAL_FAILURE(storedAsShownCompanyAddressChange(entry, "AC1234567"));
    const QString shown = entry->StatusLabel->text();
    ASSERT_TRUE(storedAsShownLeaveByAltX(entry));
    EXPECT_EQ(regt(first, "TransactionStatus"), "O") << "stored as the form showed it: ready";
    EXPECT_EQ(regt(first, "Own1Type"), "C");
    EXPECT_EQ(regt(first, "OwnSupp1"), "AC1234567");
    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    EXPECT_EQ(storedAsShownListStatus(list, first), shown) << "the list shows what the form showed";

    // Opened again it shows the owner type it holds, and the deal is left
    // as it was stored.
    const QStringList stored = RunningProgram::regtRow(first);
    entry = entry_keys::openDeals(program, {first});
    ASSERT_TRUE(entry) << clerk.boxes();
    EXPECT_EQ(entry_keys::shownText(entry, F::mcbACOwnerType), "COMPANY");
    EXPECT_EQ(entry->StatusLabel->text(), shown);
    ASSERT_TRUE(storedAsShownLeaveByAltX(entry));
    EXPECT_EQ(RunningProgram::regtRow(first), stored) << "shown and left: nothing written";

    // Sent from the form: the host is told of a company.
    entry = entry_keys::openDeals(program, {first});
    ASSERT_TRUE(entry) << clerk.boxes();
    const QString summary = entry_keys::transmitByAltT(program, entry);
    EXPECT_TRUE(summary.startsWith("Transmit: 1 sent")) << summary.toStdString() << " " << clerk.boxes();
    const QStringList sentFirst = storedAsShownRequests(program, first, "REGT");
    ASSERT_EQ(sentFirst.size(), 1) << clerk.boxes();
    EXPECT_TRUE(sentFirst.first().contains("MANM^1$ACME LEASING LLC$$$C$")) << sentFirst.first().toStdString();
    EXPECT_EQ(regt(first, "Own1Type"), "C");
    EXPECT_EQ(regt(first, "TransactionStatus"), "T");
    if (RegEntryWindow* open = RegEntryWindow::Instance())
        ASSERT_TRUE(entry_keys::exitDeal(open));

    // A second one, left with Alt+X and sent from the list.
    entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes();
    const QString second = entry->session().currentControl();
    ASSERT_NO_FATAL_FAILURE(storedAsShownCompanyAddressChange(entry, "AC1234567"));
    ASSERT_TRUE(storedAsShownLeaveByAltX(entry));
    EXPECT_EQ(regt(second, "TransactionStatus"), "O");
    ASSERT_TRUE(program.freshRegistrationList());
    const QString listSummary = list_keys::transmitByKeys(program, {second});
    EXPECT_TRUE(listSummary.startsWith("Transmit: 1 sent")) << listSummary.toStdString() << " " << clerk.boxes();
    const QStringList sentSecond = storedAsShownRequests(program, second, "REGT");
    ASSERT_EQ(sentSecond.size(), 1) << clerk.boxes();
    EXPECT_TRUE(sentSecond.first().contains("MANM^1$ACME LEASING LLC$$$C$")) << sentSecond.first().toStdString();
    EXPECT_EQ(regt(second, "Own1Type"), "C");
}

// Three new deals made ready one after the other (New saves the one shown),
// the last left with Alt+X: each stored ready, and one Transmit from the
// list sends all three.
TEST(DealsStoredAsShownInTheProgram, ThreeReadyDealsTheLastLeftByAltXAllGoWithOneTransmit) {
    StoredAsShownClerk clerk;
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    storedAsShownSavedCustomer("AC1234567", "ACME LEASING LLC");

    QStringList controls;
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes();
    for (int n = 0; n < 3; ++n) {
        if (n > 0) {
            const QString before = entry->session().currentControl();
            entry_keys::backToWindow(entry);
            entry_keys::press(entry, Qt::Key_N, Qt::AltModifier);
            ASSERT_TRUE(testing_support::waitForStep("the next new deal shown after New", [entry, before] {
                return entry->session().currentControl() != before && !entry->session().currentControl().isEmpty();
            })) << clerk.boxes();
        }
        controls << entry->session().currentControl();
        ASSERT_NO_FATAL_FAILURE(storedAsShownCompanyAddressChange(entry, "AC1234567"));
    }
    ASSERT_TRUE(storedAsShownLeaveByAltX(entry));
    for (const QString& control : controls)
        EXPECT_EQ(RunningProgram::regt(control, "TransactionStatus"), "O") << control.toStdString();

    ASSERT_TRUE(program.freshRegistrationList());
    const QString summary = list_keys::transmitByKeys(program, controls);
    EXPECT_TRUE(summary.startsWith("Transmit: 3 sent")) << summary.toStdString() << " " << clerk.boxes();
    for (const QString& control : controls) {
        EXPECT_EQ(storedAsShownRequests(program, control, "REGT").size(), 1) << control.toStdString();
        EXPECT_EQ(RunningProgram::regt(control, "TransactionStatus"), "T") << control.toStdString();
    }
}

// A standard renewal: a new expiration year no later than the current
// expiration's, and a later one without a sticker in stock, keep the year
// box invalid, the ready count at 0 and the host without a request; a year
// whose sticker the stock holds makes it ready, and it goes.
TEST(DealsStoredAsShownInTheProgram, AStandardRenewalIsReadyOnlyWithALaterYearAndASticker) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    StoredAsShownClerk clerk;
    clerk.dealType = RegNew::dtRenewal;
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    storedAsShownSavedCustomer("JD7654321", "JANE DOE");

    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes();
    const QString control = entry->session().currentControl();
    const EntryValGroups& groups = entry->session().groups();
    const auto yearInvalid = [&groups] { return groups.invalidFields().contains(F::edRenNewExpirationYear); };
    EXPECT_TRUE(yearInvalid()) << "an empty year is no year";

    entry_keys::typeKeys(entry, F::mcbRenCurrentTagType, "A");
    entry_keys::typeKeys(entry, F::edRenCurrentTagNumber, "2AB1234");
    // Next month: the year box takes the current expiration's year, 2027.
    entry_keys::typeKeys(entry, F::dmeRenCurrentTagExpiration, "01312027");
    entry_keys::typeKeys(entry, F::edRenVIN, "1FAHP2E86GG100247");
    entry_keys::typeKeys(entry, F::mcbRenMVAInsuranceCode, "25178");
    entry_keys::typeKeys(entry, F::edRenPolicyNumber, "POL123");
    entry_keys::typeKeys(entry, F::edSoundex, "JD7654321");
    EXPECT_EQ(entry_keys::shownText(entry, F::edRenNewExpirationYear), "2027");
    EXPECT_TRUE(yearInvalid()) << "a renewal must run out later than it does now";
    EXPECT_EQ(groups.invalidFields(), QList<FieldId>{F::edRenNewExpirationYear});
    EXPECT_EQ(entry->ReadyToGoLabel->text(), "0 ready to transmit");

    const auto refusedAtAltT = [&] {
        clerk.clerk.boxes.clear();
        entry_keys::backToWindow(entry);
        entry_keys::press(entry, Qt::Key_T, Qt::AltModifier);
        EXPECT_TRUE(testing_support::waitForStep("the Transmit's refusal of a renewal not ready", [&clerk] {
            return clerk.clerk.boxes.contains("No registrations are ready to send");
        })) << clerk.boxes();
        EXPECT_TRUE(storedAsShownRequests(program, control, "PRLM").isEmpty()) << "nothing sent";
        EXPECT_TRUE(storedAsShownRequests(program, control, "RENC").isEmpty()) << "nothing sent";
    };
    refusedAtAltT();

    // A later year without a sticker of its series in stock.
    entry_keys::typeKeys(entry, F::edRenNewExpirationYear, "2028");
    EXPECT_TRUE(clerk.clerk.boxes.contains("No sticker is available in inventory for this transaction."))
        << clerk.boxes();
    EXPECT_TRUE(yearInvalid()) << "no sticker held";
    EXPECT_EQ(entry->ReadyToGoLabel->text(), "0 ready to transmit");
    refusedAtAltT();
    ASSERT_TRUE(storedAsShownLeaveByAltX(entry));
    EXPECT_EQ(RunningProgram::regt(control, "TransactionStatus"), "J") << "stored as not ready";

    // Expiring this month, renewed for a year whose stickers are stocked.
    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes();
    entry_keys::typeKeys(entry, F::dmeRenCurrentTagExpiration, "12312026");
    entry_keys::typeKeys(entry, F::edRenNewExpirationYear, "2027");
    const EntryValGroups& reopened = entry->session().groups();
    EXPECT_FALSE(reopened.invalidFields().contains(F::edRenNewExpirationYear));
    EXPECT_FALSE(entry_keys::shownText(entry, F::edRenSticker).isEmpty()) << "a sticker reserved";
    EXPECT_EQ(entry->ReadyToGoLabel->text(), "1 ready to transmit");
    // Passed through with Tab, the current expiration leaves the year typed.
    entry_keys::focus(entry, entry->binder().widget(F::dmeRenCurrentTagExpiration));
    entry_keys::press(entry, Qt::Key_Tab);
    EXPECT_EQ(entry_keys::shownText(entry, F::edRenNewExpirationYear), "2027");
    EXPECT_EQ(entry->ReadyToGoLabel->text(), "1 ready to transmit");
    const QString summary = entry_keys::transmitByAltT(program, entry);
    EXPECT_TRUE(summary.startsWith("Transmit: 1 sent")) << summary.toStdString() << " " << clerk.boxes();
    EXPECT_EQ(storedAsShownRequests(program, control, "RENC").size(), 1) << clerk.boxes();
    if (RegEntryWindow* open = RegEntryWindow::Instance())
        ASSERT_TRUE(entry_keys::exitDeal(open));
}

namespace {

// The fields `before` held a value in and `after` holds none in ("Name="),
// but for the message lines.
QStringList storedAsShownLost(const QStringList& before, const QStringList& after) {
    QStringList lost;
    for (int i = 0; i < qMin(before.size(), after.size()); ++i) {
        const QString name = before[i].section(u'=', 0, 0);
        if (!name.startsWith("Msg") && !before[i].section(u'=', 1).isEmpty() && after[i].section(u'=', 1).isEmpty())
            lost << before[i];
    }
    return lost;
}

} // namespace

// A duplicate registration whose preliminary request the host refuses, and
// then whose commit the clerk cancels: each time the deal keeps every field
// it held (its customer ID above all, which the preliminary request does not
// carry), and the box says it is as it was only when it is. Committed at
// last, it goes.
TEST(DealsStoredAsShownInTheProgram, ADuplicateRegistrationRefusedOrCancelledKeepsWhatItHeld) {
    bool commit = true;
    ProgramClerk clerk([&](QWidget* modal, QStringList& boxes) {
        return ProgramClerk::NewDealOfType(modal, RegNew::dtDuplicateRegistration) ||
               list_keys::answerTransmitDialogs(modal, boxes, [&commit](TCommitAbandon*) { return commit; });
    });
    RunningProgram program;
    program.printers().addPrinter("Office", {{"Auto", 7}});
    ASSERT_TRUE(program.start());
    storedAsShownSavedCustomer("JD7654321", "JANE DOE");

    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    entry_keys::typeKeys(entry, F::mcbRenCurrentTagType, "A");
    entry_keys::typeKeys(entry, F::edRenCurrentTagNumber, "2AB1234");
    entry_keys::typeKeys(entry, F::edSoundex, "JD7654321");
    EXPECT_EQ(entry->ReadyToGoLabel->text(), "1 ready to transmit") << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(storedAsShownLeaveByAltX(entry));
    ASSERT_EQ(RunningProgram::regt(control, "OwnSupp1"), "JD7654321");
    // Saved twice (the card reserved, then Alt+X): the current tag type stays.
    EXPECT_TRUE(RunningProgram::regt2Row(control).contains("PlateType=A"))
        << RunningProgram::regt2Row(control).join(' ').toStdString();
    const QStringList before = RunningProgram::regtRow(control);

    // Refused at the preliminary request.
    testing_support::writeFile(program.root() + "/host/" + HostStandIn::RulesFileName,
                               ("rule kind=0 trans=PRLM control=" + control +
                                " action=Overlay payload=TransStat=1R\\nMsg1=0123A CUSTOMER RECORD ON HOLD\n")
                                   .toUtf8());
    ASSERT_TRUE(program.freshRegistrationList());
    clerk.boxes.clear();
    const QString refused = list_keys::transmitByKeys(program, {control});
    EXPECT_TRUE(refused.contains("1 refused")) << refused.toStdString();
    ASSERT_EQ(storedAsShownRequests(program, control, "PRLM").size(), 1);
    EXPECT_FALSE(storedAsShownRequests(program, control, "PRLM").first().contains("JD7654321"))
        << "the preliminary request of a duplicate registration carries no customer ID";
    EXPECT_EQ(RunningProgram::regt(control, "OwnSupp1"), "JD7654321");
    EXPECT_EQ(storedAsShownLost(before, RunningProgram::regtRow(control)), QStringList());
    EXPECT_EQ(RunningProgram::regt(control, "Msg1"), "0123A CUSTOMER RECORD ON HOLD");
    EXPECT_TRUE(clerk.boxes.filter("as it was before Transmit").isEmpty()) << clerk.boxes.join('|').toStdString();

    // Cancelled at the commit question.
    testing_support::writeFile(program.root() + "/host/" + HostStandIn::RulesFileName, QByteArray());
    commit = false;
    ASSERT_TRUE(program.freshRegistrationList());
    const QString cancelled = list_keys::transmitByKeys(program, {control});
    EXPECT_TRUE(cancelled.contains("1 cancelled")) << cancelled.toStdString();
    EXPECT_EQ(RunningProgram::regt(control, "OwnSupp1"), "JD7654321");
    EXPECT_EQ(storedAsShownLost(before, RunningProgram::regtRow(control)), QStringList());
    EXPECT_EQ(RunningProgram::regt(control, "TransactionStatus"), "O");

    // Committed: the host registers it.
    commit = true;
    ASSERT_TRUE(program.freshRegistrationList());
    const QString sent = list_keys::transmitByKeys(program, {control});
    EXPECT_TRUE(sent.startsWith("Transmit: 1 sent")) << sent.toStdString() << " " << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt(control, "TransactionStatus"), "T");
}

// A 60-day deal brought in from the dealer system with its owner's county
// spelled otherwise than the county list ("BALTIMORE"): the box shows it,
// is named invalid and keeps the deal from being ready; the individual
// owner's CustomerID typed and left changes nothing of it, and Alt+X keeps
// it. Chosen from the list, the county is stored as the list names it.
TEST(DealsStoredAsShownInTheProgram, ACountyTheListSpellsOtherwiseIsKeptUntilTheClerkChooses) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    StoredAsShownClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RunningProgram::addDeal({{"Control", "C0000001"}, {"StateCode", "MD01"}, {"TransactionStatus", "J"},
                             {"TransType", "REGT"}, {"PlateTagCode", "X"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                             {"Own1FirstName", "JOHN Q"}, {"Own1LastName", "SMITH"}, {"OwnAddress1", "12 MAIN ST"},
                             {"OwnCity", "TOWSON"}, {"OwnState", "MD"}, {"OwnZIP", "21204"}, {"OwnCounty", "BALTIMORE"},
                             {"NotaryDate", fixture_dates::storedTagDelivery()}, {"VehVIN", "1HGCM82633A004352"},
                             {"VehYear", "2021"}, {"VehMake", "HOND"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"C0000001"});
    ASSERT_TRUE(entry) << clerk.boxes();
    const auto countyInvalid = [&entry] {
        return entry->session().groups().invalidFields().contains(F::cbOwn1County);
    };
    EXPECT_EQ(entry_keys::shownText(entry, F::cbOwn1County), "BALTIMORE");
    EXPECT_TRUE(countyInvalid()) << "a county the list does not name is for the clerk to choose";

    entry_keys::typeKeys(entry, F::edOwn1Soundex, "1234567890123");
    EXPECT_EQ(entry_keys::shownText(entry, F::cbOwn1County), "BALTIMORE") << "an individual's ID exit does nothing";
    EXPECT_TRUE(countyInvalid());
    ASSERT_TRUE(storedAsShownLeaveByAltX(entry));
    EXPECT_EQ(RunningProgram::regt("C0000001", "OwnCounty"), "BALTIMORE");
    EXPECT_EQ(RunningProgram::regt("C0000001", "OwnSupp1"), "1234567890123");

    entry = entry_keys::openDeals(program, {"C0000001"});
    ASSERT_TRUE(entry) << clerk.boxes();
    // Chosen from the box's list, opened with F4 (the box takes typing
    // while it holds a name its list lacks).
    auto* county = qobject_cast<QComboBox*>(entry->binder().widget(F::cbOwn1County));
    ASSERT_TRUE(county);
    entry_keys::focus(entry, county);
    QTest::keyClick(county, Qt::Key_F4);
    ASSERT_TRUE(testing_support::waitForStep("the county list opened by F4", [county] { return county->view()->isVisible(); }));
    QTest::keyClicks(county->view(), "BALTIMORE CO");
    QTest::keyClick(county->view(), Qt::Key_Return);
    ASSERT_TRUE(testing_support::waitForStep("the county list closed by Return", [county] { return !county->view()->isVisible(); }));
    entry_keys::press(entry, Qt::Key_Tab);
    EXPECT_EQ(entry_keys::shownText(entry, F::cbOwn1County), "BALTIMORE COUNTY");
    EXPECT_FALSE(countyInvalid());
    ASSERT_TRUE(storedAsShownLeaveByAltX(entry));
    EXPECT_EQ(RunningProgram::regt("C0000001", "OwnCounty"), "BALTIMORE COUNTY");
}

// A company's CustomerID that names no saved customer, typed over one whose
// saved customer filled the party, empties the name and address that
// customer brought and tells the clerk; on the Owner page of a title deal
// and on the Address Change page alike.
TEST(DealsStoredAsShownInTheProgram, AnUnknownCustomerIdOverALookedUpCustomerEmptiesItsNameAndAddress) {
    struct Page {
        const char* what;
        int dealType;
        FieldId ownerType, id, name, street, zip;
    };
    const Page pages[]{
        {"owner", RegNew::dtTitleRegistration, F::mcbOwnType, F::edOwn1Soundex, F::edOwn1FirstMiddleCompany,
         F::edOwn1Street, F::edOwn1Zip},
        {"address change", RegNew::dtAddressChange, F::mcbACOwnerType, F::edtCustId, F::edtACFirstMiddle,
         F::edtACStreet, F::edtACZip},
    };
    StoredAsShownClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    storedAsShownSavedCustomer("AC1234567", "ACME LEASING LLC");
    for (const Page& page : pages) {
        SCOPED_TRACE(page.what);
        clerk.dealType = page.dealType;
        RegEntryWindow* entry = entry_keys::newDeal(program);
        ASSERT_TRUE(entry) << clerk.boxes();
        FieldModel& m = entry->session().model();
        entry_keys::typeKeys(entry, page.ownerType, "COMPANY");
        entry_keys::typeKeys(entry, page.id, "AC1234567");
        ASSERT_EQ(m.text(page.name), "ACME LEASING LLC");
        ASSERT_EQ(m.text(page.street), "100 MAIN ST");
        clerk.clerk.boxes.clear();
        entry_keys::typeKeys(entry, page.id, "Q000000000009");
        EXPECT_EQ(m.text(page.name), "");
        EXPECT_EQ(m.text(page.street), "");
        EXPECT_EQ(m.text(page.zip), "");
        EXPECT_EQ(clerk.clerk.boxes.filter("No saved customer has the ID \"Q000000000009\"").size(), 1)
            << clerk.boxes();
        const QString control = entry->session().currentControl();
        ASSERT_TRUE(storedAsShownLeaveByAltX(entry));
        EXPECT_EQ(RunningProgram::regt(control, "OwnSupp1"), "Q000000000009");
        EXPECT_EQ(RunningProgram::regt(control, "OwnAddress1"), "");
    }
}

// A substitute sticker saved twice (its sticker reserved as the current
// expiration is left, then Alt+X): the boxes its page does not show write
// nothing over what its save derives, so its expiration and tag type are
// stored, and it opens again ready.
TEST(DealsStoredAsShownInTheProgram, ASubstituteStickerSavedTwiceKeepsItsExpirationAndTagType) {
    const plat::ScopedFixedClock fixedToday(fixture_dates::shippedStickersDay());
    StoredAsShownClerk clerk;
    clerk.dealType = RegNew::dtSubstituteSticker;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes();
    const QString control = entry->session().currentControl();
    entry_keys::typeKeys(entry, F::mcbRenCurrentTagType, "A");
    entry_keys::typeKeys(entry, F::edRenCurrentTagNumber, "2SS1111");
    entry_keys::typeKeys(entry, F::dmeRenCurrentTagExpiration, "06302027");
    EXPECT_FALSE(entry_keys::shownText(entry, F::edRenSticker).isEmpty()) << clerk.boxes();
    EXPECT_EQ(entry->ReadyToGoLabel->text(), "1 ready to transmit");
    ASSERT_TRUE(storedAsShownLeaveByAltX(entry));
    EXPECT_EQ(RunningProgram::regt(control, "PlateExpDate"), "20270630");
    EXPECT_EQ(RunningProgram::regt(control, "TransactionStatus"), "O");
    EXPECT_TRUE(RunningProgram::regt2Row(control).contains("PlateType=A"))
        << RunningProgram::regt2Row(control).join(' ').toStdString();

    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes();
    EXPECT_EQ(entry_keys::shownText(entry, F::mcbRenCurrentTagType).section(u' ', 0, 0), "A");
    EXPECT_EQ(entry->ReadyToGoLabel->text(), "1 ready to transmit");
    // Another current tag type chosen: the detail row takes it, whatever
    // the title deals' new plate class box, which this deal does not show,
    // was loaded with.
    entry_keys::typeKeys(entry, F::mcbRenCurrentTagType, "B");
    EXPECT_EQ(entry_keys::shownText(entry, F::mcbRenCurrentTagType).section(u' ', 0, 0), "B");
    ASSERT_TRUE(storedAsShownLeaveByAltX(entry));
    EXPECT_TRUE(RunningProgram::regt2Row(control).contains("PlateType=B"))
        << RunningProgram::regt2Row(control).join(' ').toStdString();
}

// A tag return without its returned tag's class or sticker is not ready:
// both boxes are named invalid, the ready count stays at 0 and Alt+T sends
// nothing; with the class picked and the sticker typed it is ready.
TEST(DealsStoredAsShownInTheProgram, ATagReturnIsReadyOnlyWithItsTagsClassAndSticker) {
    StoredAsShownClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RunningProgram::addDeal({{"Control", "R0000001"}, {"StateCode", "MD01"}, {"TransactionStatus", "J"},
                             {"TransType", "REGT"}, {"PlateTagCode", "CP"}, {"Plate", "2TR1111"},
                             {"PlateExpDate", "20270331"}, {"Own1Type", "I"}, {"OwnNames", "1"},
                             {"Own1FirstName", "JANE"}, {"Own1LastName", "DOE"}, {"OwnSupp1", "JD7654321"},
                             {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"}, {"OwnState", "MD"},
                             {"OwnZIP", "21204"}, {"OwnCounty", "BALTIMORE COUNTY"}, {"LeaseNames", "C"},
                             {"LeaseChg1", "U"}, {"LeaseChg2", "U"}, {"LeaseMailZIP", "C"},
                             {"Lease2Character", "SIL"}, {"VehicleStatus", "U"}, {"VehicleClass", "S"},
                             {"ExtraTax", "PRIVATE"}, {"VehType", "A"}, {"VehMake", "FORD"}, {"VehBody", "4D"},
                             {"VehYear", "2016"}, {"VehVIN", "1FAHP2E86GG100247"}, {"VehFuel", "G"},
                             {"VehOdom", "0045210"}, {"VehOdomStatus", "A"}, {"VehModel", "TAURUS"},
                             {"RegFee", "1000"}});
    RegEntryWindow* entry = entry_keys::openDeals(program, {"R0000001"});
    ASSERT_TRUE(entry) << clerk.boxes();
    const QList<FieldId> missing = entry->session().groups().invalidFields();
    EXPECT_TRUE(missing.contains(F::mcbTagStickerReturnVehicleClass));
    EXPECT_TRUE(missing.contains(F::edTagStickerReturnSticker));
    EXPECT_EQ(entry->ReadyToGoLabel->text(), "0 ready to transmit");
    clerk.clerk.boxes.clear();
    entry_keys::backToWindow(entry);
    entry_keys::press(entry, Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(testing_support::waitForStep("the Transmit's refusal of a tag return not ready", [&clerk] {
        return clerk.clerk.boxes.contains("No registrations are ready to send");
    })) << clerk.boxes();
    EXPECT_TRUE(storedAsShownRequests(program, "R0000001", "REGT").isEmpty()) << "nothing sent";

    entry_keys::typeKeys(entry, F::mcbTagStickerReturnVehicleClass, "A");
    entry_keys::typeKeys(entry, F::edTagStickerReturnSticker, "27123456");
    EXPECT_EQ(entry->session().groups().invalidFields(), QList<FieldId>()) << clerk.boxes();
    EXPECT_EQ(entry->ReadyToGoLabel->text(), "1 ready to transmit");
    ASSERT_TRUE(storedAsShownLeaveByAltX(entry));
    EXPECT_EQ(RunningProgram::regt("R0000001", "TransactionStatus"), "O");
    EXPECT_EQ(RunningProgram::regt("R0000001", "Lien1FirstName"), "27123456");
}
