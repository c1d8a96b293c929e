#include "entry/model/fields/FieldKeyBindings.h"

using F = FieldId;

const QList<FieldId>& FieldKeyBindings::upperCaseFields() {
    static const QList<FieldId> fields{
        F::cbOwn1County,  F::cbOwn1MCity,        F::cbOwn2County,       F::cbCountry2,       F::cbLesseeCity,
        F::cbLesseeCounty, F::cbLienholder1Name, F::cbLienholder1City,  F::cbLienholder2Name, F::cbLienholder2City,
        F::cbDlrMailCity, F::cbCity,             F::cbCityM,            F::cbCounty,         F::cbCountyM,
        F::cbStnCity,     F::cbStnCounty,        F::cbbACCity,          F::cbbACCounty,      F::cbbACMCity,
        F::cbbCountry,    F::edVehPolicyNumber,  F::mcbOwn1City,        F::mcbOwn2City,      F::cbVehMake,
        F::cbSIVehMake,   F::mcbVehInsuranceCompany, F::mcbVehMVAInsuranceCode, F::mcbCALLEV};
    return fields;
}

const QList<FieldId>& FieldKeyBindings::upperCaseEdits() {
    static const QList<FieldId> fields = [] {
        QList<FieldId> edits{
            F::edVehVIN,        F::edRenVIN,       F::edtSIVin,      F::edtTrade1Vin,        F::edtTrade2Vin,
            F::edDuplicateTitleVIN, F::edVINOriginal, F::edVINforTempTagTransfer, F::edtTrade1Title, F::edtTrade2Title,
            F::edtVehicleModel, F::edSICertID,     F::edVehTitleNo,  F::edtSITitleNum,       F::edStnZip};
        for (FieldId id : capitalBoxes())
            if (ControlRegistry::def(id).type == ControlType::Edit)
                edits << id;
        return edits;
    }();
    return fields;
}

const QList<FieldId>& FieldKeyBindings::capitalBoxes() {
    static const QList<FieldId> fields{
        // Owner and co-owner.
        F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation, F::edOwn1Soundex, F::edOwn1Street, F::mcbOwn1City,
        F::edOwn1MAddress, F::edOwn2FirstMiddle, F::edOwn2LastName, F::edOwn2Soundex, F::edOwn2Street, F::mcbOwn2City,
        // Co-signer.
        F::edCSId, F::edCSFName, F::edCSMName, F::edCSLName,
        // Lessees.
        F::edLesseeSoundex, F::edLesseeLastName, F::edLesseeSoundex2, F::edLesseeLastName2, F::edLesseeMailStreet,
        // Lienholders.
        F::edLien1LienId, F::edLienholder1Address, F::edLien2LienId, F::edLienholder2Address,
        // Beneficiary.
        F::edBeneFName, F::edBeneLName,
        // Renewal and duplicate title.
        F::edRenCurrentTagNumber, F::edSoundex, F::edStreetAddress, F::edStreetAddressM, F::edDlrMailAddress,
        // Address change.
        F::edtCustId, F::edtACFirstMiddle, F::edtACLast, F::edtACStreet, F::edtACMAdd,
        // Tag numbers.
        F::edTagNumberForTempTag, F::edSITagNum};
    return fields;
}

const QList<FieldId>& FieldKeyBindings::numericOnlyFields() {
    static const QList<FieldId> fields{
        F::edFEIN,          F::edFEINL,              F::edVehMileage,         F::edtVehMileage,
        F::edDuplicateTitleMileage, F::edtSIVehOdom, F::edTrade1Milage,       F::edTrade2Milage,
        F::edVehYear,       F::EditVehicleModelYear, F::edVehGVW,             F::edVehGVWR,
        F::edVehGCW,        F::EditVehicleWeight,    F::edTagStickerPlateGCW, F::edVehEngineSize,
        F::edRenNewExpirationYear};
    return fields;
}

int FieldKeyBindings::handlersOf(FieldId id) {
    if (id == F::Count)
        return None;
    int handlers = None;
    if (upperCaseFields().contains(id))
        handlers |= UpperCase;
    if (numericOnlyFields().contains(id))
        handlers |= NumericOnly;
    const ControlDef& def = ControlRegistry::def(id);
    if (def.page != EntryPage::Shell && (def.type == ControlType::Combo || def.type == ControlType::MapCombo))
        handlers |= ComboKeys;
    return handlers;
}
