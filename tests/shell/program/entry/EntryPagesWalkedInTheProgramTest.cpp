// The boxes of the entry form in the running program on the demonstration
// company, typed as a clerk types them (small letters, too long): a box
// stops at the width of what keeps its text, takes capitals where its column
// holds them, and a list box takes only what its list holds. Each deal is
// closed with Exit and its stored row read back; the title deal is opened
// again and shows what it showed; the address change and a deal stored in
// small letters go to the host stand-in. Pictures are kept beside the test
// program (screens/).
#include "core/config/TQELApplication.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/standin/HostStandIn.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "platform/db/Database.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using F = FieldId;

namespace {

using Fields = QList<std::pair<QString, QString>>;

// The clerk of these tests: the new-deal dialog answered with the deal type
// `dealType`, the owner-save offer with Yes, a transmit's dialogs as a clerk
// answers them.
struct BoxesClerk {
    int dealType = RegNew::dtTitleRegistration;
    ProgramClerk clerk{[this](QWidget* modal, QStringList& boxes) {
        if (auto* newDeal = qobject_cast<TRegNewForm*>(modal)) {
            QAbstractButton* type = newDeal->typeButtons.value(dealType);
            if (!type)
                return false;
            QTest::mouseClick(type, Qt::LeftButton);
            QTest::mouseClick(newDeal->btnDone, Qt::LeftButton);
            return true;
        }
        return list_keys::answerTransmitDialogs(modal, boxes);
    }};
    BoxesClerk() { clerk.answerYes = QStringLiteral("Save owner information for future use?"); }
    std::string boxes() const { return clerk.boxes.join('|').toStdString(); }
};

// The requests of kind 0 (deals) the stand-in received for `control`.
QStringList boxesRequests(RunningProgram& program, const QString& control) {
    QStringList out;
    for (const StandInRequest& r : program.host().requests())
        if (r.control == control)
            out << r.request;
    return out;
}

} // namespace

// A title transfer typed as a clerk types it: each box keeps what it shows
// and stops where its column ends (the owner's first and middle name at 30,
// the transferred plate's number at 10 and its vehicle's VIN at 17, the
// beneficiary's suffix at 4 beside its relation and date of birth); the
// policy number and the dealer's temporary tag take capitals; the county of
// a Maryland address is one of the state's counties, whatever is typed; the
// owner's Update Address box marks the mailing address's update as an
// address change. Exit stores them so, and the deal opened again shows them.
TEST(EntryPagesWalkedInTheProgram, ATitleDealKeepsWhatItsBoxesShow) {
    BoxesClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes();
    const QString control = entry->session().currentControl();

    entry_keys::typeKeys(entry, F::mcbPlateTagCode, "TRANSFER");
    ASSERT_EQ(entry->session().model().code(F::mcbPlateTagCode), "T");
    entry_keys::typeKeys(entry, F::deTagStickerCurrentExpirationDate, "06152027");
    entry_keys::typeKeys(entry, F::mcbOwnType, "INDIVIDUAL");
    entry_keys::typeKeys(entry, F::edOwn1Zip, "21230");
    const struct {
        FieldId box;
        const char* keys;
        const char* shown;
    } typed[]{
        {F::edTagStickerCurrentTagNumber, "2dx4817abc123", "2DX4817ABC"},
        {F::edVINOriginal, "1fahp2e86gg1002479", "1FAHP2E86GG100247"},
        {F::edOwn1FirstMiddleCompany, "alexandra magdalena constantinopolous", "ALEXANDRA MAGDALENA CONSTANTIN"},
        {F::edOwn1LastNameContinuation, "o'brien-smith", "OBRIEN-SMITH"},
        {F::cbOwn1County, "harford", "HARFORD"},
        {F::cbOwn1County, "0101202", "HARFORD"}, // no county of the list begins so
        {F::edOwn1MAddress, "po box 77", "PO BOX 77"},
        {F::UDMailAdd, "UPDATE", "UPDATE MAILING ADDRESS"},
        {F::edVehPolicyNumber, "pol xyz7", "POL XYZ7"},
        {F::edVehTemporaryTag, "tt12abc", "TT12ABC"},
        {F::mcbBeneType, "INDIVIDUAL", "INDIVIDUAL"},
        {F::mcbBeneRelation, "PARENT", "PARENT"},
        {F::edBeneFName, "mary ann", "MARY ANN"},
        {F::edBeneLName, "doe", "DOE"},
        {F::cbBeneSuffix, "junior", "JUNI"},
        {F::deBeneDOB, "03151955", "03/15/1955"},
    };
    for (const auto& t : typed) {
        entry_keys::typeKeys(entry, t.box, QString::fromLatin1(t.keys));
        EXPECT_EQ(entry_keys::shownText(entry, t.box), t.shown) << ControlRegistry::nameOf(t.box).toStdString();
    }
    auto* county = qobject_cast<QComboBox*>(entry->binder().widget(F::cbOwn1County));
    ASSERT_TRUE(county);
    EXPECT_FALSE(county->isEditable()) << "a Maryland county is picked from the list";
    auto* update = qobject_cast<QCheckBox*>(entry->binder().widget(F::ckbUpdateAddressP));
    ASSERT_TRUE(update);
    entry_keys::click(entry, update);
    ASSERT_TRUE(update->isChecked()) << "the Update Address box stands on the Owner page";
    entry_keys::shootField(entry, F::edOwn1FirstMiddleCompany, "boxes-title-owner");

    QStringList shown;
    for (const auto& t : typed)
        shown << entry_keys::shownText(entry, t.box);
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    for (const auto& [column, value] :
         Fields{{"Own1FirstName", "ALEXANDRA MAGDALENA "}, {"Own1MiddleName", "CONSTANTIN"},
                {"Own1LastName", "OBRIEN-SMITH"},         {"Plate", "2DX4817ABC"},
                {"Lien2FirstName", "1FAHP2E86GG100247"},  {"OwnCounty", "HARFORD"},
                {"OwnCheck", "F"},                        {"OwnLocAddress1", "PO BOX 77"},
                {"InsPolicy", "POL XYZ7"},                {"PlateReserved", "TT12ABC"},
                {"OwnA2MiddleName", "JUNI/PARENT/19550315"}, {"Own1TimeAddress1", "MARY ANN"}})
        EXPECT_EQ(RunningProgram::regt(control, column), value) << column.toStdString();

    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes();
    QStringList again;
    for (const auto& t : typed)
        again << entry_keys::shownText(entry, t.box);
    EXPECT_EQ(again, shown);
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}

// A lessor's state typed "tx" is TX in the box, the saved customer and the
// deal; the Renewal/Sub page's policy number is in capitals as the Vehicle
// page's; a deal stored in small letters (its state, policy and temporary
// tag) goes to the host in capitals and keeps them so.
TEST(EntryPagesWalkedInTheProgram, StatesPoliciesAndTagsAreCapitalsInTheRowTheSavedCustomerAndTheRequest) {
    BoxesClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.startAfter([] {
        RunningProgram::addDeal({{"Control", "R0000001"}, {"StateCode", "MD01"},  {"TransactionStatus", "I"},
                                 {"TransType", "RENI"},   {"PlateTagCode", "SR"}, {"VehVIN", "2T1BURHE0JC012345"},
                                 {"Own1Type", "I"},       {"OwnNames", "1"},      {"Own1LastName", "BELL"},
                                 {"Own1FirstName", "JANE"}, {"OwnZIP", "21204"}});
        // Complete and sent once without an answer: ready to send again.
        RunningProgram::addDeal({{"Control", "W0000001"},     {"StateCode", "MD01"},  {"TransactionStatus", "V"},
                                 {"TransType", "REGT"},       {"PlateTagCode", "N"},  {"RegMonths", "24"},
                                 {"VehEmptyWeight", "3200"},  {"VehVIN", "2T1BURHE0JC012345"},
                                 {"VehYear", "2018"},         {"VehMake", "TOYT"},    {"VehType", "P"},
                                 {"Lease2Character", "BLK"},  {"Own1Type", "I"},      {"OwnNames", "1"},
                                 {"Own1LastName", "LOWE"},    {"Own1FirstName", "PETER"},
                                 {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},  {"OwnState", "md"},
                                 {"OwnZIP", "21204"},         {"LienNames", "N"},     {"NotaryDate", "20261101"},
                                 {"InsPolicy", "pol xyz7"},   {"PlateReserved", "tt12abc"}});
    }));

    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes();
    const QString lease = entry->session().currentControl();
    entry_keys::typeKeys(entry, F::mcbOwnType, "LEASE");
    entry_keys::typeKeys(entry, F::mcbOwn1AddrChgNewSoundex, "YES");
    entry_keys::typeKeys(entry, F::edOwn1FirstMiddleCompany, "acme leasing llc");
    entry_keys::typeKeys(entry, F::edOwn1Soundex, "l987654321098");
    entry_keys::typeKeys(entry, F::edOwn1Street, "100 main st");
    entry_keys::typeKeys(entry, F::edOwn1Zip, "75201"); // no ZIP of the reference data
    entry_keys::typeKeys(entry, F::mcbOwn1City, "dallas");
    entry_keys::typeKeys(entry, F::edOwn1State, "tx");
    EXPECT_EQ(entry_keys::shownText(entry, F::edOwn1State), "TX");
    entry_keys::shootField(entry, F::edOwn1State, "boxes-lessor-state");
    entry_keys::showPage(entry, EntryPage::Lessee); // the owner-save offer, answered Yes
    EXPECT_TRUE(clerk.clerk.boxes.contains("Save owner information for future use?")) << clerk.boxes();
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt(lease, "OwnState"), "TX");
    EXPECT_EQ(db::Database::atPath(AppPaths->DataDir)
                  .scalar("select State from Owner where CustomerID = 'L987654321098'")
                  .toString(),
              "TX");

    entry = entry_keys::openDeals(program, {"R0000001"});
    ASSERT_TRUE(entry) << clerk.boxes();
    entry_keys::typeKeys(entry, F::edRenPolicyNumber, "pol xyz7");
    EXPECT_EQ(entry_keys::shownText(entry, F::edRenPolicyNumber), "POL XYZ7");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt("R0000001", "InsPolicy"), "POL XYZ7");

    const QString summary = list_keys::transmitByKeys(program, {"W0000001"});
    const QStringList sent = boxesRequests(program, "W0000001");
    ASSERT_FALSE(sent.isEmpty()) << summary.toStdString() << " " << clerk.boxes();
    for (const QString& request : sent) {
        EXPECT_TRUE(request.contains("POL XYZ7") && request.contains("TT12ABC")) << request.toStdString();
        for (const char* notSent : {"pol xyz7", "tt12abc"})
            EXPECT_FALSE(request.contains(QLatin1String(notSent))) << notSent << " in " << request.toStdString();
    }
    for (const auto& [column, value] : Fields{{"InsPolicy", "POL XYZ7"}, {"PlateReserved", "TT12ABC"}, {"OwnState", "MD"}})
        EXPECT_EQ(RunningProgram::regt("W0000001", column), value) << column.toStdString();
}

// An address change with the owner's new address and no mailing address is
// ready and goes to the host, which takes it and puts no plate on it.
TEST(EntryPagesWalkedInTheProgram, AnAddressChangeWithoutAMailingAddressIsSent) {
    BoxesClerk clerk;
    clerk.dealType = RegNew::dtAddressChange;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes();
    const QString control = entry->session().currentControl();
    entry_keys::typeKeys(entry, F::edtACFirstMiddle, "john q");
    entry_keys::typeKeys(entry, F::edtACLast, "public");
    entry_keys::typeKeys(entry, F::edtCustId, "p999888777666");
    entry_keys::typeKeys(entry, F::edtACStreet, "12 bay st");
    entry_keys::typeKeys(entry, F::edtACZip, "21230");
    EXPECT_EQ(entry_keys::shownText(entry, F::edtACState), "MD");
    ASSERT_TRUE(testing_support::waitFor([&] { return entry->session().snapshot().TransactionStatus.str() == "O"; }))
        << "not ready: " << entry->session().snapshot().TransactionStatus.str().toStdString();
    entry_keys::shootField(entry, F::edtCustId, "boxes-address-change");
    ASSERT_TRUE(entry_keys::exitDeal(entry));

    const QString summary = list_keys::transmitByKeys(program, {control});
    EXPECT_TRUE(summary.contains("1 sent")) << summary.toStdString() << " " << clerk.boxes();
    for (const auto& [column, value] : Fields{{"TransactionStatus", "T"}, {"OwnSupp1", "P999888777666"},
                                              {"OwnAddress1", "12 BAY ST"}, {"OwnCounty", "BALTIMORE CITY"},
                                              {"Plate", ""}, {"Lien1FirstName", ""}})
        EXPECT_EQ(RunningProgram::regt(control, column), value) << column.toStdString();
}

// A 60-day tag's owner licensed abroad: the country is picked from the
// state's list on the Owner page and its code kept; the deal opened again
// shows the country.
TEST(EntryPagesWalkedInTheProgram, AnOwnerLicensedAbroadPicksTheCountry) {
    BoxesClerk clerk;
    clerk.dealType = RegNew::dtTempTag60;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes();
    const QString control = entry->session().currentControl();
    EXPECT_EQ(entry_keys::shownText(entry, F::cbbCountry), "<not shown>") << "a licence of Maryland";
    entry_keys::typeKeys(entry, F::mcb60dayOwn1License, "OC");
    entry_keys::typeKeys(entry, F::cbbCountry, "mex");
    EXPECT_EQ(entry_keys::shownText(entry, F::cbbCountry), "Mexico");
    entry_keys::shootField(entry, F::cbbCountry, "boxes-owner-country");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt(control, "Own1TimeState"), "OC");
    EXPECT_EQ(RunningProgram::regt(control, "InsAgentNo"), "MEX");
    entry = entry_keys::openDeals(program, {control});
    ASSERT_TRUE(entry) << clerk.boxes();
    EXPECT_EQ(entry_keys::shownText(entry, F::cbbCountry), "Mexico");
    ASSERT_TRUE(entry_keys::exitDeal(entry));
}
