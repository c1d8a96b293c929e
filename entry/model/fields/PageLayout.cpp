/*
 * Holds a fixed table of the entry form's pages and answers lookups on it: which blocks a page
 * has, how a row splits into cells, and in what order a page's or a block's control names are
 * read. Each page lists blocks, and a block names its container, its place and its rows as short
 * strings. The lookups go from page to block to row, and the reading-order functions flatten that
 * path into one list of names. A block placed Inside belongs to another block's row and is
 * expanded where that row names it. The table is the only state, and it never changes once built.
 */
#include "entry/model/fields/PageLayout.h"

#include <QRegularExpression>

namespace PageLayout {

namespace {

// Short names for the places, so that the table below can write Left instead of Place::Left; they
// are visible in this source file only.
constexpr Place Header = Place::Header;
constexpr Place Left = Place::Left;
constexpr Place Middle = Place::Middle;
constexpr Place Right = Place::Right;
constexpr Place Inside = Place::Inside;

// Addresses read street, ZIP, city, state, county; a person's or company's
// name comes before its customer ID and address.
const QList<Page>& pages() {
    // Built on the first call and kept until the program ends, so pointers into it stay valid. A
    // row is a small notation: blanks separate cells, '+' joins names that share one cell, and a
    // leading '^' marks the whole row as captionAbove(). For example, "cbxHOV
    // lblATVPermit+cbATVPermit" is two cells, the second with two names. The order of blocks, rows
    // and names is the reading order, so moving an entry here changes what readingOrder() returns.
    static const QList<Page> list{
        {EntryPage::Owner,
         {
             {"pnlOwner", Header, {"mcbOwnType mcbNumOfOwners edOwnCustNumber cbxBeneficiaryInd"}},
             {"gbOwner",
              Left,
              {"edOwn1FirstMiddleCompany+sbtnOwn1FirstMiddleCompany", "edOwn1LastNameContinuation",
               "edOwn1Soundex+sbtnOwn1Soundex+btnSoundexInq", "mcbOwn1AddrChgNewSoundex", "deOwn1DateOfBirth",
               "edFEIN", "mcb60dayOwn1License", "cbbCountry", "edOwn1Street", "edOwn1Zip", "mcbOwn1City", "edOwn1State",
               "cbOwn1County", "ckbUpdateAddressP", "cbxTempTagAddrChange"}},
             {"gbOwn1MailingAddress", Middle, {"^UDMailAdd", "edOwn1MAddress", "edOwn1MZip", "cbOwn1MCity", "edOwn1MState"}},
             {"gbCoOwner",
              Middle,
              {"edOwn2FirstMiddle", "edOwn2LastName", "edOwn2Soundex+btnSoundex2", "deOwn2DateOfBirth",
               "mcbOwn2JointTenants", "mcb60dayOwn2License", "edOwn2Street", "edOwn2Zip", "mcbOwn2City", "edOwn2State",
               "cbOwn2County", "cbCountry2"}},
             {"gbOwnershipDocument",
              Right,
              {"^mcbOwnershipDocType", "deOwnershipDocIssueDate", "mcbOwnershipDocJurisdiction", "mcbAcquisitionType",
               "deAcquisitionDate", "mcbAcquJudiriction", "mcbAcquisitionRelation", "lblOOSTitle+edOOSTitleNum",
               "dePaperworkReceivedDate", "deDeliveryDate"}},
             {"gbCoSigner",
              Right,
              {"edCSFName", "edCSMName", "edCSLName", "edCSId+btncsSoundexInq", "deCSDoB", "chkOOS"}},
         }},
        {EntryPage::Lessee,
         {
             {"LesseeSheet", Header, {"mcbNumOfLessee", "lblLesseeWarning"}},
             {"gbLessee",
              Left,
              {"mcbLesseeType", "edLesseeLastName+sbtnLesseeName",
               "edLesseeSoundex+sbtnLesseeSoundex+btnLesseeSoundexInq", "mcbNewLesseeSoundex", "deLesseeDateOfBirth",
               "edFEINL"}},
             {"gbLessee2",
              Left,
              {"edLesseeLastName2+sbtnLesseeName2", "edLesseeSoundex2+sbtnLesseeSoundex2+btnLesseeSoundexInq2",
               "deLesseeDateOfBirth2"}},
             {"gbLesseeAddress",
              Middle,
              {"edLesseeMailStreet", "edLesseeZip", "cbLesseeCity", "edLesseeState", "cbLesseeCounty"}},
         }},
        {EntryPage::Vehicle,
         {
             {"pnlVehicleTab", Header, {"mcbVehType mcbVehSpecial mcbVehSalvageType"}},
             {"gbVehicle",
              Left,
              {"edVehVIN", "edVehYear", "cbVehMake", "edtVehicleModel", "mcbVehBody", "mcbVehicleType", "mcbUseType",
               "mcbVehicleClass", "mcbPurpose", "mcbVehFuel", "mcbColor", "mcbColor2", "edVehEngineSize",
               "mcbVehAxles", "edVehGVWR", "edVehGVW", "mcbVehGVW", "edVehGCW", "ckbEmisInspInd", "ckbVehCond",
               "cbxDirtBike", "CheckBoxAffidavitInLieu", "cbxHOV lblATVPermit+cbATVPermit"}},
             {"gbOdometer", Middle, {"edVehMileage", "mcbVehStatus", "deOdometerDate"}},
             {"gbDeal", Middle, {"ceVehSalesPrice", "mcbVehTaxExempt", "ceVehTaxAmount", "mcbNumOfTradeIn", "ceVehTradein"}},
             {"gbTradeIn",
              Middle,
              {"edtTrade1Vin", "chkMDTitle1", "lblTrade1TitleNo+edtTrade1Title", "deTrade1Date", "edTrade1Milage",
               "ceTrade1Amt", "edtTrade2Vin", "chkMDTitle2", "edtTrade2Title", "deTrade2Date", "edTrade2Milage",
               "ceTrade2Amt"}},
             {"gbInsurance",
              Right,
              {"mcbVehInsuranceCompany", "mcbVehMVAInsuranceCode", "edVehPolicyNumber", "deInsuranceEffectiveDate"}},
             {"gbInspection",
              Right,
              {"dmeVehSafetyInspectionDate", "edSICertID", "dmeVehEmissionsInspectionDate", "edVehTitleNo",
               "mcbStateToBeTitled", "ckbInsOverride"}},
             {"gbMiscellaneous",
              Right,
              {"edVehStockNumber", "edtDealer2", "edVehTemporaryTag", "mcbCALLEV", "RadioGroupInStateOrOutOfState"}},
             {"gbLoaner", Right, {"mcbLoanerIdType", "edLoanerId"}},
             {"gbPreviousTitle", Right, {"mcbVehPrevTitleState", "edVehPrevTitleNum"}},
             {"gbSalvageCertificateInv", Right, {"edtSalvageCertNum+sbtnChgSalvageNum"}},
         }},
        {EntryPage::Lien,
         {
             {"LienSheet", Header, {"mcbLienNames"}},
             {"gbLienholder1",
              Left,
              {"cbLienholder1Name+btnLien1Dlg", "edLien1LienId", "edLienholder1Address", "edLienholder1Zip",
               "cbLienholder1City", "edLienholder1State", "deLien1Date", "ceLien1Amt"}},
             {"gbLienholder2",
              Middle,
              {"cbLienholder2Name+btnLien2Dlg", "edLien2LienId", "edLienholder2Address", "edLienholder2Zip",
               "cbLienholder2City", "edLienholder2State", "deLien2Date", "ceLien2Amt"}},
             // Two wide columns, so a lienholder's "name (code)" shows whole.
             {"gbTitleClerkVerification", Middle, {"mcbLienReleasePaperwork"}},
         }},
        {EntryPage::TagSticker,
         {
             {"TagStickerSheet", Header, {"mcbPlateTagCode dePlateIssueDate"}},
             {"gbTagStickerCurrent",
              Left,
              {"deTagStickerCurrentExpirationDate", "mcbTagStickerCurrentRegistrationPeriod",
               "edTagStickerCurrentTagNumber", "edVINOriginal", "edNumberofReprints"}},
             {"gbTagStickerPrevious", Left, {"mcbTagStickerPreviousVehicleClass", "edTagStickerPlateGCW", "edTagStickerPlateGVW"}},
             {"gbTagStickerNew",
              Middle,
              {"deTagStickerNewExpirationDate", "mcbTagStickerNewVehicleClass", "cbCorrectionInv",
               "edTagStickerNewTagNumber+sbtnPlate", "edTagStickerSticker+sbtnTagStickerSticker",
               "edTagStickerUnsticker+sbtnTagStickerUnsticker"}},
             {"gbTagStickerReturn",
              Middle,
              {"edTagStickerReturnTagNumber", "edTagStickerReturnSticker", "mcbTagStickerReturnVehicleClass",
               "deTagStickerReturnExpirationDate", "deTagStickerReturnReturnDate", "cbTagStickerReturnTagCondition",
               "cbTagStickerReturnStickerCondition", "cbTagStickerReturnNumberOfTagsReturned", "mcbTagReturnReason",
               "cbTagStickerReturnRegistrationCardReturned", "ceTagStickerReturnRegistrationFee"}},
             {"gb60dayTempTag",
              Right,
              {"ed60dayTempTag", "de60dayPlateExpDate", "mcb60dayCurrentStatus", "mcb60dayNewStatus",
               "mcb60dayReasonCode", "ed60dayPoliceReportNumber", "ed60dayPoliceJurisdiction",
               "ed60dayNumberOfReprints", "edofflineTempTag", "cbx60dayIssueNewTag", "gbTempTransferTag"}},
             {"gbTempTransferTag",
              Inside,
              {"edTagNumberForTempTag+btnTempTagNumberInq", "mcbTempTagTransferTagType", "edTempTagtransferSticker",
               "edVINforTempTagTransfer"}},
         }},
        {EntryPage::Duplicate,
         {
             {"gbDuplicateTitleVehicleInformation",
              Left,
              {"edDuplicateTitleNumber", "edDuplicateTitleVIN", "cbIsDealerDuplicate"}},
             {"gbDuplicateTitleOdometereInformation",
              Left,
              {"edDuplicateTitleMileage", "mcbDuplicateTitleStatus", "dmeVehSafetyIns"}},
             {"gbDealerMailingAddress",
              Middle,
              {"edDlrMailName", "edDlrMailAddress", "edDlrMailZip", "cbDlrMailCity", "edDlrMailState"}},
         }},
        {EntryPage::Renewal,
         {
             {"gbRenewalInfomation",
              Left,
              {"flblTypeOfRenewal+mcbTypeOfRenewal", "mcbRenCurrentTagType", "edRenCurrentTagNumber", "mcbRenTagType",
               "edRenNewExpirationYear", "deNewExpirationDate", "edRegistrationPeriod", "edRenTagNumber+sbtnRenTagNumber",
               "edRenSticker+sbtnRenSticker", "edRenUnsticker+sbtnRenUnsticker", "cbRenCorrectionInv", "edRenVIN"}},
             {"gbCurrentRegistrationInformation",
              Middle,
              {"dmeRenCurrentTagExpiration", "MapComboBoxVehicleType", "EditVehicleModelYear", "EditVehicleWeight",
               "edtVehMileage", "mcbRenPurpose", "dmeSafetyInspection"}},
             {"gbRenInsuranceInformation",
              Middle,
              {"mcbRenInsuranceCompany", "mcbRenMVAInsuranceCode", "edRenPolicyNumber", "deInsuranceEffDate"}},
             {"gbOwnerInformation", Right, {"edSoundex"}},
             {"gbPhyAddress",
              Right,
              {"ckbAddressChange", "edStreetAddress", "edZip", "cbCity", "edState", "cbCounty"}},
             {"gbMailingAddress",
              Right,
              {"ckbAddressChangeM", "edStreetAddressM", "edZipM", "cbCityM", "edStateM", "cbCountyM"}},
         }},
        {EntryPage::AdminFlags,
         {
             {"shtAdminFees", Header, {"edtAFTransDate edtAFCount edtAFAmount"}},
             {"grpAdminFees", Left, {"edtAFOwner", "edtAFVIN", "edtAFTag", "mcbAFTagType"}},
             {"grpAFStops", Middle, {"grdAFStops"}},
         }},
        {EntryPage::SafetyInspection,
         {
             {"grpSIVehInfo",
              Left,
              {"edtSITitleNum", "edSITagNum", "mcbSITagType", "edtSIVin", "cbSIVehMake", "edtSIVehOdom",
               "dmeSISafetyInsDate", "edSafetyInsCertNum"}},
             {"gbStationInfo",
              Middle,
              {"edStnName", "edStnNumber", "edStnAddress", "edStnZip", "cbStnCity", "edStnState", "cbStnCounty",
               "edStnInspectorName"}},
         }},
        {EntryPage::Beneficiary,
         {
             {"gbBeneficiary",
              Left,
              {"mcbBeneType", "mcbBeneRelation", "edBeneFName", "edBeneLName", "cbBeneSuffix", "deBeneDOB"}},
         }},
        {EntryPage::Documents, {{"frameDocImaging", Header, {}}}},
        {EntryPage::AddressChange,
         {
             {"pnl2", Header, {"mcbACOwnerType"}},
             {"grpOwnerAC",
              Left,
              {"edtACFirstMiddle+btnACOwn1FirstMiddleCompany", "edtACLast", "edtCustId+btnCustIdH+btnCustIdInq",
               "edtACStreet", "edtACZip", "cbbACCity", "edtACState", "cbbACCounty"}},
             {"grp2", Middle, {"chkDEMA", "edtACMAdd", "edtACMZIP", "cbbACMCity", "edtACMState"}},
         }},
    };
    // Handed out by reference: of() and blockOf() return addresses of this list's own elements,
    // which a returned copy would leave dangling.
    return list;
}

// Appends the block's names to `out` row by row, cell by cell, and calls itself for a block nested
// in a row. What `out` already holds is kept, which lets readingOrder() gather several blocks in
// one list. The recursion ends because no Inside block of the table names itself or a block that
// leads back to it; a new entry must keep that so, or the calls would never return.
void appendOrder(EntryPage page, const Block& block, QStringList& out) {
    for (const QString& row : block.rows)
        for (const QStringList& cell : cells(row))
            for (const QString& name : cell) {
                // A name may be a control or a nested block, and only the table tells which. In
                // gb60dayTempTag the last row names gbTempTransferTag, an Inside block of the same
                // page, so its five names go in at that point and its own name is left out. A name
                // that matches no block, or a block with another place, is added as it stands. The
                // nested block must be listed under the same page, since the lookup does not go
                // beyond it.
                if (const Block* inside = blockOf(page, name); inside && inside->place == Place::Inside)
                    appendOrder(page, *inside, out);
                else
                    out << name;
            }
}

} // namespace

const QList<Page>& all() {
    return pages();
}

// Gives null for a page the table has no entry for, such as EntryPage::Shell, so callers must test
// the result. The loop variable has to stay a reference: the address returned is that of the
// table's element, not of a copy that ends with the loop.
const Page* of(EntryPage page) {
    for (const Page& p : pages())
        if (p.page == page)
            return &p;
    return nullptr;
}

// Finds a block by the exact, case-sensitive name of its container, within one page only:
// gbTempTransferTag is found on TagSticker but gives null on Lien. Null therefore means either an
// unknown page or a container that page does not list. Should a page list a container twice, the
// first one wins.
const Block* blockOf(EntryPage page, const QString& container) {
    const Page* p = of(page);
    if (!p)
        return nullptr;
    for (const Block& b : p->blocks)
        if (b.container == container)
            return &b;
    return nullptr;
}

// Splits a row into its cells, each a list of the names that share it.
// "edOwn1Soundex+sbtnOwn1Soundex+btnSoundexInq" gives one cell of three names, while
// "mcbPlateTagCode dePlateIssueDate" gives two cells of one. An empty row gives an empty list.
// Blanks are split before '+', so a joined cell must be written without blanks around its '+', or
// it falls apart into separate cells.
QList<QStringList> cells(const QString& row) {
    QList<QStringList> out;
    // Static, so the pattern is compiled once and not for every row.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // The '^' belongs to the row and not to a name: left in, "^UDMailAdd" would give a name that
    // matches no control. Trimming comes first because captionAbove() also ignores leading blanks;
    // without it, mid(1) could cut off a blank and leave the mark.
    const QString names = captionAbove(row) ? row.trimmed().mid(1) : row;
    for (const QString& cell : names.split(blanks, Qt::SkipEmptyParts))
        out << cell.split(u'+', Qt::SkipEmptyParts);
    return out;
}

// Only a mark at the start of the row counts, and it holds for the whole row. A '^' further in
// would stay part of a name, as cells() removes just the first one.
bool captionAbove(const QString& row) { return row.trimmed().startsWith(u'^'); }

// Follows the order in which the table lists the blocks, whatever their places are. Inside blocks
// are skipped here because appendOrder() brings them in at the row that names them; taking them
// here too would list their names twice. It follows that an Inside block no row names would be
// missing from the result. The list is empty for a page without an entry and for one whose blocks
// have no rows, such as Documents.
QStringList readingOrder(EntryPage page) {
    QStringList out;
    if (const Page* p = of(page))
        for (const Block& b : p->blocks)
            if (b.place != Place::Inside)
                appendOrder(page, b, out);
    return out;
}

// The same order for one block, with nested blocks expanded: gb60dayTempTag gives its own ten
// names and then the five of gbTempTransferTag. An Inside block may also be asked for directly,
// since its place is not tested here. An unknown page or container gives an empty list, the same
// answer as a block without rows.
QStringList readingOrder(EntryPage page, const QString& container) {
    QStringList out;
    if (const Block* b = blockOf(page, container))
        appendOrder(page, *b, out);
    return out;
}

} // namespace PageLayout
