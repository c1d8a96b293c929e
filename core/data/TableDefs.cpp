/*
 * Holds the column layouts of the program's tables and turns them into db::TableDef objects. A
 * table id is the index of its row in kRegistry, and the same id picks the layout in fieldsOf and
 * the keys in indexesOf. The build function joins layout, keys and the optional marker column into
 * one definition. The Regt and Inquiry variants share layouts, so several ids can lead to the same
 * array. County.db and ZipCity.db get their definitions through ExtraDefinition, which does not
 * ask the registry. The data is constant, so the functions need no set-up and no order of calls.
 */
#include "core/data/TableDefs.h"

#include <QStringList>
#include <stdexcept>

namespace TableDefs {
namespace {

// One field: name, type letter and width, as the layouts are written:
// A alpha (width), I long integer, S short integer, L logical, D date,
// + autoincrement, M memo (characters kept in the table itself).
struct FieldSpec {
    // Points at a string literal, which lives for the whole run, so copies of a FieldSpec can
    // share it. The order of the rows in a layout is the order of the columns in the definition.
    const char* name;
    // Checked only when a definition is built: typeOf throws on a letter it does not know, so a
    // typing mistake in a layout compiles and shows up at run time.
    char type;
    // Counts characters for A, and for M the characters kept in the table itself. The other
    // letters have a fixed size, and the layouts give them 0.
    short width;
    // The default lets a row be written with three values. Only SeqNo of kAIPostTmpltDef sets it
    // to true, so that is the one column RequiredFields can report.
    bool required = false;
};

// clang-format off
// id 0: 5 fields
const FieldSpec kBody[] = {
    {"POLKBodyCode", 'A', 3}, {"QELBodyCode", 'A', 3}, {"DMVBodyCode", 'A', 3}, {"VehClass", 'A', 10},
    {"DMVBodyDesc", 'A', 40},
};

// id 1: 3 fields
const FieldSpec kBusDays[] = {
    {"DMVDate", 'D', 0}, {"Offset2", 'D', 0}, {"Offset5", 'D', 0},
};

// id 3: 3 fields
const FieldSpec kMake[] = {
    {"DMVMakeCode", 'A', 5}, {"POLKMakeCode", 'A', 5}, {"FullName", 'A', 19},
};

// id 4: 4 fields
const FieldSpec kPlate[] = {
    {"CatCode", 'A', 15}, {"PlateCatDesc", 'A', 50}, {"UseCode", 'A', 4}, {"UseCodeDesc", 'A', 30},
};

// id 5: 2 fields
const FieldSpec kPlateXfr[] = {
    {"PlateTypeCode", 'A', 15}, {"Description", 'A', 40},
};

// id 6: 2 fields
const FieldSpec kProcDays[] = {
    {"DMVDate", 'A', 8}, {"ProcDay", 'I', 0},
};

// id 7: 4 fields
const FieldSpec kVehicleClass[] = {
    {"Id", '+', 0}, {"BodyClass", 'A', 5}, {"VehicleClass", 'A', 5}, {"DMVClassDesc", 'A', 50},
};

// id 8: 4 fields
const FieldSpec kUsetype[] = {
    {"BODYSTYLE", 'A', 4}, {"BODYSTYLEDESC", 'A', 60}, {"USETYPE", 'A', 10}, {"USETYPEDESCRIPTION", 'A', 60},
};

// id 9: 8 fields
const FieldSpec kBodyUseClassWeightMapping[] = {
    {"BodyCode", 'A', 3}, {"BodyDesc", 'A', 40}, {"UseType", 'A', 15}, {"UseTypeDesc", 'A', 50},
    {"VehicleClass", 'A', 5}, {"VehicleClassDesc", 'A', 50}, {"GVWRequired", 'A', 1}, {"GCWRequired", 'A', 1},
};

// id 10: 33 fields
const FieldSpec kCompany[] = {
    {"CompanyId", 'S', 0}, {"Version", 'A', 4}, {"CompType", 'A', 1}, {"QELCode", 'A', 8},
    {"DMVCode", 'A', 9}, {"DMVLicense", 'A', 11}, {"Name1", 'A', 30}, {"Name2", 'A', 30},
    {"Address1", 'A', 30}, {"Address2", 'A', 30}, {"City", 'A', 20}, {"County", 'A', 20}, {"State", 'A', 2},
    {"ZIP", 'A', 12}, {"Contact", 'A', 25}, {"Phone", 'A', 15}, {"PhoneFax", 'A', 15},
    {"PhoneModem", 'A', 15}, {"MaxPrice", 'A', 8}, {"OvernightDone", 'L', 0}, {"UseAutoControl", 'L', 0},
    {"CompS1", 'A', 2}, {"CompS2", 'A', 2}, {"CompS3", 'A', 2}, {"CompS4", 'A', 2}, {"CompS5", 'A', 2},
    {"CompS6", 'A', 2}, {"CompS7", 'A', 2}, {"CompS8", 'A', 2}, {"CompM1", 'A', 20}, {"CompM2", 'A', 20},
    {"CompL1", 'A', 80}, {"CompL2", 'A', 80},
};

// id 11: 4 fields
const FieldSpec kInsco[] = {
    {"Code", 'A', 20}, {"Name", 'A', 30}, {"Favorite", 'A', 1}, {"UserChanged", 'A', 1},
};

// id 12: 10 fields
const FieldSpec kOwner[] = {
    {"Id", '+', 0}, {"CustomerID", 'A', 13}, {"Name", 'A', 45}, {"Address", 'A', 31}, {"City", 'A', 21},
    {"Zip", 'A', 9}, {"State", 'A', 3}, {"County", 'A', 22}, {"ExemptionNumber", 'A', 12},
    {"Continuation", 'A', 45},
};

// id 13: 2 fields
const FieldSpec kDealer[] = {
    {"Name", 'A', 55}, {"Number", 'A', 8},
};

// id 14: 10 fields
const FieldSpec kLien[] = {
    {"ID", '+', 0}, {"Name", 'A', 45}, {"Address", 'A', 30}, {"City", 'A', 20}, {"State", 'A', 2},
    {"Zip", 'A', 9}, {"LienCode", 'A', 6}, {"Private", 'L', 0}, {"Favorite", 'A', 1}, {"UserChanged", 'A', 1},
};

// id 15: 33 fields
const FieldSpec kRlst[] = {
    {"StateCode", 'A', 4}, {"CompanyCode", 'A', 8}, {"RequestCode", 'A', 8}, {"UserID", 'A', 8},
    {"Password", 'A', 8}, {"TransType", 'A', 4}, {"TransStat", 'A', 2}, {"DMVDate", 'A', 8},
    {"TitleNum", 'A', 12}, {"Version", 'A', 5}, {"BatchSeq", 'A', 8}, {"QELRef", 'A', 15},
    {"EFTDate", 'A', 8}, {"EFTAmount", 'A', 8}, {"MultiDate", 'A', 8}, {"RegCertFee", 'A', 15},
    {"QelLevel", 'A', 1}, {"MsgInd", 'A', 4}, {"UnUsed", 'A', 9}, {"ReqTransType", 'A', 1},
    {"FromDate", 'A', 8}, {"ToDate", 'A', 8}, {"ControlBlob", 'M', 1}, {"Msg1", 'A', 80}, {"Msg2", 'A', 80},
    {"Msg3", 'A', 80}, {"Msg4", 'A', 80}, {"Msg5", 'A', 80}, {"Msg6", 'A', 80}, {"Msg7", 'A', 80},
    {"Msg8", 'A', 80}, {"Msg9", 'A', 80}, {"Msg10", 'A', 80},
};

// id 16: 29 fields
const FieldSpec kInvu[] = {
    {"StateCode", 'A', 4}, {"CompanyCode", 'A', 8}, {"RequestCode", 'A', 8}, {"UserID", 'A', 8},
    {"Password", 'A', 8}, {"TransType", 'A', 4}, {"TransStat", 'A', 2}, {"DMVDate", 'A', 8},
    {"TitleNum", 'A', 12}, {"Version", 'A', 5}, {"BatchSeq", 'A', 8}, {"MsgInd", 'A', 4}, {"UnUsed", 'A', 9},
    {"INVUList", 'M', 1}, {"LienSection3", 'A', 1}, {"LeaseSection4", 'A', 1}, {"DealSection5", 'A', 1},
    {"VehicleSection6", 'A', 1}, {"PlateSection7", 'A', 1}, {"Msg1", 'A', 80}, {"Msg2", 'A', 80},
    {"Msg3", 'A', 80}, {"Msg4", 'A', 80}, {"Msg5", 'A', 80}, {"Msg6", 'A', 80}, {"Msg7", 'A', 80},
    {"Msg8", 'A', 80}, {"Msg9", 'A', 80}, {"Msg10", 'A', 80},
};

// id 17: 4 fields
const FieldSpec kInvulist[] = {
    {"InvType", 'A', 5}, {"InvSerial", 'A', 17}, {"InvStatus", 'A', 1}, {"InvReturn", 'A', 1},
};

// id 18: 7 fields
const FieldSpec kIvSelect[] = {
    {"IvSelectIdCode", 'I', 0}, {"IvTagType", 'A', 2}, {"IvTagCode", 'A', 5}, {"IvDescription", 'A', 40},
    {"IvCounty", 'A', 2}, {"IvbeginTemplate", 'A', 20}, {"IvEndTemplate", 'A', 20},
};

// id 19: 3 fields
const FieldSpec kLookup[] = {
    {"TABLENAME", 'A', 10}, {"CODE", 'A', 15}, {"DESCRIPTION", 'A', 50},
};

// id 20: 4 fields
const FieldSpec kOldToNewIVSelectIDMapping[] = {
    {"OldIVSelectId", 'A', 5}, {"OldPlateCode", 'A', 10}, {"NewIVSelectId", 'A', 5},
    {"NewPlateCode", 'A', 10},
};

// id 21: 3 fields
const FieldSpec kCMFDMVMAPPING[] = {
    {"CMF", 'A', 10}, {"Name", 'A', 80}, {"DMVCode", 'A', 10},
};

// id 22: 254 fields
const FieldSpec kDealRecord[] = {
    {"CompanyCode", 'A', 8}, {"Control", 'A', 8}, {"TransactionStatus", 'A', 1}, {"StateCode", 'A', 4},
    {"RequestCode", 'A', 8}, {"UserId", 'A', 8}, {"Password", 'A', 8}, {"TransType", 'A', 4},
    {"TransStat", 'A', 2}, {"DMVDate", 'A', 8}, {"TitleNum", 'A', 12}, {"QELRef", 'A', 15},
    {"EFTDate", 'A', 8}, {"EFTAmount", 'A', 8}, {"MultiDate", 'A', 8}, {"RegCertFee", 'A', 15},
    {"QelLevel", 'A', 1}, {"MsgInd", 'A', 4}, {"UnUsed", 'A', 9}, {"OwnNames", 'A', 1},
    {"Own1FirstName", 'A', 20}, {"Own1MiddleName", 'A', 10}, {"Own1LastName", 'A', 45}, {"Own1Type", 'A', 1},
    {"Own1ID", 'A', 12}, {"Own2FirstName", 'A', 20}, {"Own2MiddleName", 'A', 10}, {"Own2LastName", 'A', 45},
    {"Own2Type", 'A', 1}, {"Own2ID", 'A', 12}, {"OwnConnect", 'A', 1}, {"OwnSurvivor", 'A', 1},
    {"OwnCheck", 'A', 1}, {"OwnAddress1", 'A', 30}, {"OwnAddress2", 'A', 30}, {"OwnCity", 'A', 20},
    {"OwnState", 'A', 2}, {"OwnZIP", 'A', 9}, {"OwnCounty", 'A', 22}, {"OwnExempt", 'A', 1},
    {"OwnSupp1", 'A', 15}, {"OwnSupp2", 'A', 15}, {"OwnChg1", 'A', 1}, {"OwnChg2", 'A', 2},
    {"OwnMailCity", 'A', 22}, {"OwnDwellAddr1", 'A', 30}, {"OwnDwellAddr2", 'A', 30},
    {"OwnDwellCity", 'A', 20}, {"OwnDwellState", 'A', 2}, {"OwnDwellZIP", 'A', 9},
    {"OwnA1MiddleName", 'A', 20}, {"OwnA1Suffix", 'A', 10}, {"OwnA2MiddleName", 'A', 20},
    {"OwnA2Suffix", 'A', 10}, {"OwnLocAddress1", 'A', 30}, {"OwnLocAddress2", 'A', 30},
    {"OwnLocCity", 'A', 20}, {"OwnLocState", 'A', 2}, {"OwnLocZIP", 'A', 9}, {"OwnLocCounty", 'A', 22},
    {"Own1TimeAddress1", 'A', 30}, {"Own1TimeAddress2", 'A', 30}, {"Own1TimeCity", 'A', 20},
    {"Own1TimeState", 'A', 2}, {"Own1TimeZIP", 'A', 9}, {"Own1Sex", 'A', 1}, {"Own2Sex", 'A', 1},
    {"Own1Character", 'A', 10}, {"Own2Character", 'A', 10}, {"LienNames", 'A', 1},
    {"Lien1FirstName", 'A', 20}, {"Lien1MiddleName", 'A', 10}, {"Lien1LastName", 'A', 45},
    {"Lien1Address", 'A', 30}, {"Lien1City", 'A', 20}, {"Lien1State", 'A', 2}, {"Lien1ZIP", 'A', 9},
    {"Lien1Date", 'A', 8}, {"Lien2FirstName", 'A', 20}, {"Lien2MiddleName", 'A', 10},
    {"Lien2LastName", 'A', 45}, {"Lien2Address", 'A', 30}, {"Lien2City", 'A', 20}, {"Lien2State", 'A', 2},
    {"Lien2ZIP", 'A', 9}, {"Lien2Date", 'A', 8}, {"Lien1Code", 'A', 8}, {"Lien1Amount", 'A', 8},
    {"Lien2Code", 'A', 8}, {"Lien2Amount", 'A', 8}, {"Lien1Id", 'A', 15}, {"LienA1MiddleName", 'A', 20},
    {"Lien1Chg", 'A', 1}, {"LienCheck", 'A', 1}, {"Lien2Id", 'A', 15}, {"LienA2MiddleName", 'A', 20},
    {"Lien2Chg", 'A', 1}, {"Lien1Supp", 'A', 15}, {"Lien2Supp", 'A', 15}, {"LeaseName", 'A', 45},
    {"LeaseAddress", 'A', 30}, {"LeaseCity", 'A', 20}, {"LeaseState", 'A', 2}, {"LeaseZIP", 'A', 9},
    {"LeaseCounty", 'A', 22}, {"LeaseNameType", 'A', 1}, {"LeaseFirstName", 'A', 20},
    {"LeaseMiddleName", 'A', 10}, {"LeaseMail", 'A', 4}, {"InsCo", 'A', 30}, {"InsPolicy", 'A', 20},
    {"InsEffDate", 'A', 8}, {"InsExpDate", 'A', 8}, {"InsAgent", 'A', 20}, {"InsAgentNo", 'A', 10},
    {"InsAgentPhone", 'A', 10}, {"InsCode", 'A', 8}, {"InsType", 'A', 1}, {"LeaseNames", 'A', 1},
    {"LeaseChg1", 'A', 1}, {"LeaseChg2", 'A', 1}, {"Lease1Id", 'A', 15}, {"Lease1MiddleName", 'A', 20},
    {"LeaseSupp1", 'A', 15}, {"Lease2NameType", 'A', 1}, {"Lease2Id", 'A', 15}, {"LeaseSupp2", 'A', 15},
    {"Lease2Name", 'A', 45}, {"Lease2FirstName", 'A', 20}, {"Lease2MiddleName", 'A', 20},
    {"Lease2DOB", 'A', 10}, {"LeaseMailAddress", 'A', 30}, {"LeaseMailCity", 'A', 20},
    {"LeaseMailState", 'A', 2}, {"LeaseMailZIP", 'A', 9}, {"LeaseCheck", 'A', 1}, {"Lease1Sex", 'A', 1},
    {"Lease1Character", 'A', 10}, {"Lease2Sex", 'A', 1}, {"Lease2Character", 'A', 10},
    {"VehicleStatus", 'A', 1}, {"Dealer", 'A', 10}, {"Cost", 'A', 8}, {"Tax", 'A', 6},
    {"VehicleClass", 'A', 2}, {"TradePlateType", 'A', 4}, {"TradeMake", 'A', 12}, {"TradeVIN", 'A', 22},
    {"TradeYear", 'A', 2}, {"TradeBody", 'A', 12}, {"TradeCond", 'A', 1}, {"TradeTitle", 'A', 20},
    {"TradeOdom", 'A', 6}, {"TradeAmount", 'A', 8}, {"ExemptCode", 'A', 2}, {"ExemptNumber", 'A', 8},
    {"TradeModel", 'A', 14}, {"Dealer2", 'A', 10}, {"Warranty", 'A', 9}, {"LuxuryTax", 'A', 9},
    {"DockTax", 'A', 9}, {"LocalTax", 'A', 9}, {"ExtraTax", 'A', 9}, {"TradeToName", 'A', 30},
    {"Certificate", 'A', 22}, {"VehType", 'A', 2}, {"VehMake", 'A', 12}, {"VehBody", 'A', 12},
    {"VehYear", 'A', 4}, {"VehVIN", 'A', 30}, {"VehEmptyWeight", 'A', 6}, {"VehGrossWeight", 'A', 6},
    {"VehFuel", 'A', 1}, {"VehAxle", 'A', 2}, {"VehOdom", 'A', 7}, {"VehOdomStatus", 'A', 1},
    {"VehPrevTitleNum", 'A', 12}, {"VehPrevTitleDate", 'A', 8}, {"VINOverride", 'A', 1},
    {"OutOfStateTitle", 'A', 20}, {"VehCond", 'A', 1}, {"MotorHomeChassis", 'A', 12},
    {"MotorHomeBody", 'A', 12}, {"VehGVW", 'A', 6}, {"VehGrossCombWeight", 'A', 6},
    {"VehWeightOverride", 'A', 1}, {"EmisInspInd", 'A', 1}, {"EmisInspDate", 'A', 8},
    {"EmisTestType", 'A', 1}, {"EmisStationNum", 'A', 8}, {"VehRecallInd", 'A', 1},
    {"EmisInsExpDate", 'A', 8}, {"EmisOdom", 'A', 6}, {"SafetyInspCode", 'A', 4}, {"SafetyInspDate", 'A', 8},
    {"VehModel", 'A', 12}, {"VehCylinders", 'A', 2}, {"VehColor", 'A', 5}, {"VehDoors", 'A', 2},
    {"VehTransmissionType", 'A', 1}, {"EmissionsDoc", 'A', 20}, {"PlateIssueDate", 'A', 8},
    {"PlateExpDate", 'A', 8}, {"PlateTagCode", 'A', 2}, {"PlateEmissionCode", 'A', 1}, {"Plate", 'A', 10},
    {"PlateReserved", 'A', 12}, {"Unsticker", 'A', 10}, {"Sticker", 'A', 10}, {"PrevVehEmptyWeight", 'A', 6},
    {"PrevVehGrossWeight", 'A', 6}, {"TitleFee", 'A', 4}, {"RegFee", 'A', 6}, {"RegMonths", 'A', 2},
    {"PlateType", 'A', 5}, {"MultiExpDate", 'A', 8}, {"TransferFee", 'A', 6}, {"LienFee", 'A', 4},
    {"DisabledCode", 'A', 2}, {"RetiredCode", 'A', 2}, {"NotaryDate", 'A', 8}, {"RepPlateType", 'A', 5},
    {"RepPlate", 'A', 10}, {"RepDecal", 'A', 10}, {"Fee1", 'A', 9}, {"Fee2", 'A', 9}, {"Fee3", 'A', 9},
    {"Fee4", 'A', 9}, {"Fee5", 'A', 9}, {"Fee6", 'A', 9}, {"Msg1", 'A', 80}, {"Msg2", 'A', 80},
    {"Msg3", 'A', 80}, {"Msg4", 'A', 80}, {"Msg5", 'A', 80}, {"Msg6", 'A', 80}, {"Msg7", 'A', 80},
    {"Msg8", 'A', 80}, {"Msg9", 'A', 80}, {"Msg10", 'A', 80}, {"Section9", 'M', 1}, {"Mark", 'A', 1},
    {"Version", 'A', 5}, {"BatchSeq", 'A', 8}, {"PlateId", 'I', 0}, {"StickerId", 'I', 0},
    {"UnstickerId", 'I', 0}, {"ProcessingDate", 'D', 0}, {"QEL1", 'A', 8}, {"QEL2", 'A', 8}, {"QEL3", 'A', 8},
    {"QEL4", 'A', 8}, {"QELL1", 'A', 45}, {"QELL2", 'A', 45},
};

// id 23: 17 fields
const FieldSpec kRegt2[] = {
    {"Control", 'A', 8}, {"TradeTitle1", 'A', 30}, {"TradeTitle2", 'A', 30}, {"CertFile", 'A', 80},
    {"PlateType", 'A', 15}, {"OldPlateType", 'A', 15}, {"CSId", 'A', 20}, {"CSIdType", 'A', 1},
    {"CSFName", 'A', 25}, {"CSMName", 'A', 50}, {"CSLName", 'A', 25}, {"CSSuffix", 'A', 6}, {"CSDoB", 'A', 8},
    {"BundleID", 'A', 40}, {"PaymentPlan", 'A', 1}, {"LoanerIdType", 'A', 15}, {"LoanerId", 'A', 30},
};

// id 28: 9 fields
const FieldSpec kBilling[] = {
    {"Id", '+', 0}, {"QELCode", 'A', 8}, {"License", 'A', 11}, {"Type", 'A', 1}, {"Name", 'A', 30},
    {"Address", 'A', 30}, {"City", 'A', 20}, {"State", 'A', 2}, {"ZIP", 'A', 12},
};

// id 29: 254 fields
const FieldSpec kInquiryRecord[] = {
    {"CompCode", 'A', 8}, {"Reference", 'A', 30}, {"StateCode", 'A', 4}, {"ReqCode", 'A', 8},
    {"UserId", 'A', 8}, {"Password", 'A', 8}, {"TranType", 'A', 4}, {"Status", 'A', 2}, {"DMVDate", 'A', 8},
    {"TitleNum", 'A', 12}, {"Version", 'A', 5}, {"BatchSeq", 'A', 8}, {"QELRef", 'A', 15},
    {"ReasonCode", 'A', 2}, {"LicenseReq", 'A', 10}, {"TitleReq", 'A', 12}, {"MakeReq", 'A', 30},
    {"VINReq", 'A', 30}, {"NameReq", 'A', 45}, {"DealerReq", 'A', 12}, {"PlateReq", 'A', 5},
    {"Request", 'A', 30}, {"Requestor", 'A', 8}, {"Title", 'A', 18}, {"TitleDate", 'A', 8},
    {"TitleChgDate", 'A', 8}, {"License", 'A', 10}, {"LicenseDate", 'A', 8}, {"CurrentFee", 'A', 7},
    {"DealerNum", 'A', 44}, {"Price", 'A', 10}, {"Tax", 'A', 8}, {"Odometer", 'A', 7},
    {"CurOdometer", 'A', 7}, {"PreOdometer", 'A', 7}, {"ModelYear", 'A', 4}, {"MakeBody", 'A', 32},
    {"VIN", 'A', 22}, {"Weight", 'A', 36}, {"Jurisdiction", 'A', 22}, {"Power", 'A', 1}, {"ExpDate", 'A', 8},
    {"Color", 'A', 20}, {"DecalYearNum", 'A', 20}, {"RegClassCode", 'A', 3}, {"VehInsCode", 'A', 8},
    {"EmisCert", 'A', 20}, {"EmisDate", 'A', 8}, {"EmisStatus", 'A', 30}, {"CustomerID", 'A', 12},
    {"CustomerType", 'A', 1}, {"CustomerName", 'A', 45}, {"NumOwners1", 'A', 2}, {"NumLiens1", 'A', 1},
    {"GarageJur1", 'A', 45}, {"TitleNum1", 'A', 10}, {"PlateNum1", 'A', 10}, {"PlateType1", 'A', 15},
    {"ExpireDate1", 'A', 8}, {"ModelYear1", 'A', 4}, {"VehicleMake1", 'A', 20}, {"VehicleBody1", 'A', 12},
    {"VehicleID1", 'A', 22}, {"PlateStatus1", 'A', 13}, {"NumOwners2", 'A', 2}, {"NumLiens2", 'A', 1},
    {"GarageJur2", 'A', 45}, {"TitleNum2", 'A', 10}, {"PlateNum2", 'A', 10}, {"PlateType2", 'A', 15},
    {"ExpireDate2", 'A', 8}, {"ModelYear2", 'A', 4}, {"VehicleMake2", 'A', 20}, {"VehicleBody2", 'A', 12},
    {"VehicleID2", 'A', 22}, {"PlateStatus2", 'A', 13}, {"NumOwners3", 'A', 2}, {"NumLiens3", 'A', 1},
    {"GarageJur3", 'A', 45}, {"TitleNum3", 'A', 10}, {"PlateNum3", 'A', 10}, {"PlateType3", 'A', 15},
    {"ExpireDate3", 'A', 8}, {"ModelYear3", 'A', 4}, {"VehicleMake3", 'A', 20}, {"VehicleBody3", 'A', 12},
    {"VehicleID3", 'A', 22}, {"PlateStatus3", 'A', 13}, {"NumOwners4", 'A', 2}, {"NumLiens4", 'A', 1},
    {"GarageJur4", 'A', 45}, {"TitleNum4", 'A', 10}, {"PlateNum4", 'A', 10}, {"PlateType4", 'A', 15},
    {"ExpireDate4", 'A', 8}, {"ModelYear4", 'A', 4}, {"VehicleMake4", 'A', 20}, {"VehicleBody4", 'A', 12},
    {"VehicleID4", 'A', 22}, {"PlateStatus4", 'A', 13}, {"NumOwners5", 'A', 2}, {"NumLiens5", 'A', 1},
    {"GarageJur5", 'A', 45}, {"TitleNum5", 'A', 10}, {"PlateNum5", 'A', 10}, {"PlateType5", 'A', 15},
    {"ExpireDate5", 'A', 8}, {"ModelYear5", 'A', 4}, {"VehicleMake5", 'A', 20}, {"VehicleBody5", 'A', 12},
    {"VehicleID5", 'A', 22}, {"PlateStatus5", 'A', 13}, {"NumOwners6", 'A', 2}, {"NumLiens6", 'A', 1},
    {"GarageJur6", 'A', 45}, {"TitleNum6", 'A', 10}, {"PlateNum6", 'A', 10}, {"PlateType6", 'A', 15},
    {"ExpireDate6", 'A', 8}, {"ModelYear6", 'A', 4}, {"VehicleMake6", 'A', 20}, {"VehicleBody6", 'A', 12},
    {"VehicleID6", 'A', 22}, {"PlateStatus6", 'A', 13}, {"NumOwners7", 'A', 2}, {"NumLiens7", 'A', 1},
    {"GarageJur7", 'A', 45}, {"TitleNum7", 'A', 10}, {"PlateNum7", 'A', 10}, {"PlateType7", 'A', 15},
    {"ExpireDate7", 'A', 8}, {"ModelYear7", 'A', 4}, {"VehicleMake7", 'A', 20}, {"VehicleBody7", 'A', 12},
    {"VehicleID7", 'A', 22}, {"PlateStatus7", 'A', 13}, {"NumOwners8", 'A', 2}, {"NumLiens8", 'A', 1},
    {"GarageJur8", 'A', 45}, {"TitleNum8", 'A', 10}, {"PlateNum8", 'A', 10}, {"PlateType8", 'A', 15},
    {"ExpireDate8", 'A', 8}, {"ModelYear8", 'A', 4}, {"VehicleMake8", 'A', 20}, {"VehicleBody8", 'A', 12},
    {"VehicleID8", 'A', 22}, {"PlateStatus8", 'A', 13}, {"NumOwners9", 'A', 2}, {"NumLiens9", 'A', 1},
    {"GarageJur9", 'A', 45}, {"TitleNum9", 'A', 10}, {"PlateNum9", 'A', 10}, {"PlateType9", 'A', 15},
    {"ExpireDate9", 'A', 8}, {"ModelYear9", 'A', 4}, {"VehicleMake9", 'A', 20}, {"VehicleBody9", 'A', 12},
    {"VehicleID9", 'A', 22}, {"PlateStatus9", 'A', 13}, {"NumOwners10", 'A', 2}, {"NumLiens10", 'A', 1},
    {"GarageJur10", 'A', 45}, {"TitleNum10", 'A', 10}, {"PlateNum10", 'A', 10}, {"PlateType10", 'A', 15},
    {"ExpireDate10", 'A', 8}, {"ModelYear10", 'A', 4}, {"VehicleMake10", 'A', 20}, {"VehicleBody10", 'A', 12},
    {"VehicleID10", 'A', 22}, {"PlateStatus10", 'A', 13}, {"OwnDL1", 'A', 15}, {"OwnDL2", 'A', 15},
    {"OwnType1", 'A', 3}, {"OwnType2", 'A', 3}, {"OwnLine1", 'A', 58}, {"OwnLine2", 'A', 45},
    {"OwnLine3", 'A', 45}, {"OwnLine4", 'A', 45}, {"OwnLine5", 'A', 45}, {"Ownership", 'A', 20},
    {"OwnLine6", 'A', 58}, {"OwnLine7", 'A', 45}, {"OwnLine8", 'A', 30}, {"OwnLine9", 'A', 30},
    {"Lien1Date", 'A', 8}, {"Lien1Line1", 'A', 58}, {"Lien1Line2", 'A', 45}, {"Lien1Line3", 'A', 45},
    {"Lien2Date", 'A', 8}, {"Lien2Line1", 'A', 58}, {"Lien2Line2", 'A', 45}, {"Lien2Line3", 'A', 45},
    {"Lien3Date", 'A', 8}, {"Lien3Line1", 'A', 58}, {"Lien3Line2", 'A', 45}, {"Lien3Line3", 'A', 45},
    {"Lien1Status", 'A', 20}, {"Lien2Status", 'A', 20}, {"Lien3Status", 'A', 20}, {"LsrLastName", 'A', 58},
    {"LsrAddress", 'A', 45}, {"LsrCity", 'A', 45}, {"LsrCounty", 'A', 45}, {"LsrCode", 'A', 10},
    {"LsrNameType", 'A', 3}, {"Lien4Date", 'A', 8}, {"Lien4Line1", 'A', 58}, {"Lien4Line2", 'A', 45},
    {"Lien4Line3", 'A', 45}, {"Lien4Status", 'A', 20}, {"Lien1Amt", 'A', 8}, {"Lien2Amt", 'A', 8},
    {"Lien3Amt", 'A', 8}, {"Lien4Amt", 'A', 8}, {"LienAdditional", 'A', 2}, {"InsCode", 'A', 8},
    {"InsName", 'A', 30}, {"InsPolicy", 'A', 20}, {"InsStatus", 'A', 20}, {"Cond1", 'A', 35},
    {"Cond2", 'A', 35}, {"Cond3", 'A', 35}, {"Cond4", 'A', 35}, {"Cond5", 'A', 35}, {"Cond6", 'A', 35},
    {"Cond7", 'A', 35}, {"Cond8", 'A', 35}, {"Cond9", 'A', 35}, {"Cond10", 'A', 35}, {"Msg1", 'A', 80},
    {"Msg2", 'A', 80}, {"Msg3", 'A', 80}, {"Msg4", 'A', 80}, {"Msg5", 'A', 80}, {"Msg6", 'A', 80},
    {"Msg7", 'A', 80}, {"Msg8", 'A', 80}, {"Msg9", 'A', 80}, {"Msg10", 'A', 80}, {"TransferOption", 'A', 1},
    {"Marked", 'A', 1}, {"InqExtra", 'A', 8}, {"QEL1", 'A', 8}, {"QEL2", 'A', 8}, {"QEL3", 'A', 8},
    {"QEL4", 'A', 8}, {"QEL5", 'A', 8}, {"QEL6", 'A', 8}, {"QEL7", 'A', 8}, {"QEL8", 'A', 8},
    {"QELL1", 'A', 45}, {"Section9", 'M', 1},
};

// id 32: 2 fields
const FieldSpec kDefTemplate[] = {
    {"Id", '+', 0}, {"Description", 'A', 100},
};

// id 33: 4 fields
const FieldSpec kDefault[] = {
    {"TemplateId", 'I', 0}, {"TableName", 'A', 12}, {"FieldName", 'A', 25}, {"DefaultValue", 'A', 255},
};

// id 34: 4 fields
const FieldSpec kRegRepeats[] = {
    {"TableName", 'A', 20}, {"FieldName", 'A', 25}, {"FieldCategory", 'I', 0}, {"RepeatValue", 'A', 100},
};

// id 35: 15 fields
const FieldSpec kIvMaster[] = {
    {"MasterIdCode", '+', 0}, {"IvSelectID", 'I', 0}, {"IvDescription", 'A', 40}, {"IvTagType", 'A', 2},
    {"IvTagCode", 'A', 5}, {"IvCounty", 'A', 2}, {"IvSerialLow", 'A', 20}, {"IvSerialHigh", 'A', 20},
    {"IvCount", 'I', 0}, {"IvAvailable", 'I', 0}, {"IvUnassigned", 'I', 0}, {"IvAssigned", 'I', 0},
    {"IvRcvdDate", 'D', 0}, {"IvModDate", 'D', 0}, {"IvClerk", 'A', 8},
};

// id 36: 15 fields
const FieldSpec kIvDetail[] = {
    {"DetailIdCode", '+', 0}, {"IvMasterID", 'I', 0}, {"StationID", 'I', 0}, {"IvSerial", 'A', 20},
    {"IvStat", 'A', 1}, {"IvControlID", 'A', 10}, {"IvPoliceID", 'A', 12}, {"IvReasonCode", 'A', 1},
    {"IvRcvdDate", 'D', 0}, {"IvAssignDate", 'D', 0}, {"IvIssueDate", 'D', 0}, {"IvModDate", 'D', 0},
    {"IvClerk", 'A', 8}, {"IvOrigStat", 'A', 1}, {"OrigStationID", 'I', 0},
};

// id 37: 4 fields
const FieldSpec kStations[] = {
    {"IvStationIdCode", '+', 0}, {"Name", 'A', 35}, {"IvSecurityCode", 'A', 8}, {"IvTerminalId", 'A', 8},
};

// id 38: 13 fields
const FieldSpec kVuroPos[] = {
    {"IvPoNumber", 'I', 0}, {"IvPoOrderDate", 'A', 8}, {"IvTagCode", 'A', 5}, {"IvDescription", 'A', 40},
    {"IvSerialLow", 'A', 20}, {"IvSerialHigh", 'A', 20}, {"IvCount", 'I', 0}, {"IvPrevReceiptCount", 'I', 0},
    {"IvReceiptCount", 'I', 0}, {"IvStatus", 'A', 1}, {"IvForceClose", 'L', 0}, {"IvLineModFlag", 'L', 0},
    {"IvDMVPoNumber", 'I', 0},
};

// id 39: 7 fields
const FieldSpec kVuroPosWip[] = {
    {"IvTagCode", 'A', 5}, {"IvDescription", 'A', 40}, {"IvQtyOnHand", 'I', 0}, {"IvQtyOnOrder", 'I', 0},
    {"IvMinLevel", 'I', 0}, {"IvMaxLevel", 'I', 0}, {"IvCount", 'I', 0},
};

// id 40: 5 fields
const FieldSpec kVuroInvPos[] = {
    {"IvTagCode", 'A', 5}, {"IvDescription", 'A', 40}, {"IvMinLevel", 'I', 0}, {"IvMaxLevel", 'I', 0},
    {"IvStandardPack", 'I', 0},
};

// id 41: 5 fields
const FieldSpec kVuroPosTmp[] = {
    {"IvTagCode", 'A', 5}, {"IvDescription", 'A', 40}, {"IvSerial", 'A', 20}, {"IvStatus", 'A', 10},
    {"InvReturn", 'A', 1},
};

// id 42: 19 fields
const FieldSpec kVuroInvxlist[] = {
    {"IvTagCode", 'A', 5}, {"IvDescription", 'A', 40}, {"IvSerialLow", 'A', 20}, {"IvSerialHigh", 'A', 20},
    {"IvCount", 'I', 0}, {"IvStatus", 'A', 1}, {"IvReturn", 'A', 1}, {"StationID", 'A', 8},
    {"IvStationName", 'A', 35}, {"Msg1", 'A', 80}, {"Msg2", 'A', 80}, {"Msg3", 'A', 80}, {"Msg4", 'A', 80},
    {"Msg5", 'A', 80}, {"Msg6", 'A', 80}, {"Msg7", 'A', 80}, {"Msg8", 'A', 80}, {"Msg9", 'A', 80},
    {"Msg10", 'A', 80},
};

// id 43: 70 fields
const FieldSpec kInvPoComm[] = {
    {"StateCode", 'A', 4}, {"CompanyCode", 'A', 8}, {"RequestCode", 'A', 8}, {"UserID", 'A', 8},
    {"Password", 'A', 8}, {"TransType", 'A', 4}, {"TransStat", 'A', 2}, {"DMVDate", 'A', 8},
    {"TitleNum", 'A', 12}, {"Version", 'A', 5}, {"BatchSeq", 'A', 8}, {"MsgInd", 'A', 4}, {"UnUsed", 'A', 9},
    {"PO1Status", 'A', 1}, {"PO1", 'A', 8}, {"PO1Date", 'A', 8}, {"PO1Open", 'A', 1}, {"PO2Status", 'A', 1},
    {"PO2", 'A', 8}, {"PO2Date", 'A', 8}, {"PO2Open", 'A', 1}, {"PO3Status", 'A', 1}, {"PO3", 'A', 8},
    {"PO3Date", 'A', 8}, {"PO3Open", 'A', 1}, {"PO4Status", 'A', 1}, {"PO4", 'A', 8}, {"PO4Date", 'A', 8},
    {"PO4Open", 'A', 1}, {"PO5Status", 'A', 1}, {"PO5", 'A', 8}, {"PO5Date", 'A', 8}, {"PO5Open", 'A', 1},
    {"PO6Status", 'A', 1}, {"PO6", 'A', 8}, {"PO6Date", 'A', 8}, {"PO6Open", 'A', 1}, {"PO7Status", 'A', 1},
    {"PO7", 'A', 8}, {"PO7Date", 'A', 8}, {"PO7Open", 'A', 1}, {"PO8Status", 'A', 1}, {"PO8", 'A', 8},
    {"PO8Date", 'A', 8}, {"PO8Open", 'A', 1}, {"PO9Status", 'A', 1}, {"PO9", 'A', 8}, {"PO9Date", 'A', 8},
    {"PO9Open", 'A', 1}, {"PO10Status", 'A', 1}, {"PO10", 'A', 8}, {"PO10Date", 'A', 8}, {"PO10Open", 'A', 1},
    {"INVUList", 'M', 1}, {"LienSection3", 'A', 1}, {"LeaseSection4", 'A', 1}, {"DealSection5", 'A', 1},
    {"VehicleSection6", 'A', 1}, {"PlateSection7", 'A', 1}, {"IvDMVPoNumber", 'I', 0}, {"Msg1", 'A', 80},
    {"Msg2", 'A', 80}, {"Msg3", 'A', 80}, {"Msg4", 'A', 80}, {"Msg5", 'A', 80}, {"Msg6", 'A', 80},
    {"Msg7", 'A', 80}, {"Msg8", 'A', 80}, {"Msg9", 'A', 80}, {"Msg10", 'A', 80},
};

// id 44: 17 fields. The password columns hold sealed texts (SecretCipher), hence their width.
const FieldSpec kAdpAcctgIntrfc[] = {
    {"CMF", 'A', 20}, {"Version", 'I', 0}, {"HostVersion", 'I', 0}, {"Enabled", 'L', 0}, {"UserID", 'A', 20},
    {"LoginName", 'A', 35}, {"LoginPassword", 'A', 120}, {"HostDmsIpAddress", 'A', 35}, {"TimeOut", 'I', 0},
    {"GroupName", 'A', 35}, {"ProductName", 'A', 15}, {"ProductServerName", 'A', 15},
    {"ProductServerPassword", 'A', 200}, {"PortNumber", 'A', 10}, {"PostingOption", 'A', 10},
    {"PostingTrigger", 'A', 1}, {"FileVersion", 'A', 10},
};

// id 45: 19 fields (LoginPassword sealed as in id 44).
const FieldSpec kRrAcctgIntrfc[] = {
    {"CMF", 'A', 20}, {"Version", 'I', 0}, {"HostVersion", 'I', 0}, {"Enabled", 'L', 0},
    {"OrigSysID", 'A', 15}, {"ProcSysID", 'A', 25}, {"LoginName", 'A', 35}, {"LoginPassword", 'A', 120},
    {"HostDmsIpAddress", 'A', 35}, {"PortNumber", 'A', 15}, {"ScriptName", 'A', 35}, {"TimeOut", 'I', 0},
    {"BranchNo", 'A', 15}, {"TransCode", 'A', 15}, {"TransOptType", 'A', 15}, {"ClientID", 'A', 15},
    {"VCFlag", 'A', 10}, {"PostingTrigger", 'A', 10}, {"FileVersion", 'A', 10},
};

// id 46: 16 fields
const FieldSpec kAIPostTmpltDef[] = {
    {"SeqNo", 'I', 0, true}, {"CMF", 'A', 8}, {"Version", 'I', 0}, {"HostVersion", 'I', 0},
    {"ElementType", 'A', 20}, {"DisplayDescription", 'A', 30}, {"RecSourceID", 'I', 0},
    {"RecFieldNo", 'A', 5}, {"StartPos", 'A', 3}, {"EndPos", 'A', 3}, {"DataConversion", 'A', 10},
    {"ConstantText", 'A', 30}, {"Characteristics", 'A', 50}, {"Protected", 'L', 0},
    {"ElementTypeCalc", 'A', 20}, {"FileVersion", 'A', 10},
};

// id 47: 17 fields
const FieldSpec kAIPostTmpltHdr[] = {
    {"CMF", 'A', 8}, {"Version", 'I', 0}, {"HostVersion", 'I', 0}, {"SourceCo", 'I', 0},
    {"ReferNoPrefix", 'I', 0}, {"ReferNo", 'I', 0}, {"ReferNoSuffix", 'I', 0}, {"AcctgDate", 'I', 0},
    {"BankCode", 'I', 0}, {"JournalNo", 'I', 0}, {"VendorNo", 'I', 0}, {"DocType", 'I', 0},
    {"JrnlDescPrefix", 'I', 0}, {"JrnlDesc", 'I', 0}, {"JrnlDescSuffix", 'I', 0}, {"M13Flag", 'I', 0},
    {"FileVersion", 'A', 10},
};

// id 48: 48 fields
const FieldSpec kAIPostTmpltDtl[] = {
    {"CMF", 'A', 8}, {"Version", 'I', 0}, {"HostVersion", 'I', 0}, {"TargetCo", 'I', 0},
    {"AccountNo", 'I', 0}, {"AllocID", 'I', 0}, {"Amount1", 'A', 30}, {"Accrual", 'I', 0}, {"Sign1", 'I', 0},
    {"QualifierField1", 'I', 0}, {"QualifierNot1", 'I', 0}, {"QualifierValue1", 'I', 0},
    {"ControlNo", 'I', 0}, {"ControlNo2", 'I', 0}, {"PostDescPrefix", 'I', 0}, {"PostDesc", 'I', 0},
    {"PostDescSuffix", 'I', 0}, {"Productivity", 'I', 0}, {"StatCount", 'I', 0}, {"Amount2", 'I', 0},
    {"Sign2", 'I', 0}, {"QualifierField2", 'I', 0}, {"QualifierNot2", 'I', 0}, {"QualifierValue2", 'I', 0},
    {"Amount3", 'I', 0}, {"Sign3", 'I', 0}, {"QualifierField3", 'I', 0}, {"QualifierNot3", 'I', 0},
    {"QualifierValue3", 'I', 0}, {"Amount4", 'I', 0}, {"Sign4", 'I', 0}, {"QualifierField4", 'I', 0},
    {"QualifierNot4", 'I', 0}, {"QualifierValue4", 'I', 0}, {"Amount5", 'I', 0}, {"Sign5", 'I', 0},
    {"QualifierField5", 'I', 0}, {"QualifierNot5", 'I', 0}, {"QualifierValue5", 'I', 0}, {"Unused1", 'A', 20},
    {"Unused2", 'A', 20}, {"Unused3", 'A', 20}, {"Unused4", 'A', 20}, {"Unused5", 'A', 20},
    {"Unused6", 'A', 20}, {"Unused7", 'A', 20}, {"Unused8", 'A', 20}, {"FileVersion", 'A', 10},
};

// id 49: 21 fields
const FieldSpec kAIPostStatus[] = {
    {"VoucherSeqDate", 'A', 10}, {"Reference", 'A', 20}, {"SourceCo", 'A', 10}, {"VoucherDate", 'A', 10},
    {"TransactionDate", 'A', 10}, {"TransactionID", 'A', 30}, {"DebitAmount", 'A', 12},
    {"CreditAmount", 'A', 12}, {"Status", 'A', 30}, {"ErrorCount", 'I', 0}, {"ErrorMessage", 'M', 1},
    {"StartWIPRequest", 'M', 240}, {"StartWIPReply", 'M', 240}, {"TransWIPRequest", 'M', 240},
    {"TransWIPReply", 'M', 240}, {"PostWIPRequest", 'M', 240}, {"PostWIPReply", 'M', 240},
    {"ErrorMsgRequest", 'M', 240}, {"ErrorMsgReply", 'M', 240}, {"QELDocRequest", 'M', 240},
    {"QELDocReply", 'M', 240},
};

// County.db and ZipCity.db: read by the program, shipped with it.
const FieldSpec kCounty[] = {
    {"CountyCode", 'A', 2}, {"CountyName", 'A', 22},
};
// Used by ExtraDefinition alone. ZipCity.db has no row in kRegistry, so IdOfName answers -1 for
// it, whereas County.db does have a row, with id 2, but gets its columns from the same side path.
const FieldSpec kZipCity[] = {
    {"ZipCode", 'A', 5}, {"City", 'A', 20}, {"County", 'A', 22}, {"State", 'A', 2},
};

// clang-format on

struct FieldList {
    // Null together with a count of 0 stands for "no layout". Loops run up to count, so the null
    // pointer is never read through. Otherwise it points into one of the constant arrays above,
    // which are never freed.
    const FieldSpec* begin = nullptr;
    // HasDefinition tests this for being above 0. A C++ array cannot have zero elements, so a list
    // made from a real layout always passes the test.
    int count = 0;
};

// Takes the array by reference so that the compiler supplies N. A field added to a layout is
// counted without any other change: list(kPlateXfr) gives a count of 2, and a third row there
// would make it 3. Passing a plain pointer would lose the length and does not compile.
template <std::size_t N> constexpr FieldList list(const FieldSpec (&a)[N]) {
    return FieldList{a, static_cast<int>(N)};
}

// A registry row with 0 in this place has no seed separator, as with Company.db or Regt.db. The
// registry rows that have an update file all name a separator as well.
constexpr char C = ','; // seed separators
// Used by the row of Lien.db alone. With this separator a comma can stand inside a lien holder's
// name or address without ending the field.
constexpr char At = '@';

// The registry: file name, home, seed separator, update file, rebuilt, marker.
const TableInfo kRegistry[TableCount] = {
    {"Body.db", Home::Tbls, C, false, false, true},
    {"BusDays.db", Home::Tbls, C, false, false, true},
    {"County.db", Home::Tbls, 0, false, false, false},
    {"Make.db", Home::Tbls, C, false, false, true},
    {"Plate.db", Home::Tbls, C, false, true, true},
    {"PlateXfr.db", Home::Tbls, C, false, true, true},
    {"ProcDays.db", Home::Tbls, C, false, false, true},
    {"VehicleClass.db", Home::Tbls, C, false, false, true},
    {"Usetype.DB", Home::Tbls, C, true, false, true},
    {"BodyUseClassWeightMapping.db", Home::Tbls, C, false, false, true},
    {"Company.db", Home::Data, 0, false, false, true},
    {"Insco.db", Home::Data, C, true, false, true},
    {"Owner.db", Home::Data, 0, false, false, true},
    {"Dealer.db", Home::Data, 0, false, false, true},
    {"Lien.db", Home::Data, At, true, false, true},
    {"Rlst.db", Home::Data, 0, false, false, true},
    {"Invu.db", Home::Data, 0, false, false, true},
    {"Invulist.db", Home::Data, 0, false, false, true},
    {"IvSelect.db", Home::Data, C, true, false, true},
    {"Lookup.db", Home::Data, C, true, false, true},
    {"OldToNewIVSelectIDMapping.db", Home::Data, C, true, false, true},
    {"CMFDMVMAPPING.db", Home::Data, C, true, false, true},
    {"Regt.db", Home::Company, 0, false, false, true},
    {"Regt2.db", Home::Company, 0, false, false, true},
    {"RegtComm.db", Home::Company, 0, false, false, true},
    {"RegtPurge.db", Home::Company, 0, false, false, true},
    {"RegtCorr.db", Home::Company, 0, false, false, true},
    {"RegtImport.db", Home::Company, 0, false, false, true},
    {"Billing.db", Home::Company, 0, false, false, true},
    {"Inquiry.db", Home::Company, 0, false, false, true},
    {"InquiryReg.db", Home::Company, 0, false, false, true},
    {"InquiryArch.db", Home::Company, 0, false, false, true},
    {"DefTemplate.db", Home::Company, C, false, false, true},
    {"Default.db", Home::Company, C, false, false, true},
    {"RegRepeats.db", Home::Company, C, false, false, true},
    {"IvMaster.db", Home::Company, 0, false, false, true},
    {"IvDetail.db", Home::Company, 0, false, false, true},
    {"Stations.db", Home::Company, C, false, false, true},
    {"VuroPos.db", Home::Company, 0, false, false, true},
    {"VuroPosWip.db", Home::Company, 0, false, false, true},
    {"VuroInvPos.db", Home::Company, 0, false, false, true},
    {"VuroPosTmp.db", Home::Company, 0, false, false, true},
    {"VuroInvxlist.db", Home::Company, 0, false, false, true},
    {"InvPoComm.db", Home::Company, 0, false, false, true},
    {"AdpAcctgIntrfc.db", Home::Company, 0, false, false, false},
    {"RrAcctgIntrfc.db", Home::Company, 0, false, false, false},
    {"AIPostTmpltDef.db", Home::Company, C, false, false, false},
    {"AIPostTmpltHdr.db", Home::Company, 0, false, false, false},
    {"AIPostTmpltDtl.db", Home::Company, 0, false, false, false},
    {"AIPostStatus.db", Home::Company, 0, false, false, false},
};

// Picks the layout for an id. It accepts any number and never throws, which lets HasDefinition and
// RequiredFields use it as a test. A new table needs a row in kRegistry at the index of its id and
// a case here; without the case it counts as a table without a definition.
FieldList fieldsOf(int id) {
    switch (id) {
    case tiBody:
        return list(kBody);
    // DMVDate is a real date column here, while ProcDays stores its DMVDate as text of 8
    // characters. The two cannot be compared without a conversion.
    case tiBusDays:
        return list(kBusDays);
    case tiMake:
        return list(kMake);
    case tiPlate:
        return list(kPlate);
    case tiPlateXfr:
        return list(kPlateXfr);
    case tiProcDays:
        return list(kProcDays);
    // The Id column is an autoincrement one. Since it is also the first column, data meant for
    // BodyClass belongs in the second position, not the first.
    case tiVehicleClass:
        return list(kVehicleClass);
    case tiUsetype:
        return list(kUsetype);
    case tiBodyUseClassWeightMapping:
        return list(kBodyUseClassWeightMapping);
    // This layout holds DMVLicense, QELCode, Name2 and CompType, the names that TRegRecord reads
    // from ActiveCompany when it fills a new deal row.
    case tiCompany:
        return list(kCompany);
    case tiInsco:
        return list(kInsco);
    case tiOwner:
        return list(kOwner);
    case tiDealer:
        return list(kDealer);
    case tiLien:
        return list(kLien);
    // Ten message columns of 80 characters close this layout, and the same ten close Invu,
    // VuroInvxlist and InvPoComm. In the deal and inquiry layouts other columns follow them, so
    // the messages cannot be found there by counting back from the end.
    case tiRlst:
        return list(kRlst);
    case tiInvu:
        return list(kInvu);
    case tiInvulist:
        return list(kInvulist);
    // Here the select id, IvSelectIdCode, is an integer. The mapping table
    // OldToNewIVSelectIDMapping keeps its old and new ids as text of 5 characters, so matching the
    // two needs a conversion.
    case tiIvSelect:
        return list(kIvSelect);
    case tiLookup:
        return list(kLookup);
    case tiOldToNewIVSelectIDMapping:
        return list(kOldToNewIVSelectIDMapping);
    case tiCMFDMVMAPPING:
        return list(kCMFDMVMAPPING);
    // Five tables share one layout, so a row can go from one to another column by column. A change
    // to kDealRecord changes the definition of all five, and files already on disk do not follow
    // by themselves.
    case tiRegt:
    case tiRegtComm:
    case tiRegtPurge:
    case tiRegtCorr:
    case tiRegtImport:
        return list(kDealRecord);
    // Regt2 has a layout of its own and is tied to a deal by Control, which is 8 characters wide
    // in both. PlateType occurs in both layouts too, but with 15 characters here and 5 in the deal
    // record, so a value that fits here may be too long there.
    case tiRegt2:
        return list(kRegt2);
    case tiBilling:
        return list(kBilling);
    // The three inquiry tables share one layout, as the deal tables do. Its names differ from
    // those of the deal record in places: TranType for TransType, CompCode for CompanyCode, Status
    // for TransStat. Code written for one kind of row cannot be pointed at the other without
    // checking each name.
    case tiInquiry:
    case tiInquiryReg:
    case tiInquiryArch:
        return list(kInquiryRecord);
    case tiDefTemplate:
        return list(kDefTemplate);
    // Each row names a target column in FieldName and holds its value as text, whatever the type
    // of that column. ApplyDefaults therefore reads and writes with asString and setAsString.
    // FieldName has room for 25 characters, which limits the column names a default can address.
    case tiDefault:
        return list(kDefault);
    // RepeatValue takes 100 characters, and the widest text column of the deal record has 80, so a
    // saved deal value fits. FieldCategory is an integer; SaveRepeatData walks the values 1 to 6,
    // so rows with another category are left as they are.
    case tiRegRepeats:
        return list(kRegRepeats);
    case tiIvMaster:
        return list(kIvMaster);
    case tiIvDetail:
        return list(kIvDetail);
    case tiStations:
        return list(kStations);
    // IvStatus is a single character here and in VuroInvxlist, but 10 characters wide in
    // VuroPosTmp. A status copied from the temporary table may not fit the other two.
    case tiVuroPos:
        return list(kVuroPos);
    case tiVuroPosWip:
        return list(kVuroPosWip);
    case tiVuroInvPos:
        return list(kVuroInvPos);
    case tiVuroPosTmp:
        return list(kVuroPosTmp);
    // StationID is text of 8 characters in this list, while IvDetail keeps it as an integer.
    case tiVuroInvxlist:
        return list(kVuroInvxlist);
    // Ten groups of four columns, PO1 to PO10, repeat with the same widths: status 1, number 8,
    // date 8, open 1. The names are regular, so code can build them from the group number: group 3
    // has PO3Status, PO3, PO3Date and PO3Open.
    case tiInvPoComm:
        return list(kInvPoComm);
    // The registry row of this table has the marker off, as have the five after it and County.db.
    // Definition leaves the marker column out for them even when the caller asks for it.
    case tiAdpAcctgIntrfc:
        return list(kAdpAcctgIntrfc);
    case tiRrAcctgIntrfc:
        return list(kRrAcctgIntrfc);
    case tiAIPostTmpltDef:
        return list(kAIPostTmpltDef);
    case tiAIPostTmpltHdr:
        return list(kAIPostTmpltHdr);
    // Five groups of amount, sign and qualifier columns, of which the first differs: Amount1 is
    // text of 30 characters, Amount2 to Amount5 are integers. Code that loops over the groups has
    // to treat the first amount apart.
    case tiAIPostTmpltDtl:
        return list(kAIPostTmpltDtl);
    // The request and reply memos keep 240 characters in the table itself, against 1 for
    // ErrorMessage.
    case tiAIPostStatus:
        return list(kAIPostStatus);
    // Reached by ids outside the registry and by County.db, whose row exists but whose layout is
    // served by ExtraDefinition.
    default:
        return {};
    }
}

// Translates the letters used in the layouts. The switch has no default case, so an unknown letter
// leaves it and meets the throw below. A new letter needs a case here and a line in the comment
// above FieldSpec.
db::FieldType typeOf(char letter) {
    switch (letter) {
    case 'A':
        return db::FieldType::Alpha;
    case 'I':
        return db::FieldType::Integer;
    case 'S':
        return db::FieldType::Short;
    case 'L':
        return db::FieldType::Logical;
    case 'D':
        return db::FieldType::Date;
    case '+':
        return db::FieldType::AutoInc;
    // The one type besides alpha for which the layouts give a width; build passes it on as the
    // field size, for example 240 for StartWIPReply.
    case 'M':
        return db::FieldType::Memo;
    }
    // A logic_error, because the letters come from the constant layouts and not from user data.
    // The exception leaves build before it returns, so no caller gets a half-filled definition.
    throw std::logic_error("unknown field type letter");
}

// Shortens the lists in indexesOf. The column names in fields must be spelled as in the layout of
// the same table, since nothing here compares the two.
db::IndexDef index(const QString& name, const QStringList& fields, bool primary, bool caseInsensitive) {
    db::IndexDef ix;
    ix.name = name;
    ix.fields = fields;
    ix.primary = primary;
    // Uniqueness follows from being the primary key. Secondary indexes therefore accept
    // duplicates: several AIPostStatus rows may share one VoucherDate.
    ix.unique = primary;
    ix.caseInsensitive = caseInsensitive;
    return ix;
}

// Gives the keys of the four tables that have any. In each of them the primary key comes first in
// the list, has an empty name and covers the first column of the layout, so moving that column in
// the layout breaks this pattern.
QList<db::IndexDef> indexesOf(int id) {
    switch (id) {
    // POLKBodyCode has to be unique, so two seed rows with the same code cannot both be stored.
    case tiBody:
        return {index(QString(), {"POLKBodyCode"}, true, false)};
    // Allows one Regt2 row for each Control. NewRegistration inserts such a row for every new
    // deal, so a control number that is already present in Regt2 conflicts with this key.
    case tiRegt2:
        return {index(QString(), {"Control"}, true, false)};
    // SeqNo is the key and also the one required column. The second index sorts by ElementType
    // first and by DisplayDescription within it, and treats "Tax" and "TAX" as equal.
    case tiAIPostTmpltDef:
        return {index(QString(), {"SeqNo"}, true, false),
                index("DisplayDescriptionIndex", {"ElementType", "DisplayDescription"}, false, true)};
    // VoucherDate is a text column of 10 characters, so the second index sorts it as text. That
    // gives the order of time only if the stored text begins with the year.
    case tiAIPostStatus:
        return {index(QString(), {"VoucherSeqDate"}, true, false),
                index("VoucherDateIndex", {"VoucherDate"}, false, true)};
    // An empty list means a table without keys. This covers the deal tables as well: their Control
    // is not forced to be unique by the definition, only that of Regt2 is.
    default:
        return {};
    }
}

// Adds the layout fields in order, then the marker, then the indexes. Body with its marker gives 5
// + 1 = 6 columns. An empty list without marker gives a definition that has a name and no fields;
// DefinitionNamed filters that case out before it gets here.
db::TableDef build(const QString& name, FieldList fl, QList<db::IndexDef> indexes, bool withMarker) {
    db::TableDef def;
    def.name = name;
    for (int i = 0; i < fl.count; ++i) {
        db::FieldDef f;
        f.name = QString::fromLatin1(fl.begin[i].name);
        // Can throw for an unknown letter; def is a local value, so nothing has to be undone.
        f.type = typeOf(fl.begin[i].type);
        f.size = fl.begin[i].width;
        f.required = fl.begin[i].required;
        def.fields.append(f);
    }
    // The marker goes last, so the layout columns keep their positions whether or not it is
    // present. It is not part of any layout, and RequiredFields therefore never sees it.
    if (withMarker) {
        db::FieldDef m;
        // The name comes from MarkerColumn rather than being written out here, so other users of
        // that constant and this definition cannot drift apart.
        m.name = QString::fromLatin1(MarkerColumn);
        m.type = db::FieldType::Alpha;
        m.size = 1;
        def.fields.append(m);
    }
    // The parameter is this function's own copy and is not used again, so its contents can be
    // moved instead of copied.
    def.indexes = std::move(indexes);
    return def;
}

} // namespace

// Gives the registry row of an id. The reference points into a constant array and stays valid for
// the whole run. FileName and TableName go through this function, so they throw for a bad id in
// the same way.
const TableInfo& Info(int id) {
    // Valid ids run from 0 to TableCount - 1, and TableCount itself is refused. Without the test a
    // result of -1 from IdOfName would read in front of the array.
    if (id < 0 || id >= TableCount) throw std::out_of_range("table id out of range");
    return kRegistry[id];
}

// Keeps the spelling of the registry, where one extension is in capitals: id 8 gives "Usetype.DB".
// Compare such names without regard to case.
QString FileName(int id) {
    return QString::fromLatin1(Info(id).fileName);
}

// Cuts at the last dot, so "Regt2.db" becomes "Regt2" and "Usetype.DB" becomes "Usetype", whatever
// the case of the extension. Each name in the registry has a dot.
QString TableName(int id) {
    const QString f = FileName(id);
    return f.left(f.lastIndexOf('.'));
}

// Works on the text alone and does not look in the registry, so it also gives a name for a table
// that has no seed separator. "Lien.db" becomes "Lien.txt".
QString SeedFileName(const QString& tableFile) {
    const int dot = tableFile.lastIndexOf('.');
    // Without a dot the whole name is kept, so "Lien" gives "Lien.txt" too. Passing -1 on to left
    // would not express that case clearly.
    return (dot < 0 ? tableFile : tableFile.left(dot)) + ".txt";
}

// Finds the id for a table name or file name, without regard to case or outer spaces. The search
// includes lastId, and ids are grouped by home: 0 to 9 are Tbls, 10 to 21 Data, 22 and up Company.
// With lastId 21 the company tables are thus left out, and "Regt" gives -1.
int IdOfName(const QString& nameOrFile, int lastId) {
    QString n = nameOrFile.trimmed();
    // Removes just this one extension: " REGT.DB " becomes "REGT" and is found as id 22, while
    // "Regt.txt" stays whole and is not found. The length 3 counts the dot and both letters.
    if (n.endsWith(".db", Qt::CaseInsensitive)) n.chop(3);
    // The second bound keeps a large lastId from driving TableName into its exception, and a
    // negative lastId ends the loop at once. Whole names are compared, so "Regt" does not match
    // "Regt2", and an empty name matches nothing.
    for (int id = 0; id <= lastId && id < TableCount; ++id)
        if (TableName(id).compare(n, Qt::CaseInsensitive) == 0) return id;
    // The result has to be tested before it goes to Info, FileName or TableName, which throw for
    // -1. HasDefinition accepts it and answers false.
    return -1;
}

// False both for an id out of range and for one whose layout is not listed in fieldsOf. Id 2,
// County.db, is the second case: Info knows it, but this answers false.
bool HasDefinition(int id) {
    return id >= 0 && id < TableCount && fieldsOf(id).count > 0;
}

// TableName runs first and throws for an id out of range, so unlike DefinitionNamed this function
// does not return an empty definition for, say, -1. For County.db, which is in range, it does
// return one.
db::TableDef Definition(int id, bool withMarker) {
    return DefinitionNamed(id, TableName(id), withMarker);
}

// Builds the layout of one table under a name the caller chooses, so a table with another name can
// get the same columns and keys. The id alone decides the layout; tableName is not checked against
// it.
db::TableDef DefinitionNamed(int id, const QString& tableName, bool withMarker) {
    // Without a layout the result carries the name but no fields and no indexes. Callers can
    // recognise it by the empty field list, or ask HasDefinition beforehand.
    if (!HasDefinition(id)) {
        db::TableDef empty;
        empty.name = tableName;
        return empty;
    }
    // The marker needs both the caller's wish and the registry's consent. Body with withMarker
    // true gets it, while AIPostStatus does not. Info cannot throw at this point, because
    // HasDefinition has already checked the range.
    return build(tableName, fieldsOf(id), indexesOf(id), withMarker && Info(id).marker);
}

// Lists the columns that must hold a value, in layout order. The result is {"SeqNo"} for
// AIPostTmpltDef and an empty list for every other id, including ids out of range, so an empty
// list does not prove that the table exists.
QStringList RequiredFields(int id) {
    QStringList out;
    const FieldList fl = fieldsOf(id);
    for (int i = 0; i < fl.count; ++i)
        if (fl.begin[i].required) out << QString::fromLatin1(fl.begin[i].name);
    return out;
}

// Any value other than County is taken as ZipCity, so a further ExtraTable value would need its
// own branch here and in ExtraDefinition.
QString ExtraFileName(ExtraTable t) {
    return t == ExtraTable::County ? "County.db" : "ZipCity.db";
}

// Here withMarker alone decides. The registry row of County.db has the marker off, but it is not
// consulted, so passing true gives County 2 + 1 = 3 columns.
db::TableDef ExtraDefinition(ExtraTable t, bool withMarker) {
    const QString file = ExtraFileName(t);
    // The table name is the file name up to its last dot, "ZipCity" for "ZipCity.db". The empty
    // braces are the index list: neither table gets a key, so repeated codes are accepted.
    return build(file.left(file.lastIndexOf('.')), t == ExtraTable::County ? list(kCounty) : list(kZipCity),
                 {}, withMarker);
}

} // namespace TableDefs
