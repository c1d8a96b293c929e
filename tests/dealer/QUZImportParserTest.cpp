// The direct-import field map: sections, computed fields and the shipped map
// against the stand-in service's deals.

#include "dealer/import/TQUZImportParser.h"
#include "platform/Clock.h"
#include "services/web/TCIParams.h"
#include "tests/common/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Parser : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The map written into a file of its own (`name` in the test's folder).
    QString map(const QByteArray& text, const QString& name = "QUZImport.ini") {
        const QString path = dir.path() + "/" + name;
        testing_support::writeFile(path, text);
        return path;
    }
    QString shipped() const { return testing_support::programDir() + "/QUZImport.ini"; }
};

TEST_F(Parser, ComputedFieldsOfTheTable) {
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 29), QTime(10, 0)));
    const QString path = map("[CalcFields]\n"
                             "TradeAmount=ComputeTradeAmount,A|B\n"
                             "Cost=ComputeCost,Price\n"
                             "Cents=ComputeCost,Small\n"
                             "Blank=ComputeCost,Missing\n"
                             "D1=ConvertDateSTD,Mdy|MMDDYYYY|YYYYMMDD\n"
                             "D2=ConvertDateSTD,Iso|YYYY-MM-DD|YYYYMMDD\n"
                             "D3=ConvertDateSTD,Iso|YYYY-MM-DD|MM/DD/YYYY\n"
                             "D4=ConvertDateSTD,Iso|DD.MM.YYYY|YYYYMMDD\n"
                             "Y1=YearToCurrDateStr,Year|YYYYMMDD\n"
                             "Y2=YearToCurrDateStr,Year|MMDDYYYY\n"
                             "Name=GetFullName,First|Middle|Last\n"
                             "L1=GetLastName,TypeI|Last|Company\n"
                             "L2=GetLastName,TypeB|Last|Company\n"
                             "Zip=FormatZip,Zip\n"
                             "S1=FormatSoundex,Soundex\n"
                             "S2=FormatSecondOwnerSoundex,Soundex|X\n"
                             "S3=FormatSecondOwnerSoundex,Soundex|L\n"
                             "T1=TradeInDate,Mdy|TradeVin|MMDDYYYY|YYYYMMDD\n"
                             "T2=TradeInDate,Mdy|Missing|MMDDYYYY|YYYYMMDD\n"
                             "Nothing=NoSuchFunction,A\n");
    TQUZImportParser p(path);
    p.SetDealLine("A=1500.5,B=,Price=19999.9,Small=19.99,Mdy=12312023,Iso=2023-12-31,Year=2023,First=JOHN,"
                  "Middle=,Last=SMITH,TypeI= I ,TypeB=B,Company=ACME LLC,Zip=21204-1234,Soundex=S-530-123-456-78,"
                  "TradeVin=1HGCM");
    ASSERT_TRUE(p.Parse()) << p.Error().toStdString();
    const QList<std::pair<const char*, const char*>> expected = {
        {"TradeAmount", "150050"}, {"Cost", "1999990"},    {"Cents", "1999"},      {"D1", "20231231"},
        {"D2", "20231231"},        {"D3", "2023-12-31"},   {"D4", ""},             {"Y1", "20230228"},
        {"Y2", ""},                {"Name", "JOHN SMITH"}, {"L1", "SMITH"},        {"L2", "ACME LLC"},
        {"Zip", "212041234"},      {"S1", "S53012345678"}, {"S2", "S53012345678"}, {"S3", ""},
        {"T1", "20231231"}};
    for (const auto& [field, value] : expected)
        EXPECT_EQ(p.FieldValue(field), value) << field;
    QStringList set;
    for (const auto& pair : p.FieldValues()) set << pair.first;
    EXPECT_FALSE(set.contains("Blank"));   // blank value: not set
    EXPECT_FALSE(set.contains("T2"));      // no trade-in: not set
    EXPECT_FALSE(set.contains("Nothing")); // unknown function: nothing
}

TEST_F(Parser, MoneyIsExactDecimal) {
    for (const auto& [text, cents] : QList<std::pair<const char*, qint64>>{
             {"19.99", 1999}, {"0.1", 10}, {"1500.5", 150050}, {"12", 1200}, {"-3.25", -325}, {"2.005", 201},
             {"", 0}, {".5", 50}})
        EXPECT_EQ(TQUZImportParser::Cents(text), cents) << text;
    for (const char* bad : {"12a", "1,5", "abc", ".", "1.2.3"})
        EXPECT_THROW(TQUZImportParser::Cents(bad), std::invalid_argument) << bad;
}

TEST_F(Parser, ANumberThatIsNoNumberFailsTheDeal) {
    TQUZImportParser p(map("[FieldMap]\nVIN=VehVIN\n[CalcFields]\nCost=ComputeCost,Price\n"));
    p.SetDealLine("VIN=1HGCM,Price=12x");
    EXPECT_FALSE(p.Parse());
    EXPECT_TRUE(p.Error().contains("12x"));
    p.SetDealLine("VIN=1HGCM,Year=20x4");
    TQUZImportParser y(map("[CalcFields]\nD=YearToCurrDateStr,Year|YYYYMMDD\n"));
    y.SetDealLine("Year=20x4");
    EXPECT_FALSE(y.Parse());
}

TEST_F(Parser, LeaseChoosesTheOwnerSectionAndLaterAssignmentsWin) {
    const QString path = map("[FieldMap]\nLast=Own1LastName\nPrice=Cost\n"
                             "[LeaseOwner]\nLessor=Own1LastName\n"
                             "[CoOwner1]\nCoLast=Own2LastName\n"
                             "[CoOwner2]\nSurvivor=OwnSurvivor\n"
                             "[CalcFields]\nCost=ComputeCost,Price\n");
    TQUZImportParser p(path);
    for (const auto& [lease, owner, coOwner] :
         QList<std::tuple<const char*, const char*, const char*>>{{"True", "BANK", ""},
                                                                   {"False", "DOE", "ROE"},
                                                                   {"true", "DOE", "ROE"},
                                                                   {nullptr, "DOE", "ROE"}}) {
        QString line = "Last=DOE,Lessor=BANK,CoLast=ROE,Survivor=Y,Price=10";
        if (lease) line += QString(",IsLeaseDeal=") + lease;
        p.SetDealLine(line);
        ASSERT_TRUE(p.Parse());
        EXPECT_EQ(p.FieldValue("Own1LastName"), owner) << (lease ? lease : "(none)");
        EXPECT_EQ(p.FieldValue("Own2LastName"), coOwner);
        EXPECT_EQ(p.FieldValue("OwnSurvivor"), "Y");
        EXPECT_EQ(p.FieldValue("Cost"), "1000"); // the computed field replaces the mapped one
    }
}

// A lease's lessees where the deal keeps them: their whole names in
// LeaseName, the co-lessee's after "#", and the co-lessee's customer ID in
// LeaseFirstName (the second lessee's customer ID; LeaseMiddleName, the
// second lessee's date of birth, has nothing from the service); a co-lessee
// named makes two lessees whatever count the service gave. A map that names
// the lessee's first and middle name LeaseFirstName and LeaseMiddleName (an
// older shipped map, and a dealer's own map that names them in another
// section or order) has them put in front of the lessee's last name in
// LeaseName, those columns getting no name; a customer ID or date a map
// computes for them stays there.
TEST_F(Parser, TheLesseesAreKeptWhereTheDealKeepsThem) {
    const QByteArray older = "[FieldMap]\nDealNumber=Control\nMiddle=LeaseMiddleName\n"
                             "[LeaseOwner]\nLast=LeaseName\nFirst=LeaseFirstName\n";
    const QByteArray calculated = "[LeaseOwner]\nLast=LeaseName\n"
                                  "[CalcFields]\nLeaseFirstName=GetFullName,First|Middle|None\n";
    const QByteArray secondLesseeComputed = "[LeaseOwner]\nLast=LeaseName\n"
                                            "[CalcFields]\nLeaseFirstName=FormatSecondOwnerSoundex,CoId|L\n"
                                            "LeaseMiddleName=ConvertDateSTD,CoBorn|MMDDYYYY|YYYYMMDD\n";
    struct Case {
        const char* what;
        QString map;
        const char* line;
        const char* leaseName;
        const char* secondId;   // LeaseFirstName; nullptr: the map gives it no value
        const char* secondBorn; // LeaseMiddleName; nullptr: no value
        const char* lessees;    // LeaseNames (the service's count, "" without one); nullptr: no value
    } cases[] = {
        {"shipped", shipped(),
         "DealNumber=1,OwnerType=L,BuyerType=I,FirstName=CHIDI,MiddleName=A,LastName=OKAFOR,OwnerCount=1,"
         "IsLeaseDeal=True",
         "CHIDI A OKAFOR", "", nullptr, "1"},
        {"shipped, no middle name", shipped(),
         "DealNumber=1,OwnerType=L,BuyerType=I,FirstName= CHIDI ,LastName=OKAFOR,IsLeaseDeal=True",
         "CHIDI OKAFOR", "", nullptr, ""},
        {"shipped, a company lessee", shipped(),
         "DealNumber=1,OwnerType=L,BuyerType=C,LastName=OKAFOR FARMS LLC,IsLeaseDeal=True",
         "OKAFOR FARMS LLC", "", nullptr, ""},
        {"shipped, a co-buyer counted one", shipped(),
         "DealNumber=1,OwnerType=L,BuyerType=I,FirstName=CHIDI,MiddleName=A,LastName=OKAFOR,OwnerCount=1,"
         "CoBuyerFirstName=ADA,CoBuyerLastName= OKAFOR ,CoBuyerLicense=O-216-555-020-44,IsLeaseDeal=True",
         "CHIDI A OKAFOR#ADA OKAFOR", "O21655502044", nullptr, "2"},
        {"shipped, a co-buyer without a licence or a count", shipped(),
         "DealNumber=1,OwnerType=L,BuyerType=I,FirstName=CHIDI,LastName=OKAFOR,CoBuyerFirstName=ADA,"
         "CoBuyerMiddleName=B,CoBuyerLastName=OKAFOR,IsLeaseDeal=True",
         "CHIDI OKAFOR#ADA B OKAFOR", "", nullptr, "2"},
        {"an older map", map(older, "older.ini"),
         "DealNumber=1,First=ADA,Middle=B,Last=OKAFOR,IsLeaseDeal=True", "ADA B OKAFOR", nullptr, nullptr,
         nullptr},
        {"a name computed for the second lessee's ID", map(calculated, "calculated.ini"),
         "First=ADA,Middle=B,Last=OKAFOR,IsLeaseDeal=True", "ADA B OKAFOR", nullptr, nullptr, nullptr},
        {"an ID and a date computed for the second lessee", map(secondLesseeComputed, "computed.ini"),
         "Last=OKAFOR,CoId=Z-123-456-789-012,CoBorn=01021985,IsLeaseDeal=True", "OKAFOR", "Z123456789012",
         "19850102", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TQUZImportParser p(c.map);
        p.SetDealLine(c.line);
        ASSERT_TRUE(p.Parse()) << p.Error().toStdString();
        EXPECT_EQ(p.FieldValue("LeaseName"), c.leaseName);
        QMap<QString, QString> given;
        for (const auto& [field, value] : p.FieldValues())
            given.insert(field, value);
        for (const auto& [column, expected] :
             {std::pair{"LeaseFirstName", c.secondId}, std::pair{"LeaseMiddleName", c.secondBorn},
              std::pair{"LeaseNames", c.lessees}}) {
            EXPECT_EQ(given.contains(column), expected != nullptr) << column;
            if (expected) {
                EXPECT_EQ(given.value(column), expected) << column;
            }
        }
    }
}

// A buyer and co-buyer whose names are too long for LeaseName together:
// the buyer's whole name is LeaseName, the co-buyer goes whole into the
// columns where a deal-file import leaves a second lessee, and the lease
// counts two lessees; nothing is cut.
TEST_F(Parser, TwoLesseesTooLongTogetherAreNeverCut) {
    TQUZImportParser p(shipped());
    p.SetDealLine("DealNumber=1,OwnerType=L,BuyerType=I,FirstName=ALEXANDRA,MiddleName=MAGDALENA,"
                  "LastName=CONSTANTINOPOLOUS,CoBuyerFirstName=BARTHOLOMEW,CoBuyerLastName=FITZGERALD,"
                  "CoBuyerLicense=F-123-456-789-012,IsLeaseDeal=True");
    ASSERT_TRUE(p.Parse()) << p.Error().toStdString();
    EXPECT_EQ(p.FieldValue("LeaseName"), "ALEXANDRA MAGDALENA CONSTANTINOPOLOUS");
    EXPECT_EQ(p.FieldValue("Lease2NameType"), "I");
    EXPECT_EQ(p.FieldValue("Lease2FirstName"), "BARTHOLOMEW");
    EXPECT_EQ(p.FieldValue("Lease2MiddleName"), "");
    EXPECT_EQ(p.FieldValue("Lease2Name"), "FITZGERALD");
    EXPECT_EQ(p.FieldValue("LeaseNames"), "2");
    EXPECT_EQ(p.FieldValue("LeaseFirstName"), "F123456789012");
}

TEST_F(Parser, MissingMapFileIsReported) {
    TQUZImportParser p(dir.path() + "/none.ini");
    EXPECT_TRUE(p.Missing());
    p.SetDealLine("VIN=1");
    EXPECT_TRUE(p.Parse());
    EXPECT_TRUE(p.FieldValues().isEmpty());
}

TEST_F(Parser, ShippedMapReadsTheServicesDeals) {
    TQUZImportParser p(shipped());
    ASSERT_FALSE(p.Missing()) << shipped().toStdString();

    // A comma inside a quoted value stays one value.
    p.SetDealLine(ResultLinePair("DealNumber", "10475") + "," + ResultLinePair("LastName", "SMITH, JR") + "," +
                  ResultLinePair("FirstName", "ROBERT") + ",OwnerType=I,SalePrice=15999.9,Zip=21842,IsLeaseDeal=False");
    ASSERT_TRUE(p.Parse());
    EXPECT_EQ(p.FieldValue("Control"), "10475");
    EXPECT_EQ(p.FieldValue("Own1LastName"), "SMITH, JR");
    EXPECT_EQ(p.FieldValue("Own1FirstName"), "ROBERT");
    EXPECT_EQ(p.FieldValue("Cost"), "1599990");
    EXPECT_EQ(p.FieldValue("OwnZIP"), "21842");

    // A lease: the lessor owns, the buyers lease; no co-owner block, the
    // co-buyer is the second lessee.
    p.SetDealLine(
        "DealNumber=10471,OwnerType=L,CompanyName=TOYOTA LEASE TRUST,LessorCity=ADDISON,BuyerType=I,"
        "LastName=OKAFOR,FirstName=CHIDI,City=BOWIE,Zip=20715,BuyerLicense=O-216-555-010-22,"
        "OwnerCount=2,CoBuyerType=I,CoBuyerLastName=OKAFOR,CoBuyerLicense=O-216-555-020-44,"
        "IsLeaseDeal=True");
    ASSERT_TRUE(p.Parse());
    EXPECT_EQ(p.FieldValue("Own1Type"), "L");
    EXPECT_EQ(p.FieldValue("Own1LastName"), "TOYOTA LEASE TRUST");
    EXPECT_EQ(p.FieldValue("Own1FirstName"), "");
    EXPECT_EQ(p.FieldValue("OwnCity"), "ADDISON");
    EXPECT_EQ(p.FieldValue("LeaseName"), "CHIDI OKAFOR#OKAFOR");
    EXPECT_EQ(p.FieldValue("LeaseFirstName"), "O21655502044");
    EXPECT_EQ(p.FieldValue("LeaseCity"), "BOWIE");
    EXPECT_EQ(p.FieldValue("LeaseZIP"), "20715");
    EXPECT_EQ(p.FieldValue("Lease1Id"), "O21655501022");
    for (const char* coOwner : {"Own2Type", "Own2LastName", "OwnSupp2"})
        EXPECT_EQ(p.FieldValue(coOwner), "") << coOwner;
    // The lessee's licence, ZIP and count are the lessee's alone: the lessor
    // has no customer ID, date of birth or ZIP from them and owns alone.
    EXPECT_EQ(p.FieldValue("OwnSupp1"), "");
    EXPECT_EQ(p.FieldValue("Own1ID"), "");
    EXPECT_EQ(p.FieldValue("OwnZIP"), "");
    EXPECT_EQ(p.FieldValue("LeaseNames"), "2");
    EXPECT_EQ(p.FieldValue("OwnNames"), "1");

    // A sale with a co-buyer, a lien and a trade-in.
    p.SetDealLine("DealNumber=10453,OwnerType=B,CompanyName=PATEL DELIVERY LLC,LastName=PATEL,CoBuyerLastName=PATEL,"
                  "BuyerLicense=P-340-2,OwnerCount=2,CoBuyerLicense=P-340-1,LienName=TRUIST BANK,LienZip=27894-1847,LienDate=03152024,"
                  "TradeYear=2018,TradeMake=HOND,TradeModel=CIVIC,TradeAllowance=9500.50,TradePayoff=1200,"
                  "IsLeaseDeal=False");
    ASSERT_TRUE(p.Parse());
    EXPECT_EQ(p.FieldValue("Own1LastName"), "PATEL DELIVERY LLC");
    EXPECT_EQ(p.FieldValue("Own2LastName"), "PATEL");
    // The buyers' licence numbers are their customer IDs, never their dates
    // of birth.
    EXPECT_EQ(p.FieldValue("OwnSupp1"), "P3402");
    EXPECT_EQ(p.FieldValue("OwnSupp2"), "P3401");
    EXPECT_EQ(p.FieldValue("Own1ID"), "");
    EXPECT_EQ(p.FieldValue("Own2ID"), "");
    EXPECT_EQ(p.FieldValue("OwnNames"), "2");
    EXPECT_EQ(p.FieldValue("Lien1LastName"), "TRUIST BANK");
    EXPECT_EQ(p.FieldValue("Lien1ZIP"), "278941847");
    EXPECT_EQ(p.FieldValue("Lien1Date"), "20240315");
    EXPECT_EQ(p.FieldValue("TradeAmount"), "1070050");
    EXPECT_EQ(p.FieldValue("TradeTitle"), "2018 HOND CIVIC");
    // The co-buyer stays the second owner: no lessee of a sale.
    for (const char* lessee : {"LeaseZIP", "LeaseName", "LeaseFirstName", "LeaseNames"})
        EXPECT_EQ(p.FieldValue(lessee), "") << lessee;
}

} // namespace
