/*
 * Exercises TKVBuilder2, which reads a report definition and turns one deal into key=value pairs
 * for a form. The KVBuilder fixture lays out the reference tables, and its run method replaces the
 * deal, writes the definition to a file, prepares the builder with a fixed date and a message
 * collector, builds, and returns the pairs as text. Tests built on run compare that text and then
 * errors_, which run clears before it builds. Tests that need a failing Prepare or a look at the
 * queries drive a builder of their own, with Prepare before Build.
 */
#include "platform/db/Query.h"
#include "platform/db/SchemaOps.h"
#include "printing/dmv/TKVBuilder2.h"
#include "services/vin/TVINExplosion.h"
#include "tests/common/RegFixture.h"

#include <QFile>
#include <functional>

namespace {

using Values = QList<std::pair<QString, QString>>;

// oneRow, withSubRows and the definitions written out in the tests fill these nine columns by
// position, so a new order here has to be followed there. Nothing is quoted: a comma inside a
// value would shift the columns after it.
const QByteArray kBuilderHeader = "GroupName,EFormFieldName,SubGroupName,Caption,TableName,DataName,StaticVal,FieldCode,Checked\n";
const QString kControl = QStringLiteral("00000001");

// A definition of one row keyed "K".
QByteArray oneRow(const QString& code, const QString& t, const QString& d, const QString& s) {
    // The columns run TableName, DataName, StaticVal, FieldCode, so code is put in last though it
    // is the first parameter. Code Default with field Own1LastName and text NONE gives
    // "G,K,,K,,Own1LastName,NONE,Default,1".
    return kBuilderHeader + QStringLiteral("G,K,,K,%1,%2,%3,%4,1\n").arg(t, d, s, code).toUtf8();
}

// A row keyed "K" with `subs` sub-rows "K.0", "K.1", ... (captions "C0", ...).
QByteArray withSubRows(const QString& code, const QString& t, const QString& d, const QString& s, int subs,
                       const QStringList& subLines = {}) {
    QByteArray text = oneRow(code, t, d, s);
    // An entry of subLines holds the four columns from TableName to FieldCode; sub-rows past the
    // end of the list get empty columns and the code Normal. The first arg replaces both %1, in
    // key and caption, the second the %2 left over: i = 0 without an entry gives
    // "G,K.0,K,C0,,,,Normal,1".
    for (int i = 0; i < subs; ++i)
        text += QStringLiteral("G,K.%1,K,C%1,%2,1\n").arg(i).arg(subLines.value(i, ",,,Normal")).toUtf8();
    return text;
}

} // namespace

// One company data root with the reference tables the builder reads: Body and
// Make in TBLS; FlBody (TBLS), FlCnsDlr, FlStateCds and FlRegt2 (company
// folder) as a site loads them with its forms.
class KVBuilder : public RegFixture {
protected:
    // The tests depend on these rows. FlBody gives a body code its type letter, P for 4D and L for
    // TRL, and the odometer and weight codes print for 4D but stay empty for TRL. FORD has no full
    // name, so VehMake falls back to the code itself.
    void prepareDataRoot() override {
        db::Database& tbls = db::Database::atPath(AppPaths->TblsDir);
        tbls.execSql("CREATE TABLE FlBody (QELName TEXT, VehType TEXT)");
        for (const auto& [name, type] : Values{{"4D", "P"}, {"TRL", "L"}, {"PK", "T"}})
            tbls.execSql("INSERT INTO FlBody VALUES (?, ?)", {name, type});
        tbls.execSql("INSERT INTO Body (POLKBodyCode, DMVBodyDesc) VALUES ('4D', '4 DOOR SEDAN')");
        for (const auto& [code, name] : Values{{"HOND", "HONDA"}, {"TOYT", "TOYOTA"}, {"FORD", ""}})
            tbls.execSql("INSERT INTO Make (DMVMakeCode, FullName) VALUES (?, ?)", {code, name});

        db::Database& company = db::Database::atPath(TCompany::FolderOf(1));
        company.execSql("CREATE TABLE FlCnsDlr (DealerName TEXT, Contact TEXT, SalesTaxNo TEXT, Address TEXT, "
                        "City TEXT, State TEXT, Zip TEXT)");
        // The apostrophe in the dealer's name would end an SQL string literal. The CompanyFld and
        // CompAddr cases, which look the dealer up by the name in QELL1, find this row only if the
        // name is bound or escaped.
        company.execSql("INSERT INTO FlCnsDlr VALUES (?, ?, ?, ?, ?, ?, ?)",
                        {"O'NEIL MOTORS", "PAT O'NEIL", "ST-778", "12 MAIN ST", "TOWSON", "MD", "21204"});
        company.execSql("CREATE TABLE FlStateCds (stateCode TEXT, StateCodeDesc TEXT)");
        company.execSql("INSERT INTO FlStateCds VALUES ('MD', 'MARYLAND'), ('VA', 'VIRGINIA')");
        company.execSql("CREATE TABLE FlRegt2 (control TEXT, TradeInOdomMileage TEXT, TradeInOdomExempt TEXT, "
                        "TradeInBody TEXT, TradeInOdomDate TEXT)");
        // A trade-in row under the deal's control number. setDeal leaves it alone, so what a test
        // changes in it lasts through that test's later runs.
        company.execSql("INSERT INTO FlRegt2 VALUES (?, '012000', 'A', '4D', '20231201')", {kControl});
    }

    // Names the builder's sources: the company record in Company.db of the data directory, the
    // deal in Regt.db of company 1's folder, and the reference tables in TblsDir. Error texts call
    // the deal table Regt, without the extension. Control has to equal the number setDeal writes,
    // as the deal query looks it up by that key.
    TPdfInfo info(const QString& definition) const {
        TPdfInfo i;
        i.CompanyCMF = "QEL00001";
        i.CompanyDBN = AppPaths->DataDir;
        i.CompanySRC = "Company.db";
        i.QueryTBLS = AppPaths->TblsDir;
        i.QueryDBN = TCompany::FolderOf(1);
        i.QuerySRC = "Regt.db";
        i.Control = kControl;
        i.RptDefLfn = definition;
        return i;
    }

    // Replaces the fixture deal by one with these fields.
    void setDeal(const Values& values) {
        // The delete and the new row are committed together, so the builder finds this deal alone.
        // Control goes in ahead of the case's own fields; columns not named here are left to
        // addDeal.
        db::Database& company = db::Database::atPath(TCompany::FolderOf(1));
        db::Transaction tx(company);
        company.execSql("DELETE FROM Regt");
        db::Table t(company, "Regt");
        Values all{{"Control", kControl}};
        all += values;
        addDeal(t, all);
        t.close();
        tx.commit();
    }

    // Builds the definition for the deal; the pairs as "key=value" lines.
    QString run(const QByteArray& definition, const Values& deal,
                const std::function<void(TKVBuilder2&)>& setup = {}) {
        setDeal(deal);
        const QString path = root_.path() + "/form.rptd";
        testing_support::writeFile(path, definition);
        // errors_ covers one run: a check placed after several runs sees the messages of the last
        // one.
        errors_.clear();
        TKVBuilder2 builder;
        builder.OnError = [this](const QString& msg) { errors_ << msg; };
        // A fixed day keeps the date codes repeatable: CurrentDate gives 03/15/2024.
        builder.Today = [] { return QDate(2024, 3, 15); };
        builder.MakeVinDecoder = [] { return std::make_unique<TVINExplosion>(testing_support::programDir() + "/POLK/"); };
        // setup comes after the defaults so that a test can replace them, as the trade-in test
        // does with a MakeVinDecoder that throws.
        if (setup)
            setup(builder);
        db::Query companyQuery, dealQuery;
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        // Build therefore still runs after a failed Prepare.
        EXPECT_TRUE(builder.Prepare(info(path), companyQuery, dealQuery)) << errors_.join('\n').toStdString();
        TKVList list;
        builder.Build(list);
        EXPECT_EQ(builder.Errors(), errors_.size());
        QString text = list.Text();
        // Takes off the line break after the last pair. Without pairs the text is empty and stays
        // so, which is how "" (no pair at all) differs from "K=" (a pair with an empty value) in
        // the expectations.
        text.chop(1);
        return text;
    }

    QStringList errors_;
};

// Single-value codes, one row each against one deal: owner types, lessees,
// liens, odometer exemption (by FlBody, status, reading and over FlRegt2),
// customer marks, marked names, the selling dealer, dates, money and fees.
TEST_F(KVBuilder, SingleValueCodes) {
    // Fee line: excise tax 10.00, collection fee 2.00, net tax collected 3.00.
    const QString msg1 = QStringLiteral("0000D ") + "0001000" + "0000200" + "0000300";
    // Several codes give no pair when the row names no field: FuelName with an empty D yields ""
    // although the deal has fuel D, while D = VehFuel yields K=DIESEL. An unknown fuel such as Z
    // gives K= and no error.
    const struct {
        // SttNotXmpt prints S only for a reading that is not exempt: 4521 with status A and body
        // 4D gives ACTUAL, while status X, body TRL or a missing reading gives K=. SttNotXmpt2
        // decides over the FlRegt2 row instead, so it prints ACTUAL even for an empty deal.
        const char* code;
        const char* T;
        // Goes into DataName: the field to read, or several split by "|". Combineflds skips an
        // empty one, so 1 A ST, an empty second address line and TOWSON become "1 A ST TOWSON"
        // with a single blank between them.
        const char* D;
        // Goes into StaticVal: a text to print, a set split by "|" that is matched without regard
        // to case, or a position and a length. ParseCoownerSoundex with 2|3 takes three characters
        // from the second on, so ABCDEF gives BCD. For Default it is the text used when the field
        // is empty.
        const char* S;
        // Values as the deal table stores them. Dates here are yyyymmdd and amounts are cents:
        // Cost 2600000 less TradeAmount 100000 leaves 2500000, printed as 25,000.00. A first name
        // that fills 20 characters runs on into the middle name without a blank, so CHRISTOPHER
        // WELLINGT and ON give WELLINGTON, while JOHN and Q stay two words.
        Values deal;
        // Blanks count in the comparison: the middle name of JOHN QUINCY ADAMS is expected as
        // "QUINCY " and the last name of ANN B LESSOR as " LESSOR".
        QString expected;
        // Malformed input keeps its pair, with an empty value, and adds one error: the date
        // 2024X315, the impossible day 20240231, the weight 32A0 and the county BALTIMORE, where a
        // number is wanted. An empty date or county is no error.
        int errors = 0;
    } cases[] = {
        {"Normal", "", "", "", {}, "K="},
        {"Normal", "", "Own1LastName", "", {{"Own1LastName", "PUBLIC"}}, "K=PUBLIC"},
        {"Default", "", "Own1LastName", "NONE", {}, "K=NONE"},
        {"Static", "", "", "Yes", {}, "K=Yes"},
        {"FuelName", "", "", "", {{"VehFuel", "D"}}, ""},
        {"FuelName", "", "VehFuel", "", {{"VehFuel", "D"}}, "K=DIESEL"},
        {"FuelName", "", "VehFuel", "", {{"VehFuel", "Z"}}, "K="},
        {"FullName", "", "", "", {{"Own1FirstName", "JOHN"}, {"Own1LastName", "PUBLIC"}}, "K=JOHN PUBLIC"},
        // First and middle name as the entry form stores 22 typed characters.
        {"FullName", "", "", "", {{"Own1FirstName", "CHRISTOPHER WELLINGT"}, {"Own1MiddleName", "ON"}, {"Own1LastName", "WORTHINGTON-FITZGERALD"}}, "K=CHRISTOPHER WELLINGTON WORTHINGTON-FITZGERALD"},
        {"FullName2", "", "", "", {{"Own1Type", "I"}, {"Own1FirstName", "CHRISTOPHER WELLINGT"}, {"Own1MiddleName", "ON"}, {"Own1LastName", "WORTHINGTON-FITZGERALD"}}, "K=WORTHINGTON-FITZGERALD, CHRISTOPHER WELLINGTON"},
        {"FullName2", "", "", "", {{"Own1Type", "I"}, {"Own1FirstName", "JOHN"}, {"Own1MiddleName", "Q"}, {"Own1LastName", "PUBLIC"}}, "K=PUBLIC, JOHN Q"},
        {"FullName2", "", "", "", {{"Own1Type", "C"}, {"Own1FirstName", "X"}, {"Own1LastName", "ACME CORP"}}, "K=ACME CORP"},
        // The first lessee's name, never the second lessee's customer ID and date of birth.
        {"FullName3", "Own1Type", "", "L", {{"Own1Type", "L"}, {"LeaseName", "ANN B LESSEE#BOB LESSEE"}, {"LeaseFirstName", "Z12345678901"}, {"LeaseMiddleName", "19850102"}}, "K=ANN B LESSEE"},
        {"FullName3", "Own1Type", "", "L", {{"Own1Type", "I"}, {"Own2FirstName", "MARY"}, {"Own2MiddleName", "K"}, {"Own2LastName", "PUBLIC"}}, "K=MARY K PUBLIC"},
        {"FullName4", "Own1Type", "", "L", {{"Own1Type", "L"}, {"LeaseNames", "2"}, {"LeaseName", "ANN B LESSEE#BOB LESSEE"}, {"LeaseFirstName", "Z12345678901"}, {"LeaseMiddleName", "19850102"}}, "K=BOB LESSEE"},
        {"FullName4", "Own1Type", "", "L", {{"Own1Type", "I"}, {"OwnNames", "1"}, {"Own2LastName", "PUBLIC"}}, "K="},
        {"FullName4", "Own1Type", "", "L", {{"Own1Type", "I"}, {"OwnNames", "2"}, {"Own2LastName", "PUBLIC"}, {"Own2FirstName", "MARY"}}, "K=PUBLIC, MARY"},
        {"FullName5", "", "Own1Type", "L", {{"Own1Type", "I"}, {"Own1FirstName", "JO"}, {"Own1LastName", "DOE"}}, "K=JO DOE"},
        {"FullName5", "", "Own1Type", "L", {{"Own1Type", "L"}, {"Own1FirstName", "JO"}}, "K="},
        {"FullNameLessee", "", "Own1Type", "L", {{"Own1Type", "L"}, {"LeaseName", "ANN B LESSEE#BOB LESSEE"}, {"LeaseFirstName", "Z12345678901"}, {"LeaseMiddleName", "19850102"}}, "K=ANN B LESSEE"},
        {"FullNameLessee", "", "Own1Type", "L", {{"Own1Type", "L"}, {"LeaseName", "ACME LEASING"}}, "K=ACME LEASING"},
        {"IfLiens", "", "", "LIEN", {{"LienNames", "1"}}, "K=LIEN"},
        {"IfLiens", "", "", "LIEN", {{"LienNames", "2"}}, "K=LIEN"},
        {"IfLiens", "", "", "LIEN", {{"LienNames", "N"}}, "K="},
        {"IfLiens", "", "", "LIEN", {{"LienNames", "P"}}, "K="},
        {"IfLiens", "", "", "LIEN", {}, "K="},
        {"IfLiens", "N", "", "NO LIEN", {}, "K=NO LIEN"},
        {"IfLease", "Own1Type", "OwnAddress1|LeaseAddress", "L", {{"Own1Type", "L"}, {"OwnAddress1", "1 A ST"}, {"LeaseAddress", "9 Z RD"}}, "K=9 Z RD"},
        {"IfLease", "Own1Type", "OwnAddress1|LeaseAddress", "L", {{"Own1Type", "I"}, {"OwnAddress1", "1 A ST"}}, "K=1 A ST"},
        // A row that names LeaseName itself prints the first lessee, never the "#" the two are kept with.
        {"Normal", "", "LeaseName", "", {{"LeaseName", "ANN B LESSEE#BOB LESSEE"}}, "K=ANN B LESSEE"},
        {"Default", "", "LeaseName", "NONE", {{"LeaseName", "#BOB LESSEE"}}, "K=BOB LESSEE"},
        {"IfLease", "Own1Type", "Own2LastName|LeaseName", "L", {{"Own1Type", "L"}, {"LeaseName", "ANN B LESSEE#BOB LESSEE"}}, "K=ANN B LESSEE"},
        {"SttNotXmpt", "", "", "ACTUAL", {{"VehOdom", "4521"}, {"VehOdomStatus", "A"}, {"VehBody", "4D"}}, "K=ACTUAL"},
        {"SttNotXmpt", "", "", "ACTUAL", {{"VehOdom", "4521"}, {"VehOdomStatus", "A"}, {"VehBody", "TRL"}}, "K="},
        {"SttNotXmpt", "", "", "ACTUAL", {{"VehOdom", "4521"}, {"VehOdomStatus", "X"}, {"VehBody", "4D"}}, "K="},
        {"SttNotXmpt", "", "", "ACTUAL", {{"VehOdomStatus", "A"}, {"VehBody", "4D"}}, "K="},
        {"SttNotXmpt2", "", "", "ACTUAL", {}, "K=ACTUAL"},
        {"CustomerNo", "", "OwnSupp1", "", {{"OwnSupp1", "AB C#12345"}}, "K=12345"},
        {"CustomerNo", "", "OwnSupp1", "", {{"OwnSupp1", "12345"}}, "K=12345"},
        {"ParseName", "", "Own1LastName", "", {{"Own1LastName", "OR SMITH/"}}, "K=SMITH"},
        {"ParseName", "", "", "", {{"Own1LastName", "SMITH"}}, ""},
        {"ParseState", "", "Own1LastName", "MD", {{"Own1LastName", "OR /"}}, "K="},
        {"ParseZip", "", "OwnZIP", "", {{"OwnZIP", "212041234"}}, "K=21204"},
        {"ParseZip", "", "OwnZIP", "", {}, ""},
        {"CompanyFld", "", "", "N", {{"QELL1", "O'NEIL MOTORS"}}, "K=O'NEIL MOTORS"},
        {"CompanyFld", "", "", "A", {{"QELL1", "O'NEIL MOTORS"}}, "K=12 MAIN ST"},
        {"CompanyFld", "", "", "T", {{"QELL1", "O'NEIL MOTORS"}}, "K=ST-778"},
        {"CompanyFld", "", "", "L", {{"QELL1", "O'NEIL MOTORS"}}, "K=LIC1"},
        {"CompanyFld", "", "", "N", {}, "K=First Motors"},
        {"CompanyFld", "", "", "Q", {}, "K="},
        {"CompanyFld", "", "Name2", "", {}, "K=First Motors Inc"},
        {"CompAddr", "", "", "", {{"QELL1", "O'NEIL MOTORS"}}, "K=12 MAIN ST, TOWSON, MD 21204"},
        {"CompAddr", "", "", "", {}, "K="},
        {"FullAddr", "", "", "", {{"OwnAddress1", "1 A ST"}, {"OwnCity", "TOWSON"}, {"OwnState", "MD"}, {"OwnZIP", "21204"}}, "K=1 A ST, TOWSON, MD 21204"},
        {"DwellAddr", "", "", "", {}, "K=, ,"},
        {"DateStd", "", "NotaryDate", "", {{"NotaryDate", "20240315"}}, "K=03/15/2024"},
        {"DateStd", "", "NotaryDate", "", {}, "K="},
        {"DateStd", "", "NotaryDate", "", {{"NotaryDate", "2024X315"}}, "K=", 1},
        {"DateStd", "", "NotaryDate", "", {{"NotaryDate", "20240231"}}, "K=", 1},
        {"DateStd", "", "", "", {{"NotaryDate", "20240315"}}, ""},
        {"DateSold", "", "", "", {{"NotaryDate", "20240301"}}, "K=03/01/2024"},
        {"DateSold", "", "InsEffDate", "", {{"InsEffDate", "20240110"}, {"NotaryDate", "20240301"}}, "K=01/10/2024"},
        {"DateSold", "", "InsEffDate", "", {{"NotaryDate", "20240301"}}, ""},
        {"DateDOB", "", "NotaryDate", "", {{"Own1Type", "I"}, {"NotaryDate", "19800704"}}, "K=07/04/1980"},
        {"DateDOB", "", "NotaryDate", "", {{"Own1Type", "C"}, {"NotaryDate", "19800704"}}, "K="},
        {"ParseDOBFld", "", "NotaryDate", "D", {{"NotaryDate", "19800704"}}, "K=04"},
        {"ParseShortDate", "", "NotaryDate", "", {{"NotaryDate", "20240315"}}, "K=03/2024"},
        {"ParseShortDate", "", "NotaryDate", "", {}, ""},
        {"CurrentDate", "", "", "", {}, "K=03/15/2024"},
        {"CurrentDate", "", "NotaryDate", "", {}, ""},
        {"CurrDTEParse", "N", "", "M", {}, "K=March"},
        {"CurrDTEParse", "", "", "M", {}, "K=03"},
        {"CurrDTEParse", "", "", "y", {}, "K=2024"},
        {"Money", "", "Cost", "", {{"Cost", "5"}}, "K="},
        {"Money", "", "LocalTax", "", {{"LocalTax", "123456789"}}, "K=1234,567.89"},
        {"Money", "", "Cost", "", {{"Cost", "123456"}}, "K=1,234.56"},
        {"Money", "", "Cost", "", {{"Cost", "50"}}, "K=.50"},
        {"CompTaxablePrice", "", "", "", {{"Cost", "2600000"}, {"TradeAmount", "100000"}, {"TradeModel", "ABC"}}, "K=25,000.00"},
        {"CompTaxablePrice", "", "", "", {{"Cost", "100"}, {"TradeAmount", "500"}}, "K="},
        {"MaxTradeAmount", "", "", "", {{"TradeAmount", "100000"}, {"TradeModel", "250000"}}, "K=2,500.00"},
        {"CompGrossTax", "", "", "", {{"LocalTax", "0"}}, ""},
        {"CompGrossTax", "", "", "", {{"LocalTax", "12345"}}, "K=123.45"},
        {"CompCollectablefee", "", "", "", {{"Msg1", msg1}}, "K=2.00"},
        {"CompNetTaxColl", "", "", "", {{"Msg1", msg1}}, "K=3.00"},
        {"CompNetTaxColl", "", "", "", {}, ""},
        {"County", "", "OwnCounty", "", {{"OwnCounty", "3"}}, "K=3"},
        {"County", "", "OwnCounty", "", {{"OwnCounty", "BALTIMORE"}}, "K=", 1},
        {"County", "", "OwnCounty", "", {}, "K="},
        {"County", "", "", "", {{"OwnCounty", "3"}}, ""},
        {"WeightStd", "", "VehEmptyWeight", "", {{"VehEmptyWeight", "3200"}, {"VehBody", "4D"}}, "K=3200"},
        {"WeightStd", "", "VehEmptyWeight", "", {{"VehEmptyWeight", "0"}, {"VehBody", "4D"}}, "K="},
        {"WeightStd", "", "VehEmptyWeight", "", {{"VehEmptyWeight", "3200"}, {"VehBody", "TRL"}}, "K="},
        {"WeightStd", "", "VehEmptyWeight", "", {{"VehEmptyWeight", "32A0"}, {"VehBody", "4D"}}, "K=", 1},
        {"WeightStd", "", "VehEmptyWeight", "", {{"VehBody", "4D"}}, ""},
        {"StateName", "", "", "", {{"Own1Type", "I"}, {"OwnState", "MD"}}, "K=MARYLAND"},
        {"StateName", "", "", "", {{"Own1Type", "L"}, {"OwnState", "MD"}, {"LeaseState", "VA"}}, "K=VIRGINIA"},
        {"StateName", "", "", "", {{"Own1Type", "I"}, {"OwnState", "ZZ"}}, "K="},
        {"VehBody", "", "VehBody", "", {{"VehBody", "4D"}}, "K=4 DOOR SEDAN"},
        {"VehMake", "", "VehMake", "", {{"VehMake", "HOND"}}, "K=HONDA"},
        {"VehMake", "", "VehMake", "", {{"VehMake", "FORD"}}, "K=FORD"},
        {"VehClass", "", "VehBody", "", {{"VehBody", "PK"}}, "K=T"},
        {"Decrypt", "", "Own1ID", "", {{"Own1ID", "X"}}, "K="},
        {"IfInSet", "", "PlateTagCode", "N|T", {{"PlateTagCode", "t"}}, "K=t"},
        {"IfInSet", "N", "PlateTagCode", "N|T", {{"PlateTagCode", "t"}}, "K="},
        {"LookupIfInset", "Plate", "PlateTagCode", "N|T", {{"PlateTagCode", "T"}, {"Plate", "1AB2345"}}, "K=1AB2345"},
        {"CompIfInSet", "Name1", "CompType", "D|S", {}, "K=First Motors"},
        {"IfBody", "", "VehModel", "4D|PK", {{"VehBody", "4d"}, {"VehModel", "ACCORD"}}, "K=ACCORD"},
        {"IfCompTitleTradeVehInfo", "", "TradeVIN|TradeMake", "", {{"TradeVIN", "V"}, {"TradeMake", "HOND"}}, "K=HOND"},
        {"ParseOwnNameFld", "Own1Type", "", "M", {{"Own1Type", "I"}, {"Own1FirstName", "JOHN QUINCY ADAMS"}}, "K=QUINCY "},
        // The middle name of 22 typed characters: the word the stored first name cuts.
        {"ParseOwnNameFld", "Own1Type", "", "M", {{"Own1Type", "I"}, {"Own1FirstName", "CHRISTOPHER WELLINGT"}, {"Own1MiddleName", "ON"}}, "K=WELLINGTON"},
        {"ParseCoOwnNameFld", "Own1Type", "", "M", {{"Own1Type", "I"}, {"Own2FirstName", "MAXIMILIAN FREDERICK"}, {"Own2MiddleName", "S"}}, "K=FREDERICKS"},
        {"ParseOwnNameFld", "Own1Type", "", "F", {{"Own1Type", "C"}, {"Own1LastName", "ACME"}}, "K=ACME"},
        {"ParseCoOwnNameFld", "Own1Type", "", "L", {{"Own1Type", "L"}, {"LeaseNameType", "I"}, {"LeaseName", "ANN B LESSOR"}}, "K= LESSOR"},
        {"ParseCoOwnNameFld", "Own1Type", "", "F", {{"Own1Type", "L"}, {"LeaseNameType", "C"}, {"LeaseName", "ACME LEASING"}}, "K=ACME LEASING"},
        {"ParseCoOwnNameFld", "Own1Type", "", "L", {{"Own1Type", "L"}, {"LeaseNameType", "I"}, {"LeaseName", "ANN B LESSOR#BOB LEE"}}, "K= LESSOR"},
        {"ParseCoOwnNameFld", "Own1Type", "", "F", {{"Own1Type", "L"}, {"LeaseNameType", "C"}, {"LeaseName", "ACME LEASING#BOB LEE"}}, "K=ACME LEASING"},
        {"ParseCoownerSoundex", "", "", "2|3", {{"Own1Type", "I"}, {"OwnSupp2", "ABCDEF"}}, "K=BCD"},
        {"ParseCoownerSoundex", "", "", "2|3", {{"Own1Type", "C"}, {"OwnSupp2", "ABCDEF"}}, "K="},
        {"CheckIFTransTag", "", "Plate", "", {{"PlateTagCode", "T"}, {"Plate", "1AB2345"}}, "K=1AB2345"},
        {"CheckIFTransTag", "", "Plate", "", {{"PlateTagCode", "LD"}, {"Plate", "1AB2345"}}, "K="},
        {"YearMake", "", "VehYear", "VehMake", {{"VehYear", "2019"}, {"VehMake", "TOYT"}}, "K=2019/TOYT"},
        {"Combineflds", "", "OwnAddress1|OwnAddress2|OwnCity", " ", {{"OwnAddress1", "1 A ST"}, {"OwnCity", "TOWSON"}}, "K=1 A ST TOWSON"},
        {"Combineflds", "IfCompTitleTradeVehInfo", "OwnAddress1", "", {{"OwnAddress1", "1 A ST"}}, "K="},
        {"SubString", "x", "Own1LastName", "1|3", {{"Own1LastName", "PUBLIC"}}, "K=PUB"},
        {"SubString", "", "Own1LastName", "1|3", {{"Own1LastName", "PUBLIC"}}, "K="},
        {"Lessee", "", "", "", {{"LeaseAddress", "9 Z RD"}, {"LeaseState", "VA"}}, "K=9 Z RD  VA"},
        {"SalesTax", "", "", "", {}, ""},
        {"CombOwnCoOwn", "", "", "", {}, ""},
        {"BayPlateSeries", "", "Plate", "", {{"Plate", "1BY234"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 T=%2 D=%3 S=%4").arg(c.code, c.T, c.D, c.S).toStdString());
        EXPECT_EQ(run(oneRow(c.code, c.T, c.D, c.S), c.deal), c.expected);
        EXPECT_EQ(errors_.size(), c.errors) << errors_.join('\n').toStdString();
    }
}

// A lease's lessees print where the Lessee page keeps them: the first
// lessee's name before "#" in LeaseName, the second's after it, whatever
// the record's Lease2 columns hold - on a temporary tag earlier versions
// kept the tag's status, police jurisdiction and report number and the
// co-owner's licence state there. The second lessee's customer ID and date
// of birth are never part of a name.
TEST_F(KVBuilder, ALeasesLesseesPrintAsTheLesseePageKeepsThem) {
    // The pairs come out in the order of these rows. FullName3, FullName4 and ParseCoOwnNameFld
    // take the owner-type field from TableName, FullNameLessee and CheckIf2 from DataName, so
    // Own1Type changes its column from row to row. The L in StaticVal is the owner type of a
    // lease, except for ParseCoOwnNameFld, where F or L picks a part of the name.
    const QByteArray definition = kBuilderHeader + "Owner,Lessee,,,Own1Type,,L,FullName3,1\n"
                                                   "Owner,SecondLessee,,,Own1Type,,L,FullName4,1\n"
                                                   "Owner,LesseeOnly,,,,Own1Type,L,FullNameLessee,1\n"
                                                   "Owner,LesseeFirst,,,Own1Type,,F,ParseCoOwnNameFld,1\n"
                                                   "Owner,LesseeLast,,,Own1Type,,L,ParseCoOwnNameFld,1\n"
                                                   "Owner,LesseeId,,,,,1|13,ParseCoownerSoundex,1\n"
                                                   "Owner,TwoLessees,,,,Own1Type,L,CheckIf2,1\n";
    // Shared by the cases below. OwnNames is 1 and the owner has a name, so a row that counted or
    // printed owners instead of lessees would show in the pairs. The ID has 12 characters, so
    // LesseeId with position 1 and length 13 returns it whole.
    const Values lease{{"Own1Type", "L"},
                       {"OwnNames", "1"},
                       {"Own1LastName", "FIRST LEASING"},
                       {"LeaseNameType", "I"},
                       {"Lease1Id", "O21655501022"}};
    // None of these values may turn up in the pairs: the second lessee has to come from LeaseName
    // even though these columns are filled.
    const Values tempTagColumns{{"Lease2NameType", "5"},
                                {"Lease2FirstName", "BALTIMORE CO"},
                                {"Lease2MiddleName", "R2026-118"},
                                {"Lease2DOB", "VA"}};
    const struct {
        const char* what;
        Values deal;
        // LeaseName is split at "#", then the first lessee into words: ANN B LESSEE gives ANN as
        // first name and " LESSEE" as last name. For "#BOB LESSEE" the empty first part is passed
        // over, so BOB LESSEE takes the first place and SecondLessee stays empty. TwoLessees
        // follows the count in LeaseNames and not the names typed, hence On there too.
        QString pairs;
    } cases[] = {
        {"a title of two lessees",
         lease + Values{{"PlateTagCode", "T"},
                        {"LeaseNames", "2"},
                        {"LeaseName", "ANN B LESSEE#BOB LESSEE"},
                        {"LeaseFirstName", "Z12345678901"},
                        {"LeaseMiddleName", "19850102"}},
         "Lessee=ANN B LESSEE\nSecondLessee=BOB LESSEE\nLesseeOnly=ANN B LESSEE\nLesseeFirst=ANN\n"
         "LesseeLast= LESSEE\nLesseeId=O21655501022\nTwoLessees=On"},
        {"a 60-day tag of two lessees",
         lease + tempTagColumns +
             Values{{"PlateTagCode", "X"}, {"LeaseNames", "2"}, {"LeaseName", "ANN B LESSEE#BOB LESSEE"}},
         "Lessee=ANN B LESSEE\nSecondLessee=BOB LESSEE\nLesseeOnly=ANN B LESSEE\nLesseeFirst=ANN\n"
         "LesseeLast= LESSEE\nLesseeId=O21655501022\nTwoLessees=On"},
        {"a 60-day tag of one lessee",
         lease + tempTagColumns +
             Values{{"PlateTagCode", "X"}, {"LeaseNames", "1"}, {"LeaseName", "ANN B LESSEE"}},
         "Lessee=ANN B LESSEE\nSecondLessee=\nLesseeOnly=ANN B LESSEE\nLesseeFirst=ANN\n"
         "LesseeLast= LESSEE\nLesseeId=O21655501022\nTwoLessees=Off"},
        {"a second lessee typed without a first",
         lease + Values{{"PlateTagCode", "T"}, {"LeaseNames", "2"}, {"LeaseName", "#BOB LESSEE"}},
         "Lessee=BOB LESSEE\nSecondLessee=\nLesseeOnly=BOB LESSEE\nLesseeFirst=BOB\n"
         "LesseeLast=\nLesseeId=O21655501022\nTwoLessees=On"},
        {"two lessees counted, the second not yet typed",
         lease + tempTagColumns +
             Values{{"PlateTagCode", "X"}, {"LeaseNames", "2"}, {"LeaseName", "ANN B LESSEE"}},
         "Lessee=ANN B LESSEE\nSecondLessee=\nLesseeOnly=ANN B LESSEE\nLesseeFirst=ANN\n"
         "LesseeLast= LESSEE\nLesseeId=O21655501022\nTwoLessees=On"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(definition, c.deal), c.pairs);
        EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    }
}

// Character boxes, date boxes and groups spread over sub-rows.
TEST_F(KVBuilder, SubRowCodes) {
    // The status has to stay at index 1, because the exempt variants below overwrite it through
    // [1].second.
    const Values odometer{{"VehOdom", "4521"}, {"VehOdomStatus", "A"}, {"VehBody", "4D"}};
    const QString vin = "1HGCM82633A004352";
    // Spells out the expected pairs, one for each character: "AB" becomes K.0=A and K.1=B on two
    // lines.
    auto chars = [](const QString& text) {
        QStringList pairs;
        for (int i = 0; i < text.size(); ++i)
            pairs << QStringLiteral("K.%1=%2").arg(i).arg(text.at(i));
        return pairs.join('\n');
    };
    // A VIN of 17 characters against three numbers of boxes: 17 take it whole, 20 still give 17
    // pairs with nothing for the three left over, and 5 hold just the first five characters.
    EXPECT_EQ(run(withSubRows("ParseVIN", "", "VehVIN", "", 17), {{"VehVIN", vin}}), chars(vin));
    EXPECT_EQ(run(withSubRows("ParseVIN", "", "VehVIN", "", 20), {{"VehVIN", vin}}), chars(vin));
    EXPECT_EQ(run(withSubRows("ParseVIN", "", "VehVIN", "", 5), {{"VehVIN", vin}}), chars("1HGCM"));
    EXPECT_EQ(run(withSubRows("ParseRS", "", "", "", 3), {}), "");
    // The reading is filled up with zeros on the left, 4521 to 004521, so that it ends in the last
    // box. An exempt or missing reading gives six pairs holding a blank, not an absence of pairs.
    EXPECT_EQ(run(withSubRows("ParseODO", "", "VehOdom", "", 6), odometer), chars("004521"));
    Values exempt = odometer;
    exempt[1].second = "X";
    EXPECT_EQ(run(withSubRows("ParseODO", "", "VehOdom", "", 6), exempt), chars("      "));
    EXPECT_EQ(run(withSubRows("ParseODO", "", "", "", 6), {{"VehBody", "4D"}}), chars("      "));
    EXPECT_EQ(run(withSubRows("ParseDL", "", "OwnSupp1", "", 4), {{"OwnSupp1", "S123"}}), chars("S123"));
    // Without a handler ParseDL spreads the field's value, with one it spreads what the handler
    // returns. The handler is given the field's name and not its value: the first two letters of
    // OwnSupp1 make DLOw.
    EXPECT_EQ(run(withSubRows("ParseDL", "", "OwnSupp1", "", 4), {{"OwnSupp1", "S123"}},
                  [](TKVBuilder2& b) { b.OnDecodeDL = [](db::Query&, const QString& d) { return "DL" + d.left(2); }; }),
              chars("DLOw"));

    // EmisInspDate is kept as mmddyy, so 031524 gives 03, 15 and 2024, and a fourth sub-row gets
    // an empty value. The trade-in date in the check after it is the eight-digit 20231201, reached
    // through the table name before the dot.
    Values odoDate = odometer;
    odoDate << std::pair<QString, QString>{"EmisInspDate", "031524"};
    EXPECT_EQ(run(withSubRows("ParseOdoDate", "", "EmisInspDate", "", 4), odoDate),
              "K.0=03\nK.1=15\nK.2=2024\nK.3=");
    EXPECT_EQ(run(withSubRows("ParseOdoDate", "", "FlRegt2.TradeInOdomDate", "", 3), odometer),
              "K.0=12\nK.1=01\nK.2=2023");
    // An exempt reading keeps the three pairs with empty values, whereas a deal without the date,
    // in the next check, gives no pairs.
    odoDate[1].second = "X";
    EXPECT_EQ(run(withSubRows("ParseOdoDate", "", "EmisInspDate", "", 3), odoDate), "K.0=\nK.1=\nK.2=");
    EXPECT_EQ(run(withSubRows("ParseOdoDate", "", "EmisInspDate", "", 3), odometer), "");
    EXPECT_EQ(run(withSubRows("ParseDate", "", "NotaryDate", "", 3), {{"NotaryDate", "20240704"}}),
              "K.0=07\nK.1=04\nK.2=2024");
    // Four digits are no full date. Unlike DateStd, which keeps a pair with an empty value,
    // ParseDate gives no pairs here, only the message.
    EXPECT_EQ(run(withSubRows("ParseDate", "", "NotaryDate", "", 3), {{"NotaryDate", "0704"}}), "");
    EXPECT_EQ(errors_, QStringList{"ParseDate: field NotaryDate is not a date"});

    // The number printed is the one in StaticVal; the field only has to be filled, here with X.
    // The area code goes to the first sub-row and 555-1234 to the second. One sub-row alone gets
    // just the area code, and an empty field gives no pairs.
    EXPECT_EQ(run(withSubRows("ParsePhone", "", "InsAgentPhone", "4105551234", 2), {{"InsAgentPhone", "X"}}),
              "K.0=410\nK.1=555-1234");
    EXPECT_EQ(run(withSubRows("ParsePhone", "", "InsAgentPhone", "4105551234", 1), {{"InsAgentPhone", "X"}}),
              "K.0=410");
    EXPECT_EQ(run(withSubRows("ParsePhone", "", "InsAgentPhone", "4105551234", 2), {}), "");

    EXPECT_EQ(run(withSubRows("CheckGrp", "", "", "", 2), {}), "K.0=On\nK.1=On");
    // SwitchGrp needs two sub-rows; one alone gives no pairs. The first is On when the field
    // equals N, the second On otherwise, an empty field included.
    EXPECT_EQ(run(withSubRows("SwitchGrp", "", "VehCond", "N", 1), {{"VehCond", "N"}}), "");
    EXPECT_EQ(run(withSubRows("SwitchGrp", "", "VehCond", "N", 2), {{"VehCond", "N"}}), "K.0=On\nK.1=Off");
    EXPECT_EQ(run(withSubRows("SwitchGrp", "", "VehCond", "N", 2), {}), "K.0=Off\nK.1=On");
    EXPECT_EQ(run(withSubRows("SwitchGrp", "", "", "N", 2), {}), "");
    EXPECT_EQ(run(withSubRows("CompType", "", "CompType", "", 1), {}), "K.0=Off");
    EXPECT_EQ(run(withSubRows("CompType", "", "CompType", "", 2), {}), "K.0=Off\nK.1=On");

    // Radio groups: one pair per matching sub-row, in order; the caption is the value.
    const QStringList radio{",PlateTagCode,N|T,Normal", ",PlateTagCode,T|W,Normal", ",PlateTagCode,X,Normal"};
    // T is in N|T and in T|W but not in X, so two captions come out, both under the group's key K
    // instead of K.0 and K.1.
    EXPECT_EQ(run(withSubRows("RadioGrp", "", "PlateTagCode", "", 3, radio), {{"PlateTagCode", "T"}}),
              "K=C0\nK=C1");
    EXPECT_EQ(run(withSubRows("RadioGrp", "", "PlateTagCode", "", 3, radio), {}), "");
    // N in TableName reverses the first sub-row: W is not in N|T, so it matches. The group row
    // names no field, and the sub-rows each read the one they name.
    const QStringList inverted{"N,PlateTagCode,N|T,Normal", ",Plate,1BY234,Normal"};
    EXPECT_EQ(run(withSubRows("RadioGrp", "", "", "any", 2, inverted), {{"PlateTagCode", "W"}, {"Plate", "1BY234"}}),
              "K=C0\nK=C1");
    // Here the sub-row's own code does the matching. 1BY234 is in the BY series and picks C0; GBY
    // contains the same letters yet matches neither sub-row.
    const QStringList series{",Plate,BY,BayPlateSeries", ",Plate,GA,AgriPlateSeries"};
    EXPECT_EQ(run(withSubRows("RadioGrp", "", "Plate", "", 2, series), {{"Plate", "1BY234"}}), "K=C0");
    EXPECT_EQ(run(withSubRows("RadioGrp", "", "Plate", "", 2, series), {{"Plate", "GBY"}}), "");

    // Acquisition: the handler's code picks the sub-row whose S equals it.
    const QStringList acquired{",,DEALER,Normal", ",,PRIVATE,Normal"};
    // Returns the value of the field named in the row. PRIVATE equals the StaticVal of the second
    // sub-row, which turns On; without a handler, in the last check, both stay Off.
    auto script = [](TKVBuilder2& b) {
        b.OnAcquired = [](db::Query& deal, const QString& d) { return deal.fieldByName(d).asString(); };
    };
    EXPECT_EQ(run(withSubRows("Acquired", "", "InsCo", "", 2, acquired), {{"InsCo", "PRIVATE"}}, script),
              "K.0=Off\nK.1=On");
    EXPECT_EQ(run(withSubRows("Acquired", "", "InsCo", "", 2, acquired), {{"InsCo", "PRIVATE"}}),
              "K.0=Off\nK.1=Off");
}

// Check-box codes give "On" or "Off" under the row's key.
TEST_F(KVBuilder, CheckBoxCodes) {
    const struct {
        const char* code;
        // A plate series named here puts a test of the plate in place of the set: 1BY234 is On for
        // BY, GBY is Off. N reverses the result, so T in N|T becomes Off.
        const char* T;
        const char* D;
        const char* S;
        Values deal;
        // Besides On and Off a row can give K=, as CheckIf2 does for a lease when no field is
        // named, or no pair, as CheckIFDCTempTag does when PlateTagCode is D and not DC.
        QString expected;
    } cases[] = {
        {"CheckBox", "", "PlateTagCode", "N|T", {{"PlateTagCode", "t"}}, "K=On"},
        {"CheckBox", "N", "PlateTagCode", "N|T", {{"PlateTagCode", "T"}}, "K=Off"},
        {"CheckBox", "", "", "N|T", {{"PlateTagCode", "T"}}, ""},
        {"CheckBox", "BayPlateSeries", "Plate", "BY", {{"Plate", "1BY234"}}, "K=On"},
        {"CheckBox", "BayPlateSeries", "Plate", "BY", {{"Plate", "GBY"}}, "K=Off"},
        {"CheckBox", "AgriPlateSeries", "Plate", "GA", {{"Plate", "1GA234"}}, "K=On"},
        {"CheckBox", "IfCompTitleTradeVehInfo", "Plate", "X", {}, "K="},
        {"CheckIf2", "", "Own2Type", "I", {{"OwnNames", "2"}, {"Own2Type", "I"}}, "K=On"},
        {"CheckIf2", "", "Own2Type", "I", {{"OwnNames", "1"}, {"Own2Type", "I"}}, "K=Off"},
        {"CheckIf2", "", "", "I", {{"Own1Type", "L"}, {"LeaseNames", "2"}}, "K="},
        {"CheckIfLiens", "", "", "", {{"LienNames", "1"}}, "K=On"},
        {"CheckIfLiens", "", "", "", {{"LienNames", "N"}}, "K=Off"},
        {"CheckIfLiens", "N", "", "", {{"LienNames", "N"}}, "K=On"},
        {"CheckIfSet", "", "VINOverride", "", {{"VINOverride", "Y"}}, "K=On"},
        {"CheckIfSet", "", "VINOverride", "", {}, "K=Off"},
        {"CheckPasngr", "", "", "", {{"VehBody", "4D"}}, "K=On"},
        {"CheckPasngr", "N", "", "", {{"VehBody", "4D"}}, "K=Off"},
        {"CheckIfExempt", "", "", "", {{"TradeBody", "4D"}}, "K=On"},
        {"CheckIFDCTempTag", "PlateTagCode", "Plate", "T1|T2", {{"PlateTagCode", "DC"}, {"Plate", "t2"}}, "K=On"},
        {"CheckIFDCTempTag", "PlateTagCode", "Plate", "T1|T2", {{"PlateTagCode", "D"}, {"Plate", "t2"}}, ""},
        {"ParseAnd", "", "Own1LastName", "", {{"Own1LastName", "SMITH/"}}, "K=On"},
        {"ParseAnd", "", "Own1LastName", "", {{"Own1LastName", "SMITH"}}, "K=Off"},
        {"ParseOr", "", "Own1LastName", "", {{"Own1LastName", "OR SMITH"}}, "K=On"},
        {"ParseOr", "", "", "", {{"Own1LastName", "OR SMITH"}}, ""},
        {"IfResident", "", "Own1Type", "Own1ID", {{"Own1Type", "I"}}, "K=Off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 T=%2 D=%3 S=%4").arg(c.code, c.T, c.D, c.S).toStdString());
        EXPECT_EQ(run(oneRow(c.code, c.T, c.D, c.S), c.deal), c.expected);
        EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
    }
    auto decrypt = [](TKVBuilder2& b) {
        // Answers with a text that ends in C# and a number part. Decrypt prints what follows the
        // C#, here ID. IfResident is Off without this handler and On with it for the same deal.
        b.OnDecrypt = [](const QString&, const QString& src, const QString& fld, const QString& ctl) {
            return QStringLiteral("%1.%2.%3 C#ID").arg(src, fld, ctl);
        };
    };
    EXPECT_EQ(run(oneRow("IfResident", "", "Own1Type", "Own1ID"), {{"Own1Type", "I"}}, decrypt), "K=On");
    EXPECT_EQ(run(oneRow("Decrypt", "", "Own1ID", ""), {}, decrypt), "K=ID");
}

// Problems are reported one by one and counted; names from the definition
// never reach SQL unchecked.
TEST_F(KVBuilder, ErrorsAreReportedAndCounted) {
    // The fixture's deal table has no such column; the pair is still given, with an empty value,
    // beside the message.
    EXPECT_EQ(run(oneRow("Normal", "", "VehSitusAddr1", ""), {}), "K=");
    EXPECT_EQ(errors_, QStringList{"No such field: Regt.VehSitusAddr1"});

    // A missing table gives two messages, the database's own and then the field that could not be
    // read from it. When the table exists and only the column is missing, as in the next check,
    // there is one.
    EXPECT_EQ(run(oneRow("Normal", "", "NoTable.Field", ""), {}), "K=");
    EXPECT_EQ(errors_, (QStringList{"Report table DB Exception: \rno such table: NoTable", "No such field: NoTable.Field"}));
    EXPECT_EQ(run(oneRow("Normal", "", "FlRegt2.NoColumn", ""), {}), "K=");
    EXPECT_EQ(errors_, QStringList{"No such field: FlRegt2.NoColumn"});
    EXPECT_EQ(run(oneRow("Normal", "", "FlRegt2.TradeInOdomMileage", ""), {}), "K=012000");

    // With no dealer in QELL1 the value is looked for in the company record, which has no
    // SalesTaxNo column in this test.
    EXPECT_EQ(run(oneRow("CompanyFld", "", "", "T"), {}), "K=");
    EXPECT_EQ(errors_, QStringList{"No such company field: Company.SalesTaxNo"});
    EXPECT_EQ(run(oneRow("Trailer", "", "", ""), {}), "K=");
    EXPECT_EQ(errors_.size(), 2);

    // Prepare succeeds without FlBody; the failure appears only when the row that needs the table
    // is built.
    db::SchemaOps::dropTable(db::Database::atPath(AppPaths->TblsDir), "FlBody");
    EXPECT_EQ(run(oneRow("VehClass", "", "VehBody", ""), {{"VehBody", "4D"}}), "K=");
    EXPECT_EQ(errors_, QStringList{"Report table DB Exception: \rno such table: FlBody"});

    // A table name with SQL in it is refused and the table stays.
    db::Database& company = db::Database::atPath(TCompany::FolderOf(1));
    setDeal({{"Own1LastName", "KEPT"}});
    TPdfInfo bad = info(root_.path() + "/none.rptd");
    bad.QuerySRC = "Regt; drop table Regt";
    // Not done through run, which expects Prepare to succeed.
    TKVBuilder2 builder;
    QStringList messages;
    builder.OnError = [&](const QString& m) { messages << m; };
    db::Query companyQuery, dealQuery;
    EXPECT_FALSE(builder.Prepare(bad, companyQuery, dealQuery));
    EXPECT_EQ(builder.Errors(), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Report table DB Exception: \r")) << messages[0].toStdString();
    EXPECT_TRUE(company.tableExists("Regt"));
    EXPECT_EQ(company.scalar("SELECT Own1LastName FROM Regt").toString(), "KEPT");

    bad = info(root_.path() + "/none.rptd");
    bad.CompanySRC = "NoCompany.DB";
    // A new builder, so that the count starts at zero. It has no OnError handler and still counts
    // the failure.
    TKVBuilder2 second;
    EXPECT_FALSE(second.Prepare(bad, companyQuery, dealQuery));
    EXPECT_EQ(second.Errors(), 1);
}

// Rows are built in order and share the year of the last trade-in decoded. Year1 comes before the
// Make row has decoded the VIN and is empty; Year2 comes after it and prints 2007. Moving the Make
// row changes which of the two gets a value.
TEST_F(KVBuilder, TradeInYearFollowsTheLastTradeInMake) {
    const QByteArray definition = kBuilderHeader +
                                  "G,Year1,,,,,,TradeVehYear,1\n"
                                  "G,Make,,,x,TradeVIN,,TradeVehMake,1\n"
                                  "G,Year2,,,,,,TradeVehYear,1\n";
    // A 2007 Honda Accord: model year character "7".
    EXPECT_EQ(run(definition, {{"TradeVIN", "1HGCM56797A000000"}}), "Year1=\nMake=HONDA\nYear2=2007");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();

    // The return type has to be spelled out: a lambda that only throws would be taken to return
    // void and would not fit a factory of decoders. The exception does not leave Build; make and
    // year stay empty, and one message carries its text.
    EXPECT_EQ(run(definition, {{"TradeVIN", "1HGCM56797A000000"}},
                  [](TKVBuilder2& b) { b.MakeVinDecoder = []() -> std::unique_ptr<TVINExplosion> { throw EDatabaseError("no decoder data"); }; }),
              "Year1=\nMake=\nYear2=");
    EXPECT_EQ(errors_, QStringList{"VIN decoder unavailable: no decoder data"});
}

// A definition using every code once, on one deal, gives the pairs of a
// key=value file written by hand.
TEST_F(KVBuilder, EveryCodeOnceGivesTheHandWrittenPairs) {
    // One deal that feeds the whole of AllCodes.rptd. A value changed here can change pairs in
    // AllCodes.kv, which then has to be edited by hand to match.
    const Values deal{
        {"Own1Type", "I"}, {"OwnNames", "2"}, {"Own1FirstName", "JOHN"}, {"Own1MiddleName", "Q"},
        {"Own1LastName", "PUBLIC"}, {"Own2FirstName", "MARY ANN"}, {"Own2LastName", "PUBLIC"},
        {"Own2Type", "I"}, {"OwnAddress1", "12 ELM ST"}, {"OwnCity", "TOWSON"}, {"OwnState", "MD"},
        {"OwnZIP", "212041234"}, {"OwnCounty", "3"}, {"OwnSupp1", "C#S123456789"}, {"OwnSupp2", "P2000111"},
        {"LienNames", "1"}, {"Lien1LastName", "FIRST BANK/"}, {"VehVIN", "1HGCM82633A004352"},
        {"VehMake", "HOND"}, {"VehBody", "4D"}, {"VehYear", "2003"}, {"VehFuel", "G"}, {"VehOdom", "4521"},
        {"VehOdomStatus", "A"}, {"VehEmptyWeight", "3197"}, {"EmisInspDate", "031524"},
        {"PlateTagCode", "T"}, {"Plate", "1BY2345"}, {"Cost", "2600000"}, {"TradeAmount", "100000"},
        {"TradeVIN", "1HGCM56797A000000"}, {"TradeBody", "4D"}, {"LocalTax", "156000"},
        {"NotaryDate", "20240314"}, {"InsAgentPhone", "4105551234"}, {"VINOverride", "Y"},
        {"Msg1", "0000D 000100000002000000300"},
    };
    const QString dir = testing_support::testDataPath("printing/dmv");
    auto decrypt = [](TKVBuilder2& b) {
        b.OnDecrypt = [](const QString&, const QString&, const QString& fld, const QString&) {
            return fld == "Own1ID" ? QStringLiteral("19700102") : QStringLiteral("S-123");
        };
        // Turns county 3 into its name; without this handler the County row prints the number
        // itself, as SingleValueCodes expects.
        b.OnHelpCounty = [](int n) { return n == 3 ? QStringLiteral("BALTIMORE") : QString::number(n); };
        b.OnBodyClass = [](const QString& v) { return v == "P" ? QStringLiteral("PASSENGER") : v; };
        b.OnAcquired = [](db::Query&, const QString&) { return QStringLiteral("DEALER"); };
    };
    const QString pairs = run(testing_support::readFile(dir + "/AllCodes.rptd"), deal, decrypt);
    // Our deal table has no trailer address: the one row reading it says so.
    EXPECT_EQ(errors_, (QStringList{"No such field: Regt.VehSitusAddr1", "No such field: Regt.VehSitusCity"}));
    // Carriage returns and closing line breaks are dropped so that the way the file was saved does
    // not matter; run has already taken the last break off its own text.
    QString expected = QString::fromUtf8(testing_support::readFile(dir + "/AllCodes.kv"));
    expected.remove('\r');
    while (expected.endsWith('\n'))
        expected.chop(1);
    EXPECT_EQ(pairs, expected);
}

// A site whose tables carry the trailer address, the registration type and
// the company's sales-tax number gets them; over FlRegt2 the trade-in's own
// exemption decides.
TEST_F(KVBuilder, WidenedTablesAndTradeInExemption) {
    // Two databases: Regt lies in company 1's folder, Company in the data directory. The new
    // columns have to exist before setDeal writes to them.
    db::Database& company = db::Database::atPath(TCompany::FolderOf(1));
    db::Database& data = db::Database::atPath(AppPaths->DataDir);
    db::SchemaOps::addColumn(company, "Regt", "VehSitusAddr1", "TEXT");
    db::SchemaOps::addColumn(company, "Regt", "VehSitusCity", "TEXT");
    db::SchemaOps::addColumn(company, "Regt", "RegtType", "TEXT");
    db::SchemaOps::addColumn(data, "Company", "SalesTaxNo", "TEXT");
    data.execSql("UPDATE Company SET SalesTaxNo = '08-1234567' WHERE QELCode = 'QEL00001'");

    EXPECT_EQ(run(oneRow("Trailer", "", "", ""), {{"VehSitusAddr1", "1 DOCK RD"}, {"VehSitusCity", "BALTIMORE"}}),
              "K=1 DOCK RD BALTIMORE CA");
    EXPECT_EQ(run(oneRow("Trailer", "", "", ""), {{"VehSitusCity", "BALTIMORE"}}), "K=BALTIMORE");
    EXPECT_EQ(run(oneRow("CompanyFld", "", "", "T"), {}), "K=08-1234567");
    EXPECT_EQ(run(oneRow("Normal", "", "RegtType", ""), {{"RegtType", "TR"}}), "K=TR");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();

    // The deal stays empty in these three checks and only the FlRegt2 row changes. It starts with
    // reading 012000, status A and body 4D, which gives ACTUAL. Status X alone makes it exempt,
    // and so does a trailer body, even with the status back at A.
    company.execSql("UPDATE FlRegt2 SET TradeInOdomExempt = 'X'");
    EXPECT_EQ(run(oneRow("SttNotXmpt2", "", "", "ACTUAL"), {}), "K=");
    company.execSql("UPDATE FlRegt2 SET TradeInOdomExempt = 'A', TradeInBody = 'TRL'");
    EXPECT_EQ(run(oneRow("SttNotXmpt2", "", "", "ACTUAL"), {}), "K=");
    company.execSql("DELETE FROM FlRegt2");
    EXPECT_EQ(run(oneRow("SttNotXmpt2", "", "", "ACTUAL"), {}), "K=") << "no trade-in row: no reading, exempt";
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// The prepare events see each query with its SQL set and not yet open; a
// definition that vanished before the build gives no pairs and says so.
TEST_F(KVBuilder, PrepareEventsAndAMissingDefinition) {
    setDeal({{"Own1LastName", "PUBLIC"}});
    TKVBuilder2 builder;
    QStringList seen;
    builder.OnPrepCompany = [&](db::Query& q) {
        // active() is false until the query is opened and prints as 0. Key is already bound at
        // this point, so a handler can read it.
        seen << QString("company %1 %2").arg(q.active()).arg(q.param("Key").toString());
    };
    builder.OnPrepReport = [&](db::Query& q) {
        seen << QString("deal %1 %2").arg(q.active()).arg(q.param("Key").toString());
    };
    db::Query companyQuery, dealQuery;
    const QString missing = root_.path() + "/gone.rptd";
    // Prepare succeeds without the definition file; its absence is noticed in Build.
    ASSERT_TRUE(builder.Prepare(info(missing), companyQuery, dealQuery));
    EXPECT_EQ(seen, (QStringList{"company 0 QEL00001", "deal 0 00000001"}));
    EXPECT_EQ(dealQuery["Own1LastName"].asString(), "PUBLIC");
    EXPECT_EQ(companyQuery["Name1"].asString(), "First Motors");

    TKVList list;
    // An old pair shows that Build empties the list even when it has nothing to put in.
    list.Add("stale", "pair");
    builder.Build(list);
    EXPECT_EQ(list.Count(), 0);
    // A missing definition is told to the user and not counted as an error.
    EXPECT_EQ(builder.Errors(), 0);
    EXPECT_EQ(ui_->texts(), QStringList{"No such file: " + missing});
}

// The builder's error texts as the clerk is told them.
TEST(KVBuilderCauses, PlainWords) {
    // A missing table or field is named on its own, whichever prefix stood before it. Another
    // database error keeps its text in brackets after the table's name, and a text of no known
    // form passes through unchanged.
    const std::pair<QString, QString> cases[] = {
        {"Report table DB Exception: \rno such table: FlBody", "the table FlBody is not installed"},
        {"State table DB Exception: \rno such table: FlStateCds", "the table FlStateCds is not installed"},
        {"No such field: Regt.VehFoo", "the field Regt.VehFoo is missing"},
        {"No such company field: Company.SalesTaxNo", "the field Company.SalesTaxNo is missing"},
        {"Company table DB Exception: \rdatabase is locked", "the company table could not be read (database is locked)"},
        {"VIN decoder unavailable", "VIN decoder unavailable"},
    };
    for (const auto& [error, plain] : cases)
        EXPECT_EQ(TKVBuilder2::PlainCause(error), plain) << error.toStdString();
}
