/*
 * Builds deals for the printing tests, stores them in the company tables Regt and Regt2, and turns
 * them into previews that a test can inspect. DealBuilder collects column values on top of a
 * default deal; its setters return the builder so that calls can be chained, and nothing reaches a
 * table before insert. DealFixture prepares printers, printouts and the report hub and takes them
 * down in TearDown. previewDeal joins both halves: it empties the two tables, inserts the deal,
 * points the hub's query at it and returns the report that was shown.
 */
#include "tests/printing/DealFixture.h"

#include "entry/model/rules/DealRules.h"
#include "printing/PrintoutRegistry.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/dealdocuments/TqrRegCert2011.h"

namespace dealfixture {

const QStringList& PlateTagCodes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. BodyRows and AmountColumns work the same way.
    static const QStringList codes = {"N", "NR", "T", "TX", "W", "R", "SR", "SW",
                                      "ST", "D", "L", "LD", "UN", "X", "XI", "XU"};
    return codes;
}

const QList<QPair<QString, QString>>& BodyRows() {
    // Each pair is a POLK code and its DMV code, which SetUp writes to the Body table. The default
    // deal and FullDeal both have the body SED, so their lookup finds 4D; a test with another body
    // needs a pair here.
    static const QList<QPair<QString, QString>> rows = {{"SED", "4D"}, {"AMB", "AU"}, {"PKP", "PK"}};
    return rows;
}

const QStringList& DealBuilder::AmountColumns() {
    // amounts writes to these names directly, without the search that set makes, so they must be
    // spelled exactly as in the constructor's list.
    static const QStringList columns = {"LocalTax", "Fee2", "Fee3", "Fee4", "Fee5", "LienFee", "TransferFee",
                                        "RegFee", "EFTAmount", "RegCertFee"};
    return columns;
}

// Give the control number here and not through set: insert takes the Regt2 key from control_,
// which set does not change, and the two rows of a deal would no longer share a number.
DealBuilder::DealBuilder(const QString& control) : control_(control) {
    // The default is a deal with one individual owner and no lease. All values are text: dates are
    // written as yyyymmdd and amounts as digits without a decimal point. A column named here with
    // "" is written as an empty text, while a column that is not named is not touched by insert.
    values_ = {
        {"Control", control},
        {"TransType", "T"},
        {"TransactionStatus", "P"},
        {"PlateTagCode", "N"},
        {"Own1Type", "I"},
        {"OwnNames", "1"},
        {"Own1FirstName", "JOHN"},
        {"Own1MiddleName", "Q"},
        {"Own1LastName", "SMITH"},
        {"OwnAddress1", "100 MAIN ST"},
        {"OwnCity", "ANNAPOLIS"},
        {"OwnState", "MD"},
        {"OwnZIP", "21401"},
        {"OwnSupp1", "S530123456789"},
        {"OwnSupp2", ""},
        {"OwnSurvivor", ""},
        {"Plate", "2AB1234"},
        {"PlateType", "PA"},
        {"PlateIssueDate", "20250115"},
        {"PlateExpDate", "20270131"},
        {"MultiExpDate", "20250630"},
        {"Lien1FirstName", "1234567"},
        {"Unsticker", ""},
        {"TitleNum", "12345678"},
        {"VehVIN", "1HGCM82633A004352"},
        {"VehMake", "HONDA"},
        {"VehYear", "2003"},
        {"VehBody", "SED"},
        {"VehColor", "BLK"},
        {"VehGrossWeight", "3700"},
        {"VehGrossCombWeight", ""},
        {"VehicleClass", "A"},
        {"VehTransmissionType", ""},
        {"InsCo", "STATE FARM"},
        {"InsPolicy", "POL123456"},
        {"InsAgent", "A AGENT"},
        {"Lien1Code", "L0042"},
        {"Lien1LastName", "FIRST NATIONAL BANK OF MARYLAND"},
        {"NotaryDate", "20250114"},
        {"QELRef", "QR000123"},
        {"Dealer", "12345"},
        {"TradeTitle", "77"},
        {"TradeMake", "9XY8765"},
        {"UserID", "CLERK"},
        {"RepDecal", "STK100"},
        {"DisabledCode", "1"},
        {"LocalTax", "150000"},
        {"Fee2", "2500"},
        {"Fee3", "10000"},
        {"Fee4", "1700"},
        {"Fee5", "0"},
        {"LienFee", "2000"},
        {"TransferFee", "1000"},
        {"RegFee", "18700"},
        {"EFTAmount", "183900"},
        {"RegCertFee", "18750"},
        {"Msg2", "ACCEPTED"},
        {"TradeBody", ""},
    };
}

DealBuilder& DealBuilder::set(const QString& column, const QString& value) {
    // Columns match without regard to case, as the table's do.
    for (auto it = values_.begin(); it != values_.end(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0) {
            // The spelling already in the map is kept and only the value changes. FullDeal sets
            // "UserId", for example, and this replaces the value of "UserID". Two entries for one
            // column would make insert write it twice, and the map's order would decide which
            // value stays.
            it.value() = value;
            return *this;
        }
    // A column that is new to the deal is added under the spelling given here, and later calls
    // find it in any case.
    values_[column] = value;
    return *this;
}

DealBuilder& DealBuilder::individual(const QString& first, const QString& middle, const QString& last) {
    // Changes the first owner only. OwnNames and the second owner's columns stay, so a co-owner
    // set earlier remains in the deal.
    return set("Own1Type", "I").set("Own1FirstName", first).set("Own1MiddleName", middle).set("Own1LastName", last);
}

DealBuilder& DealBuilder::coOwner(const QString& first, const QString& middle, const QString& last) {
    // OwnNames goes to 2 together with the names, since the default deal says 1. Own2Type is not
    // set here; a test that needs it sets it separately.
    return set("OwnNames", "2").set("Own2FirstName", first).set("Own2MiddleName", middle).set("Own2LastName", last);
}

DealBuilder& DealBuilder::ownerAsTyped(const QString& firstAndMiddle, const QString& last) {
    // DealRules makes the split, so the deal holds the names as that rule cuts them, and a change
    // to the rule changes the stored names here too. Use individual to store exact parts instead.
    const auto [first, middle] = DealRules::SplitFirstMiddle(firstAndMiddle);
    return individual(first, middle, last);
}

DealBuilder& DealBuilder::coOwnerAsTyped(const QString& firstAndMiddle, const QString& last) {
    const auto [first, middle] = DealRules::SplitFirstMiddle(firstAndMiddle);
    return coOwner(first, middle, last);
}

DealBuilder& DealBuilder::business(const QString& name, const QString& secondName) {
    // The business name goes into the last-name column. The first and middle names have to be
    // emptied, or the default JOHN and Q would stay in front of it. OwnNames is left alone even
    // when there is a second name.
    return set("Own1Type", "C").set("Own1FirstName", "").set("Own1MiddleName", "").set("Own1LastName", name)
        .set("Own2LastName", secondName);
}

DealBuilder& DealBuilder::lease(const QString& leaseName, const QString& address) {
    // City, state and ZIP follow the address: with an address they become WILMINGTON, DE and
    // 19801, and with an empty one they are empty too, so the deal never holds half a lease
    // address. The owner's name columns keep their values.
    return set("Own1Type", "L").set("LeaseName", leaseName).set("LeaseAddress", address)
        .set("LeaseCity", address.isEmpty() ? "" : "WILMINGTON").set("LeaseState", address.isEmpty() ? "" : "DE")
        .set("LeaseZIP", address.isEmpty() ? "" : "19801").set("Lease1Id", "LS99");
}

DealBuilder& DealBuilder::amounts(const QString& text) {
    // Puts the same text into all ten amount columns, so a test can try one form of amount, such
    // as an empty or a very long one, everywhere at once.
    for (const QString& c : AmountColumns())
        values_[c] = text;
    return *this;
}

DealBuilder& DealBuilder::regt2(const QString& plateType, const QString& oldPlateType) {
    // Kept outside values_ because Regt has a PlateType column of its own. Setting PlateType
    // through set changes the Regt row only, and this call changes the Regt2 row only.
    plateType_ = plateType;
    oldPlateType_ = oldPlateType;
    return *this;
}

// Adds one row to Regt and one to Regt2. The builder is not changed, so it can be altered and
// inserted again. Nothing is deleted first; previewDeal empties the tables itself before it calls
// this.
void DealBuilder::insert() const {
    db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    regt.open();
    regt.append();
    // Every value is handed over as text, and converting it to the column's type is left to the
    // field.
    for (auto it = values_.cbegin(); it != values_.cend(); ++it)
        regt[it.key()].setAsString(it.value());
    regt.post();
    db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
    regt2.open();
    regt2.append();
    // The Regt2 row is written even if regt2 was never called, and then holds the initial plate
    // types. Control is what links it to the Regt row.
    regt2["Control"].setAsString(control_);
    regt2["PlateType"].setAsString(plateType_);
    regt2["OldPlateType"].setAsString(oldPlateType_);
    regt2.post();
}


// A deal with far more columns filled than the default one. It starts from the constructor's
// values and overrides them, so a column missing from the list below keeps its default. Control is
// not in the list and stays as passed in.
DealBuilder FullDeal(const QString& control) {
    DealBuilder deal(control);
    // The owners' first, middle and last names are left out on purpose of the order below: they
    // are set after the loop, through the same split that ownerAsTyped uses.
    static const std::pair<const char*, const char*> columns[] = {
        {"CompanyCode", "QEL00001"},
        {"TransactionStatus", "T"},
        {"StateCode", "MD02"},
        {"RequestCode", "RQ000417"},
        {"UserId", "CLERK"},
        {"Password", "PW7734"},
        {"TransType", "REGT"},
        {"TransStat", "0"},
        {"DMVDate", "20261214"},
        {"TitleNum", "MD26104857"},
        {"QELRef", "QR0000123456789"},
        {"EFTDate", "20261215"},
        {"EFTAmount", "183900"},
        {"MultiDate", "20"},
        {"RegCertFee", "18750"},
        {"QelLevel", "2"},
        {"MsgInd", "MANM"},
        {"UnUsed", "Y"},
        {"OwnNames", "2"},
        {"Own1Type", "I"},
        {"Own1ID", "19760412"},
        {"Own2Type", "I"},
        {"Own2ID", "19790530"},
        {"OwnConnect", "A"},
        {"OwnSurvivor", "J"},
        {"OwnCheck", "Y"},
        {"OwnAddress1", "12345 OLD NATIONAL PIKE APT 2B"},
        {"OwnAddress2", "REAR BUILDING SUITE 400"},
        {"OwnCity", "CHESAPEAKE BEACH"},
        {"OwnState", "MD"},
        {"OwnZIP", "207321234"},
        {"OwnCounty", "CALVERT"},
        {"OwnExempt", "N"},
        {"OwnSupp1", "J520184736291"},
        {"OwnSupp2", "M362811093385"},
        {"OwnChg1", "A"},
        {"OwnChg2", "N"},
        {"OwnMailCity", "CALVERT COUNTY"},
        {"OwnDwellAddr1", "8716 BAYSIDE ROAD"},
        {"OwnDwellAddr2", "UNIT 3"},
        {"OwnDwellCity", "NORTH BEACH"},
        {"OwnDwellState", "MD"},
        {"OwnDwellZIP", "207141120"},
        {"OwnA1MiddleName", "W"},
        {"OwnA1Suffix", "JR"},
        {"OwnA2MiddleName", "SR/SON/19520301"},
        {"OwnA2Suffix", "T4471902"},
        {"OwnLocAddress1", "4410 SOLOMONS ISLAND RD"},
        {"OwnLocAddress2", "LOT 7"},
        {"OwnLocCity", "HUNTINGTOWN"},
        {"OwnLocState", "MD"},
        {"OwnLocZIP", "20639"},
        {"OwnLocCounty", "CALVERT"},
        {"Own1TimeAddress1", "ROBERT"},
        {"Own1TimeAddress2", "FITZGERALD-HALE"},
        {"Own1TimeCity", "TR26121401"},
        {"Own1TimeState", "VA"},
        {"Own1TimeZIP", "DE"},
        {"Own1Sex", "M"},
        {"Own2Sex", "F"},
        {"Own1Character", "S4471"},
        {"Own2Character", "20261214"},
        {"LienNames", "2"},
        {"Lien1FirstName", "7731204"},
        {"Lien1MiddleName", "B"},
        {"Lien1LastName", "CHESAPEAKE BAY FEDERAL EMPLOYEES CREDIT UNION"},
        {"Lien1Address", "1 BANK PLAZA FLOOR 12"},
        {"Lien1City", "BALTIMORE"},
        {"Lien1State", "MD"},
        {"Lien1ZIP", "212011040"},
        {"Lien1Date", "20261201"},
        {"Lien2FirstName", "LIEN2FN"},
        {"Lien2MiddleName", "C"},
        {"Lien2LastName", "ABERDEEN PROVING GROUND FEDERAL CREDIT UNION"},
        {"Lien2Address", "1 FINANCE WAY"},
        {"Lien2City", "ABERDEEN"},
        {"Lien2State", "MD"},
        {"Lien2ZIP", "21001"},
        {"Lien2Date", "20261202"},
        {"Lien1Code", "L004217"},
        {"Lien1Amount", "2450000"},
        {"Lien2Code", "L009931"},
        {"Lien2Amount", "350000"},
        {"Lien1Id", "52-1034567"},
        {"LienA1MiddleName", "PR0042917"},
        {"Lien1Chg", "N"},
        {"LienCheck", "Y"},
        {"Lien2Id", "52-7654321"},
        {"LienA2MiddleName", "PR0042918"},
        {"Lien2Chg", "N"},
        {"Lien1Supp", "LS1"},
        {"Lien2Supp", "LS2"},
        {"LeaseName", "ALLY BANK LEASE TRUST OF MARYLAND SERVICING"},
        {"LeaseAddress", "200 RENAISSANCE CENTER"},
        {"LeaseCity", "DETROIT"},
        {"LeaseState", "MI"},
        {"LeaseZIP", "482430001"},
        {"LeaseCounty", "WAYNE"},
        {"LeaseNameType", "C"},
        {"LeaseFirstName", "Z12345678901"},
        {"LeaseMiddleName", "19850102"},
        {"LeaseMail", "Y"},
        {"InsCo", "PROGRESSIVE AMERICAN INSURANCE"},
        {"InsPolicy", "MD-4471-220-0039"},
        {"InsEffDate", "20261210"},
        {"InsExpDate", "20270610"},
        {"InsAgent", "PAT R HOLLOWAY"},
        {"InsAgentNo", "RC00471"},
        {"InsAgentPhone", "4105550147"},
        {"InsCode", "25178"},
        {"InsType", "Y"},
        {"LeaseNames", "C"},
        {"LeaseChg1", "N"},
        {"LeaseChg2", "U"},
        {"Lease1Id", "L55667788"},
        {"Lease1MiddleName", "DCID90417"},
        {"LeaseSupp1", "LSUP1"},
        {"Lease2NameType", "1"},
        {"Lease2Id", "L99887766"},
        {"LeaseSupp2", "LSUP2"},
        {"Lease2Name", "LEASE TWO NAME"},
        {"Lease2FirstName", "TAYLOR"},
        {"Lease2MiddleName", "QUINN"},
        {"Lease2DOB", "19840722"},
        {"LeaseMailAddress", "PO BOX 380901"},
        {"LeaseMailCity", "BLOOMINGTON"},
        {"LeaseMailState", "MD"},
        {"LeaseMailZIP", "55438"},
        {"LeaseCheck", "0"},
        {"Lease1Sex", "X"},
        {"Lease1Character", "LC1"},
        {"Lease2Sex", "1"},
        {"Lease2Character", "BLKRED"},
        {"VehicleStatus", "U"},
        {"Dealer", "12345"},
        {"Cost", "3249900"},
        {"Tax", "194994"},
        {"VehicleClass", "A"},
        {"TradePlateType", "PAS"},
        {"TradeMake", "9XY8765"},
        {"TradeVIN", "2T1BR32E54C123456"},
        {"TradeYear", "04"},
        {"TradeBody", "20191105/SED"},
        {"TradeCond", "G"},
        {"TradeTitle", "MD19034512"},
        {"TradeOdom", "148210"},
        {"TradeAmount", "500000"},
        {"ExemptCode", "NE"},
        {"ExemptNumber", "EX4471"},
        {"TradeModel", "COROLLA"},
        {"Dealer2", "67890"},
        {"Warranty", "B1"},
        {"LuxuryTax", "0"},
        {"DockTax", "0"},
        {"LocalTax", "150000"},
        {"ExtraTax", "135.00"},
        {"TradeToName", "TRADE PARTNER MOTORS"},
        {"Certificate", "CERT-2026-0417"},
        {"VehType", "A"},
        {"VehMake", "HONDA"},
        {"VehBody", "SED"},
        {"VehYear", "2026"},
        {"VehVIN", "1HGCY1F34RA004352"},
        {"VehEmptyWeight", "3212"},
        {"VehGrossWeight", "3850"},
        {"VehFuel", "G"},
        {"VehAxle", "2"},
        {"VehOdom", "000012"},
        {"VehOdomStatus", "A"},
        {"VehPrevTitleNum", "VA"},
        {"VehPrevTitleDate", "20250603"},
        {"VINOverride", "N"},
        {"OutOfStateTitle", "VA88120034"},
        {"VehCond", "N"},
        {"MotorHomeChassis", "STK26-0417"},
        {"MotorHomeBody", "MHB"},
        {"VehGVW", "4500"},
        {"VehGrossCombWeight", "5100"},
        {"VehWeightOverride", "N"},
        {"EmisInspInd", "Y"},
        {"EmisInspDate", "20261208"},
        {"EmisTestType", "N"},
        {"EmisStationNum", "ST0042"},
        {"VehRecallInd", "N"},
        {"EmisInsExpDate", "20281208"},
        {"EmisOdom", "000010"},
        {"SafetyInspCode", "1.5L"},
        {"SafetyInspDate", "20261205"},
        {"VehModel", "ACCORD"},
        {"VehCylinders", "4"},
        {"VehColor", "BLK"},
        {"VehDoors", "4"},
        {"VehTransmissionType", "A"},
        {"EmissionsDoc", "CUST-88120"},
        {"PlateIssueDate", "20261214"},
        {"PlateExpDate", "20281231"},
        {"PlateTagCode", "N"},
        {"PlateEmissionCode", "N"},
        {"Plate", "2DX4817"},
        {"PlateReserved", "1RSV234"},
        {"Unsticker", "U9901"},
        {"Sticker", "S7731204"},
        {"PrevVehEmptyWeight", "3100"},
        {"PrevVehGrossWeight", "3600"},
        {"TitleFee", "100"},
        {"RegFee", "18700"},
        {"RegMonths", "24"},
        {"PlateType", "PAS"},
        {"MultiExpDate", "20281231"},
        {"TransferFee", "1000"},
        {"LienFee", "2000"},
        {"DisabledCode", "1"},
        {"RetiredCode", "R1"},
        {"NotaryDate", "20261212"},
        {"RepPlateType", "PAS"},
        {"RepPlate", "2DX4816"},
        {"RepDecal", "STK26-0417"},
        {"Fee1", "500"},
        {"Fee2", "2500"},
        {"Fee3", "10000"},
        {"Fee4", "1700"},
        {"Fee5", "300"},
        {"Fee6", "0"},
        {"Msg1", "0000D00150000000250001475001000002000010000000000300000000000001839000183400"},
        {"Msg2", "TRANSACTION ACCEPTED - TITLE MD26104857"},
        {"Msg3", "PLATE 2DX4817 ISSUED TO THE OWNER"},
        {"Msg4", "STICKER 7731204 ISSUED"},
        {"Msg5", "REGISTRATION EXPIRES 12/31/2028"},
        {"Msg6", "FIRST LIEN RECORDED"},
        {"Msg7", "SECOND LIEN RECORDED"},
        {"Msg8", "INSURANCE VERIFIED"},
        {"Msg9", "EMISSIONS COMPLIANT"},
        {"Msg10", "END OF HOST MESSAGES"},
        {"Section9", "REGCARD|QEL00001_T1.pdf@"},
        {"Mark", "X"},
        {"Version", "26121"},
        {"BatchSeq", "B0000417"},
        {"PlateId", "4417"},
        {"StickerId", "7731"},
        {"UnstickerId", "9901"},
        {"ProcessingDate", "2026-12-14"},
        {"QEL1", "Q1"},
        {"QEL2", "Q2"},
        {"QEL3", "Q3"},
        {"QEL4", "Q4"},
        {"QELL1", "QELL ONE"},
        {"QELL2", "QELL TWO"},
    };
    // Going through set matters here, because some names differ in case from the constructor's,
    // such as UserId and UserID.
    for (const auto& [column, value] : columns)
        deal.set(QString::fromLatin1(column), QString::fromLatin1(value));
    // 22 characters of first and middle name: the stored first name ends
    // inside "WELLINGTON".
    deal.ownerAsTyped("CHRISTOPHER WELLINGTON", "WORTHINGTON-FITZGERALD")
        .coOwnerAsTyped("ALEXANDRA JOSEPHINE", "MONTGOMERY-SINCLAIR");
    // regt2 returns a reference to the local builder, and the return by value copies it before the
    // local one ends. The old plate type PA differs from the new one, PAS, so a printout that
    // mixes them up can be told apart.
    return deal.regt2("PAS", "PA");
}

} // namespace dealfixture

void DealFixture::SetUp() {
    // The base fixture comes first here and last in TearDown, so all the steps between work inside
    // the environment it provides.
    RegFixture::SetUp();
    {
        // The inner block ends this table object before the report hub is created.
        db::Table body(AppPaths->TblsDir, "Body");
        body.open();
        for (const auto& [polk, dmv] : dealfixture::BodyRows()) {
            body.append();
            body["POLKBodyCode"].setAsString(polk);
            body["DMVBodyCode"].setAsString(dmv);
            body.post();
        }
    }
    FreePrinterSettings();
    // Laser is the printer with two trays; the others have one entry each. Tests that choose a
    // printer or tray do so by these names.
    printers_->addPrinter("Office", {{"Auto", 7}});
    printers_->addPrinter("Cards", {{"Manual", 4}});
    printers_->addPrinter("Laser", {{"Tray 1", 1}, {"Tray 2", 257}});
    // The presenter is handed over by address, so previews_ must stay alive until TearDown sets it
    // back to nullptr. Reports shown from now on collect in previews_.shown, where preview looks
    // for them.
    rpt::setPreviewPresenter(&previews_);
    // The registrations are not tied to this object and outlast it unless TearDown removes them. A
    // kind added to RegisterAllPrintouts needs a matching removal there.
    RegisterAllPrintouts();
    // The slash is added because this is a folder to which file names are joined. TearDown clears
    // the override again.
    TqrRegCert2011::ArtFolderOverride() = testing_support::testDataPath("printing/art") + "/";
    hub_ = std::make_unique<TdmReport>();
    // Report errors are gathered instead of shown, so a test can check errors_ after printing. The
    // handler keeps a pointer to this fixture, and the hub must therefore not outlive it.
    hub_->OnReportError = [this](const QString& e) { errors_ << e; };
}

void DealFixture::TearDown() {
    // The hub goes first, while the printouts, the presenter and the base environment that it may
    // use still exist.
    hub_.reset();
    for (TReportKind kind : {rkRegCert, rkPullTicket, rkRenewal, rkMVAReceipt})
        TdmReport::UnregisterPrintout(kind);
    // The older registration certificate is registered as a variant of the same kind, so the loop
    // above does not remove it and it needs its own call.
    TdmReport::UnregisterPrintout(rkRegCert, TdmReport::Variant::OlderRegCert);
    TqrRegCert2011::ArtFolderOverride().clear();
    rpt::setPreviewPresenter(nullptr);
    FreePrinterSettings();
    RegFixture::TearDown();
}

void DealFixture::setCompanyType(dealfixture::CompanyType type) {
    // The cast goes by number, so the values of dealfixture::CompanyType must stay equal to those
    // of TCompanyType. Call this before printing, since it changes the active company that reports
    // see.
    ActiveCompany->CompType = static_cast<TCompanyType>(type);
}

void DealFixture::selectDeals(const QString& where) {
    // The query is closed before it gets new text, so rows of an earlier selection are not carried
    // over. It is not opened here.
    hub_->Query.close();
    // The condition is given without the word "where" and goes into the statement unchanged, so
    // text values need their own quotes: Control = '7' selects one deal, and an empty condition
    // selects them all. The order by Control makes the sequence of several deals predictable.
    hub_->Query.setSql(QStringList{"select * from Regt" + (where.isEmpty() ? QString() : " where " + where),
                                   "order by Control"});
    // Set along with the statement because the query above reads from Regt; a test that gives the
    // hub another query has to set this flag to match.
    hub_->QueryReadsRegt = true;
}

rpt::PreparedReport DealFixture::preview(TReportKind kind) {
    const int before = previews_.shown.size();
    hub_->PrintReport(kind, 0);
    // An unchanged count means that this print showed nothing. Then an empty report is returned,
    // not the last one of an earlier call: with two previews before and two after, the second must
    // not pass for the new result. If one print shows several, the last is returned.
    if (previews_.shown.size() == before)
        return {};
    return previews_.shown.last();
}

rpt::PreparedReport DealFixture::previewDeal(TReportKind kind, const dealfixture::DealBuilder& deal) {
    // Both tables are emptied so that the selection without a condition below finds this deal
    // alone. Deals that a test inserted before are lost; to print several together, use insert,
    // selectDeals and preview.
    db::Database::dbCompany().execSql("delete from Regt");
    db::Database::dbCompany().execSql("delete from Regt2");
    deal.insert();
    selectDeals();
    return preview(kind);
}
