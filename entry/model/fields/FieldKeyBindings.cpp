/*
 * Holds the field lists behind the entry form's typing rules and turns two of them, with the
 * control type, into a set of handler bits for one field. The lists are built on first use and
 * shared by reference afterwards. The capital boxes feed the upper-case edits, so a field added
 * there can change both rules, while the handler bits are worked out from the upper-case fields
 * and the numeric fields only.
 */
#include "entry/model/fields/FieldKeyBindings.h"

using F = FieldId;

const QList<FieldId>& FieldKeyBindings::upperCaseFields() {
    static const QList<FieldId> fields{
        F::cbOwn1County,  F::cbOwn1MCity,        F::cbOwn2County,       F::cbCountry2,       F::cbLesseeCity,
        F::cbLesseeCounty, F::cbLienholder1Name, F::cbLienholder1City,  F::cbLienholder2Name, F::cbLienholder2City,
        F::cbDlrMailCity, F::cbCity,             F::cbCityM,            F::cbCounty,         F::cbCountyM,
        F::cbStnCity,     F::cbStnCounty,        F::cbbACCity,          F::cbbACCounty,      F::cbbACMCity,
        F::cbbCountry,    F::edVehPolicyNumber,  F::mcbOwn1City,        F::mcbOwn2City,      F::cbVehMake,
        F::cbSIVehMake,   F::mcbVehInsuranceCompany, F::mcbVehMVAInsuranceCode, F::mcbCALLEV,
        F::mcbRenInsuranceCompany, F::mcbRenMVAInsuranceCode, F::cbBeneSuffix};
    return fields;
}

const QList<FieldId>& FieldKeyBindings::upperCaseEdits() {
    // The lambda runs once, on the first call, because the list needs the registry's control types
    // to be filled. Later calls return the same finished list.
    static const QList<FieldId> fields = [] {
        QList<FieldId> edits{
            F::edVehVIN,        F::edRenVIN,       F::edtSIVin,      F::edtTrade1Vin,        F::edtTrade2Vin,
            F::edDuplicateTitleVIN, F::edVINOriginal, F::edVINforTempTagTransfer, F::edtTrade1Title, F::edtTrade2Title,
            F::edtVehicleModel, F::edVehTitleNo, F::edTagStickerReturnTagNumber,
            // Sticker numbers the clerk types (a transfer's, a returned one).
            F::edTempTagtransferSticker, F::edTagStickerReturnSticker, F::edRenSticker};
        // Only capital boxes of type Edit are taken over; a box of another type stays out of this
        // list and still counts as a capital box. A new Edit in capitalBoxes therefore needs no
        // second entry here.
        for (FieldId id : capitalBoxes())
            if (ControlRegistry::def(id).type == ControlType::Edit)
                edits << id;
        return edits;
    }();
    return fields;
}

const QList<FieldId>& FieldKeyBindings::capitalBoxes() {
    // Some boxes, such as edVehPolicyNumber and the owners' city boxes, are also in
    // upperCaseFields. The two lists serve separate rules, so removing a box from one does not
    // remove it from the other.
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
        // Tag numbers: typed, the temporary tags', the deal's current one.
        F::edTagNumberForTempTag, F::edSITagNum, F::edVehTemporaryTag, F::ed60dayTempTag, F::edofflineTempTag,
        F::edTagStickerCurrentTagNumber,
        // States and ZIP codes of every address.
        F::edOwn1State, F::edOwn2State, F::edOwn1MState, F::edLesseeState, F::edLienholder1State,
        F::edLienholder2State, F::edDlrMailState, F::edState, F::edStateM, F::edStnState, F::edtACState,
        F::edtACMState, F::edOwn1Zip, F::edOwn2Zip, F::edOwn1MZip, F::edLesseeZip, F::edLienholder1Zip,
        F::edLienholder2Zip, F::edDlrMailZip, F::edZip, F::edZipM, F::edStnZip, F::edtACZip, F::edtACMZIP,
        // Policy numbers, title and certificate numbers.
        F::edVehPolicyNumber, F::edRenPolicyNumber, F::edOOSTitleNum, F::edVehPrevTitleNum,
        F::edDuplicateTitleNumber, F::edtSITitleNum, F::edSICertID, F::edSafetyInsCertNum,
        // The safety inspection station and the dealer's mailing name.
        F::edStnName, F::edStnNumber, F::edStnAddress, F::edStnInspectorName, F::edDlrMailName};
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
    // No field has no registry entry to look up, so it is answered before the definition is read.
    if (id == F::Count)
        return None;
    // The bits add up: an upper-case field that is also a combo box on a page gets 1 + 4 = 5, and
    // a number-only edit gets 2. Test the result with a bit mask, not by equality.
    int handlers = None;
    if (upperCaseFields().contains(id))
        handlers |= UpperCase;
    if (numericOnlyFields().contains(id))
        handlers |= NumericOnly;
    const ControlDef& def = ControlRegistry::def(id);
    // The page matters for the combo keys only: a combo box on the Shell page goes without them,
    // but would still get the other two handlers if it were listed.
    if (def.page != EntryPage::Shell && (def.type == ControlType::Combo || def.type == ControlType::MapCombo))
        handlers |= ComboKeys;
    return handlers;
}
