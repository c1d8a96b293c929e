// The completion of imported deals: deal type and status by company and
// settings, weight and weight class, insurer and lien codes, and the host's
// vehicle record and body class after the copy.

#include "DealImportFixture.h"
#include "core/config/TQELIniFile.h"
#include "dealer/import/TImportCompletion.h"

namespace {

// Checks the completion at two levels. The rule tests call complete(), which runs
// TImportCompletion on one unposted row of RegtImport and hands back the field texts, or call its
// static functions directly. The host tests stage a deal, run the whole import and read the copied
// deal, together with the number of inquiries sent. Settings have to be made before context() or
// run(), which work from them.
class Completion : public DealImportFixture {
protected:
    // Completes a staged row holding `values` and returns it as copied.
    QHash<QString, QString> complete(const ImportCompletionContext& ctx,
                                     const QList<std::pair<QString, QString>>& values) {
        db::Table t(db::Database::CompanyAlias, "RegtImport");
        t.open();
        // The row is only appended and never posted, so the completion works on the values in the
        // edit buffer.
        t.append();
        t["Control"].setAsString("C0000001");
        for (const auto& [f, v] : values) t[f].setAsString(v);
        TImportCompletion completion(ctx, decode);
        completion.CompleteImportedDeal(t);
        QHash<QString, QString> row;
        // Read before the cancel below, which throws the row away. For the same reason one test
        // can call this many times with the same control number.
        for (db::Field* f : t.fields()) row.insert(f->name(), f->asString());
        t.cancel();
        return row;
    }
    // Sets the import type first, because FromSettings builds the context from the settings. The
    // context is returned by value, so a test can change single fields without touching the
    // settings.
    ImportCompletionContext context(const QString& importType = "F") {
        Settings->SetImportType(importType);
        return ImportCompletionContext::FromSettings();
    }
};

TEST_F(Completion, DealTypeAndStatus) {
    struct Case {
        int companyType;
        const char* dealType;
        const char* lienDate;
        const char* transType;
        const char* status;
        const char* lienNames;
    };
    // For a dealer, SR gives RENC with status I, while NR and X give REGT with status J. T gives
    // PEND with status I, and LienNames becomes P only when there is no lien date: with 20240101
    // it stays blank. The company type counts too: T at a salvage company is REGT, J and N, and SR
    // at a ctR company is plain REGT.
    for (const Case& c : {Case{ctDealer, "SR", "", "RENC", "I", ""}, Case{ctDealer, "NR", "", "REGT", "J", ""},
                          Case{ctDealer, "T", "", "PEND", "I", "P"}, Case{ctDealer, "T", "20240101", "PEND", "I", ""},
                          Case{ctDealer, "X", "", "REGT", "J", ""}, Case{ctSalvage, "T", "", "REGT", "J", "N"},
                          Case{ctR, "SR", "", "REGT", "J", ""}}) {
        ImportCompletionContext ctx = context();
        ctx.defaultDealType = c.dealType;
        ctx.companyType = c.companyType;
        const auto row = complete(ctx, {{"Lien1Date", c.lienDate}});
        const std::string name = std::string(c.dealType) + "/" + std::to_string(c.companyType);
        EXPECT_EQ(row["PlateTagCode"], c.dealType) << name;
        EXPECT_EQ(row["TransType"], c.transType) << name;
        EXPECT_EQ(row["TransactionStatus"], c.status) << name;
        EXPECT_EQ(row["LienNames"], c.lienNames) << name;
        EXPECT_EQ(row["VehicleStatus"], c.companyType == ctSalvage ? "U" : "") << name;
    }
    // With regProcTypeNew at 0 the transaction type is REGT, here for whatever deal type the
    // settings supply.
    ImportCompletionContext off = context();
    off.regProcTypeNew = 0;
    EXPECT_EQ(complete(off, {})["TransType"], "REGT");
}

TEST_F(Completion, FixedValuesOwnersLeaseAndReynoldsOwnerType) {
    ImportCompletionContext ctx = context();
    ctx.leaseRegPeriod = "24";
    // Three owners are cut to two, and because the first owner's type is L the registration period
    // comes from leaseRegPeriod.
    auto row = complete(ctx, {{"OwnNames", "3"}, {"Own1Type", "L"}});
    EXPECT_EQ(row["OwnNames"], "2");
    EXPECT_EQ(row["RegMonths"], "24");
    EXPECT_EQ(row["StateCode"], "MD01");
    EXPECT_EQ(row["QelLevel"], "3");
    EXPECT_EQ(row["Version"], Settings->ProgramVersion().left(5)); // the field's width
    EXPECT_EQ(row["Dealer"], "LIC1");
    // Two is the upper limit, so a count of 2 passes unchanged.
    EXPECT_EQ(complete(ctx, {{"OwnNames", "2"}})["OwnNames"], "2");
    // For a lease the setting wins even when it is blank: the imported 12 months are cleared.
    ctx.leaseRegPeriod = "";
    EXPECT_EQ(complete(ctx, {{"Own1Type", "L"}, {"RegMonths", "12"}})["RegMonths"], "");
    // REY files: a company not of type D, V, M or N makes the owner a company.
    ctx.importExtension = "REY";
    ctx.companyType = ctSalvage;
    EXPECT_EQ(complete(ctx, {{"Own1Type", "I"}})["Own1Type"], "C");
    ctx.companyType = ctDealer;
    EXPECT_EQ(complete(ctx, {{"Own1Type", "I"}})["Own1Type"], "I");
    // In direct mode the extension rule does not apply: the same salvage company now leaves the
    // owner type at I.
    ctx.directMode = true;
    ctx.companyType = ctSalvage;
    EXPECT_EQ(complete(ctx, {{"Own1Type", "I"}})["Own1Type"], "I");
    // The direct deal type.
    ImportCompletionContext direct = context("D");
    direct.directDealType = "NR";
    EXPECT_EQ(complete(direct, {})["PlateTagCode"], "NR");
}

// The second lessee a deal-file plug-in left in the import table's own
// columns (Lease2...) goes where the Lessee page keeps one; what cannot go
// there stays where it was, and a row that is no lease, or names its second
// lessee already, is left as it came.
TEST_F(Completion, ALeasesImportedSecondLesseeGoesWhereTheLesseePageKeepsIt) {
    using Values = QList<std::pair<QString, QString>>;
    const Values lease{
        {"Own1Type", "L"}, {"LeaseNames", "2"}, {"LeaseNameType", "I"}, {"LeaseName", "Mary JONES"}};
    // The first four columns are the destination, the Lease2 columns the source. LeaseName holds
    // both lessees with # between them, LeaseFirstName takes the second lessee's ID and
    // LeaseMiddleName the date of birth. A value that moved must leave its source column empty, so
    // a copy without clearing fails as well.
    const QStringList columns{"LeaseNames",     "LeaseName",       "LeaseFirstName",   "LeaseMiddleName",
                              "Lease2NameType", "Lease2FirstName", "Lease2MiddleName", "Lease2Name",
                              "Lease2DOB",      "Lease2Id"};
    // The cases fix what counts as movable. A single letter Q in the date of birth column becomes
    // the middle name, giving Paul Q JONES, and the count rises from 1 to 2. The text 11/02/1978
    // is not in the form 19781102 and stays in Lease2DOB. An ID stays in Lease2Id when
    // LeaseFirstName already holds K111. A # already in LeaseName, or an owner type of I, stops
    // the move altogether.
    const struct {
        const char* what;
        Values staged;
        QStringList row; // the columns above, in that order
    } cases[] = {
        {"an individual with ID and date of birth",
         lease + Values{{"Lease2NameType", "I"},
                        {"Lease2FirstName", "Paul"},
                        {"Lease2MiddleName", "B"},
                        {"Lease2Name", "JONES SR"},
                        {"Lease2DOB", "19781102"},
                        {"Lease2Id", "J52055509876"}},
         {"2", "Mary JONES#Paul B JONES SR", "J52055509876", "19781102", "", "", "", "", "", ""}},
        {"a company",
         lease + Values{{"Lease2NameType", "C"}, {"Lease2Name", "JONES FARMS LLC"}},
         {"2", "Mary JONES#JONES FARMS LLC", "", "", "", "", "", "", "", ""}},
        {"a middle name where the date of birth goes, a count of one",
         Values{{"Own1Type", "L"},
                {"LeaseNames", "1"},
                {"LeaseName", "Mary JONES"},
                {"Lease2FirstName", "Paul"},
                {"Lease2DOB", "Q"},
                {"Lease2Name", "JONES"}},
         {"2", "Mary JONES#Paul Q JONES", "", "", "", "", "", "", "", ""}},
        {"a date of birth that is no date",
         lease + Values{{"Lease2Name", "JONES"}, {"Lease2DOB", "11/02/1978"}},
         {"2", "Mary JONES#JONES", "", "", "", "", "", "", "11/02/1978", ""}},
        {"the second lessee's ID taken already",
         lease + Values{{"LeaseFirstName", "K111"}, {"Lease2Name", "JONES"}, {"Lease2Id", "J52055509876"}},
         {"2", "Mary JONES#JONES", "K111", "", "", "", "", "", "", "J52055509876"}},
        {"a second lessee named already",
         Values{{"Own1Type", "L"},
                {"LeaseNames", "2"},
                {"LeaseName", "Mary JONES#ADA OKAFOR"},
                {"Lease2Name", "JONES"}},
         {"2", "Mary JONES#ADA OKAFOR", "", "", "", "", "", "JONES", "", ""}},
        {"a sale",
         Values{{"Own1Type", "I"}, {"Lease2FirstName", "Paul"}, {"Lease2Name", "JONES"}},
         {"", "", "", "", "", "Paul", "", "JONES", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto row = complete(context(), c.staged);
        // The columns are collected into one list, so a failure prints the whole row and shows
        // where a value ended up.
        QStringList values;
        for (const QString& column : columns)
            values << row.value(column);
        EXPECT_EQ(values, c.row);
    }
}

// A direct import with no deal type chosen (none stored, or the "SN" earlier
// versions stored for none) gives each deal its own deal type as imported,
// and a 60-day temporary tag to a deal that names none: never "SN", which is
// no deal type; a chosen type applies to every deal.
TEST_F(Completion, DirectDealTypeWhenNoneIsChosen) {
    // A null stored value means that the key does not exist, which is a different case from a key
    // holding an empty text.
    struct Case {
        const char* stored;
        const char* imported;
        const char* dealType;
        const char* transType;
        const char* status;
    };
    // Only NR counts as chosen here, and it overrides the imported SR. With SN stored the imported
    // SR stays and leads to RENC and I, just as it would as a default deal type; with nothing
    // imported the result is X.
    for (const Case& c : {Case{nullptr, "", "X", "REGT", "J"}, Case{"SN", "", "X", "REGT", "J"},
                          Case{"", "", "X", "REGT", "J"}, Case{"SN", "SR", "SR", "RENC", "I"},
                          Case{"", "LR", "LR", "REGT", "J"}, Case{"NR", "SR", "NR", "REGT", "J"}}) {
        // A std::string must not be built from a null pointer, so the missing key gets a name of
        // its own.
        const std::string name = std::string(c.stored ? c.stored : "(none)") + "/" + c.imported;
        // Written before context("D") reads the settings, so each case starts from its own stored
        // value.
        if (c.stored)
            ConfigIniFile()->WriteValue("DirImpDefaultImportTransType", c.stored, ivString);
        else
            ConfigIniFile()->DeleteKey("APPLICATION", "DirImpDefaultImportTransType");
        const auto row = complete(context("D"), {{"PlateTagCode", c.imported}});
        EXPECT_EQ(row["PlateTagCode"], c.dealType) << name;
        EXPECT_EQ(row["TransType"], c.transType) << name;
        EXPECT_EQ(row["TransactionStatus"], c.status) << name;
    }
}

TEST_F(Completion, DecodedVehicleFillsOnlyWhatIsMissing) {
    ImportCompletionContext ctx = context();
    // With only the VIN given, the year, body, fuel and weight all come from the decoder. The
    // gross weight is then derived from that weight: 3650 is not above 3700, so the class is 3700.
    auto row = complete(ctx, {{"VehVIN", "1FAHP2E86GG100247"}});
    EXPECT_EQ(row["VehYear"], "2016");
    EXPECT_EQ(row["VehBody"], "4D");
    EXPECT_EQ(row["VehFuel"], "G");
    EXPECT_EQ(row["VehGVW"], "3650");
    EXPECT_EQ(row["VehGrossWeight"], "3700"); // class A at 3650
    // The imported year 2015 stands although the decoder says 2016.
    row = complete(ctx, {{"VehVIN", "1FAHP2E86GG100247"}, {"VehYear", "2015"}, {"VehBody", "ZZ"}});
    EXPECT_EQ(row["VehYear"], "2015");
    EXPECT_EQ(row["VehBody"], "4D"); // an unknown body is replaced by the decoder's
    row = complete(ctx, {{"VehVIN", "UNKNOWNVIN"}, {"VehGVW", "5000"}});
    EXPECT_EQ(row["VehGVW"], "5000"); // no decode: nothing changes
}

TEST_F(Completion, WeightRules) {
    // Modes 0 and 7 keep the imported weight. Mode 1 keeps it unless it is blank, and a single
    // space counts as blank, so the decoder's 3000 is taken. Mode 2 takes the decoder's weight
    // even over 4000, and mode 3 leaves the weight empty.
    for (const auto& [mode, imported, decoder, expected] : QList<std::tuple<int, const char*, int, const char*>>{
             {0, "4000", 3000, "4000"}, {1, "4000", 3000, "4000"}, {1, " ", 3000, "3000"},
             {2, "4000", 3000, "3000"}, {3, "4000", 3000, ""},      {7, "4000", 3000, "4000"}})
        EXPECT_EQ(TImportCompletion::ChooseWeight(mode, imported, quint16(decoder)), expected) << mode;

    // The class of a truck from its weight, checked against VehGVW.
    for (const auto& [w, cls] : QList<std::pair<int, const char*>>{
             {7000, "07000"}, {7001, "10000"}, {10001, "11000"}, {12345, "13000"}, {80000, "80000"}, {80001, ""}, {0, ""}})
        EXPECT_EQ(TImportCompletion::TruckWeightClass(w), cls) << w;

    // Each case sets what the row already holds, gross and gvw, against what the decoder reports,
    // so that it shows which of them decides the class.
    struct Case {
        const char* bodyClass;
        const char* gross;
        const char* gvw;
        int weight;
        const char* expected;
    };
    // Class A has two steps, 3700 up to and including 3700 and 3701 above it. Class T starts at
    // 07000, jumps to 10000 from 7001, and above 10000 goes up to the next full thousand, so 12345
    // gives 13000. A VehGVW of 5000 on the row is used before the decoder's 12345 and gives 07000.
    for (const Case& c : {Case{"A", "", "", 3700, "3700"}, Case{"A", "", "", 3701, "3701"},
                          Case{"T", "", "", 7000, "07000"}, Case{"T", "", "", 7001, "10000"},
                          Case{"T", "", "", 10001, "11000"}, Case{"T", "", "", 12345, "13000"},
                          Case{"T", "", "5000", 12345, "07000"},
                          // A class already filled is computed as a blank one.
                          Case{"T", "09000", "", 12345, "13000"}, Case{"E", "", "", 0, ""}}) {
        db::Table t(db::Database::CompanyAlias, "RegtImport");
        t.open();
        t.append();
        t["VehGrossWeight"].setAsString(c.gross);
        t["VehGVW"].setAsString(c.gvw);
        DecodedVehicle v;
        // The cast holds at most 65535, so the heavier weights are tried on TruckWeightClass
        // above, which is given an int.
        v.weight = quint16(c.weight);
        TImportCompletion::SetWeightClass(t, 2, v, c.bodyClass);
        EXPECT_EQ(t["VehGrossWeight"].asString(), c.expected) << c.bodyClass << " " << c.weight << " " << c.gvw;
        t.cancel();
    }
    // A class matches only a weight above the step below it: 10000 needs more than 7000, and 13000
    // needs more than 12000. The lowest class, 07000, accepts even 123456, and a class that is no
    // number matches nothing.
    EXPECT_TRUE(TImportCompletion::WeightClassMatches("07000", "123456"));
    EXPECT_TRUE(TImportCompletion::WeightClassMatches("10000", "7001"));
    EXPECT_FALSE(TImportCompletion::WeightClassMatches("10000", "7000"));
    EXPECT_TRUE(TImportCompletion::WeightClassMatches("13000", "12001"));
    EXPECT_FALSE(TImportCompletion::WeightClassMatches("13000", "12000"));
    EXPECT_FALSE(TImportCompletion::WeightClassMatches("x", "1"));
}

TEST_F(Completion, InsurerAndLienCodesAreBoundLookUps) {
    {
        // The inner block closes both tables before the look-ups run.
        db::Table insco(db::Database::BaseAlias, "Insco");
        insco.open();
        for (const auto& [name, code] : QList<std::pair<const char*, const char*>>{
                 {"ACME \"BEST\" INS", "12"}, {"TWIN INS", "100"}, {"TWIN INS", "200"}, {"SAME INS", "7"}, {"SAME INS", "7"}}) {
            insco.append();
            insco["Name"].setAsString(name);
            insco["Code"].setAsString(code);
            // The second SAME INS row repeats the first. If the table refuses it, the insert is
            // cancelled, so that the next append starts from a clean state.
            try { insco.post(); } catch (const db::Error&) { insco.cancel(); }
        }
        db::Table lien(db::Database::BaseAlias, "Lien");
        lien.open();
        lien.append();
        lien["Name"].setAsString("TRUIST BANK");
        lien["City"].setAsString("WILSON");
        lien["Zip"].setAsString("27894");
        lien["LienCode"].setAsString("L0042");
        lien.post();
    }
    // The code 12 is filled with zeros to four digits. The quotes in the name have to reach the
    // look-up as plain data.
    EXPECT_EQ(TImportCompletion::InsurerCodeOf("ACME \"BEST\" INS"), "0012");
    // Two rows with different codes, 100 and 200, leave no single answer, so the result is blank
    // instead of the first one found.
    EXPECT_EQ(TImportCompletion::InsurerCodeOf("TWIN INS"), "");
    EXPECT_EQ(TImportCompletion::InsurerCodeOf("NOBODY' OR '1'='1"), "");
    // A nine-digit zip is found by its first five digits, 27894. The city must match as well, as
    // the next check with RALEIGH shows.
    EXPECT_EQ(TImportCompletion::LienCodeOf("TRUIST BANK", "WILSON", "278941847"), "L0042");
    EXPECT_EQ(TImportCompletion::LienCodeOf("TRUIST BANK", "RALEIGH", "27894"), "");

    ImportCompletionContext ctx = context();
    ctx.importExtension = "UCS";
    // The same look-ups through the whole completion of a UCS file; this time the zip has a dash,
    // and it still finds the bank.
    const auto row = complete(ctx, {{"InsCo", "ACME \"BEST\" INS"}, {"Lien1LastName", "TRUIST BANK"},
                                    {"Lien1City", "WILSON"}, {"Lien1Zip", "27894-1847"}});
    EXPECT_EQ(row["InsCode"], "0012");
    EXPECT_EQ(row["Lien1Code"], "L0042");
}

// The host's record overrides the import: the odometer staged as 100 becomes 45210.
TEST_F(Completion, HostInquiriesAfterTheCopy) {
    logOn();
    Settings->SetImportExtension("ZZZ");
    stage({{"Control", "V0000001"}, {"VehVIN", "1FAHP2E86GG100247"}, {"VehOdom", "100"}, {"VehBody", "4D"}});
    QStringList controls;
    ASSERT_EQ(run(controls), 1);
    EXPECT_EQ(dealValue("V0000001", "SafetyInspDate"), "20160405");
    EXPECT_EQ(dealValue("V0000001", "VehOdom"), "45210");
    EXPECT_EQ(dealValue("V0000001", "VehModel"), "TAURUS");
    EXPECT_FALSE(dealValue("V0000001", "VehType").isEmpty());
    EXPECT_EQ(dealValue("V0000001", "Lease2Character"), "SILVER");
    EXPECT_EQ(dealValue("V0000001", "VehType"), "A");
    // Two requests for one deal: one for the vehicle record, one for the body class.
    EXPECT_EQ(inquiriesSent(), 2);
    EXPECT_EQ(controlsOf("Inquiry"), QStringList()); // no inquiry row left
}

TEST_F(Completion, AnOdometerOfZeroFromTheHostIsIgnored) {
    // The host's record of the fixture VIN with a reading of zero.
    QByteArray json = testing_support::readFile(testing_support::testDataPath("host/inquiry_state.json"));
    // The quotes are part of the pattern, so only the complete value is replaced. If the reading
    // in the data file changed, nothing would be replaced and the odometer check below would fail.
    json.replace("\"0045210\"", "\"0000000\"");
    // Loaded before the run, so the inquiry meets the changed record.
    InquiryStateRecords::Load(standIn().store(), json);
    logOn();
    Settings->SetImportExtension("ZZZ");
    stage({{"Control", "V0000003"}, {"VehVIN", "1FAHP2E86GG100247"}, {"VehOdom", "100"}, {"VehBody", "4D"}});
    QStringList controls;
    ASSERT_EQ(run(controls), 1);
    EXPECT_EQ(dealValue("V0000003", "VehOdom"), "100");
    // The rest of the record is taken as usual.
    EXPECT_EQ(dealValue("V0000003", "SafetyInspDate"), "20160405");
    EXPECT_EQ(dealValue("V0000003", "Lease2Character"), "SILVER");
    EXPECT_EQ(controlsOf("Inquiry"), QStringList());
}

// The import still takes the deal when the host cannot be asked. An inspection date the host could
// not confirm is cleared, while the imported odometer and vehicle type stay.
TEST_F(Completion, HostDownEmptiesOnlyTheInspection) {
    // Not logged on: no session opens.
    Settings->SetImportExtension("ZZZ");
    stage({{"Control", "V0000002"}, {"VehVIN", "1FAHP2E86GG100247"}, {"VehOdom", "100"}, {"SafetyInspDate", "20200101"},
           {"VehType", "PC"}});
    QStringList controls;
    ASSERT_EQ(run(controls), 1);
    EXPECT_EQ(dealValue("V0000002", "SafetyInspDate"), "");
    EXPECT_EQ(dealValue("V0000002", "VehOdom"), "100");
    EXPECT_EQ(dealValue("V0000002", "VehType"), "PC");
    EXPECT_EQ(controlsOf("Inquiry"), QStringList());
}

TEST_F(Completion, BodyClassIsAskedAgainOnlyAfterAnEmptyBody) {
    logOn();
    Settings->SetImportExtension("ZZZ");
    // Known body: one body-and-class request.
    stage({{"Control", "B0000001"}, {"VehVIN", "1FAHP2E86GG100247"}, {"VehBody", "4D"}});
    QStringList controls;
    ASSERT_EQ(run(controls), 1);
    // The count goes on through the whole test: 1 here, and the two requests for the second deal
    // make it 3.
    EXPECT_EQ(inquiriesSent("VB"), 1);
    // A body the host does not know: asked once more without it, and the
    // repeat's class is taken.
    prepare_ = [](DealImportDriver& d) { d.Decoder = [](const QString&) { return DecodedVehicle(); }; };
    // With a decoder that knows nothing, the body ZZ is not replaced before the inquiry, as it
    // would be by 4D, and so reaches the host as it was imported.
    stage({{"Control", "B0000002"}, {"VehVIN", "1FAHP2E86GG100247"}, {"VehBody", "ZZ"}});
    ASSERT_EQ(run(controls), 1);
    EXPECT_EQ(inquiriesSent("VB"), 3);
    EXPECT_EQ(dealValue("B0000002", "VehType"), "A");
    EXPECT_EQ(controlsOf("Inquiry"), QStringList());
}

} // namespace
