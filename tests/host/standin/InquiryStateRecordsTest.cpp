// The stand-in host's inquiry answers from its state records: byte-exact
// replies against hand-written fixtures, the look-up keys, not found, the
// down switch, and the data sets agreeing with the shipped reference tables.

#include "host/standin/InquiryStateRecords.h"

#include "host/exchange/TParse.h"
#include "host/standin/HostStore.h"
#include "platform/Clock.h"
#include "platform/db/Error.h"
#include "tests/support/HostTestRows.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Gives each test a fresh store in its own temporary folder, filled from the test records, and a
// clock that stands still. A question goes through ask(), which turns fields into message text and
// back before Answer sees them, and parsed() decodes the reply the same way, so the tests cover
// the codec together with the look-up. A test that needs other records calls Load again, which
// replaces those loaded here.
class StateRecords : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = std::make_unique<HostStore>(root_.path() + "/standin");
        InquiryStateRecords::Load(
            *store_, testing_support::readFile(testing_support::testDataPath("host/inquiry_state.json")));
    }

    // Answers a request of `kind` with the given fields; the reply text.
    QString ask(quint8 kind, std::initializer_list<std::pair<const char*, const char*>> fields,
                int* result = nullptr) {
        host::MemoryRow request = host_testing::rowForKind(kind);
        // These two are set before the caller's fields, so a test can override either one by
        // naming it in its list.
        request.setFieldText("StateCode", "MD02");
        // The type has to fit the kind: NINQ goes with the customer inquiry and TINQ with the
        // record inquiry.
        request.setFieldText("TranType", kind == hmkCustomerInquiry ? "NINQ" : "TINQ");
        for (const auto& [f, v] : fields)
            request.setFieldText(f, v);
        // The exchange is put together by hand, so no log-on, session or rule takes part and the
        // result comes from the records alone.
        StandInExchange ex;
        ex.kind = kind;
        ex.account = "QEL00001";
        ex.messageType = "T01";
        // The request is written out and read back into a second row instead of being handed over
        // directly. Answer therefore works on what the message layout really carried.
        TParse::BuildMessage(request, ex.request, kind);
        ex.row = host_testing::rowForKind(kind);
        TParse::ParseMessage(ex.row, ex.request, kind);
        QString reply;
        // Answer may return no result at all. That is reported as -1, which stays apart from the
        // results 1, 2 and 3 that the tests here expect.
        const std::optional<int> r = InquiryStateRecords::Answer(ex, *store_, reply);
        if (result) *result = r.value_or(-1);
        return reply;
    }
    // Reads a reply back into named fields. The kind must be the one the question was asked with,
    // because it chooses the layout by which the text is split; a reply that is bare text, as in
    // the Error mode of the down switch, is compared without this step.
    host::MemoryRow parsed(quint8 kind, const QString& reply) {
        host::MemoryRow row = host_testing::rowForKind(kind);
        TParse::ParseMessage(row, reply, kind);
        return row;
    }

    // Declared before the store so that it is destroyed after it: members go in reverse order, and
    // the folder has to outlive the store that keeps its data there.
    testing_support::TempDataRoot root_;
    // Holds the time at 10 May 2026, 09:00, so nothing taken from the clock can make a reply
    // differ from the stored fixtures between runs.
    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 5, 10), QTime(9, 0))};
    std::unique_ptr<HostStore> store_;
};

// The whole text is compared first, which catches a lost separator or a shifted field. The single
// fields are then checked so that a failure also shows which value moved.
TEST_F(StateRecords, ARecordReplyMatchesItsFixture) {
    const QString reply = ask(hmkInquiry, {{"QEL8", "3"},
                                           {"QEL1", "MANM"},
                                           {"TitleReq", "MD19034512"},
                                           {"Reference", "INQ00001"},
                                           {"Requestor", "A0000101"}});
    // trimmed() removes the line end that closes the fixture file and is not part of the reply.
    EXPECT_EQ(reply, host_testing::fixture("inquiry_kind1_answer.txt").trimmed());
    const host::MemoryRow row = parsed(hmkInquiry, reply);
    EXPECT_EQ(row.value("Status"), "0");
    EXPECT_EQ(row.value("QEL8"), "3");
    // QEL1 was sent as MANM and comes back empty, while QEL8, Reference and Requestor are echoed
    // as they were sent.
    EXPECT_EQ(row.value("QEL1"), "");
    EXPECT_EQ(row.value("MakeBody"), "HOND/UT/PILOT");
    EXPECT_EQ(row.value("Weight"), "3701");
    // An owner line joins name and customer ID with one blank. OwnLine6 does the same for the
    // second owner, whose ID is also given alone in OwnDL2.
    EXPECT_EQ(row.value("OwnLine1"), "JOHN A SMITH JR S53071229834");
    EXPECT_EQ(row.value("OwnLine3"), "ANNAPOLIS, MD 21401");
    EXPECT_EQ(row.value("OwnLine6"), "JANE B SMITH S53091227731");
    EXPECT_EQ(row.value("OwnDL2"), "S53091227731");
    EXPECT_EQ(row.value("CurrentFee"), "PRIVATE");
    EXPECT_EQ(row.value("DealerReq"), "M");
    EXPECT_EQ(row.value("Reference"), "INQ00001");
    EXPECT_EQ(row.value("Requestor"), "A0000101");
}

// Asks by name alone, so the reply has to supply the customer ID itself. The vehicles of the
// customer then follow in numbered fields such as TitleNum1 and PlateStatus1.
TEST_F(StateRecords, ACustomerReplyMatchesItsFixture) {
    const QString reply =
        ask(hmkCustomerInquiry, {{"NameReq", "JOHN A SMITH JR"}, {"Reference", "CUS00001"}});
    EXPECT_EQ(reply, host_testing::fixture("inquiry_kind2_answer.txt").trimmed());
    const host::MemoryRow row = parsed(hmkCustomerInquiry, reply);
    EXPECT_EQ(row.value("CustomerID"), "S53071229834");
    EXPECT_EQ(row.value("CustomerType"), "I");
    EXPECT_EQ(row.value("TitleNum1"), "MD19034512");
    // Counts both owners of the title: the record reply for the same title, checked above, shows a
    // second owner in OwnLine6.
    EXPECT_EQ(row.value("NumOwners1"), "2");
    EXPECT_EQ(row.value("PlateStatus1"), "ACTIVE");
    // This customer has one vehicle in the test records, and the second place stays empty instead
    // of repeating the first.
    EXPECT_EQ(row.value("TitleNum2"), "");
}

// Sends one key per request, so a hit can be credited to that key. NameReq accepts a customer ID
// as well as a full name.
TEST_F(StateRecords, EveryKeyFindsItsRecord) {
    struct Case {
        const char* field;
        const char* value;
        // The title expected in the reply. An empty text means no record should be found, and the
        // expected Status and Msg1 are worked out from it as well.
        const char* title;
    };
    const Case cases[] = {
        {"TitleReq", "MD18077310", "MD18077310"},
        {"LicenseReq", "2DX4817", "MD16002471"},
        {"VINReq", "2C4RC1BG0HR654321", "MD17055021"},
        {"NameReq", "S53071229834", "MD19034512"},
        {"NameReq", "ANNA L BROWN", "MD17055021"},
        {"NameReq", "ROCKVILLE PLUMBING LLC", ""}, // a company lessee has no customer record
        {"TitleReq", "MD00000000", ""},
    };
    for (const Case& c : cases) {
        const host::MemoryRow row = parsed(hmkInquiry, ask(hmkInquiry, {{c.field, c.value}}));
        EXPECT_EQ(row.value("Title"), c.title) << c.field << " " << c.value;
        // *c.title is the first character of the expected title. For "MD16002471" it is 'M', so
        // Status must be "0"; for "" it is the closing zero, so Status must be "1".
        EXPECT_EQ(row.value("Status"), *c.title ? "0" : "1") << c.value;
        EXPECT_EQ(row.value("Msg1"),
                  *c.title ? QString("RECORD FOUND - TITLE ") + c.title : "NO RECORD FOUND");
    }
    // The customer inquiry takes vehicle keys too: a plate leads to its vehicle and from there to
    // the customer.
    const host::MemoryRow customer =
        parsed(hmkCustomerInquiry, ask(hmkCustomerInquiry, {{"LicenseReq", "3BV7720"}}));
    EXPECT_EQ(customer.value("CustomerName"), "ANNA L BROWN");
    // A miss is still a complete reply with Status and Msg1 filled in, in the same wording as for
    // the record inquiry.
    const host::MemoryRow none = parsed(hmkCustomerInquiry, ask(hmkCustomerInquiry, {{"NameReq", "NOBODY"}}));
    EXPECT_EQ(none.value("Status"), "1");
    EXPECT_EQ(none.value("Msg1"), "NO RECORD FOUND");
}

// The vehicle lines of a record answer, whichever key found the record: the
// fuel code, the CAL LEV code with the sticker type, and the record's
// inspection, VEIP and insurance dates each in their own field.
TEST_F(StateRecords, TheVehicleFieldsCarryTheirOwnValuesForEveryKey) {
    // The three keys belong to one record, so a single table of expected values serves them, and a
    // key that led to another record would show up as wrong dates.
    const QPair<const char*, const char*> keys[] = {
        {"TitleReq", "MD16002471"}, {"LicenseReq", "2DX4817"}, {"VINReq", "1FAHP2E86GG100247"}};
    // Go by the notes beside the values and not by the field names: LicenseDate, for one, carries
    // the insurance date, here 11 April 2016. The three dates differ from one another, so two of
    // them swapped in the reply would fail the test.
    const QPair<const char*, const char*> fields[] = {
        {"Power", "G"},              // fuel
        {"Jurisdiction", "Y,"},      // CAL LEV code, no sticker type
        {"VehInsCode", "20160405"},  // safety inspection
        {"TitleDate", "20160329"},   // VEIP inspection
        {"LicenseDate", "20160411"}, // insurance effective
    };
    for (const auto& key : keys) {
        const host::MemoryRow row = parsed(hmkInquiry, ask(hmkInquiry, {{key.first, key.second}}));
        // Stops at a key that finds nothing; otherwise the five field checks below would fail as
        // well and bury the real cause.
        ASSERT_EQ(row.value("Status"), "0") << key.first;
        for (const auto& field : fields)
            EXPECT_EQ(row.value(field.first), field.second) << key.first << " " << field.first;
    }
}

// ReasonCode turns the record inquiry into a different question: AF asks for the administrative
// flags of a record and VB for the class of a vehicle body. Both reuse fields of the ordinary
// reply, so LsrNameType holds the number of flags and LsrCode their total in cents.
TEST_F(StateRecords, AdminFlagsAndVehicleBodies) {
    // This record gives two flags with a total of 15000 cents, which is 150.00. Its Section9
    // starts as plain text with "FLAG 1", unlike the "FLAG_SUMMARY" lines checked further down for
    // a record that lists its flags one by one.
    const host::MemoryRow flags =
        parsed(hmkInquiry, ask(hmkInquiry, {{"ReasonCode", "AF"}, {"TitleReq", "MD16002471"}}));
    EXPECT_EQ(flags.value("LsrNameType"), "2");
    EXPECT_EQ(flags.value("LsrCode"), "15000");
    EXPECT_EQ(flags.value("InsStatus"), "INSURANCE LAPSE");
    EXPECT_TRUE(flags.value("Section9").startsWith("FLAG 1 INSURANCE LAPSE"));
    const host::MemoryRow noFlags =
        parsed(hmkInquiry, ask(hmkInquiry, {{"ReasonCode", "AF"}, {"TitleReq", "MD17055021"}}));
    // A record without flags answers a count of "0" and not an empty field, so a reader can tell
    // it from an ordinary record reply.
    EXPECT_EQ(noFlags.value("LsrNameType"), "0");

    // One body question and its expected answer. The body code goes into MakeReq; when it is
    // empty, the VIN is used to find a record and take the body from there.
    struct Case {
        const char* body;
        const char* vin;
        const char* enhanced;
        const char* vehicleClass;
    };
    // The code MV answers as VN in class M, while 4D keeps its own code. The row that sends just a
    // VIN gets PK and E, the same as the code CC. The last two rows are an unknown code and no key
    // at all.
    const Case bodies[] = {
        {"MV", "", "VN", "M"}, {"CC", "", "PK", "E"},
        {"4D", "", "4D", "A"}, {"", "1FTEW1EP4JFA23456", "PK", "E"}, // the body of the VIN's record
        {"ZZ", "", "", ""},    {"", "", "", ""},
    };
    for (const Case& c : bodies) {
        const host::MemoryRow row = parsed(
            hmkInquiry, ask(hmkInquiry, {{"ReasonCode", "VB"}, {"MakeReq", c.body}, {"VINReq", c.vin}}));
        // Holds for the unknown code and the empty request too: a body question that finds nothing
        // is answered with Status "0" and empty fields, not with "1" as a missed record is.
        EXPECT_EQ(row.value("Status"), "0");
        EXPECT_EQ(row.value("MakeBody"), c.enhanced) << c.body << c.vin;
        EXPECT_EQ(row.value("RegClassCode"), c.vehicleClass) << c.body << c.vin;
    }
}

// Walks through the four modes of the switch with keys that do have a record, so a refusal can
// come from the switch alone. The mode is kept in the store, and each SetDown replaces the one
// before.
TEST_F(StateRecords, TheDownSwitch) {
    int result = 0;
    InquiryStateRecords::SetDown(*store_, InquiryStateRecords::Down::Error);
    // In this mode the reply is the bare text with result 2. It is not a message of the inquiry
    // layout and is therefore compared as it stands.
    EXPECT_EQ(ask(hmkInquiry, {{"TitleReq", "MD16002471"}}, &result), InquiryStateRecords::DownText);
    EXPECT_EQ(result, 2);
    // Here the exchange itself succeeds with result 1 and the outage is told inside a proper
    // reply, by Status "2" and the text in Msg1. Callers that look at the result alone would take
    // this for an answer.
    InquiryStateRecords::SetDown(*store_, InquiryStateRecords::Down::Status);
    const host::MemoryRow row =
        parsed(hmkCustomerInquiry, ask(hmkCustomerInquiry, {{"NameReq", "ANNA L BROWN"}}, &result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(row.value("Status"), "2");
    EXPECT_EQ(row.value("Msg1"), InquiryStateRecords::DownText);
    InquiryStateRecords::SetDown(*store_, InquiryStateRecords::Down::Silence);
    // Silence leaves the reply empty and gives result 3, so there is nothing to parse.
    EXPECT_EQ(ask(hmkInquiry, {{"TitleReq", "MD16002471"}}, &result), "");
    EXPECT_EQ(result, 3);
    // Turning the switch back is enough: the records were untouched and the same title is found
    // again without another Load.
    InquiryStateRecords::SetDown(*store_, InquiryStateRecords::Down::Up);
    EXPECT_EQ(parsed(hmkInquiry, ask(hmkInquiry, {{"TitleReq", "MD16002471"}}, &result)).value("Status"),
              "0");
}

// Covers both ways a document can be refused and then a good one. The count is read before and
// after the refusals to show that the stored records survived them.
TEST_F(StateRecords, LoadingReplacesAndRefusesBrokenDocuments) {
    EXPECT_EQ(InquiryStateRecords::VehicleCount(*store_), 4);
    EXPECT_THROW(InquiryStateRecords::Load(*store_, "{ not json"), db::Error);
    // This one is well-formed JSON, so it gets past the parser and is refused for its content: the
    // vehicle has an empty plate and no VIN.
    EXPECT_THROW(InquiryStateRecords::Load(*store_, R"({"vehicles":[{"title":"T1","plate":""}]})"),
                 db::Error);
    EXPECT_EQ(InquiryStateRecords::VehicleCount(*store_), 4); // a refused document changes nothing
    // A good document replaces the stored records instead of adding to them, so the count falls
    // from 4 to 1. Its "down" entry sets the switch in the same step.
    InquiryStateRecords::Load(*store_,
                              R"({"vehicles":[{"title":"T1","plate":"P1","vin":"V1"}],"down":"status"})");
    EXPECT_EQ(InquiryStateRecords::VehicleCount(*store_), 1);
    EXPECT_EQ(InquiryStateRecords::DownMode(*store_), InquiryStateRecords::Down::Status);
    // One vehicle is enough for the store not to count as empty, so the call reports false
    // although the file is there.
    EXPECT_FALSE(InquiryStateRecords::LoadFileIfEmpty(
        *store_, testing_support::testDataPath("host/inquiry_state.json")));
}

// A record whose flags are listed one by one answers them in Section9 as
// "@"-ended lines: a summary line naming FLAG_ (count and total cents), then
// "code|cents|description" per flag; cents may be given as text or number.
TEST_F(StateRecords, ListedFlagsAreAnsweredAsOneLinePerFlag) {
    // The first flag gives its cents as text and the second as a number, and the reply shows both
    // alike. Together they make the total: 12345 + 2655 = 15000.
    InquiryStateRecords::Load(*store_, R"({"vehicles":[{"title":"MD20000001","plate":"9ZZ1234","vin":"V1",
        "adminFlags":{"count":"2","cents":"15000","status":"INSURANCE LAPSE","flags":[
          {"code":"01","cents":"12345","description":"INSURANCE LAPSE 01/02/2025"},
          {"code":"02","cents":2655,"description":"EMISSIONS OVERDUE"}]}}]})");
    const host::MemoryRow flags =
        parsed(hmkInquiry, ask(hmkInquiry, {{"ReasonCode", "AF"}, {"TitleReq", "MD20000001"}}));
    // Split at "@", this gives the summary with count 2 and total 15000, then one line for each
    // flag. The last line ends in "@" too, so a plain split leaves an empty piece at the end.
    EXPECT_EQ(flags.value("Section9"),
              "FLAG_SUMMARY|2|15000@01|12345|INSURANCE LAPSE 01/02/2025@02|2655|EMISSIONS OVERDUE@");
    EXPECT_EQ(flags.value("LsrCode"), "15000");
}

// Shows that the shipped demonstration records fill an empty store once and leave it alone
// afterwards.
TEST(InquiryStateDemo, LoadsOnceIntoAnEmptyStore) {
    testing_support::TempDataRoot root;
    HostStore store(root.path() + "/standin");
    const QString demo = testing_support::testDataPath("../../app/resources/InquiryStateDemo.json");
    // A missing file is answered with false and no exception, and the store stays empty, which is
    // why the next call can still load.
    EXPECT_FALSE(InquiryStateRecords::LoadFileIfEmpty(store, root.path() + "/missing.json"));
    EXPECT_TRUE(InquiryStateRecords::LoadFileIfEmpty(store, demo));
    // The number of vehicles in the shipped file. It has to be changed here whenever a vehicle is
    // added there or taken out.
    EXPECT_EQ(InquiryStateRecords::VehicleCount(store), 13);
    InquiryStateRecords::SetDown(store, InquiryStateRecords::Down::Status); // a tester's change
    // The second call must change nothing. If it loaded again, the switch set just above could be
    // lost.
    EXPECT_FALSE(InquiryStateRecords::LoadFileIfEmpty(store, demo));
    EXPECT_EQ(InquiryStateRecords::DownMode(store), InquiryStateRecords::Down::Status);
}

// ---- the data sets against the reference tables -------------------------------

// The VIN check digit computed here on its own (49 CFR 565), so a fault
// shared with the program's decoder cannot hide.
QChar checkDigit(const QString& vin) {
    // I, O and Q are left out because a VIN does not use them. The place of a letter in this text
    // is its index in values, so the two must stay in step, and the VIN must be in capitals.
    static const QString letters = "ABCDEFGHJKLMNPRSTUVWXYZ";
    static const int values[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 7, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    // One weight for each of the 17 places. The ninth is 0, which keeps the check digit itself out
    // of the sum.
    static const int weights[] = {8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        const QChar c = vin.at(i);
        const int v = c.isDigit() ? c.digitValue() : values[letters.indexOf(c)];
        sum += v * weights[i];
    }
    // For 1HGCM82633A004352 the products add up to 311, and 311 % 11 is 3, which is the ninth
    // character. A remainder of 10 has no single digit and is written as X.
    return sum % 11 == 10 ? QChar('X') : QChar('0' + sum % 11);
}

// Collects one column of a reference table as a set, for quick membership tests. Columns count
// from 0, and a line too short to have the column adds an empty text instead of failing.
QSet<QString> seedColumn(const QString& file, int column) {
    const QStringList lines =
        QString::fromLatin1(
            testing_support::readFile(testing_support::testDataPath("../../core/data/seeds/" + file)))
            .split('\n', Qt::SkipEmptyParts);
    QSet<QString> values;
    // Starts at 1 to pass over the heading line. trimmed() also takes off a carriage return, which
    // would otherwise cling to the last column and spoil the comparison.
    for (qsizetype i = 1; i < lines.size(); ++i)
        values.insert(lines.at(i).trimmed().split(',').value(column));
    return values;
}

// Checks the test records and the demonstration records against the tables that ship with the
// program, so that a reply cannot hand out a make, body or county code the program does not know.
TEST(InquiryStateData, AgreesWithTheReferenceTables) {
    const QSet<QString> makes = seedColumn("Make.txt", 0);
    const QSet<QString> bodies = seedColumn("Body.txt", 1);
    const QSet<QString> plateTypes = seedColumn("PlateXfr.txt", 0);
    const QSet<QString> counties = seedColumn("County.txt", 1);
    const QSet<QString> zips = seedColumn("ZipCity.txt", 0);
    const QSet<QString> insurers = seedColumn("Insco.txt", 0);
    // Both maps are keyed by the body code in column 1. They give the body and class that the
    // "bodies" section of each data file has to repeat.
    QMap<QString, QString> bodyClass, bodyDmv;
    for (const QString& line : QString::fromLatin1(testing_support::readFile(testing_support::testDataPath(
                                                       "../../core/data/seeds/Body.txt")))
                                   .split('\n', Qt::SkipEmptyParts)
                                   .mid(1)) {
        const QStringList f = line.trimmed().split(',');
        bodyDmv.insert(f.value(1), f.value(2));
        bodyClass.insert(f.value(1), f.value(3));
    }
    for (const QString& file : {testing_support::testDataPath("host/inquiry_state.json"),
                                testing_support::testDataPath("../../app/resources/InquiryStateDemo.json")}) {
        const QJsonObject root = QJsonDocument::fromJson(testing_support::readFile(file)).object();
        const QJsonArray vehicles = root.value("vehicles").toArray();
        // Guards the loop below: a file that is not valid JSON yields an empty array, and without
        // this line the test would pass having checked nothing.
        ASSERT_GE(vehicles.size(), 4) << file.toStdString();
        for (const QJsonValue& value : vehicles) {
            const QJsonObject v = value.toObject();
            const QString vin = v.value("vin").toString();
            const std::string title = v.value("title").toString().toStdString();
            // Has to come before the next line, since checkDigit reads 17 characters and at(8)
            // needs at least nine.
            ASSERT_EQ(vin.size(), 17) << title;
            EXPECT_EQ(vin.at(8), checkDigit(vin)) << title;
            EXPECT_TRUE(makes.contains(v.value("make").toString())) << title;
            EXPECT_TRUE(bodies.contains(v.value("body").toString())) << title;
            EXPECT_TRUE(plateTypes.contains(v.value("plateType").toString())) << title;
            EXPECT_LE(v.value("model").toString().size(), 12) << title;
            for (const char* role : {"owner", "coOwner", "lessee"}) {
                const QJsonObject p = v.value(role).toObject();
                // A role the vehicle does not have reads as an empty object and is passed over, so
                // a vehicle without a second owner or a lessee is accepted.
                if (p.isEmpty()) continue;
                EXPECT_LE(p.value("id").toString().size(), 12) << title << role;
                EXPECT_TRUE(zips.contains(p.value("zip").toString())) << title << role;
                if (p.contains("county")) {
                    EXPECT_TRUE(counties.contains(p.value("county").toString())) << title << role;
                }
            }
            const QString insurer = v.value("insurer").toObject().value("code").toString();
            // A vehicle may go without an insurer; a code that is given must be in the table.
            EXPECT_TRUE(insurer.isEmpty() || insurers.contains(insurer)) << title;
        }
        for (const QJsonValue& value : root.value("bodies").toArray()) {
            const QJsonObject b = value.toObject();
            const QString code = b.value("code").toString();
            // A body code missing from the table looks up as an empty text, so a made-up code
            // fails as soon as its entry names a body or a class.
            EXPECT_EQ(b.value("enhanced").toString(), bodyDmv.value(code)) << code.toStdString();
            EXPECT_EQ(b.value("class").toString(), bodyClass.value(code)) << code.toStdString();
        }
    }
}

} // namespace

// The entry form's VIN inquiry exactly as the vehicle page writes its row
// (header of a new inquiry row, the VIN in VINReq and Request, no make,
// batch "M"), answered from the demonstration records.
TEST_F(StateRecords, TheEntryFormsVinRequestIsAnsweredWithTheDemoRecord) {
    // Replaces the records loaded by SetUp. The file is taken from the program's folder, not from
    // the resources folder as in the tests above, so its being there is tested as well.
    InquiryStateRecords::Load(*store_, testing_support::readFile(testing_support::programDir() +
                                                                 "/InquiryStateDemo.json"));
    int result = 0;
    // Sends the form's full set of fields; just the VIN and the reference vary. The reference is
    // also used as the requestor, which keeps these requests clear of "P", the requestor that is
    // answered with a customer record.
    const auto ask_ = [&](const char* vin, const char* reference) {
        return parsed(hmkInquiry, ask(hmkInquiry,
                                      {{"UserId", "CLERK"}, {"Version", "PLOVA"},
                                       {"QEL8", "3"}, {"QEL1", "MANM"}, {"Reference", reference},
                                       {"Requestor", reference}, {"VINReq", vin}, {"Request", vin},
                                       {"MakeReq", ""}, {"BatchSeq", "M"}, {"QEL4", "F"}, {"QEL5", "F"}},
                                      &result));
    };
    const host::MemoryRow vin = ask_("1HGCM82633A004352", "A0000001");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(vin.value("Status"), "0");
    // The odometer comes as seven digits with zeros in front: 148230 becomes 0148230.
    EXPECT_EQ(vin.value("Odometer"), "0148230");
    EXPECT_EQ(vin.value("CurrentFee"), "PRIVATE") << "the use-type code";
    EXPECT_EQ(vin.value("Power"), "G") << "the fuel code";
    EXPECT_EQ(vin.value("Color"), "BLK/WHI");
    EXPECT_EQ(vin.value("Reference"), "A0000001");

    // Records without a fuel code answer a plain colour code.
    const host::MemoryRow black = ask_("5FNYF6H08KB012345", "A0000002");
    EXPECT_EQ(black.value("Color"), "BLK");
    EXPECT_EQ(black.value("Odometer"), "0031877");

    // The trade-in's title look-up by VIN ("TESTINQ"): title, conditions and
    // the owner and lessee lines.
    const host::MemoryRow leased = ask_("JF2SKAWC2PH401122", "TESTINQ");
    EXPECT_EQ(leased.value("Status"), "0");
    EXPECT_EQ(leased.value("Title"), "23008812");
    EXPECT_EQ(leased.value("VIN"), "JF2SKAWC2PH401122");
    EXPECT_EQ(leased.value("Cond1"), "LEASED");
    EXPECT_EQ(leased.value("OwnLine1"), "BAYSIDE AUTO LEASING LLC 300552014");
    // OwnLine6 names the lessee of a leased vehicle, whereas in the first fixture the same line
    // names the second owner. The leasing company stays in OwnLine1 as the owner.
    EXPECT_EQ(leased.value("OwnLine6"), "EMILY R MILLER M46012884550");

    // A VIN without a record still gets a reply that can be parsed; Status tells the miss and the
    // vehicle fields stay empty.
    const host::MemoryRow unknown = ask_("1ZZZZ00000Z000000", "A0000003");
    EXPECT_EQ(unknown.value("Status"), "1");
    EXPECT_TRUE(unknown.value("Odometer").isEmpty());
}

// The entry form's customer inquiry (requestor "P", by customer ID or name
// alone) is answered with the customer's own record; the same request from
// another requestor keeps the vehicle record answer.
TEST_F(StateRecords, ACustomerRecordAnswersTheEntryFormsCustomerInquiry) {
    // Two customers are known solely as owners of a vehicle and the third solely from the
    // "customers" list, so both places have to be searched.
    InquiryStateRecords::Load(*store_, R"({"vehicles": [
 {"title": "MD21055190", "plate": "3FK2209", "vin": "1HGCM82633A004352", "year": "2003", "make": "HOND",
  "owner": {"type": "I", "id": "W610223847155", "name": "ALAN R WEBB", "birthDate": "19610730",
            "address": "19 OAK CT", "city": "TOWSON", "state": "MD", "zip": "21204",
            "county": "BALTIMORE COUNTY"}},
 {"title": "MD22019950", "plate": "2AR8870", "vin": "1C6SRFFT7NN456789", "year": "2022", "make": "RAM",
  "owner": {"type": "C", "id": "200118745", "name": "CHESAPEAKE BUILDERS INC", "fein": "522001187",
            "address": "1200 BAY RIDGE RD", "city": "ANNAPOLIS", "state": "MD", "zip": "214011234",
            "county": "ANNE ARUNDEL"}}],
 "customers": [
 {"id": "R71044902318", "name": "ROBERT T REED", "birthDate": "19680912", "address": "220 W PATRICK ST",
  "city": "FREDERICK", "state": "MD", "zip": "21701", "county": "FREDERICK",
  "conditions": ["SUSPENDED", "STOPS - UNPAID PARKING TICKETS"]}]})");
    // One customer question and the fields expected back. The fields have other uses here than in
    // a vehicle reply: OwnDL1 holds the date of birth and OwnLine7 the FEIN of a company.
    struct CustomerCase {
        const char* nameReq;
        const char* ownLine1;
        const char* ownDL1;
        const char* ownLine3;
        const char* ownLine7;
        const char* cond2;
    };
    // The second row asks for the first customer by name in small letters, so case must not
    // matter. A person has a birth date and no FEIN, a company the reverse.
    const CustomerCase cases[]{
        {"W610223847155", "ALAN R WEBB W610223847155", "19610730", "TOWSON, MD 21204", "", ""},
        {"alan r webb", "ALAN R WEBB W610223847155", "19610730", "TOWSON, MD 21204", "", ""},
        {"200118745", "CHESAPEAKE BUILDERS INC     200118745", "", "ANNAPOLIS, MD 214011234", "522001187", ""},
        {"R71044902318", "ROBERT T REED  R71044902318", "19680912", "FREDERICK, MD 21701", "",
         "STOPS - UNPAID PARKING TICKETS"},
    };
    for (const CustomerCase& c : cases) {
        SCOPED_TRACE(c.nameReq);
        const host::MemoryRow row =
            parsed(hmkInquiry, ask(hmkInquiry, {{"NameReq", c.nameReq}, {"Reference", "A0000001"}, {"Requestor", "P"}}));
        EXPECT_EQ(row.value("Status"), "0");
        EXPECT_EQ(row.value("OwnLine1"), c.ownLine1);
        // The ID stands at the right edge of the last 14 characters with blanks in front: a
        // nine-digit ID gets five blanks and a 13-character one gets a single blank. A reader can
        // cut off 14 characters and trim, however long the name is.
        EXPECT_EQ(row.value("OwnLine1").right(14).trimmed(), QString(c.ownLine1).section(' ', -1));
        EXPECT_EQ(row.value("OwnDL1"), c.ownDL1);
        EXPECT_EQ(row.value("OwnLine3"), c.ownLine3);
        EXPECT_EQ(row.value("OwnLine7"), c.ownLine7);
        EXPECT_EQ(row.value("Cond2"), c.cond2);
        EXPECT_EQ(row.value("Title"), "") << "a customer record carries no vehicle";
        EXPECT_EQ(row.value("Requestor"), "P");
    }
    // An ID found neither among the owners nor in the customer list gets the same miss as an
    // unknown title.
    const host::MemoryRow unknown = parsed(
        hmkInquiry, ask(hmkInquiry, {{"NameReq", "Z99999999999"}, {"Reference", "A0000001"}, {"Requestor", "P"}}));
    EXPECT_EQ(unknown.value("Status"), "1");
    EXPECT_EQ(unknown.value("Msg1"), "NO RECORD FOUND");

    // Other requestors asking by customer keep getting the customer's vehicle.
    const host::MemoryRow vehicle =
        parsed(hmkInquiry, ask(hmkInquiry, {{"NameReq", "W610223847155"}, {"Requestor", "A0000001"}}));
    EXPECT_EQ(vehicle.value("Title"), "MD21055190");
    EXPECT_EQ(vehicle.value("OwnDL1"), "W610223847155");
    // A customer known without a vehicle has no vehicle to answer with.
    EXPECT_EQ(parsed(hmkInquiry, ask(hmkInquiry, {{"NameReq", "R71044902318"}})).value("Status"), "1");
    // The customer inquiry of the inquiry windows lists the vehicles as before.
    const host::MemoryRow listed = parsed(hmkCustomerInquiry, ask(hmkCustomerInquiry, {{"NameReq", "R71044902318"}}));
    EXPECT_EQ(listed.value("CustomerName"), "ROBERT T REED");
    EXPECT_EQ(listed.value("TitleNum1"), "");
}

// Every person of the demonstration has a date of birth, every company a
// FEIN, so the customer inquiry fills them in the running program.
TEST(InquiryStateDemo, CustomersCarryBirthDatesAndFeins) {
    const QJsonObject root =
        QJsonDocument::fromJson(testing_support::readFile(testing_support::programDir() + "/InquiryStateDemo.json"))
            .object();
    // Counts the persons and companies checked. Someone who appears on several vehicles is counted
    // once for each.
    int people = 0;
    for (const QJsonValue& v : root.value("vehicles").toArray())
        for (const char* role : {"owner", "coOwner", "lessee"}) {
            const QJsonObject p = v.toObject().value(role).toObject();
            // Passes over roles the vehicle does not have and entries without an ID.
            if (p.isEmpty() || p.value("id").toString().isEmpty())
                continue;
            ++people;
            const bool company = p.value("type").toString() == "C";
            // A company needs a FEIN of nine characters; anyone else needs a birth date of eight,
            // written like 19610730.
            EXPECT_EQ(p.value(company ? "fein" : "birthDate").toString().size(), company ? 9 : 8)
                << p.value("name").toString().toStdString();
        }
    // Makes sure the loop had something to check, since an empty or unreadable file would
    // otherwise pass.
    EXPECT_GT(people, 10);
    EXPECT_FALSE(root.value("customers").toArray().isEmpty());
}
