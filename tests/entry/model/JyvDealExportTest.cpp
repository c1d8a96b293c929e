// The title-processing service export of the entry form: the deal's JSON
// object, its value conversions, the request, the dealer-system identifiers
// and what the form does with the service's reply; the action itself over a
// real company database with a recording service.

#include "entry/model/actions/JyvDealExport.h"

#include "core/config/DealerSystemIds.h"
#include "core/config/TStringLibrary.h"
#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "platform/UiServices.h"
#include "tests/common/RegFixture.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using F = FieldId;

namespace {

// A temporary-tag deal to a company with a lessee and a co-owner, two liens
// and a trade-in, as its Regt row holds it.
QHash<QString, QString> fixtureRow() {
    // The names must match what BuildDealJson asks for letter by letter, because the hash lookup
    // is case sensitive. Amounts are held in cents and dates as yyyymmdd. Lease1Id and LeaseZip
    // are empty, so the second owner's licence and ZIP fall back to OwnSupp2 and OwnDwellZIP:
    // R-200-555 and 19901.
    return {{"EmissionsDoc", "C-7781"},
            {"Control", "X0001234"},
            {"PlateTagCode", "X"},
            {"InsCo", "ERIE INSURANCE"},
            {"InsPolicy", "Q19-447"},
            {"OwnNames", "2"},
            {"Own1type", "C"},
            {"Own1FirstName", ""},
            {"Own1MiddleName", ""},
            {"OwnAddress1", "12 MARKET ST"},
            {"OwnCity", "YORK"},
            {"OwnCounty", "YORK"},
            {"OwnState", "PA"},
            {"RepDecal", "T8841"},
            {"Lease2Character", "BLK"},
            {"VehFuel", "G"},
            {"VehGVW", "6000"},
            {"VehOdom", "12"},
            {"VehAxle", "2"},
            {"VehOdomStatus", "A"},
            {"OutOfStateTitle", "PA778812"},
            {"VehType", "M"},
            {"VehicleStatus", "N"},
            {"VehYear", "2024"},
            {"VehVIN", "1FTEW1EP5MFA12345"},
            {"TradeMake", "HOND"},
            {"TradeVIN", "2HGFC2F59JH512345"},
            {"Certificate", "JTDKB20U593512345"},
            {"Plate", "T123456"},
            {"LienNames", "2"},
            {"Lien1Code", "L001"},
            {"Lien1LastName", "TRUIST BANK"},
            {"Lien1Address", "PO BOX 1847"},
            {"Lien1City", "WILSON"},
            {"Lien1State", "NC"},
            {"Lien2Code", "L002"},
            {"Lien2LastName", "ALLY"},
            {"Lien2Address", "PO BOX 380902"},
            {"Lien2City", "BLOOMINGTON"},
            {"Lien2State", "MN"},
            {"LeaseNameType", "I"},
            {"LeaseAddress", "9 ELM RD"},
            {"LeaseCity", "HANOVER"},
            {"LeaseState", "PA"},
            {"LeaseCounty", "YORK"},
            {"Own2FirstName", "LUIS"},
            {"Own2MiddleName", "A"},
            {"Own2LastName", "REYES"},
            {"OwnDwellAddr1", "4 OAK CT"},
            {"OwnDwellCity", "DOVER"},
            {"OwnDwellState", "DE"},
            {"TradeAmount", "950050"},
            {"Own1ID", "19800412"},
            {"Own2ID", ""},
            {"NotaryDate", "20240315"},
            {"Lien1Date", "20240316"},
            {"Cost", "2789500"},
            {"Own1LastName", "PATEL DELIVERY LLC"},
            {"OwnSupp1", "P-400-123"},
            {"Lease1Id", ""},
            {"OwnSupp2", "R-200-555"},
            {"OwnZIP", "17401"},
            {"Lien1ZIP", "27894-1847"},
            {"Lien2ZIP", "55438"},
            {"LeaseZip", ""},
            {"OwnDwellZIP", "19901"},
            {"LeaseName", "REYES LEASING"},
            {"OwnMailCity", "KENT"}};
}

RegtFieldReader readerOf(const QHash<QString, QString>& row) {
    // The lambda holds its own copy of the row, so the reader stays usable after a temporary row
    // is gone. A name the row lacks reads as an empty string, so a misspelled column shows up as
    // an empty value and not as an error.
    return [row](const QString& name) { return row.value(name); };
}

// The members of a JSON object line in their order ("key":"value").
QStringList members(const QString& json) {
    QStringList out;
    // Inside the quotes the pattern takes either a plain character or a backslash with the
    // character after it, so an escaped quote does not end a value. The raw string needs its own
    // delimiter because the pattern itself contains a parenthesis followed by a quote. Only string
    // values with no space around the colon match.
    static const QRegularExpression member(QStringLiteral(R"re("((?:[^"\\]|\\.)*)":"((?:[^"\\]|\\.)*)")re"));
    // The whole match is kept, key and value with their quotes. Scanning the text preserves the
    // order and the repeated keys, both of which would be lost by parsing into a QJsonObject.
    for (auto it = member.globalMatch(json); it.hasNext();)
        out << it.next().captured(0);
    return out;
}

// Stands in for the service: it records what it is given and answers with whatever the test has
// put in its public fields, so no request leaves the test.
class FakeJyvServices : public JyvDealServices {
public:
    QString region() const override { return regionValue; }
    // The id is built from the region passed in, so a test can tell from the request that the
    // current region was used for the lookup.
    QString clientIdFor(const QString& r) const override { return "client-" + r; }
    JyvDealReply send(const JyvDealRequest& request) override {
        sent << request;
        return reply;
    }
    bool openAddress(const QString& address) override {
        // The address is recorded before the result is returned, so one that is refused still
        // counts as tried.
        opened << address;
        return opens;
    }

    QString regionValue = "PROD";
    JyvDealReply reply;
    bool opens = true;
    QList<JyvDealRequest> sent;
    QStringList opened;
};

} // namespace

TEST(JyvDealJson, FixtureRowGivesTheServicesObject) {
    const QString json = BuildDealJson(readerOf(fixtureRow()));
    // The text is compared as a whole because order, spacing and repeated keys are part of what is
    // sent. Three conversions can be followed here: TradeAmount 950050 cents becomes 9500.5 with
    // no trailing zero, Cost 2789500 becomes 27895, and Own1ID 19800412 becomes 1980-04-12.
    EXPECT_EQ(
        json,
        R"({ "CustNo":"C-7781", "DealNo":"X0001234", "DealType":"X", "InsuranceCompanyName":"ERIE INSURANCE", )"
        R"("InsurancePolicyNumber":"Q19-447", "NumberOfOwners":"2", "FirstOwnerType":"C", "FirstOwnerFirstName":"", )"
        R"("FirstOwnerMiddleName":"", "FirstOwnerAddressFirstLine":"12 MARKET ST", "FirstOwnerCity":"YORK", )"
        R"("FirstOwnerCounty":"YORK", "FirstOwnerState":"PA", "StockNo":"T8841", "VehicleColor":"BLK", )"
        R"("VehicleFuelType":"G", "VehicleGVW":"6000", "VehicleMileage":"12", "VehicleNoOfAxles":"2", )"
        R"("VehicleOdomStatus":"A", "VehiclePreviousTitleNumber":"PA778812", "VehicleType":"M", )"
        R"("VehicleUsedOrNew":"N", "VehicleYear":"2024", "VIN":"1FTEW1EP5MFA12345", "TradeMake":"HOND", )"
        R"("TradeVIN":"2HGFC2F59JH512345", "SecondTradeVIN":"JTDKB20U593512345", "VehiclePlateNo":"T123456", )"
        R"("NumberOfLienHolders":"2", "FirstLienId":"L001", "LienBusinessName":"TRUIST BANK", )"
        R"("FirstLienAddress":"PO BOX 1847", "FirstLienCity":"WILSON", "FirstLienState":"NC", )"
        R"("SecondLienId":"L002", "SecondLienBusinessName":"ALLY", "SecondLienAddress":"PO BOX 380902", )"
        R"("SecondLienCity":"BLOOMINGTON", "SecondLienState":"MN", "SecondOwnerType":"I", )"
        R"("SecondOwnerAddressFirstLine":"9 ELM RD", "SecondOwnerCity":"HANOVER", "SecondOwnerState":"PA", )"
        R"("SecondOwnerCounty":"YORK", "SecondOwnerFirstName":"LUIS", "SecondOwnerMiddleName":"A", )"
        R"("SecondOwnerLastName":"REYES", "SecondOwnerAddressFirstLine":"4 OAK CT", "SecondOwnerCity":"DOVER", )"
        R"("SecondOwnerState":"DE", "TradeAmount":"9500.5", "FirstOwnerDOB":"1980-04-12", "SecondOwnerDOB":"", )"
        R"("ContractDate":"2024-03-15", "DateOfLien":"2024-03-16", "VehiclePurchasePrice":"27895", )"
        R"("FirstOwnerFullName":"PATEL DELIVERY LLC", "FirstOwnerDLNumber":"P-400-123", )"
        R"("SecondOwnerDLNumber":"R-200-555", "FirstOwnerZip":"17401", "FirstLienZip":"27894-1847", )"
        R"("SecondLienZip":"55438", "SecondLienZip":"55438", "SecondOwnerZip":"19901", )"
        R"("SecondOwnerLastName":"REYES LEASING", "SecondOwnerCounty":"KENT" })");
    const QStringList m = members(json);
    // Six keys occur twice, so the 67 members carry 61 different names. The repeated second-owner
    // keys hold different values: the lessee's street 9 ELM RD comes first and the co-owner's 4
    // OAK CT later. The other tests pick members by position and depend on this count.
    ASSERT_EQ(m.size(), 67);
    // Every repeated key is sent twice.
    for (const char* key : {"SecondLienZip", "SecondOwnerAddressFirstLine", "SecondOwnerCity",
                            "SecondOwnerState", "SecondOwnerCounty", "SecondOwnerLastName"})
        EXPECT_EQ(json.count(QStringLiteral("\"%1\":").arg(QLatin1String(key))), 2) << key;
}

TEST(JyvDealJson, FirstOwnerKeyAndSecondOwnerFallbacks) {
    // The first row holds the inputs and the second the expected results. The numbers in key58,
    // member60 and member65 count members from one, so they are found at indexes 57, 59 and 64.
    struct Case {
        const char *own1type, *lease1Id, *ownSupp2, *leaseZip, *dwellZip;
        const char *key58, *member60, *member65;
    } cases[] = {
        {"I", "L-1", "O-2", "21201", "19901", "FirstOwnerLastName", "L-1", "21201"},
        {"C", "L-1", "O-2", "21201", "19901", "FirstOwnerFullName", "L-1", "21201"},
        {"B", "", "O-2", "", "19901", "FirstOwnerFullName", "O-2", "19901"},
        {"", "", "", "", "", "FirstOwnerFullName", "", ""},
    };
    for (const Case& c : cases) {
        // A fresh row for each case keeps one case's values from leaking into the next.
        QHash<QString, QString> row = fixtureRow();
        // The lower-case t matters: writing to Own1Type would add a second entry that the export
        // does not read, and the fixture's C would stay in force.
        row["Own1type"] = c.own1type;
        row["Lease1Id"] = c.lease1Id;
        row["OwnSupp2"] = c.ownSupp2;
        row["LeaseZip"] = c.leaseZip;
        row["OwnDwellZIP"] = c.dwellZip;
        const QStringList m = members(BuildDealJson(readerOf(row)));
        // This stops the test before the indexes below could run past the end of a shorter list.
        ASSERT_EQ(m.size(), 67);
        EXPECT_EQ(m[57], QStringLiteral("\"%1\":\"PATEL DELIVERY LLC\"").arg(c.key58)) << c.own1type;
        // Lease1Id wins when it is filled, so L-1 is sent even though OwnSupp2 holds O-2; with
        // Lease1Id empty O-2 is sent. The ZIP below follows the same rule with LeaseZip before
        // OwnDwellZIP, and when both sources are empty the member is still sent with an empty
        // value.
        EXPECT_EQ(m[59], QStringLiteral("\"SecondOwnerDLNumber\":\"%1\"").arg(c.member60)) << c.own1type;
        EXPECT_EQ(m[64], QStringLiteral("\"SecondOwnerZip\":\"%1\"").arg(c.member65)) << c.own1type;
    }
}

// A lease of two lessees, kept joined by "#": the service's one lessee name
// is the first lessee's, as its one lessee licence is.
TEST(JyvDealJson, TheFirstOfTwoLesseesIsTheSecondOwnersLastName) {
    // An empty part before the separator is skipped and not sent as an empty name, so "#BOB
    // LESSEE" gives BOB LESSEE. A name with no separator goes through unchanged.
    const struct {
        const char *leaseName, *sent;
    } cases[] = {
        {"ANN B LESSEE#BOB LESSEE", "ANN B LESSEE"},
        {"#BOB LESSEE", "BOB LESSEE"},
        {"REYES LEASING", "REYES LEASING"},
        {"", ""},
    };
    for (const auto& c : cases) {
        QHash<QString, QString> row = fixtureRow();
        row["LeaseName"] = c.leaseName;
        const QStringList m = members(BuildDealJson(readerOf(row)));
        ASSERT_EQ(m.size(), 67);
        // Index 65 is the second SecondOwnerLastName, the one filled from LeaseName. The first, at
        // index 47, holds the co-owner's name from Own2LastName and is not affected by these
        // cases.
        EXPECT_EQ(m[65], QStringLiteral("\"SecondOwnerLastName\":\"%1\"").arg(c.sent)) << c.leaseName;
    }
}

TEST(JyvDealJson, EscapedValues) {
    const struct {
        QString in, out;
    } cases[] = {
        {"PATEL DELIVERY LLC", "PATEL DELIVERY LLC"},
        {"", ""},
        {R"(JOE "BIG" SMITH)", R"(JOE \"BIG\" SMITH)"},
        {R"(C:\DEALS\1)", R"(C:\\DEALS\\1)"},
        {"A\nB\rC\tD", R"(A\nB\rC\tD)"},
        {QString("X") + QChar(0x01) + QChar(0x1F) + "\b\f", R"(X\u0001\u001f\b\f)"},
        {QString::fromUtf8("MÜLLER / O'NEIL"), QString::fromUtf8("MÜLLER / O'NEIL")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JyvDealJson::Escaped(c.in), c.out) << c.in.toStdString();

    // A whole object with such values reads back as JSON with them intact.
    QHash<QString, QString> row = fixtureRow();
    // The fixture's owner type is C, so this name is read back below under FirstOwnerFullName.
    // Both members checked have keys that occur once, so the lookup in the parsed object is
    // unambiguous.
    row["Own1LastName"] = R"(JOE "BIG" SMITH\JR)";
    row["OwnAddress1"] = "12 MAIN\tST";
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(BuildDealJson(readerOf(row)).toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(doc.object().value("FirstOwnerFullName").toString(), row["Own1LastName"]);
    EXPECT_EQ(doc.object().value("FirstOwnerAddressFirstLine").toString(), "12 MAIN\tST");
}

TEST(JyvDealJson, CentsAsDollars) {
    // The input is a count of cents, possibly with a fraction: 99.5 cents is 0.995 dollars. A
    // comma is taken as the decimal mark, so "1,5" is 1.5 cents and gives 0.015. Blank or
    // unreadable text gives 0, as does "inf", which number parsers commonly accept. A large amount
    // must be written out in full, 1000000 and not 1e+06.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"12345", "123.45"}, {"150000", "1500"},       {"", "0"},        {"   ", "0"}, {"0", "0"},
        {"5", "0.05"},       {"-2500", "-25"},         {"1,5", "0.015"}, {"12a", "0"}, {"1.2.3", "0"},
        {"99.5", "0.995"},   {"100000000", "1000000"}, {" 700 ", "7"},   {"inf", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JyvDealJson::Dollars(c.in), c.out) << c.in;
}

TEST(JyvDealJson, DatesByPosition) {
    // The text is cut after the fourth, sixth and eighth characters and joined with dashes, with
    // no check that it is a date. A short value therefore keeps its dashes, as 2024 gives
    // "2024--", and anything past the eighth character is dropped. Empty or blank text comes back
    // unchanged, without dashes.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"20240315", "2024-03-15"},
        {"", ""},
        {"   ", "   "},
        {"2024", "2024--"},
        {"202403", "2024-03-"},
        {"ABCDEFGH", "ABCD-EF-GH"},
        {"2024031599", "2024-03-15"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JyvDealJson::Date(c.in), c.out) << c.in;
}

TEST(JyvDealRequest, RegionDecidesTestModeAndClient) {
    // Both structures are filled by position. The sender gives company, user, application
    // credential and product key; the identifiers give system type, store and enterprise.
    const JyvSender sender{"DEMO0001", "CLERK", "Plovan 7.1", "7.1.0"};
    const DealerSystemIds ids{"GEN", "DEMO0001", "EMD0001"};
    for (const char* region : {"PROD", "TEST", ""}) {
        SCOPED_TRACE(region);
        const JyvDealRequest r = MakeJyvDealRequest(sender, ids, region, QStringLiteral("id-%1").arg(region),
                                                    "1FTEW1EP5MFA12345", "{ }");
        // Live mode needs the region PROD. An empty region counts as test, so a region that was
        // not configured does not send live deals.
        EXPECT_EQ(r.testMode, QString(region) == "PROD" ? "0" : "1");
        EXPECT_EQ(r.clientId, QStringLiteral("id-%1").arg(region));
        EXPECT_EQ(r.showXml, "0");
        EXPECT_EQ(r.applicationCode, "21");
        EXPECT_EQ(r.userId, "CLERK");
        EXPECT_EQ(r.appCredential, "Plovan 7.1");
        EXPECT_EQ(r.productKey, "7.1.0");
        EXPECT_EQ(r.cmf, "DEMO0001");
        EXPECT_EQ(r.sourceSystem, "QEL");
        EXPECT_EQ(r.dmsType, "GEN");
        EXPECT_EQ(r.storeId, "DEMO0001");
        EXPECT_EQ(r.enterpriseId, "EMD0001");
        EXPECT_EQ(r.vin, "1FTEW1EP5MFA12345");
        EXPECT_EQ(r.dealData, "{ }");
        // The company key is MD_ followed by the company, and the user key adds the user name
        // directly after it with no separator: MD_, DEMO0001 and CLERK.
        EXPECT_EQ(r.userKey, "MD_DEMO0001CLERK");
        EXPECT_EQ(r.companyKey, "MD_DEMO0001");
        EXPECT_EQ(r.serviceFlag, "True");
        EXPECT_EQ(r.openSite, 0);
    }
}

TEST(JyvDealReplyLadder, WhatTheFormShowsOrOpens) {
    // A reply is filled in the order address, linked, link message, succeeded, error text. A
    // returned address settles the matter: it is opened and the messages are ignored, even if the
    // reply also says not linked or failed. Without an address the link message and the error are
    // judged separately, so both can appear, the link message first. Each needs its flag to be
    // false and its text not to be blank.
    const struct {
        const char* name;
        JyvDealReply reply;
        bool opens;
        QStringList opened;
        QList<std::pair<QString, plat::MsgIcon>> shown;
    } cases[] = {
        {"address opened",
         {"https://jyv.example/launch?deal=1", true, "", true, ""},
         true,
         {"https://jyv.example/launch?deal=1"},
         {}},
        {"address opened, messages ignored",
         {"https://jyv.example/x", false, "not linked", false, "failed"},
         true,
         {"https://jyv.example/x"},
         {}},
        {"address refused",
         {"file:///etc/passwd", true, "", true, ""},
         false,
         {"file:///etc/passwd"},
         {{"The address the service returned cannot be opened: file:///etc/passwd", plat::MsgIcon::Error}}},
        {"not linked",
         {"", false, "This company is not linked.", true, ""},
         true,
         {},
         {{"This company is not linked.", plat::MsgIcon::Information}}},
        {"blank link message", {"", false, "   ", true, ""}, true, {}, {}},
        {"linked, message kept quiet", {"", true, "Linked.", true, ""}, true, {}, {}},
        {"failed",
         {"", true, "", false, "The deal data could not be read."},
         true,
         {},
         {{"The deal data could not be read.", plat::MsgIcon::Error}}},
        {"failed, blank error", {"", true, "", false, " \t"}, true, {}, {}},
        {"not linked and failed",
         {"", false, "Link first.", false, "Refused."},
         true,
         {},
         {{"Link first.", plat::MsgIcon::Information}, {"Refused.", plat::MsgIcon::Error}}},
        {"success with an error text", {"", true, "", true, "ignored"}, true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scripted UI for each case means the messages counted below belong to that case
        // alone.
        plat::ScopedScriptedUi ui;
        FakeJyvServices services;
        services.opens = c.opens;
        ShowJyvReply(c.reply, services);
        EXPECT_EQ(services.opened, c.opened);
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(ui->shown().size(), c.shown.size());
        for (int i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(ui->shown()[i].text, c.shown[i].first);
            EXPECT_EQ(ui->shown()[i].icon, c.shown[i].second);
        }
    }
}

// ---- over a company database ---------------------------------------------------------------------

class JyvDealExportTest : public RegFixture {
protected:
    // The base set-up comes first because the module and the temporary root used below belong to
    // it.
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
        // The program's identity texts the request carries.
        testing_support::writeFile(root_.path() + "/WOXSR.txt",
                                   "[STRINGTABLE]\r\n19002=Plovan 5.12a\r\n19005=PLOVAN 5.12a\r\n");
        lib_ = TStringLibrary::load(root_.path() + "/WOXSR.txt");
        // StringLib is a global that receives a plain pointer into lib_, so the earlier value is
        // kept for TearDown to put back.
        oldLib_ = StringLib;
        StringLib = lib_.get();
    }
    // The order matters. The global must stop pointing at lib_ before the fixture is destroyed,
    // and the service pointer must be dropped because it refers to a local object of a test body
    // that has already ended. The controller goes before the session it was built on, and both go
    // before the base class takes down the module.
    void TearDown() override {
        StringLib = oldLib_;
        setJyvDealServices(nullptr);
        controller_.reset();
        session_.reset();
        RegFixture::TearDown();
    }

    // Writes the deal as a pair of rows, in Regt and Regt2, joined by the same Control. The field
    // list is taken by value so that the control can be put in front without changing the caller's
    // list.
    void deal(const QString& control, QList<std::pair<QString, QString>> fields) {
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        fields.prepend({"Control", control});
        addDeal(regt, fields);
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", control}, {"PlateType", "PAS"}});
    }

    // Brings the form up with one deal in its edit list. The list and its ready flag are set
    // before FormActivate, which is the step that has to find them; the caller then checks that
    // the session really stands on the deal.
    void open(const QString& control) {
        ScreenContext ctx;
        ctx.companyType = 'D';
        session_ = std::make_unique<DealSession>(*module_, ctx);
        controller_ = std::make_unique<RegEntryController>(*session_, *module_);
        controller_->FormCreate(1);
        module_->EditList = {{control, QChar(u'J')}};
        module_->EditListReady = true;
        controller_->FormActivate();
    }

    std::unique_ptr<DealSession> session_;
    std::unique_ptr<RegEntryController> controller_;
    RecordingMainWindow shell_;
    std::unique_ptr<TStringLibrary> lib_;
    StringModule oldLib_ = nullptr;
};

TEST_F(JyvDealExportTest, DealerSystemIdsFollowTheDirectImportSettings) {
    // With no direct import settings saved for the company, the type is GEN and the company's own
    // id serves as the store.
    const DealerSystemIds generic = GetDealerSystemIds("QEL00001");
    EXPECT_EQ(generic.dmsType, "GEN");
    EXPECT_EQ(generic.storeId, "QEL00001");
    EXPECT_EQ(generic.enterpriseId, "EMD0001");

    // Once settings are saved, all three identifiers come from them. They are stored per company,
    // which is why QEL00002 below still gets GEN.
    ASSERT_TRUE(Settings->SaveDirectImportSettings("QEL00001", "ADP", "01", "ENT42", "STORE7", false));
    const DealerSystemIds direct = GetDealerSystemIds("QEL00001");
    EXPECT_EQ(direct.dmsType, "ADP");
    EXPECT_EQ(direct.storeId, "STORE7");
    EXPECT_EQ(direct.enterpriseId, "ENT42");
    // Another company keeps the generic identifiers.
    EXPECT_EQ(GetDealerSystemIds("QEL00002").dmsType, "GEN");
}

TEST_F(JyvDealExportTest, SendsTheDealAsTheScreenShowsIt) {
    // The stored stock number is OLD1, so a NEW7 in the request can only have come from the
    // screen. Cost is in cents and is expected as 24599 dollars.
    deal("X0000042", {{"PlateTagCode", "X"},
                      {"TransType", "REGT"},
                      {"TransactionStatus", "J"},
                      {"Own1Type", "I"},
                      {"OwnNames", "1"},
                      {"Own1FirstName", "MARIA"},
                      {"Own1LastName", "JOHNSON"},
                      {"OwnState", "PA"},
                      {"VehVIN", "1FTEW1EP5MFA12345"},
                      {"RepDecal", "OLD1"},
                      {"Cost", "2459900"}});
    open("X0000042");
    ASSERT_EQ(session_->currentControl(), "X0000042");
    FakeJyvServices services;
    // A region other than the fake's default PROD shows that the request takes its test mode and
    // client id from the service.
    services.regionValue = "TEST";
    services.reply.launchUrl = "https://jyv.example/launch?deal=D000001";
    // The exporter is created before a service is installed and is used again afterwards, so the
    // service has to be looked up at each run and not kept from construction.
    JyvDealExport exporter(*session_);

    // Without the service installed nothing is sent and the clerk is told.
    EXPECT_FALSE(exporter.actSendToJyvExecute());
    ASSERT_EQ(ui_->texts().size(), 1);
    // Clearing the message here lets the last check of the test prove that the successful send
    // showed nothing.
    ui_->clear();

    setJyvDealServices(&services);
    // The clerk types a stock number and sends without leaving the field.
    session_->model().focus(F::edVehStockNumber);
    // Focus is still in the field when the export runs, so the pending text has to be committed
    // before the deal is read. The request and the Regt row are both checked for NEW7 below.
    session_->model().setText(F::edVehStockNumber, "NEW7");
    ASSERT_TRUE(exporter.actSendToJyvExecute());
    ASSERT_EQ(services.sent.size(), 1);
    const JyvDealRequest& r = services.sent[0];
    EXPECT_EQ(r.vin, "1FTEW1EP5MFA12345");
    EXPECT_EQ(r.testMode, "1");
    EXPECT_EQ(r.clientId, "client-TEST");
    EXPECT_EQ(r.cmf, "QEL00001");
    EXPECT_EQ(r.companyKey, "MD_QEL00001");
    EXPECT_EQ(r.dmsType, "GEN");
    // These two texts come from entries 19002 and 19005 of the string table written in SetUp, and
    // differ in letter case, so mixing them up would be noticed.
    EXPECT_EQ(r.appCredential, "Plovan 5.12a");
    EXPECT_EQ(r.productKey, "PLOVAN 5.12a");
    const QJsonObject o = QJsonDocument::fromJson(r.dealData.toUtf8()).object();
    EXPECT_EQ(o.value("StockNo").toString(), "NEW7");
    EXPECT_EQ(o.value("DealNo").toString(), "X0000042");
    // The last-name key appears because the owner is of type I. The row was written with Own1Type
    // while the export asks for Own1type, so the lookup on a real deal must not depend on letter
    // case.
    EXPECT_EQ(o.value("FirstOwnerLastName").toString(), "JOHNSON");
    EXPECT_EQ(o.value("VehiclePurchasePrice").toString(), "24599");
    // The edit was saved with the deal.
    EXPECT_EQ(db::Database::dbCompany()
                  .scalar("select RepDecal from Regt where Control = ?", {QStringLiteral("X0000042")})
                  .toString(),
              "NEW7");
    EXPECT_EQ(services.opened, QStringList{"https://jyv.example/launch?deal=D000001"});
    EXPECT_TRUE(ui_->texts().isEmpty()) << ui_->texts().join("|").toStdString();
}
