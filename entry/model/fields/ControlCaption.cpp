/*
 * Turns a control's name or id into the text a clerk sees beside it, or into a name that can stand
 * in a sentence. A constant array of rows is loaded once into a hash from control name to caption,
 * and a second hash counts how many controls share a caption once its colon and outer blanks are
 * gone. Label reads the first hash as written; Of strips the caption and, when the count shows it
 * is shared, puts the title of the surrounding group box in front. The overloads with a FieldModel
 * look at the caption set on the model first and fall back to the table. Group boxes are found by
 * walking the parent chain in ControlRegistry, so the names in the array must match the registry's
 * spelling exactly.
 */
#include "entry/model/fields/ControlCaption.h"

#include "entry/model/fields/FieldModel.h"

#include <QHash>

namespace ControlCaption {

namespace {

// One row of the constant array. Both members point at string literals, so nothing is owned here;
// the text is copied into QStrings when Table is built.
struct Caption {
    // The lookup key: the control's registered name, compared with case. A misspelt name raises no
    // error here; the lookup for the real control just comes back empty.
    const char* control;
    // The caption exactly as drawn, with colon, "#" and padding blanks. Label hands these out
    // unchanged, so tidying the spacing here changes what Label returns, while Of strips the outer
    // blanks anyway.
    const char* text;
};

// One row per page control that shows a caption, page by page in the order
// a clerk reads the page.
const Caption kCaptions[] = {
    // Owner
    {"mcbOwnType", "Owner Type:"},
    {"mcbNumOfOwners", "Number of Owners:"},
    {"edOwnCustNumber", "Customer Number:"},
    {"cbxBeneficiaryInd", "Beneficiary Indicator"},
    {"gbOwner", "Owner"},
    {"lblLesseeWarning", "For 60 temp tags, Lessee Information is on the Owner Tab"},
    {"edOwn1FirstMiddleCompany", "First Middle / Company:"},
    {"sbtnOwn1FirstMiddleCompany", "..."},
    {"edOwn1LastNameContinuation", "Last Name / Continuation:"},
    {"edOwn1Soundex", "CustomerID:"},
    {"sbtnOwn1Soundex", "..."},
    {"btnSoundexInq", ".I."},
    {"mcbOwn1AddrChgNewSoundex", "            Add FEIN?:"},
    {"deOwn1DateOfBirth", "Date of Birth:"},
    {"edFEIN", "FEIN:"},
    {"mcb60dayOwn1License", "License State:"},
    {"edOwn1Street", "Street:"},
    {"edOwn1Zip", "Zip:"},
    {"mcbOwn1City", "City:"},
    {"edOwn1State", "State:"},
    {"cbOwn1County", "County:"},
    {"cbxTempTagAddrChange", "New Address"},
    {"gbOwn1MailingAddress", "Mailing Address"},
    {"UDMailAdd", "Mailing Address Change:"},
    {"edOwn1MAddress", "Street:"},
    {"edOwn1MZip", "Zip:"},
    {"cbOwn1MCity", "City:"},
    {"edOwn1MState", "State:"},
    {"gbCoOwner", "Co-Owner"},
    {"edOwn2FirstMiddle", "First Middle:"},
    {"edOwn2LastName", "Last Name:"},
    {"edOwn2Soundex", "CustomerID:"},
    {"btnSoundex2", ".I."},
    {"deOwn2DateOfBirth", "Date of Birth:"},
    {"mcbOwn2JointTenants", "Joint Tenants:"},
    {"mcb60dayOwn2License", "License State:"},
    {"edOwn2Street", "Street:"},
    {"edOwn2Zip", "Zip:"},
    {"mcbOwn2City", "City:"},
    {"edOwn2State", "State:"},
    {"cbOwn2County", "County:"},
    {"cbCountry2", "Country:"},
    {"gbOwnershipDocument", "Ownership Document"},
    {"mcbOwnershipDocType", "Ownership Doc Type:"},
    {"deOwnershipDocIssueDate", "Ownership Doc Issue Date:"},
    {"mcbOwnershipDocJurisdiction", "Ownership Doc Jurisdiction:"},
    {"mcbAcquisitionType", "Acquisition Type:"},
    {"deAcquisitionDate", "Purchase Date:"},
    {"mcbAcquJudiriction", "Purchase Jurisdiction:"},
    {"mcbAcquisitionRelation", "Relation:"},
    {"lblOOSTitle", "Prev MD Title No.:"},
    {"edOOSTitleNum", "Prev MD Title No.:"},
    {"dePaperworkReceivedDate", "Paperwork Received Date:"},
    {"deDeliveryDate", "Delivery Date:"},
    {"gbCoSigner", "CoSigner"},
    {"edCSFName", "First Name:"},
    {"edCSMName", "Middle Name:"},
    {"edCSLName", "Last Name:"},
    {"edCSId", "CustomerID:"},
    {"btncsSoundexInq", ".I."},
    {"deCSDoB", "Date of Birth:"},
    {"chkOOS", "OOS"},

    // Lessee
    {"mcbNumOfLessee", "Number of Lessee:"},
    {"gbLessee", "Lessee"},
    {"mcbLesseeType", "Lessee Type:"},
    {"edLesseeLastName", "Name:"},
    {"sbtnLesseeName", "..."},
    {"edLesseeSoundex", "CustomerID:"},
    {"sbtnLesseeSoundex", "..."},
    {"btnLesseeSoundexInq", ".I."},
    {"mcbNewLesseeSoundex", "Add FEIN?:"},
    {"deLesseeDateOfBirth", "Date of Birth:"},
    {"edFEINL", "FEIN:"},
    {"gbLessee2", "Lessee 2 Information"},
    {"edLesseeLastName2", "Name:"},
    {"sbtnLesseeName2", "..."},
    {"edLesseeSoundex2", "CustomerID:"},
    {"sbtnLesseeSoundex2", "..."},
    {"btnLesseeSoundexInq2", ".I."},
    {"deLesseeDateOfBirth2", "Date of Birth:"},
    {"gbLesseeAddress", "Address"},
    {"edLesseeMailStreet", "Street:"},
    {"edLesseeZip", "Zip:"},
    {"cbLesseeCity", "City:"},
    {"edLesseeState", "State:"},
    {"cbLesseeCounty", "County:"},

    // Vehicle
    {"mcbVehType", "Type of Vehicle:"},
    {"mcbVehSpecial", "Special:"},
    {"mcbVehSalvageType", "Salvage Type:"},
    {"gbVehicle", "Vehicle"},
    {"edVehVIN", "VIN:"},
    {"edVehYear", "Year:"},
    {"cbVehMake", "Make:"},
    {"edtVehicleModel", "Model:"},
    {"mcbVehBody", "Body:"},
    {"mcbVehicleType", "Type:"},
    {"mcbUseType", "Use Type:"},
    {"mcbVehicleClass", "Class:"},
    {"mcbPurpose", "Purpose:"},
    {"mcbVehFuel", "Fuel:"},
    {"mcbColor", "Primary Color:"},
    {"mcbColor2", "Secondary Color:"},
    {"edVehEngineSize", "Engine Size:"},
    {"mcbVehAxles", "Axles:"},
    {"edVehGVWR", "Rated Weight:"},
    {"edVehGVW", "GVW:"},
    {"mcbVehGVW", "GVW:"},
    {"edVehGCW", "GCW:"},
    {"ckbEmisInspInd", "1 Ton Truck"},
    {"ckbVehCond", "2 Stage Vehicle"},
    {"cbxDirtBike", "Snowmobile/Dirt Bike"},
    {"CheckBoxAffidavitInLieu", "Affidavit In Lieu"},
    {"cbxHOV", "HOV Permit"},
    {"lblATVPermit", "ATV Permit:"},
    {"cbATVPermit", "ATV Permit:"},
    {"gbOdometer", "Odometer"},
    {"edVehMileage", "Mileage:"},
    {"mcbVehStatus", "Status:"},
    {"deOdometerDate", "Odometer Date: "},
    {"gbDeal", "Deal"},
    {"ceVehSalesPrice", "Sales Price:"},
    {"mcbVehTaxExempt", "Tax Exempt:"},
    {"ceVehTaxAmount", "Est. Tax Amount:"},
    {"mcbNumOfTradeIn", "Number of TradeIn(s):"},
    {"ceVehTradein", "Higher Trade-in:"},
    {"gbTradeIn", "Trade-In"},
    {"edtTrade1Vin", "Trade1 VIN:"},
    {"edtTrade2Vin", "Trade2 VIN:"},
    {"chkMDTitle1", "MD Title?"},
    {"chkMDTitle2", "MD Title?"},
    {"lblTrade1TitleNo", "Title #:"},
    {"edtTrade1Title", "Title #:"},
    {"edtTrade2Title", "Title #:"},
    {"deTrade1Date", "Date of Trade :"},
    {"deTrade2Date", "Date of Trade :"},
    {"edTrade1Milage", "Mileage:"},
    {"edTrade2Milage", "Mileage:"},
    {"ceTrade1Amt", "Amount:"},
    {"ceTrade2Amt", "Amount:"},
    {"gbInsurance", "Insurance"},
    {"mcbVehInsuranceCompany", "Insurance Company:"},
    {"mcbVehMVAInsuranceCode", "MVA Insurance Code:"},
    {"edVehPolicyNumber", "Policy Number:"},
    {"deInsuranceEffectiveDate", "Insurance Effective Date:"},
    {"gbInspection", "Inspection"},
    {"dmeVehSafetyInspectionDate", "Safety Inspection Date:"},
    {"edSICertID", "SI certificate ID:"},
    {"dmeVehEmissionsInspectionDate", "Emissions Inspection Date:"},
    {"edVehTitleNo", "Maryland Title #:"},
    {"mcbStateToBeTitled", "State to be Titled:"},
    {"ckbInsOverride", "Inspection Override"},
    {"gbMiscellaneous", "Miscellaneous"},
    {"edVehStockNumber", "Stock Number:"},
    {"edtDealer2", "MVA Dealer ID:"},
    {"edVehTemporaryTag", "Temporary Tag:"},
    {"mcbCALLEV", "CAL LEV:"},
    {"RadioGroupInStateOrOutOfState", "Courtesy Delivery"},
    {"gbLoaner", " Loaner "},
    {"mcbLoanerIdType", "Loaner ID Type:"},
    {"edLoanerId", "Loaner ID:"},
    {"gbPreviousTitle", "Previous Title"},
    {"mcbVehPrevTitleState", "Previous Title State:"},
    {"edVehPrevTitleNum", "Previous Title #:"},
    {"gbSalvageCertificateInv", "Salvage Certificate"},
    {"edtSalvageCertNum", "Salvage #"},
    {"sbtnChgSalvageNum", "CHG"},

    // Lien
    {"mcbLienNames", "Number of Lienholders:"},
    {"gbLienholder1", "Lienholder 1"},
    {"cbLienholder1Name", "Name:"},
    {"btnLien1Dlg", "..."},
    {"edLien1LienId", "Code:"},
    {"edLienholder1Address", "Address:"},
    {"edLienholder1Zip", "Zip:"},
    {"cbLienholder1City", "City:"},
    {"edLienholder1State", "State:"},
    {"deLien1Date", "Lien Date:"},
    {"ceLien1Amt", "Amount:"},
    {"gbLienholder2", "Lienholder 2"},
    {"cbLienholder2Name", "Name:"},
    {"btnLien2Dlg", "..."},
    {"edLien2LienId", "Code:"},
    {"edLienholder2Address", "Address:"},
    {"edLienholder2Zip", "Zip:"},
    {"cbLienholder2City", "City:"},
    {"edLienholder2State", "State:"},
    {"deLien2Date", "Lien Date:"},
    {"ceLien2Amt", "Amount:"},
    {"gbTitleClerkVerification", "Lien Verification"},
    {"mcbLienReleasePaperwork", "Do You Have The Lien Release Paperwork?"},

    // Tag/Sticker
    {"mcbPlateTagCode", "Type of Registration:"},
    {"dePlateIssueDate", "    Issue Date:"},
    {"gbTagStickerCurrent", "Current Registration"},
    {"deTagStickerCurrentExpirationDate", "Expiration Date:"},
    {"mcbTagStickerCurrentRegistrationPeriod", "Registration Period:"},
    {"edTagStickerCurrentTagNumber", "Tag Number:"},
    {"edVINOriginal", "VIN of Plate's Vehicle:"},
    {"edNumberofReprints", "Number of Reprints:"},
    {"gbTagStickerPrevious", "Previous Plate"},
    {"mcbTagStickerPreviousVehicleClass", "Plate Class:"},
    {"edTagStickerPlateGCW", "Empty Weight:"},
    {"edTagStickerPlateGVW", "Gross Weight:"},
    {"gbTagStickerNew", "New Registration"},
    {"deTagStickerNewExpirationDate", "Expiration Date:"},
    {"mcbTagStickerNewVehicleClass", "Plate Class:"},
    {"cbCorrectionInv", "Correction Certificate:"},
    {"edTagStickerNewTagNumber", "Tag Number:"},
    {"sbtnPlate", "CHG"},
    {"edTagStickerSticker", "Sticker:"},
    {"sbtnTagStickerSticker", "CHG"},
    {"edTagStickerUnsticker", "Unsticker:"},
    {"sbtnTagStickerUnsticker", "CHG"},
    {"gbTagStickerReturn", "Tag Return"},
    {"edTagStickerReturnTagNumber", "Tag Number:"},
    {"edTagStickerReturnSticker", "Sticker:"},
    {"mcbTagStickerReturnVehicleClass", "Tag Class:"},
    {"deTagStickerReturnExpirationDate", "Expiration Date:"},
    {"deTagStickerReturnReturnDate", "Tag Return Date:"},
    {"cbTagStickerReturnTagCondition", "Tag Condition:"},
    {"cbTagStickerReturnStickerCondition", "Sticker Condition:"},
    {"cbTagStickerReturnNumberOfTagsReturned", "Tags Returned:"},
    {"mcbTagReturnReason", "Return Reason:"},
    {"cbTagStickerReturnRegistrationCardReturned", "Registration Card Returned:"},
    {"ceTagStickerReturnRegistrationFee", "Registration Fee:"},
    {"gb60dayTempTag", "60 Day Temp Tag"},
    {"ed60dayTempTag", "Temp Tag Number:"},
    {"de60dayPlateExpDate", "Expiration Date:"},
    {"mcb60dayCurrentStatus", "Current Status:"},
    {"mcb60dayNewStatus", "New Status:"},
    {"mcb60dayReasonCode", "Reason:"},
    {"ed60dayPoliceReportNumber", "Police Report #:"},
    {"ed60dayPoliceJurisdiction", "Police Jurisdiction:"},
    {"ed60dayNumberOfReprints", "Number of Reprints:"},
    {"edofflineTempTag", "Offline Temp Tag:"},
    {"cbx60dayIssueNewTag", "Issue New Tag:"},
    {"gbTempTransferTag", "Temp Transfer Information"},
    {"edTagNumberForTempTag", "Tag Number:"},
    {"btnTempTagNumberInq", ".I."},
    {"mcbTempTagTransferTagType", "Tag Type:"},
    {"edTempTagtransferSticker", "Sticker:"},
    {"edVINforTempTagTransfer", "VIN of Plate's Vehicle:"},

    // Duplicate
    {"gbDuplicateTitleVehicleInformation", "Vehicle Information"},
    {"edDuplicateTitleNumber", "Maryland Title #:"},
    {"edDuplicateTitleVIN", "VIN:"},
    {"cbIsDealerDuplicate", "Is Dealer Duplicate?"},
    {"gbDuplicateTitleOdometereInformation", "Odometer Information"},
    {"edDuplicateTitleMileage", "Mileage:"},
    {"mcbDuplicateTitleStatus", "Odometer Status:"},
    {"dmeVehSafetyIns", "Safety Inspection:"},
    {"gbDealerMailingAddress", "Dealer Mailing Address"},
    {"edDlrMailName", "Name:"},
    {"edDlrMailAddress", "Address:"},
    {"edDlrMailZip", "Zip:"},
    {"cbDlrMailCity", "City:"},
    {"edDlrMailState", "State:"},

    // Renewal/Sub
    {"gbRenewalInfomation", "Renewal Information"},
    {"flblTypeOfRenewal", "Type of Renewal:"},
    {"mcbTypeOfRenewal", "Type of Renewal:"},
    {"mcbRenCurrentTagType", "Current Tag Type:"},
    {"edRenCurrentTagNumber", "Current Tag Number:"},
    {"mcbRenTagType", "Tag Type:"},
    {"edRenNewExpirationYear", "New Expiration Year:"},
    {"deNewExpirationDate", "New Expiration Date:"},
    {"edRegistrationPeriod", "Registration Period:"},
    {"edRenTagNumber", "New Tag Number:"},
    {"sbtnRenTagNumber", "CHG"},
    {"edRenSticker", "Sticker:"},
    {"sbtnRenSticker", "CHG"},
    {"edRenUnsticker", "Unsticker:"},
    {"sbtnRenUnsticker", "CHG"},
    {"cbRenCorrectionInv", "Correction Certificate:"},
    {"edRenVIN", "VIN:"},
    {"gbCurrentRegistrationInformation", "Current Registration Information"},
    {"dmeRenCurrentTagExpiration", "Current Tag Expiration:"},
    {"MapComboBoxVehicleType", "Vehicle Type:"},
    {"EditVehicleModelYear", "Model Year:"},
    {"EditVehicleWeight", "Rated Weight:"},
    {"edtVehMileage", "Mileage:"},
    {"mcbRenPurpose", "Purpose:"},
    {"dmeSafetyInspection", "Safety Inspection:"},
    {"gbRenInsuranceInformation", "Insurance Information"},
    {"mcbRenInsuranceCompany", "Insurance Company:"},
    {"mcbRenMVAInsuranceCode", "MVA Insurance Code:"},
    {"edRenPolicyNumber", "Policy Number:"},
    {"deInsuranceEffDate", "Effective Date:"},
    {"gbOwnerInformation", "Owner Information"},
    {"edSoundex", "CustomerID:"},
    {"gbPhyAddress", "Physical Address"},
    {"ckbAddressChange", "Change Address"},
    {"edStreetAddress", "Street:"},
    {"edZip", "Zip:"},
    {"cbCity", "City:"},
    {"edState", "State:"},
    {"cbCounty", "County:"},
    {"ckbUpdateAddressP", "Update Address"},
    {"gbMailingAddress", "Mailing Address"},
    {"ckbAddressChangeM", "Change Address"},
    {"edStreetAddressM", "Street:"},
    {"edZipM", "Zip:"},
    {"cbCityM", "City:"},
    {"edStateM", "State:"},
    {"cbCountyM", "County:"},

    // Admin Flags
    {"edtAFTransDate", "Transaction Date:"},
    {"edtAFCount", "Number of Flags:"},
    {"edtAFAmount", "Amount Due:"},
    {"grpAdminFees", "Vehicle"},
    {"edtAFVIN", "VIN:"},
    {"edtAFTag", "Tag Number:"},
    {"edtAFOwner", "Owner:"},
    {"mcbAFTagType", "Tag Type:"},
    {"grpAFStops", "Flags"},

    // Safety Inspection
    {"grpSIVehInfo", "Vehicle Information"},
    {"edtSITitleNum", "Maryland Title #:"},
    {"edSITagNum", "Tag Number:"},
    {"mcbSITagType", "Tag Type:"},
    {"edtSIVin", "VIN:"},
    {"cbSIVehMake", "Make:"},
    {"edtSIVehOdom", "Mileage:"},
    {"dmeSISafetyInsDate", "Safety Inspection Date:"},
    {"edSafetyInsCertNum", "Safety Inspection Certification Number:"},
    {"gbStationInfo", "Station Information"},
    {"edStnName", "Station Name:"},
    {"edStnNumber", "Station Number:"},
    {"edStnAddress", "Station Address:"},
    {"edStnZip", "Zip:"},
    {"cbStnCity", "City:"},
    {"edStnState", "State:"},
    {"cbStnCounty", "County:"},
    {"edStnInspectorName", "Inspector Name:"},

    // Beneficiary
    {"gbBeneficiary", "Beneficiary"},
    {"mcbBeneType", "Beneficiary Type:"},
    {"mcbBeneRelation", "Beneficiary Relation:"},
    {"edBeneFName", "First Middle:"},
    {"edBeneLName", "Last Name:"},
    {"cbBeneSuffix", "Suffix:"},
    {"deBeneDOB", "Date of Birth:"},

    // Address Change
    {"mcbACOwnerType", "Owner Type:"},
    {"grpOwnerAC", "Owner"},
    {"edtACFirstMiddle", "First Middle:"},
    {"btnACOwn1FirstMiddleCompany", "..."},
    {"edtACLast", "Last:"},
    {"edtCustId", "CustomerID:"},
    {"btnCustIdH", "..."},
    {"btnCustIdInq", ".I."},
    {"edtACStreet", "Street:"},
    {"edtACZip", "Zip:"},
    {"cbbACCity", "City:"},
    {"edtACState", "State:"},
    {"cbbACCounty", "County:"},
    {"cbbCountry", "Country:"},
    {"grp2", "Mailing Address"},
    {"chkDEMA", "Delete Existing Mailing Address"},
    {"edtACMAdd", "Street:"},
    {"edtACMZIP", "Zip:"},
    {"cbbACMCity", "City:"},
    {"edtACMState", "State:"},
};

// The lookup form of the array. Both hashes are filled in the constructor and reached through a
// const reference afterwards, so the counts stay in step with the captions they were taken from.
struct Table {
    // Control name to caption as written, colon and blanks included. The stripped form is worked
    // out on demand by plain, so Label and Of can share this one hash.
    QHash<QString, QString> byControl;
    QHash<QString, int> uses; // how many controls a name (Of without group) names

    // Fills byControl first and counts afterwards, because the counting runs over the finished
    // hash and not over the array.
    Table() {
        // insert replaces an earlier entry with the same key: were a control listed twice, the
        // later row would win and the control would still be counted once below.
        for (const Caption& c : kCaptions)
            byControl.insert(QString::fromLatin1(c.control), QString::fromUtf8(c.text));
        // Counts by the stripped caption, so spellings that differ in colon or padding fall
        // together. "            Add FEIN?:" on the Owner page and "Add FEIN?:" on the Lessee page
        // both become "Add FEIN?", which gets the count 2. Group titles and buttons count as well:
        // "Owner" as the title of two groups and "Owner:" beside edtAFOwner make 3.
        for (auto it = byControl.cbegin(); it != byControl.cend(); ++it)
            ++uses[plain(it.value())];
    }

    // Reduces a caption to the words alone. The keys of uses and the lookups in Of both go through
    // here; if one side were stripped differently, shared captions would no longer be found and
    // would lose their group title.
    static QString plain(const QString& label) {
        // The outer blanks have to go before the colon test: "Odometer Date: " ends in a blank,
        // and its colon would otherwise stay.
        QString name = label.trimmed();
        // Takes off one closing colon. Other closing marks belong to the name and stay, as in
        // "Salvage #" or "MD Title?". An empty text fails the test, so nothing is chopped from it.
        if (name.endsWith(u':'))
            name.chop(1);
        // The second trim is for a blank in front of the colon: "Date of Trade :" is "Date of
        // Trade " after the chop and "Date of Trade" here.
        return name.trimmed();
    }
};

// The single access point to the hashes. Callers get a reference to an object that lives until the
// program ends, so it may be held for as long as needed.
const Table& table() {
    // Built on the first call and not at program start, so code that runs during static
    // initialization elsewhere can ask for a caption too. The language guarantees one construction
    // even when several threads arrive together.
    static const Table t;
    return t;
}

// The group box the control sits in, if any.
const ControlDef* groupOf(const QString& controlName) {
    // The chain runs from the control itself outwards. It is empty for an unknown name or a broken
    // parent link, and then the loop below does not run and the answer is null.
    const QStringList chain = ControlRegistry::parentChain(controlName);
    // Starts at 1 because entry 0 is the control itself. A group box asked for its group must get
    // the box around it, not itself, or its own title would be doubled in Of.
    for (int i = 1; i < chain.size(); ++i) {
        // The innermost group box wins, as the chain goes outwards. The search ends there even if
        // that box has no caption in the table; a box farther out is not tried. The pointer leads
        // into the registry's own list and is not the caller's to delete.
        const ControlDef* d = ControlRegistry::find(chain.at(i));
        if (d && d->type == ControlType::GroupBox)
            return d;
    }
    return nullptr;
}

} // namespace

// A plain hash lookup without asking the registry, so a misspelt name and a control without a
// caption give the same empty string.
QString Label(const QString& controlName) {
    return table().byControl.value(controlName);
}

// The test is for an empty string alone: a model caption made of blanks counts as set and is
// returned as it is. The overload of Of with a model strips first, so there the same caption would
// fall through to the table.
QString Label(const FieldModel& model, FieldId id) {
    const QString set = model.caption(id);
    return set.isEmpty() ? Label(ControlRegistry::nameOf(id)) : set;
}

// Builds the sentence name in two steps: strip the caption, then add the group's title if the
// count says more than one control bears that name. "Stock Number:" occurs once and gives "Stock
// Number". "Policy Number:" occurs twice, so for a control inside the group titled "Insurance" the
// result is "Insurance Policy Number".
QString Of(const QString& controlName) {
    const Table& t = table();
    // A control that is not in the table yields an empty caption here and leaves through the next
    // test with an empty name. The overload with a model relies on that to tell when it must use
    // the group's title instead.
    const QString name = Table::plain(t.byControl.value(controlName));
    // The count covers the whole form, not one page, so adding a row with a caption used elsewhere
    // also changes the name Of gives for the control that had it alone until then.
    if (name.isEmpty() || t.uses.value(name) < 2)
        return name;
    const ControlDef* group = groupOf(controlName);
    // The title is stripped like any caption, so " Loaner " comes out as "Loaner". It is not
    // itself checked for being shared: two groups on different pages may have the same title.
    const QString title = group ? Table::plain(Label(group->name)) : QString();
    // Without a group, or with one that has no caption, the bare name is returned although other
    // controls share it.
    return title.isEmpty() ? name : title + u' ' + name;
}

// Judges by page and type alone and does not look into the table. That makes it usable for finding
// controls that ought to have a row there but have none.
bool ShowsCaption(const ControlDef& def) {
    // The page test comes first, so a button or label of the Shell page is refused before its type
    // is looked at. The array has no section for that page.
    if (def.page == EntryPage::Shell)
        return false;
    // Value boxes are taken from holdsValue, so a control type added there counts as captioned
    // here as well. Grids hold a value but are excluded: they are named by their group's title.
    // Types such as Form and Sheet match nothing and give false.
    return def.type == ControlType::GroupBox || def.type == ControlType::Label || def.type == ControlType::Button
           || (ControlRegistry::holdsValue(def.type) && def.type != ControlType::Grid);
}

// Tries three sources in order and returns the first that is not empty: the model's caption, the
// table's name for the control, the title of its group box. A caption from the model is used
// without a group title, even where other controls show the same words.
QString Of(const FieldModel& model, FieldId id) {
    QString set = model.caption(id);
    // Shortcut marks may stand anywhere in the text, so they are all removed before stripping:
    // "Compan&y:" becomes "Company:" and then "Company".
    set.remove(u'&');
    set = Table::plain(set);
    // Tested after stripping, so a caption of nothing but blanks, a colon or a shortcut mark
    // counts as not set and the table is asked.
    if (!set.isEmpty())
        return set;
    const QString controlName = ControlRegistry::nameOf(id);
    const QString name = Of(controlName);
    if (!name.isEmpty())
        return name;
    // A box without a caption of its own (a grid): its group's title.
    const ControlDef* group = groupOf(controlName);
    // The last resort may be empty too, when the control has no group box or the box has no
    // caption. A caller that puts the result into a message has to allow for that.
    return group ? Table::plain(Label(group->name)) : QString();
}

} // namespace ControlCaption
