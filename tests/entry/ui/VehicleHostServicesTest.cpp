// The vehicle page's host inquiries through the stand-in host: the VIN
// inquiry and its fill, the trade-in title inquiry, and that only the row
// an inquiry added is sent and deleted, on every path.

#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/rules/DealSnapshot.h"
#include "entry/model/vehicle/TradeIns.h"
#include "entry/model/vehicle/VehicleValidators.h"
#include "entry/model/vehicle/VinEntry.h"
#include "entry/ui/VehicleHostServices.h"
#include "host/VinServices.h"
#include "tests/support/InquiryFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kVin = QStringLiteral("1HYJH91714C339785");
const QString kLeasedVin = QStringLiteral("2C4RC1BG0HR654321");

// The first record has a colorCode that differs from its color, so a test can tell which of the
// two an answer carries. The second has both an owner and a lessee, for the lease case.
const char* const kRecords = R"({"vehicles": [
 {"title": "MD21055190", "plate": "3FK2209", "vin": "1HYJH91714C339785", "year": "2003", "make": "HOND",
  "body": "4D", "model": "ACCORD", "odometer": "0148230", "color": "BLACK", "colorCode": "BLK/WHI",
  "useType": "PRIVATE", "fuel": "D",
  "owner": {"type": "I", "id": "W61022384715", "name": "ALAN R WEBB", "address": "19 OAK CT",
            "city": "TOWSON", "state": "MD", "zip": "21204", "county": "BALTIMORE COUNTY"}},
 {"title": "MD17002288", "plate": "9CX1120", "vin": "2C4RC1BG0HR654321", "year": "2017", "make": "CHRY",
  "body": "MV", "model": "PACIFICA", "odometer": "0061000", "color": "BLUE",
  "owner": {"type": "C", "id": "", "name": "CHESAPEAKE AUTO LEASING LLC", "address": "400 PRATT ST",
            "city": "BALTIMORE", "state": "MD", "zip": "21202", "county": "BALTIMORE CITY"},
  "lessee": {"id": "J52018473629", "name": "MARY K JONES", "address": "1407 E FORT AVE",
             "city": "BALTIMORE", "state": "MD", "zip": "21230", "county": "BALTIMORE CITY"},
  "conditions": ["LEASED"]}
], "bodies": []})";

class VehicleHostInquiry : public InquiryFixture {
protected:
    void SetUp() override {
        InquiryFixture::SetUp();
        InquiryStateRecords::Load(standIn().store(), QByteArray(kRecords));
        inquiries_.open();
    }
    void TearDown() override {
        // The typing test's decoder captures that test's local counter by reference. Left in
        // place, it would point at a dead variable in the next test.
        vinServices() = VinServices();
        inquiries_.close();
        InquiryFixture::TearDown();
    }
    int rows() {
        // The inquiry code adds and deletes rows on its own, so this table has to be read again
        // before its count means anything.
        inquiries_.refresh();
        return inquiries_.recordCount();
    }
    db::Table inquiries_{db::Database::CompanyAlias, "Inquiry"};
};

TEST_F(VehicleHostInquiry, AnAcceptedAnswerCarriesTheVehicleCodes) {
    logOn();
    // This row carries the same reference as the inquiry about to be made. Code that found its row
    // by reference alone would send, overwrite or delete this one.
    addInquiry(inquiries_, "A0000001", "A0000001", {{"Msg1", "STALE"}});
    const VinInquiryAnswer a = VehicleHostServices::VinInquiry("A0000001", kVin);
    EXPECT_TRUE(a.sessionOpened);
    EXPECT_TRUE(a.accepted);
    EXPECT_EQ(a.odometer, "0148230");
    EXPECT_EQ(a.useType, "PRIVATE");
    EXPECT_EQ(a.fuel, "D");
    // The answer holds the record's colorCode, not its color BLACK.
    EXPECT_EQ(a.color, "BLK/WHI");
    EXPECT_EQ(inquiriesSent(), 1) << "the stale row with the same reference is not sent";
    // The one row left is the stale one, and its Msg1 is unchanged; the inquiry's own row is gone.
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(inquiryValue(inquiries_, "A0000001", "Msg1"), "STALE");
    EXPECT_FALSE(standIn().sessionOpen());
}

// Takes three failures in turn: no session, a VIN without a record, and a database error while the
// row is being marked. logOn comes after the first case on purpose, since that case needs nobody
// logged on.
TEST_F(VehicleHostInquiry, NoSessionErrorsAndFailedSendsLeaveNoRow) {
    // Nobody logged on: the session does not open.
    VinInquiryAnswer a = VehicleHostServices::VinInquiry("A0000001", kVin);
    EXPECT_FALSE(a.sessionOpened);
    EXPECT_EQ(rows(), 0);

    logOn();
    a = VehicleHostServices::VinInquiry("A0000001", "1ZZZZ00000Z000000");
    EXPECT_TRUE(a.sessionOpened);
    EXPECT_FALSE(a.accepted) << "not on record";
    EXPECT_TRUE(a.odometer.isEmpty());
    EXPECT_EQ(rows(), 0);

    // The trigger fires on updates only, so the inquiry's row can still be inserted and the
    // failure comes when it is marked for sending. The abort undoes just that update, which leaves
    // the inserted row for the inquiry to remove.
    db::Database::dbCompany().execSql(
        "CREATE TRIGGER RefuseMark BEFORE UPDATE ON Inquiry WHEN NEW.Marked = 'M' "
        "BEGIN SELECT RAISE(ABORT, 'marking refused'); END");
    a = VehicleHostServices::VinInquiry("A0000001", kVin);
    EXPECT_FALSE(a.accepted);
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(standIn().sessionOpen());
    // last() must not be called on an empty list, so the test stops here if no error was shown.
    ASSERT_FALSE(shell_.errors.isEmpty());
    EXPECT_TRUE(shell_.errors.last().contains("marking refused")) << shell_.errors.last().toStdString();
}

TEST_F(VehicleHostInquiry, TradeTitleByVin) {
    logOn();
    // For a leased vehicle the lessee comes back in ownLine6, while ownLine1 keeps the owner.
    const TradeTitleAnswer leased = VehicleHostServices::TradeTitleInquiry(kLeasedVin);
    EXPECT_EQ(leased.title, "MD17002288");
    EXPECT_EQ(leased.vin, kLeasedVin);
    EXPECT_EQ(leased.cond1, "LEASED");
    EXPECT_TRUE(leased.ownLine6.startsWith("MARY K JONES")) << leased.ownLine6.toStdString();
    EXPECT_TRUE(leased.ownLine1.startsWith("CHESAPEAKE")) << leased.ownLine1.toStdString();
    // A VIN without a record gives an empty title.
    EXPECT_EQ(VehicleHostServices::TradeTitleInquiry("1ZZZZ00000Z000000").title, "");
    EXPECT_EQ(rows(), 0);
}

// The demonstration's state records through the stand-in: the trade-in's
// title look-up offers the title with the owner, or the lessee of a lease.
TEST_F(VehicleHostInquiry, TheDemonstrationRecordsOfferTradeInTitles) {
    // Loads the demonstration's file in place of the small set from SetUp. Its titles are plain
    // digits, such as 21055190, where kRecords has MD21055190 for the same VIN.
    InquiryStateRecords::Load(standIn().store(),
                              testing_support::readFile(testing_support::programDir() + "/InquiryStateDemo.json"));
    logOn();
    const TradeTitleAnswer owned = VehicleHostServices::TradeTitleInquiry("1HGCV1F38LA098765");
    EXPECT_TRUE(owned.sessionOpened);
    EXPECT_EQ(owned.title, "20011873");
    // The whole text is compared, line breaks included, so a change to the wording of the offer
    // has to be made here too.
    EXPECT_EQ(TradeIns::OfferText(owned).toStdString(),
              "MD Title found for VIN# 1HGCV1F38LA098765\nTitle# 20011873\nOwner DAVID R WILSON W42055612034\n\n"
              "Do you want to use this?");
    const TradeTitleAnswer leased = VehicleHostServices::TradeTitleInquiry("1HYJH91714C339785");
    EXPECT_EQ(leased.title, "21055190");
    // Every title the demonstration's state holds is one the trade-in title
    // box takes, so a trade-in looked up through the host can be sent.
    const QJsonArray vehicles =
        QJsonDocument::fromJson(testing_support::readFile(testing_support::programDir() + "/InquiryStateDemo.json"))
            .object()
            .value("vehicles")
            .toArray();
    // An unreadable or malformed file would give an empty array, and the loop below would then
    // pass without checking a single title.
    ASSERT_FALSE(vehicles.isEmpty());
    for (const QJsonValue& v : vehicles) {
        const QString title = v.toObject().value("title").toString();
        EXPECT_EQ(VehicleValidators::TradeTitleNumber(title), TValStatus(0)) << title.toStdString();
    }
    EXPECT_TRUE(TradeIns::OfferText(leased).contains("Owner ALAN R WEBB W61022384715"))
        << TradeIns::OfferText(leased).toStdString();
    const VinInquiryAnswer vin = VehicleHostServices::VinInquiry("A0000001", "1HYJH91714C339785");
    EXPECT_TRUE(vin.accepted);
    EXPECT_EQ(vin.odometer, "0148230");
    EXPECT_EQ(vin.useType, "PRIVATE");
    EXPECT_EQ(vin.color, "BLK/WHI");
    // Two title inquiries and one VIN inquiry; checking the title numbers sends nothing.
    EXPECT_EQ(inquiriesSent(), 3);
    EXPECT_EQ(rows(), 0);
}

// The VIN typed into the vehicle page: the 17th character, a character
// deleted and typed again, then Tab give one inquiry and a filled page.
TEST_F(VehicleHostInquiry, TypingTheVinFillsThePageOnce) {
    logOn();
    int decodes = 0;
    // Stands in for the VIN decoder and counts its calls. Some values differ on purpose from what
    // the page should show: make HOND becomes HNDA through the Make table, and year 03 becomes
    // 2003. Fuel is G here but D in the host's record, and the page is expected to keep G.
    vinServices().explode = [&](const QString& vin) {
        ++decodes;
        VinDecodeResult r;
        r.decoded = true;
        // Only the complete kVin passes the check digit; the 16 characters left after a deletion
        // do not.
        r.checkDigitValid = vin == kVin;
        r.noMatch = false;
        r.make = "HOND";
        r.body = "4D";
        r.year = "03";
        r.model = "ACCORD";
        r.fuel = "G";
        r.weight = 3197;
        return r;
    };
    // The reference rows the fill reads: make, body class, use types and classes.
    db::Database& tbls = db::Database::atPath(AppPaths->TblsDir);
    tbls.execSql("insert into Make (DMVMakeCode, POLKMakeCode, FullName) values ('HNDA', 'HOND', 'HONDA')");
    tbls.execSql("insert into Body (POLKBodyCode, QELBodyCode, DMVBodyCode, VehClass, DMVBodyDesc) "
                 "values ('4D', '4D', '4D', 'A', '4 DOOR SEDAN')");
    // With two use types for the body, the list holds more than one entry, each shown as
    // description and code, such as PRIVATE USE|PRIVATE. The PRIVATE expected later is therefore
    // not simply the only choice.
    for (const char* use : {"PRIVATE", "RENTAL"})
        tbls.execSql("insert into BodyUseClassWeightMapping (BodyCode, BodyDesc, UseType, UseTypeDesc, "
                     "VehicleClass, VehicleClassDesc, GVWRequired, GCWRequired) "
                     "values ('4D', '4 DOOR SEDAN', ?, ?, 'A', 'PASSENGER', 'N', 'N')",
                     {QString::fromLatin1(use), QString::fromLatin1(use) + " USE"});
    // The model, snapshot and hooks are declared before vin, so they are destroyed after it and
    // outlast its use of them.
    FieldModel model;
    DealSnapshot snap;
    EntryHooks hooks;
    VehicleHostServices::Install(hooks);
    snap.Control = "A0000001";
    snap.TransactionStatus = "I";
    snap.PlateTagCode = "N";
    VinEntry::Context c;
    c.bind(model, snap, hooks);
    c.dataModule = module_.get();
    VinEntry vin(std::move(c));
    vin.install();
    // Every change re-checks the field, as the form's change events do.
    QObject::connect(&model, &FieldModel::valueChanged, &model, [&](FieldId id, ChangeOrigin) {
        // The origin of the change is ignored, so a VIN set by the program is checked just like a
        // typed one.
        if (id == FieldId::edVehVIN)
            vin.VehVINValidate(id);
    });

    model.focus(FieldId::edVehVIN);
    model.userText(FieldId::edVehVIN, kVin);
    // The VIN goes from 17 characters to 16 and back to the same 17, so it becomes complete twice.
    model.userText(FieldId::edVehVIN, kVin.left(16));
    model.userText(FieldId::edVehVIN, kVin);
    model.focus(FieldId::edVehYear);
    // Repeats the check with the focus already on the next field, as happens when Tab leaves the
    // VIN.
    vin.VehVINValidate(FieldId::edVehVIN);

    EXPECT_EQ(inquiriesSent(), 1);
    EXPECT_EQ(rows(), 0);
    // Only a lower limit: the VIN may be decoded again on each check, but the host must be asked
    // just once.
    EXPECT_GE(decodes, 3);
    EXPECT_EQ(model.text(FieldId::cbVehMake), "HNDA") << "the make's state code";
    EXPECT_EQ(snap.VehMake.str(), "HNDA");
    EXPECT_EQ(model.items(FieldId::mcbUseType), (QStringList{"PRIVATE USE|PRIVATE", "RENTAL USE|RENTAL"}));
    EXPECT_EQ(model.text(FieldId::edVehYear), "2003");
    EXPECT_EQ(model.text(FieldId::edVehMileage), "0148230");
    EXPECT_EQ(model.code(FieldId::mcbUseType), "PRIVATE");
    EXPECT_EQ(model.code(FieldId::mcbVehicleClass), "A");
    EXPECT_EQ(model.code(FieldId::mcbVehFuel), "G");
    // The host's single value BLK/WHI is split at the slash over the two color boxes.
    EXPECT_EQ(model.code(FieldId::mcbColor), "BLK");
    EXPECT_EQ(model.code(FieldId::mcbColor2), "WHI");
    EXPECT_EQ(model.text(FieldId::edtVehicleModel), "ACCORD");
}

} // namespace
