/*
 * Ties the entry form's controls to the columns of the deal's tables, loader by loader, and works
 * out from the same bindings how many characters a box takes. A deal's code picks a first and a
 * second loader, and a loader's rows then say which control goes with which column. For a width,
 * boxWidth rules out some kinds of control, looks in a short list of exceptions, and otherwise
 * falls back on fieldWidth, which uses the size of the bound column. The tables are constant and
 * the column widths are computed once, on first use, so no call changes what a later one answers.
 */
#include "entry/model/fields/DealBinding.h"

#include "core/data/DealColumns.h"
#include "core/data/LesseeColumns.h"
#include "core/data/TableDefs.h"
#include "core/data/TempTagColumns.h"

#include <QHash>

namespace {

// Each loader's items in order. For X and XI deals the temporary-tag
// loader's four items without a control (OwnLocAddress1, OwnLocZIP,
// OwnLocCity, OwnLocState) move nothing and are left out. A temporary tag's
// current status, police report, co-owner's licence state and transfer tag
// number have columns of their own (TempTagColumns), apart from the second
// lessee's and the deal's own tag's. The second lessee's customer ID and date
// of birth are LesseeColumns'.
const BindingRow kRows[] = {
    {LoaderId::RegTitleLoader, FieldId::mcbVehType, "VehicleStatus", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbVehType, "VehicleStatus", false},
    {LoaderId::RegTitleLoader, FieldId::mcbVehSpecial, "VehicleClass", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbVehSpecial, "VehicleClass", false},
    {LoaderId::RegTitleLoader, FieldId::edVehVIN, "VehVIN", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edVehVIN, "VehVIN", false},
    {LoaderId::RegTitleLoader, FieldId::edVehYear, "VehYear", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edVehYear, "VehYear", false},
    {LoaderId::RegTitleLoader, FieldId::mcbVehBody, "VehBody", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbVehBody, "VehBody", false},
    {LoaderId::RegTitleLoader, FieldId::mcbVehicleClass, "VehType", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbVehicleClass, "VehType", false},
    {LoaderId::RegTitleLoader, FieldId::mcbVehFuel, "VehFuel", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbVehFuel, "VehFuel", false},
    {LoaderId::RegTitleLoader, FieldId::mcbPurpose, "VINOverride", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbPurpose, "VINOverride", false},
    {LoaderId::RegTitleLoader, FieldId::mcbVehAxles, "VehAxle", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbVehAxles, "VehAxle", false},
    {LoaderId::RegTitleLoader, FieldId::edVehEngineSize, "SafetyInspCode", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edVehEngineSize, "SafetyInspCode", false},
    {LoaderId::RegTitleLoader, FieldId::edVehGVWR, "VehGVW", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edVehGVWR, "VehGVW", false},
    {LoaderId::RegTitleLoader, FieldId::edVehGVW, "VehGrossWeight", false},
    {LoaderId::RegTitleLoader, FieldId::edVehGCW, "VehGrossCombWeight", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edVehGCW, "VehGrossCombWeight", false},
    {LoaderId::RegTitleLoader, FieldId::edVehMileage, "VehOdom", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edVehMileage, "VehOdom", false},
    {LoaderId::RegTitleLoader, FieldId::mcbVehStatus, "VehOdomStatus", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbVehStatus, "VehOdomStatus", false},
    {LoaderId::RegTitleLoader, FieldId::dmeVehSafetyInspectionDate, "SafetyInspDate", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::dmeVehSafetyInspectionDate, "SafetyInspDate", false},
    {LoaderId::RegTitleLoader, FieldId::dmeVehEmissionsInspectionDate, "EmisInspDate", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::dmeVehEmissionsInspectionDate, "EmisInspDate", false},
    {LoaderId::RegTitleLoader, FieldId::edVehTitleNo, "EmisStationNum", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edVehTitleNo, "EmisStationNum", false},
    {LoaderId::RegTitleLoader, FieldId::ceVehSalesPrice, "Cost", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::ceVehSalesPrice, "Cost", false},
    {LoaderId::RegTitleLoader, FieldId::ceVehTaxAmount, "LocalTax", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::ceVehTaxAmount, "LocalTax", false},
    {LoaderId::RegTitleLoader, FieldId::mcbVehTaxExempt, "ExemptNumber", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbVehTaxExempt, "ExemptNumber", false},
    {LoaderId::RegTitleLoader, FieldId::edVehTemporaryTag, "PlateReserved", false},
    {LoaderId::RegTitleLoader, FieldId::edVehPolicyNumber, "InsPolicy", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edVehPolicyNumber, "InsPolicy", false},
    {LoaderId::RegTitleLoader, FieldId::mcbVehPrevTitleState, "VehPrevTitleNum", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbVehPrevTitleState, "VehPrevTitleNum", false},
    {LoaderId::RegTitleLoader, FieldId::mcbLienNames, "LienNames", false},
    {LoaderId::RegTitleLoader, FieldId::deLien1Date, "Lien1Date", false},
    {LoaderId::RegTitleLoader, FieldId::cbLienholder1Name, "Lien1LastName", true},
    {LoaderId::RegTitleLoader, FieldId::edLien1LienId, "Lien1Code", false},
    {LoaderId::RegTitleLoader, FieldId::edLienholder1Address, "Lien1Address", false},
    {LoaderId::RegTitleLoader, FieldId::edLienholder1Zip, "Lien1ZIP", false},
    {LoaderId::RegTitleLoader, FieldId::cbLienholder1City, "Lien1City", true},
    {LoaderId::RegTitleLoader, FieldId::edLienholder1State, "Lien1State", false},
    {LoaderId::RegTitleLoader, FieldId::deLien2Date, "Lien2Date", false},
    {LoaderId::RegTitleLoader, FieldId::edLien2LienId, "Lien2Code", false},
    {LoaderId::RegTitleLoader, FieldId::cbLienholder2Name, "Lien2LastName", true},
    {LoaderId::RegTitleLoader, FieldId::edLienholder2Address, "Lien2Address", false},
    {LoaderId::RegTitleLoader, FieldId::edLienholder2Zip, "Lien2ZIP", false},
    {LoaderId::RegTitleLoader, FieldId::cbLienholder2City, "Lien2City", true},
    {LoaderId::RegTitleLoader, FieldId::edLienholder2State, "Lien2State", false},
    {LoaderId::RegTitleLoader, FieldId::mcbLienReleasePaperwork, "LienCheck", false},
    {LoaderId::RegTitleLoader, FieldId::dePlateIssueDate, "PlateIssueDate", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::dePlateIssueDate, "PlateIssueDate", false},
    {LoaderId::RegTitleLoader, FieldId::deTagStickerCurrentExpirationDate, "MultiExpDate", false},
    {LoaderId::RegTitleLoader, FieldId::deTagStickerNewExpirationDate, "PlateExpDate", true},
    {LoaderId::RegTitleLoader, FieldId::edTagStickerPlateGCW, "PrevVehEmptyWeight", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edTagStickerPlateGCW, "PrevVehEmptyWeight", false},
    {LoaderId::RegTitleLoader, FieldId::edVehStockNumber, "RepDecal", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edVehStockNumber, "RepDecal", false},
    {LoaderId::RegTitleLoader, FieldId::edtDealer2, "Dealer2", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edtDealer2, "Dealer2", false},
    {LoaderId::RegTitleLoader, FieldId::deTagStickerReturnReturnDate, "InsEffDate", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::deTagStickerReturnReturnDate, "InsEffDate", false},
    {LoaderId::RegTitleLoader, FieldId::cbTagStickerReturnTagCondition, "LeaseChg1", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::cbTagStickerReturnTagCondition, "LeaseChg1", false},
    {LoaderId::RegTitleLoader, FieldId::cbTagStickerReturnStickerCondition, "LeaseChg2", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::cbTagStickerReturnStickerCondition, "LeaseChg2", false},
    {LoaderId::RegTitleLoader, FieldId::cbTagStickerReturnRegistrationCardReturned, "InsType", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::cbTagStickerReturnRegistrationCardReturned, "InsType", false},
    {LoaderId::RegTitleLoader, FieldId::ceTagStickerReturnRegistrationFee, "RegFee", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::ceTagStickerReturnRegistrationFee, "RegFee", false},
    {LoaderId::RegTitleLoader, FieldId::mcbCALLEV, "VehRecallInd", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbCALLEV, "VehRecallInd", false},
    {LoaderId::RegTitleLoader, FieldId::RadioGroupInStateOrOutOfState, "Warranty", true},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::RadioGroupInStateOrOutOfState, "Warranty", false},
    {LoaderId::RegTitleLoader, FieldId::edtTrade1Vin, "TradeVIN", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edtTrade1Vin, "TradeVIN", false},
    {LoaderId::RegTitleLoader, FieldId::deTrade1Date, "InsExpDate", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::deTrade1Date, "InsExpDate", false},
    {LoaderId::RegTitleLoader, FieldId::edtTrade2Vin, "Certificate", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edtTrade2Vin, "Certificate", false},
    {LoaderId::RegTitleLoader, FieldId::deTrade2Date, "EmisInsExpDate", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::deTrade2Date, "EmisInsExpDate", false},
    {LoaderId::RegTitleLoader, FieldId::edtSalvageCertNum, "TitleNum", false},
    {LoaderId::RegTitleLoader, FieldId::mcbColor, "Lease2Character", true},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbColor, "Lease2Character", true},
    {LoaderId::RegTitleLoader, FieldId::mcbTagStickerCurrentRegistrationPeriod, "RegMonths", false},
    {LoaderId::RegTitleLoader, FieldId::deOdometerDate, "LienA2MiddleName", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::deOdometerDate, "LienA2MiddleName", false},
    {LoaderId::RegTitleLoader, FieldId::deInsuranceEffectiveDate, "Lien2Id", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::deInsuranceEffectiveDate, "Lien2Id", false},
    {LoaderId::RegTitleLoader, FieldId::mcbVehicleType, "OwnExempt", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbVehicleType, "OwnExempt", false},
    {LoaderId::RegTitleLoader, FieldId::mcbUseType, "ExtraTax", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbUseType, "ExtraTax", false},
    {LoaderId::RegTitleLoader, FieldId::edtVehicleModel, "VehModel", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edtVehicleModel, "VehModel", false},
    {LoaderId::RegTitleLoader, FieldId::ceLien1Amt, "Lien1Amount", false},
    {LoaderId::RegTitleLoader, FieldId::ceLien2Amt, "Lien2Amount", false},
    {LoaderId::RegTitleLoader, FieldId::ceTrade1Amt, "TradeAmount", false},
    {LoaderId::RegTitleLoader, FieldId::ceTrade2Amt, "TradeModel", false},
    {LoaderId::RegTitleLoader, FieldId::edTrade1Milage, "TradeOdom", false},
    {LoaderId::RegTitleLoader, FieldId::edTrade2Milage, "OwnA1Suffix", false},
    {LoaderId::RegTitleLoader, FieldId::mcbTagReturnReason, "LeaseMailZIP", false},
    {LoaderId::RegTitleLoader, FieldId::edVINOriginal, "Lien2FirstName", false},
    {LoaderId::RegTitleLoader, FieldId::edSICertID, "TradeToName", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edSICertID, "TradeToName", false},
    {LoaderId::RegTitleLoader, FieldId::edNumberofReprints, "Lease2Sex", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::deDeliveryDate, "NotaryDate", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbVehGVW, "VehGrossWeight", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbTagStickerPreviousVehicleClass, "TradePlateType", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::de60dayPlateExpDate, "PlateExpDate", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::ed60dayTempTag, "Plate", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcb60dayCurrentStatus, TempTagColumns::CurrentStatus,
     false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcb60dayNewStatus, "LeaseCheck", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcb60dayReasonCode, "RetiredCode", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::ed60dayNumberOfReprints, "Lease2Sex", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::ed60dayPoliceReportNumber, TempTagColumns::PoliceReport,
     false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::ed60dayPoliceJurisdiction,
     TempTagColumns::PoliceJurisdiction, false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcb60dayOwn1License, "Own1TimeState", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcb60dayOwn2License, TempTagColumns::CoOwnerLicence,
     false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbStateToBeTitled, "LeaseMailState", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edVehPrevTitleNum, "OutOfStateTitle", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edofflineTempTag, "OwnA2Suffix", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edVINforTempTagTransfer, "Lien2FirstName", false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edTempTagtransferSticker, DealColumns::Sticker, false},
    {LoaderId::RegTitle60dayTempTagLoader, FieldId::edTagNumberForTempTag, "RepPlate", false},
    {LoaderId::ldrRegTitle, FieldId::mcbOwnType, "Own1type", false},
    {LoaderId::ldrRegTitle, FieldId::cbxBeneficiaryInd, "TradeYear", true},
    {LoaderId::ldrRegTitle, FieldId::mcbNumOfOwners, "OwnNames", false},
    {LoaderId::ldrRegTitle, FieldId::edOwn1Soundex, "OwnSupp1", false},
    {LoaderId::ldrRegTitle, FieldId::deOwn1DateOfBirth, "Own1ID", false},
    {LoaderId::ldrRegTitle, FieldId::edOwn1Street, "OwnAddress1", false},
    {LoaderId::ldrRegTitle, FieldId::edOwn1Zip, "OwnZIP", false},
    {LoaderId::ldrRegTitle, FieldId::mcbOwn1City, "OwnCity", true},
    {LoaderId::ldrRegTitle, FieldId::edOwn1State, "OwnState", false},
    {LoaderId::ldrRegTitle, FieldId::cbOwn1County, "OwnCounty", false},
    {LoaderId::ldrRegTitle, FieldId::edOwn2Soundex, "OwnSupp2", false},
    {LoaderId::ldrRegTitle, FieldId::edOwn2Street, "OwnDwellAddr1", false},
    {LoaderId::ldrRegTitle, FieldId::edOwn2Zip, "OwnDwellZIP", false},
    {LoaderId::ldrRegTitle, FieldId::mcbOwn2City, "OwnDwellCity", true},
    {LoaderId::ldrRegTitle, FieldId::edOwn2State, "OwnDwellState", false},
    {LoaderId::ldrRegTitle, FieldId::cbOwn2County, "OwnMailCity", false},
    {LoaderId::ldrRegTitle, FieldId::mcbOwn2JointTenants, "OwnSurvivor", false},
    {LoaderId::ldrRegTitle, FieldId::edOwnCustNumber, "EmissionsDoc", false},
    {LoaderId::ldrRegTitle, FieldId::edFEIN, "Lien1Supp", false},
    {LoaderId::ldrRegTitle, FieldId::mcbOwnershipDocJurisdiction, "Lien2MiddleName", false},
    {LoaderId::ldrRegTitle, FieldId::mcbOwnershipDocType, "Lien1MiddleName", false},
    {LoaderId::ldrRegTitle, FieldId::deOwnershipDocIssueDate, "Sticker", false},
    {LoaderId::ldrRegTitle, FieldId::mcbAcquisitionType, "Lien1Id", false},
    {LoaderId::ldrRegTitle, FieldId::edOOSTitleNum, "OutOfStateTitle", false},
    {LoaderId::ldrRegTitle, FieldId::edOwn1MAddress, "OwnLocAddress1", false},
    {LoaderId::ldrRegTitle, FieldId::edOwn1MZip, "OwnLocZIP", false},
    {LoaderId::ldrRegTitle, FieldId::cbOwn1MCity, "OwnLocCity", true},
    {LoaderId::ldrRegTitle, FieldId::edOwn1MState, "OwnLocState", false},
    {LoaderId::ldrRegTitle, FieldId::dePaperworkReceivedDate, "InsAgentPhone", false},
    {LoaderId::ldrRegTitle, FieldId::deDeliveryDate, "NotaryDate", false},
    {LoaderId::ldrLessee, FieldId::mcbLesseeType, "LeaseNameType", false},
    {LoaderId::ldrLessee, FieldId::edLesseeSoundex, "Lease1Id", false},
    {LoaderId::ldrLessee, FieldId::edLesseeLastName, "LeaseName", true},
    {LoaderId::ldrLessee, FieldId::edLesseeMailStreet, "LeaseAddress", false},
    {LoaderId::ldrLessee, FieldId::edLesseeZip, "LeaseZIP", false},
    {LoaderId::ldrLessee, FieldId::cbLesseeCity, "LeaseCity", true},
    {LoaderId::ldrLessee, FieldId::edLesseeState, "LeaseState", false},
    {LoaderId::ldrLessee, FieldId::cbLesseeCounty, "LeaseCounty", false},
    {LoaderId::ldrLessee, FieldId::edFEINL, "Lien2Supp", false},
    {LoaderId::ldrLessee, FieldId::deLesseeDateOfBirth2, LesseeColumns::SecondBirthDate, false},
    {LoaderId::ldrLessee, FieldId::edLesseeSoundex2, LesseeColumns::SecondCustomerId, false},
    {LoaderId::Regt2Loader, FieldId::edtTrade1Title, "TradeTitle1", false},
    {LoaderId::Regt2Loader, FieldId::edtTrade2Title, "TradeTitle2", false},
    {LoaderId::Regt2Loader, FieldId::edCSFName, "CSFName", false},
    {LoaderId::Regt2Loader, FieldId::edCSMName, "CSMName", false},
    {LoaderId::Regt2Loader, FieldId::edCSLName, "CSLName", false},
    {LoaderId::Regt2Loader, FieldId::edCSId, "CSId", false},
    {LoaderId::Regt2Loader, FieldId::deCSDoB, "CSDoB", false},
    {LoaderId::Regt2Loader, FieldId::mcbTagStickerNewVehicleClass, "PlateType", true},
    {LoaderId::Regt2Loader, FieldId::mcbLoanerIdType, "LoanerIdType", false},
    {LoaderId::Regt2Loader, FieldId::edLoanerId, "LoanerId", false},
    {LoaderId::RegDuplicateTitleLoader, FieldId::edDuplicateTitleNumber, "OutOfStateTitle", false},
    {LoaderId::RegDuplicateTitleLoader, FieldId::edDuplicateTitleVIN, "VehVIN", false},
    {LoaderId::RegDuplicateTitleLoader, FieldId::edDuplicateTitleMileage, "VehOdom", false},
    {LoaderId::RegDuplicateTitleLoader, FieldId::mcbDuplicateTitleStatus, "VehOdomStatus", false},
    {LoaderId::RegDuplicateTitleLoader, FieldId::edDlrMailName, "OwnLocAddress2", false},
    {LoaderId::RegDuplicateTitleLoader, FieldId::edDlrMailAddress, "OwnLocAddress1", false},
    {LoaderId::RegDuplicateTitleLoader, FieldId::edDlrMailZip, "OwnLocZIP", false},
    {LoaderId::RegDuplicateTitleLoader, FieldId::cbDlrMailCity, "OwnLocCity", true},
    {LoaderId::RegDuplicateTitleLoader, FieldId::edDlrMailState, "OwnLocState", false},
    {LoaderId::RegDuplicateTitleLoader, FieldId::dmeVehSafetyIns, "SafetyInspDate", false},
    {LoaderId::RegRenewalLoader, FieldId::mcbTypeOfRenewal, "PlateTagCode", false},
    {LoaderId::RegRenewalLoader, FieldId::dmeRenCurrentTagExpiration, "VehPrevTitleDate", false},
    {LoaderId::RegRenewalLoader, FieldId::mcbRenPurpose, "VINOverride", false},
    {LoaderId::RegRenewalLoader, FieldId::edRenSticker, DealColumns::Sticker, false},
    {LoaderId::RegRenewalLoader, FieldId::edRenVIN, "VehVIN", false},
    {LoaderId::RegRenewalLoader, FieldId::edRenUnsticker, "Unsticker", false},
    {LoaderId::RegRenewalLoader, FieldId::mcbRenInsuranceCompany, "InsCo", false},
    {LoaderId::RegRenewalLoader, FieldId::mcbRenMVAInsuranceCode, "InsCode", false},
    {LoaderId::RegRenewalLoader, FieldId::edRenPolicyNumber, "InsPolicy", false},
    {LoaderId::RegRenewalLoader, FieldId::edStreetAddress, "OwnAddress1", false},
    {LoaderId::RegRenewalLoader, FieldId::edZip, "OwnZIP", false},
    {LoaderId::RegRenewalLoader, FieldId::cbCounty, "OwnCounty", false},
    {LoaderId::RegRenewalLoader, FieldId::cbCity, "OwnCity", true},
    {LoaderId::RegRenewalLoader, FieldId::edState, "OwnState", false},
    {LoaderId::RegRenewalLoader, FieldId::dmeSafetyInspection, "SafetyInspDate", false},
    {LoaderId::RegRenewalLoader, FieldId::edtVehMileage, "VehOdom", false},
    {LoaderId::RegRenewalLoader, FieldId::deInsuranceEffDate, "Lien2Id", false},
    {LoaderId::RegRenewalLoader, FieldId::edRegistrationPeriod, "RegMonths", false},
    {LoaderId::RegRenewalLoader, FieldId::edSoundex, "OwnSupp1", false},
    {LoaderId::RegRenewalLoader, FieldId::edStreetAddressM, "OwnLocAddress1", false},
    {LoaderId::RegRenewalLoader, FieldId::cbCityM, "OwnLocCity", true},
    {LoaderId::RegRenewalLoader, FieldId::edStateM, "OwnLocState", false},
    {LoaderId::RegRenewalLoader, FieldId::edZipM, "OwnLocZIP", false},
    {LoaderId::RegRenewalLoader, FieldId::cbCountyM, "OwnLocCounty", false},
    {LoaderId::RegRenewalLoader, FieldId::deNewExpirationDate, "PlateExpDate", false},
    {LoaderId::ldrAF, FieldId::edtAFTransDate, "DMVDate", true},
    {LoaderId::ldrAF, FieldId::edtAFCount, "DisabledCode", true},
    {LoaderId::ldrAF, FieldId::edtAFAmount, "Fee2", true},
    {LoaderId::ldrAF, FieldId::edtAFVIN, "VehVIN", true},
    {LoaderId::ldrAF, FieldId::edtAFTag, "Plate", true},
    {LoaderId::ldrAF, FieldId::grdAFStops, "Section9", true},
    {LoaderId::ldrSILoader, FieldId::edtSITitleNum, "OutOfStateTitle", false},
    {LoaderId::ldrSILoader, FieldId::edtSIVin, "VehVIN", false},
    {LoaderId::ldrSILoader, FieldId::cbSIVehMake, "VehMake", false},
    {LoaderId::ldrSILoader, FieldId::dmeSISafetyInsDate, "SafetyInspDate", false},
    {LoaderId::ldrSILoader, FieldId::edtSIVehOdom, "VehOdom", false},
    {LoaderId::ldrSILoader, FieldId::edSITagNum, "Plate", false},
    {LoaderId::ldrSILoader, FieldId::edSafetyInsCertNum, "TradeToName", false},
    {LoaderId::ldrSILoader, FieldId::edStnName, "Own1LastName", false},
    {LoaderId::ldrSILoader, FieldId::edStnNumber, "Own1ID", false},
    {LoaderId::ldrSILoader, FieldId::edStnAddress, "OwnAddress1", false},
    {LoaderId::ldrSILoader, FieldId::edStnZip, "OwnZIP", false},
    {LoaderId::ldrSILoader, FieldId::cbStnCity, "OwnCity", true},
    {LoaderId::ldrSILoader, FieldId::edStnState, "OwnState", false},
    {LoaderId::ldrSILoader, FieldId::cbStnCounty, "OwnCounty", false},
    {LoaderId::ldrSILoader, FieldId::edStnInspectorName, "Own2LastName", false},
    {LoaderId::ldrAddCh, FieldId::mcbACOwnerType, "Own1type", false},
    {LoaderId::ldrAddCh, FieldId::edtCustId, "OwnSupp1", false},
    {LoaderId::ldrAddCh, FieldId::edtACStreet, "OwnAddress1", false},
    {LoaderId::ldrAddCh, FieldId::edtACZip, "OwnZIP", false},
    {LoaderId::ldrAddCh, FieldId::cbbACCity, "OwnCity", true},
    {LoaderId::ldrAddCh, FieldId::edtACState, "OwnState", false},
    {LoaderId::ldrAddCh, FieldId::cbbACCounty, "OwnCounty", false},
    {LoaderId::ldrAddCh, FieldId::edtACMAdd, "OwnLocAddress1", false},
    {LoaderId::ldrAddCh, FieldId::edtACMZIP, "OwnLocZIP", false},
    {LoaderId::ldrAddCh, FieldId::cbbACMCity, "OwnLocCity", true},
    {LoaderId::ldrAddCh, FieldId::edtACMState, "OwnLocState", false},
    {LoaderId::ldrAddCh, FieldId::edtACFirstMiddle, "Own1FirstName", false},
    {LoaderId::ldrAddCh, FieldId::edtACLast, "Own1LastName", false},
};

// Boxes whose text the form's own handlers keep (an item's events, the
// deal's snapshot), or that take no more than what they name however wide
// their field is. A box's width is the width of `field` (a Regt column) and
// `extra`, or `extra` alone without a field.
struct KeptText {
    // The search in boxWidth stops at the first row for a control, so a second row for the same
    // one would have no effect. Each control stands in the list once.
    FieldId control;
    // Looked up in Regt alone, unlike a binding row's column, whose loader may point to Regt2. A
    // name that Regt does not have makes the box's width 0, whatever `extra` says.
    const char* field;
    // With a field this is the room for what the box shows around the column's value. For a
    // lienholder it is 11: 2 for " (", 8 for the code and 1 for ")". If the name's column had 30
    // characters, the box would take 41.
    int extra;
};

// A row here wins over the binding table as well as filling its gaps. edVehVIN has a plain binding
// to VehVIN, yet its width is the 17 given here. The only binding of mcbOwn1City has `events` set,
// which fieldWidth passes over, and edOwn2LastName has no binding at all, so without their rows
// here both would get 0.
const KeptText kKept[] = {
    // The owners' names: the deal's record of them keeps 30 characters of
    // each (an individual's first 20 go to the first name, the rest to the
    // middle name).
    {FieldId::edOwn1FirstMiddleCompany, nullptr, 30},
    {FieldId::edOwn1LastNameContinuation, nullptr, 30},
    {FieldId::edOwn2FirstMiddle, nullptr, 30},
    {FieldId::edOwn2LastName, nullptr, 30},
    // Each lessee's name; two are kept together in the one column.
    {FieldId::edLesseeLastName, LesseeColumns::Names, 0},
    {FieldId::edLesseeLastName2, LesseeColumns::Names, 0},
    // A city name: its column keeps 20 characters, the rest is kept beside
    // it in Section9; 30 in all.
    {FieldId::mcbOwn1City, nullptr, 30},
    {FieldId::mcbOwn2City, nullptr, 30},
    {FieldId::cbOwn1MCity, nullptr, 30},
    {FieldId::cbLesseeCity, nullptr, 30},
    {FieldId::cbLienholder1City, nullptr, 30},
    {FieldId::cbLienholder2City, nullptr, 30},
    {FieldId::cbDlrMailCity, nullptr, 30},
    {FieldId::cbCity, nullptr, 30},
    {FieldId::cbCityM, nullptr, 30},
    {FieldId::cbStnCity, nullptr, 30},
    {FieldId::cbbACCity, nullptr, 30},
    {FieldId::cbbACMCity, nullptr, 30},
    // A lienholder's name, or a private one's as its list shows it: the
    // name, " (", its code (8) and ")".
    {FieldId::cbLienholder1Name, "Lien1LastName", 11},
    {FieldId::cbLienholder2Name, "Lien2LastName", 11},
    // The beneficiary's names; its suffix shares one column of 20 with the
    // relation (6 at most) and the date of birth (8), each after a "/":
    // 4 are left, the longest suffix listed ("VIII").
    {FieldId::edBeneFName, "Own1TimeAddress1", 0},
    {FieldId::edBeneLName, "Own1TimeAddress2", 0},
    {FieldId::cbBeneSuffix, nullptr, 4},
    // The vehicle page's insurer, kept through the deal's record.
    {FieldId::mcbVehInsuranceCompany, "InsCo", 0},
    {FieldId::mcbVehMVAInsuranceCode, "InsCode", 0},
    // A make shows as its name (19) with its code (5) in brackets; a text
    // no make's name begins with is kept as the code.
    {FieldId::cbVehMake, nullptr, 27},
    {FieldId::cbSIVehMake, nullptr, 27},
    // Tag, sticker and unsticker numbers the deal's record holds: the
    // plate's (a renewal's or replacement's current tag the narrower of
    // Plate and TradeMake), the sticker's and the unsticker's columns; a
    // title-only deal's permit stands in the sticker's place.
    {FieldId::edTagStickerCurrentTagNumber, "Plate", 0},
    {FieldId::edTagStickerNewTagNumber, "Plate", 0},
    {FieldId::edTagStickerReturnTagNumber, "Plate", 0},
    {FieldId::edRenCurrentTagNumber, "Plate", 0},
    {FieldId::edRenTagNumber, "Plate", 0},
    {FieldId::edTagStickerSticker, DealColumns::Sticker, 0},
    {FieldId::edTagStickerReturnSticker, DealColumns::Sticker, 0},
    {FieldId::cbATVPermit, DealColumns::Sticker, 0},
    {FieldId::edTagStickerUnsticker, "Unsticker", 0},
    {FieldId::edTagStickerPlateGVW, "PrevVehGrossWeight", 0},
    // A renewal's new expiration year, and the model year and rated weight
    // the renewal's history check reads: 4, 4 and 5 digits.
    {FieldId::edRenNewExpirationYear, nullptr, 4},
    {FieldId::EditVehicleModelYear, nullptr, 4},
    {FieldId::EditVehicleWeight, nullptr, 5},
    // A VIN has 17 characters, whatever its field keeps (a trade-in's VIN,
    // of older or foreign vehicles, is its field's).
    {FieldId::edVehVIN, nullptr, 17},
    {FieldId::edRenVIN, nullptr, 17},
    {FieldId::edtSIVin, nullptr, 17},
    {FieldId::edDuplicateTitleVIN, nullptr, 17},
    {FieldId::edVINOriginal, nullptr, 17},
    {FieldId::edVINforTempTagTransfer, nullptr, 17},
    // A duplicate title's Maryland title number has 8 characters; its field
    // keeps an out-of-state title number's 20.
    {FieldId::edDuplicateTitleNumber, nullptr, 8},
};

// Boxes that take typing but keep the code of the item picked.
const FieldId kListCodes[] = {FieldId::cbCorrectionInv, FieldId::cbRenCorrectionInv};

} // namespace

// The view points straight at the constant table, so nothing is copied and it stays valid as long
// as the program runs. The rows are not grouped by loader: the first ones alternate between
// RegTitleLoader and RegTitle60dayTempTagLoader. A row has to be read together with its loader,
// because one column serves several controls: Lien2FirstName goes with edVINOriginal under the
// first of these loaders and with edVINforTempTagTransfer under the second.
std::span<const BindingRow> DealBinding::rows() {
    // The span takes its length from the array's type, so a row added to kRows needs no count
    // changed elsewhere.
    return kRows;
}

// Picks one loader's rows out of the mixed table by a full pass over it, keeping their order. The
// list belongs to the caller. LoaderId::Count, which secondaryLoaderFor gives for "no loader",
// matches no row and yields an empty list, so its answer can be passed on here without a test.
QList<BindingRow> DealBinding::rowsOf(LoaderId loader) {
    QList<BindingRow> list;
    // The pass cannot stop at the first row of another loader, since a loader's rows need not be
    // adjacent: those of RegTitleLoader are interleaved with the temporary-tag loader's.
    for (const BindingRow& r : kRows)
        if (r.loader == loader)
            list.append(r);
    return list;
}

// Turns a loader into its name by using the enumerator's value as an index, so the argument has to
// be one of LoaderId's own enumerators. Count is accepted and gives a null string.
QString DealBinding::loaderName(LoaderId loader) {
    // The order must be that of the enumerators in LoaderId, because nothing but the position
    // links a name to its loader: "ldrAF" stands at index 7 and is found only by an enumerator
    // with the value 7. A loader added to the enum needs its name added at the same place, or the
    // names after it shift.
    static const char* const names[] = {"RegTitleLoader",          "RegTitle60dayTempTagLoader",
                                        "ldrRegTitle",             "ldrLessee",
                                        "Regt2Loader",             "RegDuplicateTitleLoader",
                                        "RegRenewalLoader",        "ldrAF",
                                        "ldrSILoader",             "ldrAddCh"};
    // Count has to be caught before the array is read: it numbers no loader, and the ten names end
    // at index 9.
    return loader == LoaderId::Count ? QString() : QString::fromLatin1(names[int(loader)]);
}

// Maps a deal's code to its first loader by comparing whole strings, upper and lower case being
// distinct. As no code appears in two tests, their order does not affect the result. Together with
// secondaryLoaderFor this covers the loaders that depend on the code; neither of the two ever
// returns ldrLessee or Regt2Loader, so a caller that needs those names them itself.
LoaderId DealBinding::primaryLoaderFor(const QString& code) {
    if (code == QLatin1String("LR"))
        return LoaderId::RegDuplicateTitleLoader;
    if (code == QLatin1String("AF"))
        return LoaderId::ldrAF;
    // Five codes share the renewal loader. Each is compared in full, so "S" or "SRX" does not
    // match, and "SI", which also begins with S, passes through to its own test below.
    for (const char* c : {"SR", "SW", "ST", "SS", "D"})
        if (code == QLatin1String(c))
            return LoaderId::RegRenewalLoader;
    // Both temporary-tag codes are spelled out because the comparison is not by prefix: a test for
    // "X" alone would let "XI" fall through to RegTitleLoader.
    if (code == QLatin1String("X") || code == QLatin1String("XI"))
        return LoaderId::RegTitle60dayTempTagLoader;
    if (code == QLatin1String("SI"))
        return LoaderId::ldrSILoader;
    // This code is special in secondaryLoaderFor too, which recognises it by the loader returned
    // here and not by the code. Giving "MA" another loader would therefore change its second
    // loader as well.
    if (code == QLatin1String("MA"))
        return LoaderId::ldrAddCh;
    // Every other code ends here, including an empty one, one in lower case and one that is not
    // known at all. The method has no way of reporting an unknown code, so a caller that must tell
    // the difference has to check the code beforehand.
    return LoaderId::RegTitleLoader;
}

// Derives the second loader from the first, so the codes are listed in one place only and a code
// added to primaryLoaderFor is covered here as well. Count means that the deal has no second
// loader, and must not be taken for a real one.
LoaderId DealBinding::secondaryLoaderFor(const QString& code) {
    const LoaderId primary = primaryLoaderFor(code);
    // An address change has the same loader in both places: "MA" gives ldrAddCh as the first and
    // again as the second. A caller that goes through both loaders meets the same rows twice. This
    // case comes before the title test, so the answer does not depend on what isTitleLoader says
    // of ldrAddCh.
    if (primary == LoaderId::ldrAddCh)
        return LoaderId::ldrAddCh;
    // ldrRegTitle holds the owner's items (type, address, city, ownership papers), which are kept
    // apart from the first loader's rows and so have to be added for the loaders that
    // isTitleLoader accepts.
    return isTitleLoader(primary) ? LoaderId::ldrRegTitle : LoaderId::Count;
}

// Gives the size of the text column a control is bound to, or 0 when there is none to go by: no
// binding, only bindings with `events` set, an unknown column, or one that is not Alpha. It knows
// nothing of the exceptions in kKept, so the width meant for a box comes from boxWidth.
int DealBinding::fieldWidth(FieldId control) {
    // The map is filled by the first call and kept for all later ones; the language guarantees
    // that this happens once even if two threads arrive together. Column sizes are therefore those
    // of the table definitions at that first call.
    static const QHash<int, int> widths = [] {
        // Both definitions are held in locals for the whole loop, because field() hands back a
        // pointer that is read after the call. Asking Definition() once per table also avoids
        // building a new definition for each of the rows.
        const db::TableDef regt = TableDefs::Definition(TableDefs::tiRegt);
        const db::TableDef regt2 = TableDefs::Definition(TableDefs::tiRegt2);
        // The key is the FieldId as an int. A control is entered only once a row has given it a
        // usable size, so each value in the map is above 0 and a missing key can stand for "no
        // width".
        QHash<int, int> out;
        for (const BindingRow& r : kRows) {
            // Judged row by row and not once per control. RadioGroupInStateOrOutOfState has
            // `events` set under RegTitleLoader but not under the temporary-tag loader, so its
            // second row still counts. Both rows of mcbColor have it set, so that control gets no
            // entry.
            if (r.events)
                continue;
            // The loader decides which table the column is sought in, as a row carries only the
            // column's name. With the wrong table the name could be missing, and the control would
            // silently be left without a width.
            const db::FieldDef* f = (onRegt2(r.loader) ? regt2 : regt).field(QString::fromLatin1(r.field));
            // The null test has to come first, since the other two read through the pointer. Only
            // Alpha columns have a size that counts characters of text, and dropping sizes of 0 or
            // less keeps 0 free to mean "not seen yet" in the lines below.
            if (!f || f->type != db::FieldType::Alpha || f->size <= 0)
                continue;
            // 0 here means that no earlier row has given this control a size. The test on it below
            // is needed because the smaller of 0 and any size would be 0, and no control would
            // ever get a width.
            const int known = out.value(int(r.control), 0);
            // A control bound by several loaders gets the narrowest of its columns, so that what
            // is typed fits whichever loader stores it. With columns of 20 and then 17 characters,
            // the first row enters 20 and the second lowers it to 17; in the opposite order 17 is
            // entered and stays.
            out.insert(int(r.control), known ? qMin(known, f->size) : f->size);
        }
        return out;
    }();
    // The default of 0 answers for the controls that were never entered, so a caller needs no
    // separate test for a control without a binding.
    return widths.value(int(control), 0);
}

// Gives the number of characters a box takes, or 0 when no width applies. The order of the steps
// matters: the kinds of control without a text width are ruled out first, then a row in kKept
// decides, and only a control with neither reaches the width of its bound column.
int DealBinding::boxWidth(FieldId control) {
    // The type comes from the registry, not from the control's name or its column.
    const ControlType type = ControlRegistry::def(control).type;
    // These are turned away before any column is looked at, because fieldWidth judges the column
    // alone and would return a size for a date or an amount bound to an Alpha column. For a box
    // that keeps a list item's code, the text shown is not what is stored, so a column's size says
    // nothing about how long that text may be.
    if (type == ControlType::DateEdit || type == ControlType::CurrencyEdit || keepsListCode(control))
        return 0;
    for (const KeptText& k : kKept) {
        // Once a row matches, the loop body always returns, so a control listed in kKept never
        // goes on to fieldWidth, not even when the result is 0.
        if (k.control != control)
            continue;
        // Without a field, `extra` is the whole width, and it is returned before a table
        // definition is built. A make's box gets its 27 this way: 19 for the name and 5 for the
        // code leave 3 for what stands around the code. The beneficiary's suffix gets 4: 20 less
        // 6, 8 and two slashes.
        if (!k.field)
            return k.extra;
        // Definition() builds the table's definition afresh: it is kept while its field is read.
        const db::TableDef regt = TableDefs::Definition(TableDefs::tiRegt);
        // The pointer refers to the definition held in `regt`, so calling field() directly on the
        // result of Definition() would leave it dangling by the next line.
        const db::FieldDef* f = regt.field(QString::fromLatin1(k.field));
        // For the two lessee names `extra` is 0, so each box may be as wide as the whole column
        // they share. A column that is not found gives 0 and not `extra` alone, which would be a
        // width without the value it is meant to surround.
        return f ? f->size + k.extra : 0;
    }
    // Reached only by controls without a row in kKept. edLien1LienId, for example, gets the size
    // of Lien1Code here if that is an Alpha column, and 0 if it is not.
    return fieldWidth(control);
}

// Tells whether a box belongs to the short list of those that store a picked item's code. boxWidth
// asks it to leave such boxes without a width. Neither of the two listed controls has a row in
// kRows or kKept, so this test keeps their width at 0 even if one is added later.
bool DealBinding::keepsListCode(FieldId control) {
    for (FieldId id : kListCodes)
        if (id == control)
            return true;
    return false;
}
