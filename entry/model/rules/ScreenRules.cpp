/*
 * Decides which entry form controls are enabled, shown, emptied or given a default, from the
 * deal's data and what the form holds now. run() takes one table and hands each of its rows to
 * runRow(), which evaluates it against a ScreenPass. The pass wraps the engine, its field model
 * and the inputs, and carries results such as individual, individualLessee and returnShown from
 * row to row, so a row that sets one must stay above the rows that test it. Where two rows of a
 * table set the same control, the lower one has the last word.
 */
#include "entry/model/rules/ScreenRules.h"

#include "core/forms/controls/DateMaskLogic.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/rules/DealPredicates.h"
#include "entry/model/rules/DealSnapshot.h"

// The entry form's screen rules as tables. How a table is read:
// - A table is a list of rows run top to bottom in one pass (ScreenPass);
//   each row is named by its family letter and number (O12 = the owner
//   table's twelfth row), and the trace notes what each row changed under
//   that name.
// - An R row lists controls and a condition: the controls are enabled
//   exactly while the condition holds; when it does not and the row's
//   second condition holds, they are emptied as well.
// - An Sp row runs its own step instead (a control shown or hidden, a
//   caption, a default, a value worked out for later rows); its list names
//   the controls it reads, so that a change to them runs the rules again.
// - Conditions read the controls' values live: a row sees what the rows
//   above it did in the same pass.
// Which tables run for a deal (ScreenStateEngine): a renewal runs its
// editable or pending table only; a pending 60-day deal (X, XI) its pending
// table and the lienholder rule; a completed one its completed table; a
// duplicate title (LR) its own table; every other editable deal the owner
// table (the salvage owner table for a salvage company), then vehicle,
// inspection, deal, lessee, lien and plate, in that order.

using F = FieldId;
using namespace DealPredicates;

// The model is the engine's own, so what a row changes is at once visible to the engine and to
// later rows. The inputs belong to this pass: when P0 replaces the deal kind in them, the caller's
// record is not touched.
ScreenPass::ScreenPass(ScreenStateEngine& engine, ScreenInputs inputs)
    : e(engine), m(engine.model()), in(std::move(inputs)) {}

QString ScreenPass::text(FieldId id) const { return m.text(id); }
// Compares the displayed text, not the item's code, so a literal must match the list's wording
// exactly, capitals included: "Stolen" would not match "STOLEN".
bool ScreenPass::shows(FieldId id, const char* t) const { return m.text(id) == QLatin1String(t); }
bool ScreenPass::showsNothing(FieldId id) const { return m.text(id).isEmpty(); }
bool ScreenPass::en(FieldId id) const { return m.enabled(id); }
bool ScreenPass::vis(FieldId id) const { return m.visible(id); }
bool ScreenPass::focused(FieldId id) const { return m.focused() == id; }
bool ScreenPass::ptc(std::initializer_list<const char*> codes) const {
    // An empty string in the list matches a deal without a plate code; O12 relies on that to open
    // its dates before a code is chosen.
    for (const char* c : codes)
        if (in.PTC == QLatin1String(c))
            return true;
    return false;
}
bool ScreenPass::kind(std::initializer_list<quint8> kinds) const {
    for (quint8 k : kinds)
        if (in.dealKind == k)
            return true;
    return false;
}
bool ScreenPass::company(const char* letters) const {
    // The letters are alternatives: "DLVMN" is true for a company of any one of these five types.
    return QString::fromLatin1(letters).contains(e.context().companyType);
}
void ScreenPass::set(bool enabled, const QList<FieldId>& controls, bool clear) {
    // The current row's name goes along so that changes are noted under it; runRow() must have set
    // it before a condition or step gets here.
    e.SetControlsEnabled(enabled, controls, clear, row);
}
void ScreenPass::direct(FieldId id, bool enabled) {
    // Done before the test for a change, so the engine's mark is taken off even when the control
    // is enabled already.
    if (enabled)
        e.keepEmpty(id, false);
    // Leaves without a note when nothing changes, which keeps the trace to real changes; show()
    // and caption() do the same. Unlike set(), this way of switching a control has no option to
    // empty it, so it suits the group boxes.
    if (m.enabled(id) == enabled)
        return;
    m.setEnabled(id, enabled);
    e.note(row, id, enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
}
void ScreenPass::show(FieldId id, bool visible) {
    if (m.visible(id) == visible)
        return;
    m.setVisible(id, visible);
    e.note(row, id, visible ? QStringLiteral("shown") : QStringLiteral("hidden"));
}
void ScreenPass::caption(FieldId id, const QString& t) {
    if (m.caption(id) == t)
        return;
    m.setCaption(id, t);
    e.note(row, id, QStringLiteral("caption ") + t);
}

namespace {

// The row builders and conditions the tables share.
const RuleCond Always = [](ScreenPass&) { return true; };
// A row with this condition closes its controls in every run. Without a second condition their
// values stay, as in R18; with Always as the second condition they are emptied too, as in S10.
const RuleCond Never = [](ScreenPass&) { return false; };

RuleRow R(const char* id, QList<F> controls, RuleCond enabled, RuleCond clears = {}) {
    // A second condition that is left out stays an empty function. runRow() tests for that before
    // it calls it, so such a row closes its controls and keeps their values.
    return RuleRow{QString::fromLatin1(id), std::move(controls), std::move(enabled), std::move(clears), {}};
}
RuleRow Sp(const char* id, std::function<void(ScreenPass&)> special, QList<F> reads = {}) {
    // The list goes into the same member as the controls of an R row, where controlsOf() finds it.
    // runRow() returns before it would use the list, so naming a control here neither opens nor
    // closes it.
    return RuleRow{QString::fromLatin1(id), std::move(reads), {}, {}, std::move(special)};
}

// Control lists more than one row names.
const QList<F> AddressChangeControls = {F::grpOwnerAC, F::grp2, F::btnCustIdInq, F::edtCustId, F::edtACLast,
    F::edtACFirstMiddle, F::edtACStreet, F::edtACZip, F::cbbACCity, F::edtACState, F::cbbACCounty, F::btnCustIdH,
    F::btnACOwn1FirstMiddleCompany, F::edtACMState, F::chkDEMA, F::mcbACOwnerType};

const QList<F> RenewalSafety = {F::grpSIVehInfo, F::edtSITitleNum, F::edtSIVin, F::dmeSISafetyInsDate,
    F::edtSIVehOdom, F::cbSIVehMake, F::edSITagNum, F::mcbSITagType, F::edSafetyInsCertNum};
const QList<F> RenewalStation = {F::gbStationInfo, F::edStnName, F::edStnNumber, F::edStnAddress, F::edStnZip,
    F::edStnState, F::cbStnCity, F::cbStnCounty, F::edStnInspectorName};

// R: a renewal the clerk may still change (status I, J, N or O): its
// renewal type for the SR and SW plate codes, the current registration, the
// new tag and sticker, the safety inspection and the inspection station.
std::vector<RuleRow> renewalEditable() {
    // Always as the second condition means a closed box is emptied at once: under SR, R6 closes
    // and empties the renewal tag type. R3 waits instead: while the focus is still in the current
    // tag type box, a purpose that no longer applies is closed but kept. R11 and R12 treat a
    // correction in opposite ways: it shuts the plate button and opens the sticker button. R16 and
    // R17 only close the addresses when their box is unticked, so the text in them survives.
    return {
        R("R1", {F::mcbTypeOfRenewal}, [](ScreenPass& p) { return p.ptc({"SR", "SW"}); }),
        R("R2", {F::gbCurrentRegistrationInformation, F::mcbRenCurrentTagType, F::edRenCurrentTagNumber}, Always),
        R("R3", {F::mcbRenPurpose}, [](ScreenPass& p) { return p.classGroup == GroupG && p.ptc({"SR", "SW"}); },
          [](ScreenPass& p) { return !p.focused(F::mcbRenCurrentTagType); }),
        R("R4", {F::MapComboBoxVehicleType, F::EditVehicleWeight, F::EditVehicleModelYear},
          [](ScreenPass& p) { return !p.text(F::edRenVIN).trimmed().isEmpty(); }),
        R("R5", {F::gbRenewalInfomation}, Always),
        R("R6", {F::mcbRenTagType}, [](ScreenPass& p) { return p.ptc({"SW", "ST"}); }, Always),
        R("R7", {F::dmeRenCurrentTagExpiration}, [](ScreenPass& p) { return p.ptc({"SW", "ST", "SS", "SR"}); }, Always),
        R("R8", {F::edRenVIN}, [](ScreenPass& p) { return p.ptc({"SR", "SW", "ST"}); }, Always),
        R("R9", {F::edRenNewExpirationYear}, [](ScreenPass& p) { return !p.ptc({"D", "SS"}); }, Always),
        R("R10", {F::cbRenCorrectionInv}, [](ScreenPass& p) { return p.e.context().inCorrection; }, Always),
        R("R11", {F::sbtnRenTagNumber},
          [](ScreenPass& p) { return p.e.snapshot().PlateId >= 1 && !p.e.context().inCorrection; }),
        R("R12", {F::sbtnRenSticker},
          [](ScreenPass& p) { return !p.text(F::edRenSticker).isEmpty() || p.e.context().inCorrection; }),
        R("R13", {F::gbRenInsuranceInformation, F::mcbRenInsuranceCompany, F::mcbRenMVAInsuranceCode,
                  F::edRenPolicyNumber, F::deInsuranceEffDate},
          [](ScreenPass& p) { return !p.ptc({"D"}); }),
        Sp("R14", [](ScreenPass& p) {
            // The group follows its own visibility, which this table does not set. The two address
            // groups and the edSoundex box then follow the group, so hiding the owner closes all
            // of them, and their values stay.
            p.direct(F::gbOwnerInformation, p.vis(F::gbOwnerInformation));
            const bool on = p.en(F::gbOwnerInformation);
            p.direct(F::gbPhyAddress, on);
            p.direct(F::gbMailingAddress, on);
            // Checked again as it goes or comes with the owner group: a
            // substitute sticker, which hides it, shown after a type whose
            // CustomerID was empty kept that box's refusal.
            p.set(on, {F::edSoundex}, false);
        }),
        R("R15", {F::cbCounty, F::cbCountyM, F::ckbAddressChange, F::ckbAddressChangeM}, Always),
        R("R16", {F::edStreetAddress, F::edZip, F::cbCity, F::edState},
          [](ScreenPass& p) { return p.m.checked(F::ckbAddressChange); }),
        R("R17", {F::edStreetAddressM, F::edZipM, F::cbCityM, F::edStateM},
          [](ScreenPass& p) { return p.m.checked(F::ckbAddressChangeM); }),
        R("R18", {F::dmeSafetyInspection, F::edtVehMileage}, Never),
        R("R19", RenewalSafety, [](ScreenPass& p) { return p.ptc({"SI"}); }),
        R("R20", RenewalStation, [](ScreenPass& p) { return p.ptc({"SI"}); }),
    };
}

// RP: a renewal sent and waiting (status P, R, Y or Z): only a correction
// opens its renewal group, and a sticker or unsticker changed in it gets
// its change button.
std::vector<RuleRow> renewalPending() {
    // RP1 empties the correction box whenever no correction is running, so a tick does not outlast
    // the correction it was made in.
    return {
        R("RP1", {F::cbRenCorrectionInv, F::gbRenewalInfomation},
          [](ScreenPass& p) { return p.e.context().inCorrection; }, Always),
        R("RP2", {F::sbtnRenSticker}, [](ScreenPass& p) {
            // Both ids must differ from 0 and from the one the deal came with. With an original
            // sticker 500, the button stays closed at 500 and at 0 and opens at 512.
            const int id = p.e.snapshot().StickerId;
            return p.e.context().inCorrection && id != 0 && id != p.e.context().origStickerId;
        }),
        R("RP3", {F::sbtnRenUnsticker}, [](ScreenPass& p) {
            // Same test as RP2, against the original unsticker.
            const int id = p.e.snapshot().UnstickerId;
            return p.e.context().inCorrection && id != 0 && id != p.e.context().origUnstickerId;
        }),
    };
}

// A: a pending 60-day temporary tag (plate codes X and XI): its boxes open
// only in a temporary-tag correction; a tag reported stolen opens its own.
bool correctionOn(ScreenPass& p) { return p.e.context().tempTagCorrection; }
// Contains correctionOn(), so outside a correction it is false whatever the status box shows. Rows
// using it therefore need no separate test for the correction.
bool stolen(ScreenPass& p) { return correctionOn(p) && p.shows(F::mcb60dayNewStatus, "Stolen"); }
bool twoOwners(ScreenPass& p) { return p.shows(F::mcbNumOfOwners, "2"); }

std::vector<RuleRow> pendingTempTag() {
    // Some lessee boxes are listed twice, and the order settles them: A7 and A8 set them first,
    // then A21 and A22 set them again, so the later rows leave the final state. In a correction of
    // a lease deal whose tag is not stolen, A8 opens the lessee's name and A22 closes it again.
    // The first A14 row must run before the second and A15, which read the state it sets. The
    // second A5 row likewise shows the co-owner group according to what the first one did.
    return {
        R("A1", {F::btnSoundexInq, F::edOwn1Soundex}, correctionOn),
        R("A2", {F::gbOwner, F::mcbNumOfOwners, F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation,
                 F::deOwn1DateOfBirth, F::edOwn1Street, F::edOwn1Zip, F::mcbOwn1City, F::cbOwn1County},
          correctionOn),
        R("A3", {F::cbxTempTagAddrChange}, correctionOn),
        R("A4", {F::edOwn2Soundex, F::btnSoundex2},
          [](ScreenPass& p) { return twoOwners(p) && (correctionOn(p) || p.text(F::edOwn2Soundex).isEmpty()); }),
        R("A5", {F::gbCoOwner, F::deOwn2DateOfBirth, F::edOwn2FirstMiddle, F::edOwn2LastName, F::mcbOwn2JointTenants},
          [](ScreenPass& p) { return correctionOn(p) && twoOwners(p); }),
        Sp("A5", [](ScreenPass& p) { p.show(F::gbCoOwner, p.en(F::gbCoOwner)); }),
        R("A6", {F::edOwn2Street, F::edOwn2Zip, F::mcbOwn2City, F::cbOwn2County},
          [](ScreenPass& p) { return correctionOn(p) && twoOwners(p); }, Always),
        R("A7", {F::edLesseeSoundex, F::btnLesseeSoundexInq},
          [](ScreenPass& p) { return (correctionOn(p) && p.e.IsLeaseDeal()) || p.text(F::edLesseeSoundex).isEmpty(); }),
        R("A8", {F::gbLessee, F::edLesseeLastName, F::edLesseeMailStreet, F::edLesseeZip, F::cbLesseeCity},
          [](ScreenPass& p) { return correctionOn(p) && p.e.IsLeaseDeal(); }),
        R("A9", {F::gbVehicle, F::gbInsurance}, correctionOn),
        R("A10", {F::mcbVehBody, F::edVehYear, F::mcbVehInsuranceCompany, F::mcbVehMVAInsuranceCode,
                  F::edVehPolicyNumber, F::edVehMileage, F::gbOdometer, F::deInsuranceEffectiveDate, F::mcbUseType,
                  F::mcbVehicleType, F::edtVehicleModel},
          correctionOn),
        R("A11", {F::mcbColor, F::mcbColor2}, correctionOn),
        R("A12", {F::gb60dayTempTag, F::mcb60dayNewStatus, F::mcb60dayReasonCode}, correctionOn),
        R("A13", {F::ed60dayPoliceReportNumber, F::ed60dayPoliceJurisdiction, F::cbx60dayIssueNewTag}, stolen),
        Sp("A14", [](ScreenPass& p) { p.e.SetOwnershipDocumentEnabled(p.en(F::gbOwner)); }),
        R("A14", {F::mcbOwnershipDocType, F::deOwnershipDocIssueDate, F::mcbAcquisitionType, F::deAcquisitionDate,
                  F::mcbAcquJudiriction},
          [](ScreenPass& p) { return p.e.ownershipDocEnabled(); }),
        R("A15", {F::mcbOwnershipDocJurisdiction},
          [](ScreenPass& p) { return p.e.ownershipDocEnabled() && p.code(F::mcbOwnershipDocType) != "MCO"; },
          [](ScreenPass& p) { return p.code(F::mcbOwnershipDocType) == "MCO"; }),
        R("A16", {F::mcbLoanerIdType, F::edLoanerId},
          [](ScreenPass& p) { return p.code(F::mcbUseType) == "LOANER" && p.en(F::mcbUseType); }),
        Sp("A17", [](ScreenPass& p) {
            // Replaces the state A8 gave this group: a correction alone is not enough here, the
            // tag must be stolen too. The address group is set second because it copies the
            // result.
            p.direct(F::gbLessee, p.e.IsLeaseDeal() && stolen(p));
            p.direct(F::gbLesseeAddress, p.en(F::gbLessee));
        }),
        R("A18", {F::mcbLesseeType},
          [](ScreenPass& p) { return p.e.IsLeaseDeal() && (stolen(p) || p.showsNothing(F::mcbLesseeType)); },
          [](ScreenPass& p) { return !p.e.IsLeaseDeal(); }),
        R("A19", {F::mcbNumOfLessee},
          [](ScreenPass& p) { return p.e.IsLeaseDeal() && (stolen(p) || p.showsNothing(F::mcbNumOfLessee)); },
          [](ScreenPass& p) { return p.showsNothing(F::mcbLesseeType); }),
        R("A20", {F::mcbNewLesseeSoundex}, [](ScreenPass& p) {
            // Needs exactly one lessee that is not an individual. An empty lessee type also counts
            // as not an individual.
            return stolen(p) && p.shows(F::mcbNumOfLessee, "1") && !p.shows(F::mcbLesseeType, "INDIVIDUAL");
        }),
        R("A21", {F::edLesseeSoundex, F::btnLesseeSoundexInq},
          [](ScreenPass& p) { return stolen(p) || p.text(F::edLesseeSoundex).isEmpty(); },
          [](ScreenPass& p) { return p.shows(F::mcbNewLesseeSoundex, "YES") && !p.focused(F::mcbLesseeType); }),
        R("A22", {F::edLesseeLastName, F::edLesseeMailStreet, F::edLesseeZip, F::cbLesseeCity}, stolen,
          [](ScreenPass& p) { return !p.e.IsLeaseDeal(); }),
    };
}

// C: a completed 60-day temporary tag (status T): what may still be
// corrected in the days after its delivery.
bool recentDelivery(ScreenPass& p) {
    // Tested first, so outside a correction the delivery date plays no part.
    if (!p.e.context().tempTagCorrection)
        return false;
    // The stored form of the date is read, not the text on the screen. A missing or half-typed
    // date gives an invalid QDate, and the answer is then no.
    const QDate d = QDate::fromString(p.m.storage(F::deDeliveryDate), QStringLiteral("yyyyMMdd"));
    // The seventh day back is already too old: on 20 March the 14th still passes and the 13th does
    // not. A date in the future passes.
    return d.isValid() && d > p.e.today().addDays(-7);
}

std::vector<RuleRow> completeTempTag() {
    // C1 and C2 follow the delivery date, but C4 and C5 need only the correction, so a tag can
    // still be reported stolen after the days for vehicle changes are over. C3 stands below C2
    // because it tests whether the use type box is enabled.
    return {
        R("C1", {F::gbVehicle, F::gbInsurance}, recentDelivery),
        R("C2", {F::mcbColor, F::mcbColor2}, recentDelivery),
        Sp("C2", [](ScreenPass& p) {
            // For XI these boxes are not touched at all, neither opened nor closed, so they keep
            // the state they had before this table ran.
            if (p.ptc({"X"}))
                p.set(recentDelivery(p),
                      {F::mcbVehBody, F::edVehYear, F::mcbUseType, F::mcbVehicleType, F::edtVehicleModel,
                       F::mcbVehInsuranceCompany, F::mcbVehMVAInsuranceCode, F::edVehPolicyNumber,
                       F::deInsuranceEffectiveDate},
                      false);
        }),
        R("C3", {F::mcbLoanerIdType, F::edLoanerId},
          [](ScreenPass& p) { return p.code(F::mcbUseType) == "LOANER" && p.en(F::mcbUseType); }),
        R("C4", {F::gb60dayTempTag, F::mcb60dayNewStatus, F::mcb60dayReasonCode, F::edofflineTempTag}, correctionOn),
        R("C5", {F::ed60dayPoliceReportNumber, F::ed60dayPoliceJurisdiction, F::cbx60dayIssueNewTag},
          [](ScreenPass& p) { return correctionOn(p) && p.shows(F::mcb60dayNewStatus, "Stolen"); }),
    };
}

// D: a duplicate title (plate code LR): its own page's boxes only.
std::vector<RuleRow> duplicateTitle() {
    // D2 hides the odometer group in every run, whatever the deal holds.
    return {
        R("D1", {F::gbDuplicateTitleVehicleInformation, F::edDuplicateTitleVIN, F::edDuplicateTitleNumber,
                 F::gbDealerMailingAddress, F::cbIsDealerDuplicate},
          Always),
        Sp("D2", [](ScreenPass& p) { p.show(F::gbDuplicateTitleOdometereInformation, false); }),
        R("D3", {F::edDlrMailAddress, F::edDlrMailZip, F::cbDlrMailCity}, Always, Always),
    };
}

// S: the owner page of a salvage company: the owner and the salvage
// certificate, by the deal's plate code (MA for an address change).
bool isMA(ScreenPass& p) { return p.ptc({"MA"}); }

std::vector<RuleRow> salvageOwner() {
    // S3 sets individual for S9 and S12, and S5 sets the ownership document state for S6 and S8,
    // so both must stay above them. S2 closes the mailing part of the address change once chkDEMA
    // is ticked, without emptying it. In S12 the names and address are emptied only when the
    // new-soundex box shows NO and there is no soundex; while that box is still blank they are
    // closed but kept. S10 closes and empties the birth date for each deal.
    return {
        R("S1", AddressChangeControls, isMA),
        R("S2", {F::edtACMAdd, F::edtACMZIP, F::cbbACMCity},
          [](ScreenPass& p) { return isMA(p) && !p.m.checked(F::chkDEMA); }),
        Sp("S3", [](ScreenPass& p) {
            // Read before either branch changes the boxes, so the answer describes the owner type
            // as the row found it.
            const bool clear = p.showsNothing(F::mcbOwnType);
            if (!p.ptc({"CP"})) {
                p.set(false, {F::mcbOwnType, F::mcbNumOfOwners}, false);
                // Set to false even if the type box still shows INDIVIDUAL, so outside CP, S12
                // opens the name and address only through YES in the new-soundex box.
                p.individual = false;
            } else {
                p.set(true, {F::mcbOwnType, F::mcbNumOfOwners}, clear);
                p.individual = p.shows(F::mcbOwnType, "INDIVIDUAL");
                // Narrows what the set() above opened: the number of owners stays open for an
                // individual only. For another type it is closed with its value kept, and it is
                // emptied when no type is chosen.
                p.set(p.individual, {F::mcbNumOfOwners}, p.showsNothing(F::mcbOwnType));
            }
        }),
        R("S4", {F::btnSoundexInq}, Always),
        Sp("S5", [](ScreenPass& p) {
            // Without an owner type the whole owner group stays closed, and the next step carries
            // that over to the ownership document.
            p.direct(F::gbOwner, !p.showsNothing(F::mcbOwnType));
            p.e.SetOwnershipDocumentEnabled(p.en(F::gbOwner));
        }),
        R("S6", {F::mcbOwnershipDocType, F::deOwnershipDocIssueDate}, [](ScreenPass& p) { return p.e.ownershipDocEnabled(); }),
        R("S7", {F::mcbAcquisitionType, F::deAcquisitionDate, F::mcbAcquJudiriction, F::mcbAcquisitionRelation}, Never),
        R("S8", {F::mcbOwnershipDocJurisdiction},
          [](ScreenPass& p) {
              const QString c = p.code(F::mcbOwnershipDocType);
              // "MCO" and "INSAFF" rule out a jurisdiction altogether, so they also empty it in
              // the second condition. If only the document part is closed, the jurisdiction stays
              // as it was.
              return p.e.ownershipDocEnabled() && c != "MCO" && c != "INSAFF";
          },
          [](ScreenPass& p) {
              const QString c = p.code(F::mcbOwnershipDocType);
              return c == "MCO" || c == "INSAFF";
          }),
        R("S9", {F::mcbOwn1AddrChgNewSoundex}, [](ScreenPass& p) { return p.en(F::gbOwner) && !p.individual; }),
        R("S10", {F::deOwn1DateOfBirth}, Never, Always),
        R("S11", {F::edOwn1Soundex}, Always),
        R("S12", {F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation, F::edOwn1Street, F::edOwn1Zip,
                  F::mcbOwn1City, F::edOwn1State, F::cbOwn1County},
          [](ScreenPass& p) { return p.individual || p.shows(F::mcbOwn1AddrChgNewSoundex, "YES"); },
          [](ScreenPass& p) { return p.shows(F::mcbOwn1AddrChgNewSoundex, "NO") && p.text(F::edOwn1Soundex).isEmpty(); }),
        R("S13", {F::sbtnOwn1Soundex}, Always),
        R("S14", {F::sbtnOwn1FirstMiddleCompany}, [](ScreenPass& p) { return p.shows(F::mcbOwn1AddrChgNewSoundex, "YES"); }),
        R("S15", {F::gbCoOwner, F::edOwn2Soundex, F::btnSoundex2, F::deOwn2DateOfBirth, F::edOwn2FirstMiddle,
                  F::edOwn2LastName, F::mcbOwn2JointTenants},
          twoOwners, Always),
        Sp("S15", [](ScreenPass& p) { p.show(F::gbCoOwner, p.en(F::gbCoOwner)); }),
        R("S16", {F::edOwn2Street, F::edOwn2Zip, F::mcbOwn2City, F::edOwn2State, F::cbOwn2County}, twoOwners, Always),
        Sp("S17", [](ScreenPass& p) { ScreenRules::titleNumberCaption(p, true); }),
        Sp("S18", [](ScreenPass& p) {
            // A hidden box is left alone. When it is visible, only COMPANY opens it, and closing
            // it here keeps the number, unlike O31.
            if (p.vis(F::edFEIN))
                p.set(p.shows(F::mcbOwnType, "COMPANY"), {F::edFEIN}, false);
        }),
    };
}

// O: the owner page of every other company: owner type and count, names,
// addresses, the ownership document and its title number, the 60-day
// owner boxes, the address change and the co-signer, by plate code and
// deal kind.
bool kindNTW(ScreenPass& p) { return p.kind({KindN, KindT, KindW}); }

std::vector<RuleRow> owner() {
    // Rows that only find the deal's plate data coming from the host close boxes but mostly keep
    // their values: O27 empties the co-owner only when there are no longer two owners. O4, O5 and
    // O6 set individual, the ownership document state and the mailing group, which the rows under
    // them read. In O13 a GIFT keeps its relation even while the document part is closed; another
    // acquisition type empties it. O16 spares the birth date while the focus is in the owner type
    // box, so passing through other types there does not lose it.
    return {
        R("O1", AddressChangeControls, isMA),
        R("O2", {F::edtACMAdd, F::edtACMZIP, F::cbbACMCity},
          [](ScreenPass& p) { return isMA(p) && !p.m.checked(F::chkDEMA); }),
        R("O3", {F::mcbOwnType, F::mcbNumOfOwners, F::btnSoundexInq, F::btnSoundex2},
          [](ScreenPass& p) { return !p.in.hostPlateData; }),
        Sp("O4", [](ScreenPass& p) {
            // Kept in the pass, so O16 to O24 work with the type as it was at this row.
            p.individual = p.shows(F::mcbOwnType, "INDIVIDUAL");
            p.direct(F::gbOwner, !p.showsNothing(F::mcbOwnType));
        }),
        Sp("O5", [](ScreenPass& p) {
            // The document needs an open owner group as well as a suitable plate code. O11, O13
            // and O14 ask the engine for this state and do not repeat the codes.
            p.e.SetOwnershipDocumentEnabled(p.en(F::gbOwner) && !p.ptc({"X", "CP", "XI", "NR", "GT", "GW"}));
        }),
        Sp("O6", [](ScreenPass& p) {
            p.direct(F::gbOwn1MailingAddress, p.en(F::gbOwner) && p.kind({KindN, KindT, KindCP, KindW, KindLD, KindL}));
        }),
        R("O7", {F::edOwn1MAddress, F::edOwn1MZip, F::cbOwn1MCity, F::edOwn1MState},
          [](ScreenPass& p) { return p.en(F::gbOwn1MailingAddress); }, Always),
        R("O8", {F::UDMailAdd},
          [](ScreenPass& p) {
              // Three things must hold together: the mailing group open, address changes allowed
              // by the settings, and a deal of kind N, T or W. The box is emptied only when the
              // mailing group closes; failing one of the other two merely closes it.
              return p.en(F::gbOwn1MailingAddress) && p.e.context().settings.addressChangeAllowed && kindNTW(p);
          },
          [](ScreenPass& p) { return !p.en(F::gbOwn1MailingAddress); }),
        Sp("O9", [](ScreenPass& p) {
            // An unreadable birth date gives an invalid QDate, which goes into isMinor() as it is,
            // together with whether the birth date box is enabled.
            const QDate dob = QDate::fromString(p.m.storage(F::deOwn1DateOfBirth), QStringLiteral("yyyyMMdd"));
            const bool minor = isMinor(p.code(F::mcbOwnType), dob, p.en(F::deOwn1DateOfBirth), p.e.today());
            // A minor alone does not open the co-signer: the owner group must be open and the kind
            // be N, LD or L. O10 then empties the co-signer's boxes whenever this group is closed.
            p.direct(F::gbCoSigner, p.en(F::gbOwner) && p.kind({KindN, KindLD, KindL}) && minor);
        }),
        R("O10", {F::edCSId, F::edCSFName, F::edCSMName, F::edCSLName, F::chkOOS, F::btncsSoundexInq, F::deCSDoB},
          [](ScreenPass& p) { return p.en(F::gbCoSigner); }, Always),
        R("O11", {F::mcbOwnershipDocType, F::deOwnershipDocIssueDate, F::mcbAcquisitionType, F::deAcquisitionDate,
                  F::mcbAcquJudiriction},
          [](ScreenPass& p) { return p.e.ownershipDocEnabled(); }),
        R("O12", {F::dePaperworkReceivedDate, F::deDeliveryDate},
          [](ScreenPass& p) { return p.ptc({"", "N", "W", "L", "T"}); }),
        R("O13", {F::mcbAcquisitionRelation},
          [](ScreenPass& p) { return p.e.ownershipDocEnabled() && p.code(F::mcbAcquisitionType) == "GIFT"; },
          [](ScreenPass& p) { return p.code(F::mcbAcquisitionType) != "GIFT"; }),
        R("O14", {F::mcbOwnershipDocJurisdiction},
          [](ScreenPass& p) { return p.e.ownershipDocEnabled() && p.code(F::mcbOwnershipDocType) != "MCO"; },
          [](ScreenPass& p) { return p.code(F::mcbOwnershipDocType) == "MCO"; }),
        R("O15", {F::mcbOwn1AddrChgNewSoundex}, [](ScreenPass& p) { return p.en(F::gbOwner) && !p.ptc({"CP"}); }),
        R("O16", {F::deOwn1DateOfBirth}, [](ScreenPass& p) { return p.individual && !p.ptc({"CP"}); },
          [](ScreenPass& p) { return !p.focused(F::mcbOwnType); }),
        R("O17", {F::cbxTempTagAddrChange}, [](ScreenPass& p) { return p.individual && p.xOrXi(); }, Always),
        R("O18", {F::mcb60dayOwn1License}, [](ScreenPass& p) { return p.xOrXi(); }, Always),
        R("O19", {F::edOwn1Soundex}, [](ScreenPass& p) { return !p.in.hostPlateData; },
          [](ScreenPass& p) {
              // Reached only when the row closes the soundex. Then YES for an owner who is no
              // individual empties it, but not while the clerk is still in the owner type box.
              return p.shows(F::mcbOwn1AddrChgNewSoundex, "YES") && !p.individual && !p.focused(F::mcbOwnType);
          }),
        R("O20", {F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation},
          [](ScreenPass& p) {
              return p.individual || p.shows(F::mcbOwn1AddrChgNewSoundex, "YES") || p.cpEntry() || p.xOrXi();
          },
          [](ScreenPass& p) {
              // For an owner who is no individual, NO and an empty soundex mean that no existing
              // owner stands behind the name, so it is emptied. With a soundex present, the closed
              // name stays.
              return p.shows(F::mcbOwn1AddrChgNewSoundex, "NO") && p.text(F::edOwn1Soundex).isEmpty() && !p.individual;
          }),
        R("O21", {F::edOwn1Street, F::edOwn1Zip, F::mcbOwn1City, F::edOwn1State, F::cbOwn1County},
          [](ScreenPass& p) {
              // Only type "L" needs one of the other conditions. An empty type differs from "L"
              // too, so the address is open before a type is chosen.
              return p.cpEntry() || p.code(F::mcbOwnType) != "L" || p.xOrXi()
                     || p.shows(F::mcbOwn1AddrChgNewSoundex, "YES");
          },
          [](ScreenPass& p) { return p.text(F::edOwn1Soundex).isEmpty(); }),
        R("O22", {F::ckbUpdateAddressP},
          [](ScreenPass& p) {
              return p.code(F::mcbOwnType) != "L" && p.e.context().settings.addressChangeAllowed && kindNTW(p);
          },
          [](ScreenPass& p) { return p.text(F::edOwn1Soundex).isEmpty(); }),
        R("O23", {F::sbtnOwn1Soundex}, [](ScreenPass& p) { return !p.individual && !p.in.hostPlateData; }),
        R("O24", {F::sbtnOwn1FirstMiddleCompany},
          [](ScreenPass& p) { return !p.individual && p.shows(F::mcbOwn1AddrChgNewSoundex, "YES"); }),
        R("O25", {F::edOwnCustNumber}, Always),
        R("O26", {F::mcb60dayOwn2License}, [](ScreenPass& p) { return twoOwners(p) && p.xOrXi(); }, Always),
        R("O27", {F::gbCoOwner, F::edOwn2Soundex, F::edOwn2FirstMiddle, F::edOwn2LastName},
          [](ScreenPass& p) { return twoOwners(p) && !p.in.hostPlateData; },
          [](ScreenPass& p) { return !twoOwners(p); }),
        Sp("O27", [](ScreenPass& p) { p.show(F::gbCoOwner, p.en(F::gbCoOwner)); }),
        R("O28", {F::deOwn2DateOfBirth}, [](ScreenPass& p) { return twoOwners(p) && !p.ptc({"CP"}); }, Always),
        R("O29", {F::mcbOwn2JointTenants}, twoOwners, Always),
        R("O30", {F::edOwn2Street, F::edOwn2Zip, F::mcbOwn2City, F::edOwn2State, F::cbOwn2County}, twoOwners, Always),
        Sp("O31", [](ScreenPass& p) {
            // Any type but INDIVIDUAL opens the box, a blank one included; choosing INDIVIDUAL
            // closes and empties it.
            if (p.vis(F::edFEIN))
                p.set(!p.shows(F::mcbOwnType, "INDIVIDUAL"), {F::edFEIN}, true);
        }),
        Sp("O32", [](ScreenPass& p) { ScreenRules::titleNumberCaption(p, false); }),
        Sp("O33", [](ScreenPass& p) {
            // The sheet needs the beneficiary allowed, owner type "I" or "C", and exactly one
            // owner. When it goes, O34 empties the beneficiary type, O35 then finds neither "I"
            // nor "C", and the remaining beneficiary boxes are closed and emptied in the same
            // pass.
            const QString type = p.code(F::mcbOwnType);
            p.show(F::BeneficiarySheet, p.e.context().beneficiaryAllowed && (type == "I" || type == "C")
                                            && p.code(F::mcbNumOfOwners) == "1");
        }),
        R("O34", {F::gbBeneficiary, F::mcbBeneType}, [](ScreenPass& p) { return p.vis(F::BeneficiarySheet); },
          [](ScreenPass& p) { return !p.vis(F::BeneficiarySheet); }),
        Sp("O35", [](ScreenPass& p) {
            const QString type = p.code(F::mcbBeneType);
            const QList<F> all = {F::deBeneDOB, F::cbBeneSuffix, F::edBeneFName, F::edBeneLName, F::mcbBeneRelation};
            if (type == "I") {
                p.set(true, all, false);
            } else if (type == "C") {
                // A beneficiary of type "C" has just the first-name box and the relation; the
                // birth date, suffix and last name left over from an "I" are closed and emptied
                // below.
                p.set(true, {F::edBeneFName, F::mcbBeneRelation}, false);
                if (!p.text(F::cbBeneSuffix).isEmpty()) {
                    p.m.setText(F::cbBeneSuffix, QString());
                    p.e.note(p.row, F::cbBeneSuffix, QStringLiteral("emptied"));
                }
                p.set(false, {F::deBeneDOB, F::cbBeneSuffix, F::edBeneLName}, true);
            } else {
                // Without a type no box is open, so details entered for an earlier choice do not
                // stay behind.
                p.set(false, all, true);
            }
        }),
    };
}

// V: the vehicle page: the deal group and delivery date, the vehicle's
// type, VIN, make, class, colours, loaner, fuel, weights, odometer and
// the permits some types need.
std::vector<RuleRow> vehicle() {
    // Used as the second condition of rows that depend on the class group. While the class is
    // being edited the group can change from one moment to the next, so their boxes close but keep
    // their values until the edit is over.
    auto notEditingClass = [](ScreenPass& p) { return !p.e.context().classBeingEdited; };
    // Order matters around the fuel: V13 may close and empty it, and V14 then decides on cbxHOV by
    // the fuel that is left. V11 needs the use type box that V7 has just set. V5 leaves the
    // vehicle group open despite host data as long as the gross weight is missing, while V6 also
    // closes the VIN and year for inventory from the host.
    return {
        R("V1", {F::gbDeal}, [](ScreenPass& p) { return p.vis(F::gbDeal); }),
        // A 60-day tag's delivery date is its issue's; one brought in with a
        // delivery that would issue the tag expired is the clerk's to correct.
        R("V2", {F::deDeliveryDate}, [](ScreenPass& p) {
            // CP never opens the date and X only when the tag would be issued expired; the other
            // plate codes open it. A busy host closes it for all of them.
            return (!p.ptc({"CP", "X"}) || (p.ptc({"X"}) && p.in.tagIssuedExpired)) && !p.e.context().hostBusy;
        }),
        R("V3", {F::mcbVehType, F::mcbVehSpecial},
          [](ScreenPass& p) { return !p.company("RS") && !p.ptc({"NR", "CP", "GT", "GW"}); }),
        R("V4", {F::mcbVehSalvageType}, [](ScreenPass& p) { return p.company("S"); }, Always),
        R("V5", {F::gbVehicle}, [](ScreenPass& p) { return !p.in.hostPlateData || p.text(F::edVehGVW).isEmpty(); }),
        R("V6", {F::edVehVIN, F::edVehYear}, [](ScreenPass& p) { return !p.in.hostPlateData && !p.in.inventoryFromHost; }),
        R("V7", {F::cbVehMake, F::mcbVehBody, F::mcbVehicleClass, F::mcbUseType, F::mcbVehicleType, F::edtVehicleModel},
          [](ScreenPass& p) { return !p.in.hostPlateData; }),
        R("V8", {F::mcbColor, F::mcbColor2},
          [](ScreenPass& p) { return !p.in.hostPlateData || (p.e.context().hostBusy && p.e.context().tempTagCorrection); }),
        R("V9", {F::ckbVehCond}, [](ScreenPass& p) { return p.code(F::mcbVehBody) == "MH" && !p.ptc({"CP"}); }),
        R("V10", {F::gbLoaner}, [](ScreenPass& p) { return p.vis(F::gbLoaner); }),
        R("V11", {F::mcbLoanerIdType, F::edLoanerId},
          [](ScreenPass& p) { return p.code(F::mcbUseType) == "LOANER" && p.en(F::mcbUseType); }),
        Sp("V12", [notEditingClass](ScreenPass& p) {
            // notEditingClass is captured by value because this step runs long after vehicle() has
            // returned and its locals are gone.
            const bool on = p.classGroup == GroupEPD && !p.ptc({"CP"});
            // The choice goes as soon as the axles no longer apply, even while the class is being
            // edited, when the flag passed to set() below is false. V18 looks at this box for "2"
            // and so does not meet an old answer.
            if (!on && p.m.index(F::mcbVehAxles) != -1) {
                p.m.clear(F::mcbVehAxles);
                p.e.note(p.row, F::mcbVehAxles, QStringLiteral("emptied"));
            }
            p.set(on, {F::mcbVehAxles}, notEditingClass(p));
        }),
        R("V13", {F::mcbVehFuel}, [](ScreenPass& p) {
            // Fuel is asked for in each class group except G and GF, and never for CP.
            return p.classGroup != GroupG && p.classGroup != GroupGF && !p.ptc({"CP"});
        }, notEditingClass),
        R("V14", {F::cbxHOV}, [](ScreenPass& p) {
            const QString c = p.code(F::mcbVehFuel);
            // The emptiness test guards at(0). Only the first letter decides: a code starting with
            // H opens the box, one starting with G closes it and empties it.
            return !c.isEmpty() && QStringLiteral("BEFHY").contains(c.at(0));
        }, Always),
        R("V15", {F::mcbPurpose}, [](ScreenPass& p) {
            // EPD and GF open the purpose in any case. Group G needs body "GT" as well, and the
            // exception for CP belongs to that last case alone.
            return p.classGroup == GroupEPD || p.classGroup == GroupGF
                   || (p.classGroup == GroupG && p.code(F::mcbVehBody) == "GT" && !p.ptc({"CP"}));
        }, notEditingClass),
        R("V16", {F::edVehEngineSize}, [](ScreenPass& p) {
            return (p.classGroup == GroupD || p.classGroup == GroupOR) && !p.ptc({"CP"});
        }, notEditingClass),
        R("V17", {F::edVehGVWR}, Always),
        R("V18", {F::edVehGVW},
          [](ScreenPass& p) {
              const int g = p.classGroup;
              // Closed for groups K, T and D, for G with body "GL" and for EPD with two axles. V12
              // has set the axles by now, so this row must stay below it.
              return !p.in.hostPlateData && !(g == GroupG && p.code(F::mcbVehBody) == "GL") && g != GroupK
                     && g != GroupT && g != GroupD && !(g == GroupEPD && p.shows(F::mcbVehAxles, "2"));
          },
          [](ScreenPass& p) {
              const int g = p.classGroup;
              // Closed does not always mean emptied: group K loses its weight, while group T and a
              // two-axle EPD keep it. CP and a class still being edited keep it as well.
              return !p.e.context().classBeingEdited && g != GroupT && !(g == GroupEPD && p.shows(F::mcbVehAxles, "2"))
                     && !p.ptc({"CP"});
          }),
        Sp("V19", [](ScreenPass& p) { p.e.UpdateOneTonTruck(); }),
        R("V20", {F::edVehGCW}, [](ScreenPass& p) { return !p.ptc({"CP"}); }, notEditingClass),
        R("V21", {F::mcbStateToBeTitled}, [](ScreenPass& p) { return p.xOrXi(); }, Always),
        R("V22", {F::gbOdometer, F::edVehMileage, F::mcbVehStatus, F::deOdometerDate},
          [](ScreenPass& p) { return p.vis(F::gbOdometer); }, Always),
        R("V23", {F::cbxDirtBike}, [](ScreenPass& p) {
            const QString b = p.code(F::mcbVehBody);
            // Body type and deal kind must both fit; when either changes, the tick is removed with
            // the closing.
            return p.kind({KindLD, KindL}) && (b == "MC" || b == "SN" || b == "DT");
        }, Always),
        R("V24", {F::lblATVPermit, F::cbATVPermit}, [](ScreenPass& p) {
            static const QStringList bodies{"OAT", "OCO", "ODT", "OMN", "OMS", "OOR", "OSS"};
            // Besides a listed body the vehicle type must be "O". The row has no second condition,
            // so cbATVPermit keeps its value when closed.
            return p.kind({KindLD, KindL}) && bodies.contains(p.code(F::mcbVehBody)) && p.code(F::mcbVehicleType) == "O";
        }),
    };
}

// The safety inspection group of the vehicle page.
std::vector<RuleRow> inspection() {
    // A single step, because the boxes depend on each other: the override decides on the safety
    // date, and the certificate number on the result. The list at the end names the controls whose
    // change must bring this step round again.
    return {Sp("I", [](ScreenPass& p) {
        // applies is stricter than the group's own state: a visible group is enabled even when the
        // vehicle is not "U" and the deal is not X or XI, but its dates then stay closed.
        const bool applies = p.vis(F::gbInspection) && (p.code(F::mcbVehType) == "U" || p.xOrXi());
        p.direct(F::gbInspection, p.vis(F::gbInspection));
        // These four codes take no inspection at all, so both dates and the override are closed
        // and emptied together.
        if (p.ptc({"XI", "XU", "GT", "GW"})) {
            p.set(false, {F::dmeVehSafetyInspectionDate, F::ckbInsOverride, F::dmeVehEmissionsInspectionDate}, true);
        } else {
            // With an "MCO" document the safety date is dropped, unless the acquisition type is
            // "MDDLR". The override box is not touched in this branch and keeps its earlier state.
            if (p.code(F::mcbOwnershipDocType) == "MCO" && p.code(F::mcbAcquisitionType) != "MDDLR") {
                p.set(false, {F::dmeVehSafetyInspectionDate}, true);
            } else {
                // A ticked override closes the safety date and empties it. The override itself is
                // offered only for W and T deals at a company of type L.
                p.set(applies && !p.ptc({"CP"}) && !p.m.checked(F::ckbInsOverride), {F::dmeVehSafetyInspectionDate}, true);
                p.set(applies && p.ptc({"W", "T"}) && p.company("L"), {F::ckbInsOverride}, true);
            }
            // Stands outside the "MCO" test, so it applies with either document. X may have a
            // safety date but no emissions date, and a busy host closes the emissions date too.
            p.set(applies && !p.ptc({"CP", "X"}) && !p.e.context().hostBusy, {F::dmeVehEmissionsInspectionDate}, true);
        }
        // Must come last, as it copies the state the branches above gave the safety date.
        p.set(p.en(F::dmeVehSafetyInspectionDate), {F::edSICertID}, true);
    }, {F::gbInspection, F::mcbVehType, F::mcbOwnershipDocType, F::mcbAcquisitionType, F::ckbInsOverride})};
}

// M: the vehicle page's miscellaneous part: temporary tag and stock number,
// sales price and tax exemption, insurance, the salvage certificate and
// the trade-ins (their number opens the first and second).
int tradeInCount(ScreenPass& p) {
    bool ok = false;
    const int n = p.text(F::mcbNumOfTradeIn).toInt(&ok);
    // -1 marks a text that is no number. It is below 1 like a real 0, so M9 and M11 close and
    // empty both trade-ins for a blank box.
    return ok ? n : -1;
}
// M3 looks up the code of the tax exemption here and N1 its displayed text, so a word must be
// listed in each form in which it can turn up.
const QStringList NoSalesPriceWords{"GFT", "XSP", "GIFT", "SURVIVING SPOUSE"};

std::vector<RuleRow> deal() {
    // M9 and M11 open the trade-ins by count: "1" opens the first and empties the second, "2"
    // opens both. M10 and M12 come right after them and set the title box again by its own tick,
    // so their answer is the final one. M13 reads which date boxes are open and must therefore
    // follow M9 and M11. In M3 the price survives while the focus is in the tax exemption box and
    // is emptied by a later run if it is still closed then.
    return {
        R("M1", {F::gbMiscellaneous, F::edVehTemporaryTag, F::edVehStockNumber},
          [](ScreenPass& p) { return p.vis(F::gbMiscellaneous); }, Always),
        R("M2", {F::mcbCALLEV}, [](ScreenPass& p) {
            return p.vis(F::gbMiscellaneous) && !p.ptc({"GT", "GW"}) && !p.m.items(F::mcbCALLEV).isEmpty();
        }),
        R("M3", {F::ceVehSalesPrice},
          [](ScreenPass& p) { return p.vis(F::gbDeal) && !NoSalesPriceWords.contains(p.code(F::mcbVehTaxExempt)); },
          [](ScreenPass& p) { return !p.focused(F::mcbVehTaxExempt); }),
        R("M4", {F::mcbVehTaxExempt},
          [](ScreenPass& p) {
              // Besides the open deal group the deal needs a registration layout or plate code L,
              // and a company of one of the five types.
              return p.en(F::gbDeal) && (IsRegistrationLayout(p.in.inventoryScenario) || p.ptc({"L"}))
                     && p.company("DLVMN");
          },
          [](ScreenPass& p) { return !p.focused(F::mcbVehType); }),
        R("M5", {F::gbInsurance, F::mcbVehInsuranceCompany, F::mcbVehMVAInsuranceCode, F::edVehPolicyNumber,
                 F::deInsuranceEffectiveDate},
          [](ScreenPass& p) { return p.vis(F::gbInsurance); }, Always),
        R("M6", {F::gbSalvageCertificateInv, F::sbtnChgSalvageNum},
          [](ScreenPass& p) { return p.vis(F::gbSalvageCertificateInv); }, Always),
        R("M7", {F::mcbNumOfTradeIn}, [](ScreenPass& p) { return !p.ptc({"CP"}) && !p.company("S"); }, Always),
        R("M8", {F::gbTradeIn}, [](ScreenPass& p) { return p.code(F::mcbNumOfTradeIn).toInt() > 0; }),
        R("M9", {F::edtTrade1Vin, F::edtTrade1Title, F::deTrade1Date, F::chkMDTitle1, F::ceTrade1Amt, F::edTrade1Milage},
          [](ScreenPass& p) { return p.en(F::mcbNumOfTradeIn) && tradeInCount(p) >= 1; },
          [](ScreenPass& p) { return tradeInCount(p) < 1; }),
        R("M10", {F::edtTrade1Title}, [](ScreenPass& p) { return p.m.checked(F::chkMDTitle1); }, Always),
        R("M11", {F::edtTrade2Vin, F::edtTrade2Title, F::deTrade2Date, F::chkMDTitle2, F::ceTrade2Amt, F::edTrade2Milage},
          [](ScreenPass& p) { return p.en(F::mcbNumOfTradeIn) && tradeInCount(p) >= 2; },
          [](ScreenPass& p) { return tradeInCount(p) < 2; }),
        R("M12", {F::edtTrade2Title}, [](ScreenPass& p) { return p.m.checked(F::chkMDTitle2); }, Always),
        // Today goes into a blank trade date as its box opens (a trade-in
        // counted in); a box open before keeps what the clerk typed, also
        // while a date is half typed or deleted.
        Sp("M13", [](ScreenPass& p) {
            for (F id : {F::deTrade1Date, F::deTrade2Date}) {
                // The date is filled in only if the box is open, was opened in this very run, and
                // holds nothing but the empty mask. Without the second test, a date the clerk
                // deletes would come back at the next run.
                if (p.en(id) && p.e.enabledInRun(id) && DateMaskLogic::isBlankText(p.m.text(id))) {
                    // Written in the stored form, year first, not as the text the box displays.
                    p.m.setStorage(id, p.e.today().toString(QStringLiteral("yyyyMMdd")));
                    p.e.note(p.row, id, QStringLiteral("set to today"));
                }
            }
        }),
    };
}

// L: the lessee page, open for a lease deal only.
bool lease(ScreenPass& p) { return p.e.IsLeaseDeal(); }

std::vector<RuleRow> lessee() {
    return {
        Sp("L1", [](ScreenPass& p) {
            // A first answer, taken before L2 can empty the type; L4 works it out again.
            p.individualLessee = p.shows(F::mcbLesseeType, "INDIVIDUAL");
            // Set before the address group and L2, which read it back.
            p.direct(F::gbLessee, lease(p));
            p.direct(F::gbLesseeAddress, p.en(F::gbLessee));
        }),
        R("L2", {F::mcbLesseeType, F::btnLesseeSoundexInq}, [](ScreenPass& p) { return p.en(F::gbLessee); },
          [](ScreenPass& p) { return !lease(p); }),
        R("L3", {F::mcbNumOfLessee}, [](ScreenPass& p) { return !p.in.hostPlateData; },
          [](ScreenPass& p) { return p.showsNothing(F::mcbLesseeType); }),
        R("L4", {F::mcbNewLesseeSoundex}, [](ScreenPass& p) {
            // Worked out again because L2 empties the lessee type when the deal is no lease:
            // INDIVIDUAL made the flag true in L1, and here it turns false. L6 to L9 use this
            // second answer, so the assignment must stay even though it sits in a condition.
            p.individualLessee = p.shows(F::mcbLesseeType, "INDIVIDUAL");
            return p.en(F::gbLessee) && !p.ptc({"CP"}) && p.shows(F::mcbNumOfLessee, "1") && !p.individualLessee;
        }),
        R("L5", {F::edLesseeSoundex}, [](ScreenPass& p) { return p.en(F::gbLessee) && !p.in.hostPlateData; },
          [](ScreenPass& p) { return p.shows(F::mcbNewLesseeSoundex, "YES") && !p.focused(F::mcbLesseeType); }),
        R("L6", {F::deLesseeDateOfBirth}, [](ScreenPass& p) { return p.individualLessee && !p.ptc({"CP"}); },
          [](ScreenPass& p) { return !p.focused(F::mcbLesseeType); }),
        R("L7", {F::edLesseeLastName, F::edLesseeMailStreet, F::edLesseeZip, F::cbLesseeCity, F::edLesseeState,
                 F::cbLesseeCounty},
          [](ScreenPass& p) {
              // Any one of the four opens the name and address. When none holds, they are emptied
              // only if there is no soundex either, so the details of a lessee found by soundex
              // stay visible.
              return p.individualLessee || p.shows(F::mcbNewLesseeSoundex, "YES") || p.cpEntry() || p.xOrXi();
          },
          [](ScreenPass& p) { return p.text(F::edLesseeSoundex).isEmpty() && !p.individualLessee; }),
        R("L8", {F::sbtnLesseeSoundex}, [](ScreenPass& p) { return !p.individualLessee && !p.in.hostPlateData; }),
        R("L9", {F::sbtnLesseeName},
          [](ScreenPass& p) { return !p.individualLessee && p.shows(F::mcbNewLesseeSoundex, "YES"); }),
        Sp("L10", [](ScreenPass& p) {
            // Only COMPANY opens this box; O31, for the owner, opens its box for any type but
            // INDIVIDUAL. Closing empties the number.
            if (p.vis(F::edFEINL))
                p.set(p.shows(F::mcbLesseeType, "COMPANY"), {F::edFEINL}, true);
        }),
        Sp("L11", [](ScreenPass& p) {
            // The group is switched first, its boxes copy that state, and the group is shown or
            // hidden last. With a count other than "2" the second lessee is emptied and
            // disappears.
            p.direct(F::gbLessee2, p.shows(F::mcbNumOfLessee, "2"));
            p.set(p.en(F::gbLessee2),
                  {F::edLesseeSoundex2, F::sbtnLesseeSoundex2, F::btnLesseeSoundexInq2, F::deLesseeDateOfBirth2,
                   F::edLesseeLastName2, F::sbtnLesseeName2},
                  true);
            p.show(F::gbLessee2, p.en(F::gbLessee2));
        }),
    };
}

// N: the lien page: the number of lienholders opens the first and second
// lienholder (the lienholder rule below), each with its date and amount.
std::vector<RuleRow> lien() {
    return {
        R("N1", {F::mcbLienNames}, [](ScreenPass& p) {
            // An exemption from the price list closes the number of lienholders, and so does a
            // salvage company. The choice itself is kept here; for a salvage company N2 replaces
            // it.
            return !NoSalesPriceWords.contains(p.text(F::mcbVehTaxExempt)) && !p.company("S");
        }),
        Sp("N2", [](ScreenPass& p) {
            // Must run before N3, which reads the index: position 2 is the NONE entry, so both
            // lienholders are closed in the same pass. The test for 2 keeps a repeated run from
            // noting a change that is none.
            if (p.company("S") && p.m.index(F::mcbLienNames) != 2) {
                p.m.setIndex(F::mcbLienNames, 2);
                p.e.note(p.row, F::mcbLienNames, QStringLiteral("set to NONE"));
            }
        }),
        Sp("N3", [](ScreenPass& p) { ScreenRules::lienholderRule(p); }),
        R("N4", {F::gbTitleClerkVerification}, Always),
        Sp("N5", [](ScreenPass& p) {
            // The lien release can be chosen only for vehicle type "U". For any other type the box
            // is closed and put on "N", so an earlier choice is not left in a closed box.
            p.set(p.code(F::mcbVehType) == "U", {F::mcbLienReleasePaperwork}, false);
            if (!p.en(F::mcbLienReleasePaperwork) && p.code(F::mcbLienReleasePaperwork) != "N") {
                p.m.selectCode(F::mcbLienReleasePaperwork, QStringLiteral("N"));
                p.e.note(p.row, F::mcbLienReleasePaperwork, QStringLiteral("set to N"));
            }
        }),
    };
}

// P: the tag and sticker page: plate code, new or transferred tag, sticker,
// expiry and fees, the previous plate for a transfer (deal kinds T, W, GT, GW).
bool plateShown(ScreenPass& p) { return !p.showsNothing(F::mcbPlateTagCode); }
// The previous plate needs a chosen plate code and a deal of kind T, W, GT or GW; P6 and P7 share
// this test.
bool prevCond(ScreenPass& p) { return plateShown(p) && p.kind({KindT, KindW, KindGT, KindGW}); }

std::vector<RuleRow> plate() {
    auto ptcEmpty = [](ScreenPass& p) { return p.in.PTC.isEmpty(); };
    // P0 must come first because the rows below test the deal kind. P1 closes the plate code for
    // the listed kinds but keeps it, since the kind is derived from it; only a salvage company
    // with another kind has it emptied. P15 prepares returnShown and the two host flags for P16 to
    // P20. When the plate data comes from the host, P18 and P19 keep the return date and the fee
    // closed unless their flag is set.
    return {
        Sp("P0", [](ScreenPass& p) {
            // Derives the kind from the snapshot's plate code and copies it into the inputs.
            // Without the copy, kind() would go on answering with the kind the pass was started
            // with.
            SetDealKind(p.e.snapshot());
            p.in.dealKind = p.e.snapshot().DealKind;
        }),
        R("P1", {F::mcbPlateTagCode},
          [](ScreenPass& p) { return !p.company("S") && !p.kind({KindNR, KindCP, KindLD, KindL, KindX, KindXI}); },
          [](ScreenPass& p) { return !p.kind({KindNR, KindCP, KindLD, KindL, KindX, KindXI}); }),
        R("P2", {F::gbTagStickerNew}, [](ScreenPass& p) { return plateShown(p) && !p.kind({KindCP}); }),
        R("P3", {F::deTagStickerNewExpirationDate}, Never, ptcEmpty),
        R("P4", {F::mcbTagStickerNewVehicleClass}, [](ScreenPass& p) {
            // The new class can be chosen only for the listed kinds, and not when the inventory
            // comes from the host, even with a plate code shown.
            return plateShown(p) && !p.kind({KindCP}) && p.kind({KindN, KindNR, KindT, KindW, KindGT, KindGW})
                   && !p.in.inventoryFromHost;
        }),
        R("P5", {F::gbTagStickerCurrent}, [](ScreenPass& p) { return plateShown(p) && !p.kind({KindCP}); }),
        R("P6", {F::gbTagStickerPrevious, F::mcbTagStickerPreviousVehicleClass}, prevCond, Always),
        // The current tag number is the deal's plate number: a change of
        // deal type that closes and empties its box (TRANSFER to NEW ISSUE)
        // takes the number out of the deal too, unless the deal holds a
        // plate of the dealer's stock, so that it is neither stored nor
        // shown as the new tag.
        Sp("P7", [](ScreenPass& p) {
            const QList<F> current{F::deTagStickerCurrentExpirationDate, F::edTagStickerCurrentTagNumber};
            const bool open = prevCond(p) && !p.in.inventoryFromHost;
            // The state and the text must both be read before set(), which can close and empty the
            // box; afterwards there would be nothing left to compare with the deal's number.
            const bool wasOpen = p.en(F::edTagStickerCurrentTagNumber);
            const QString shown = p.text(F::edTagStickerCurrentTagNumber);
            p.set(open, current, true);
            // A reference, not a copy, so emptying Plate below changes the deal itself.
            DealSnapshot& deal = p.e.snapshot();
            // Only the number the box showed goes (a tag return keeps its
            // returned tag in the same place, and never shows it there).
            if (wasOpen && !open && deal.PlateId <= 0 && !shown.isEmpty() && deal.Plate.str() == shown) {
                // Reached, for example, when T becomes N with "1AB234" both in the box and in the
                // deal and PlateId 0. With PlateId 41, or with another number in the deal, Plate
                // stays.
                deal.Plate = QString();
                p.e.note(p.row, F::edTagStickerCurrentTagNumber, QStringLiteral("plate number emptied"));
            }
        }, {F::deTagStickerCurrentExpirationDate, F::edTagStickerCurrentTagNumber}),
        R("P8", {F::edVINOriginal}, [](ScreenPass& p) { return p.kind({KindT, KindW, KindGT, KindGW}); }, Always),
        R("P9", {F::mcbTagStickerCurrentRegistrationPeriod}, [](ScreenPass& p) {
            // T and GT close the period while W and GW leave it open. Kind N closes it only when
            // the inventory comes from the host. The value is emptied only when the deal has no
            // plate code at all.
            return plateShown(p) && !p.kind({KindCP, KindX, KindXI, KindT, KindGT})
                   && !(p.in.inventoryFromHost && p.kind({KindN}));
        }, ptcEmpty),
        R("P10", {F::sbtnPlate}, [](ScreenPass& p) {
            // Changing the plate needs one from inventory, so PlateId must be at least 1. A
            // correction closes this button, whereas it opens the sticker buttons of P13 and P14.
            return p.kind({KindN, KindNR}) && p.e.snapshot().PlateId >= 1 && !p.e.context().inCorrection
                   && !p.in.inventoryFromHost;
        }),
        R("P11", {F::sbtnChgSalvageNum}, [](ScreenPass& p) {
            // Text that is no number converts to 0, so an empty or unreadable certificate number
            // closes the button. The same button is in M6; the plate table runs after the deal
            // table, so this row decides.
            return p.kind({KindUN}) && p.e.snapshot().SalvageCertNumber.str().trimmed().toLongLong() > 0
                   && !p.e.context().inCorrection;
        }),
        R("P12", {F::cbCorrectionInv}, [](ScreenPass& p) {
            // A correction opens the box for each kind; the engine's inventory change flag does so
            // for kinds other than X and XI.
            return p.e.context().inCorrection || (p.e.HasInventoryChangeFlag() && !p.kind({KindX, KindXI}));
        }),
        R("P13", {F::sbtnTagStickerSticker},
          [](ScreenPass& p) { return p.e.snapshot().StickerId > 0 || p.e.context().inCorrection; }),
        R("P14", {F::sbtnTagStickerUnsticker}, [](ScreenPass& p) {
            return p.e.snapshot().UnstickerId > 0 || p.e.context().inCorrection || p.e.HasInventoryChangeFlag();
        }),
        Sp("P15", [](ScreenPass& p) {
            // Visibility alone is not enough, the deal must also be of kind CP. The result is kept
            // in the pass so that P16 to P20 agree on it.
            p.returnShown = p.vis(F::gbTagStickerReturn) && p.kind({KindCP});
            p.e.ScanHostMessages(p.expDateRequired, p.regFeeRequired);
        }),
        R("P16", {F::gbTagStickerReturn, F::mcbTagStickerReturnVehicleClass},
          [](ScreenPass& p) { return p.returnShown; }, Always),
        R("P17", {F::edTagStickerReturnTagNumber, F::edTagStickerReturnSticker},
          [](ScreenPass& p) { return p.returnShown && !p.in.hostPlateData; }),
        R("P18", {F::deTagStickerReturnExpirationDate},
          [](ScreenPass& p) { return p.returnShown && (!p.in.hostPlateData || p.expDateRequired); }),
        R("P19", {F::ceTagStickerReturnRegistrationFee},
          [](ScreenPass& p) { return p.returnShown && (!p.in.hostPlateData || p.regFeeRequired); }),
        R("P20", {F::cbTagStickerReturnTagCondition, F::cbTagStickerReturnNumberOfTagsReturned,
                  F::cbTagStickerReturnStickerCondition, F::cbTagStickerReturnRegistrationCardReturned,
                  F::mcbTagReturnReason},
          [](ScreenPass& p) { return p.returnShown; }),
        R("P21", {F::gb60dayTempTag, F::edofflineTempTag},
          [](ScreenPass& p) { return p.vis(F::gb60dayTempTag) && p.kind({KindX, KindXI}); }, Always),
        R("P22", {F::edTempTagtransferSticker, F::edVINforTempTagTransfer, F::edTagNumberForTempTag,
                  F::mcbTempTagTransferTagType, F::btnTempTagNumberInq},
          [](ScreenPass& p) { return p.vis(F::gb60dayTempTag) && p.kind({KindX}); }, Always),
        Sp("P23", [](ScreenPass& p) {
            const Scenario sc = p.in.inventoryScenario;
            // Needs a courtesy deal, and with it either a registration layout or a title-only deal
            // for this company type.
            const bool on = p.in.courtesy
                            && (IsRegistrationLayout(sc) || IsTitleOnlyForDealer(sc, p.e.context().companyType));
            p.set(on, {F::edtDealer2, F::RadioGroupInStateOrOutOfState}, true);
            // The radio group gets its choice taken away explicitly, as -1 is its state with
            // nothing chosen. The test for -1 keeps the trace free of repeats.
            if (!on && p.m.index(F::RadioGroupInStateOrOutOfState) != -1) {
                p.m.setIndex(F::RadioGroupInStateOrOutOfState, -1);
                p.e.note(p.row, F::RadioGroupInStateOrOutOfState, QStringLiteral("no choice"));
            }
        }),
    };
}

} // namespace

// One table per block, in the order of RuleBlock.
const std::vector<RuleRow>& ScreenRules::rows(RuleBlock block) {
    // Built once, at the first call, and shared by each later pass. Conditions must therefore take
    // the deal's data from the ScreenPass they are given and capture nothing that belongs to one
    // deal.
    static const std::vector<RuleRow> tables[] = {renewalEditable(), renewalPending(), pendingTempTag(),
                                                  completeTempTag(), duplicateTitle(), salvageOwner(),
                                                  owner(),           vehicle(),        inspection(),
                                                  deal(),            lessee(),         lien(),
                                                  plate()};
    // The enumerator's number is the index and is not checked, so a new RuleBlock value needs its
    // table at the same position in the list above.
    return tables[int(block)];
}

void ScreenRules::runRow(const RuleRow& row, ScreenPass& pass) {
    // Set before anything else, because set(), direct(), show() and caption() note their changes
    // under this name.
    pass.row = row.id;
    if (row.special) {
        row.special(pass);
        return;
    }
    const bool on = row.enabled(pass);
    // The second condition is evaluated only when the controls are to be closed and only if the
    // row has one. A row without it never empties anything.
    const bool clear = !on && row.clears && row.clears(pass);
    pass.set(on, row.controls, clear);
}

void ScreenRules::run(RuleBlock block, ScreenPass& pass) {
    // Each row is applied before the next one is evaluated, so moving a row can change the outcome
    // for the rows below it.
    for (const RuleRow& row : rows(block))
        runRow(row, pass);
}

void ScreenRules::lienholderRule(ScreenPass& p) {
    const QString saved = p.row;
    const int n = p.m.index(F::mcbLienNames);
    // Positions 0 and 1 both need a first lienholder. With no choice (-1) or NONE (2), its boxes
    // are closed and emptied.
    const bool one = n == 0 || n == 1;
    p.direct(F::gbLienholder1, one);
    p.set(one, {F::deLien1Date, F::edLien1LienId, F::cbLienholder1Name, F::edLienholder1Address, F::edLienholder1Zip,
                F::cbLienholder1City, F::edLienholder1State, F::ceLien1Amt, F::btnLien1Dlg},
          true);
    // Takes both the text and the selected item out of a box, as either can remain without the
    // other. It does nothing when both are gone already, so no needless note is made.
    auto blank = [&p](F id) {
        if (!p.m.text(id).isEmpty() || p.m.index(id) != -1) {
            p.m.setText(id, QString());
            p.m.setIndex(id, -1);
            p.e.note(p.row, id, QStringLiteral("emptied"));
        }
    };
    if (n >= 2) {
        blank(F::cbLienholder1Name);
        blank(F::cbLienholder1City);
    }
    // The second lienholder goes by the code of the choice, not by its position, so reordering the
    // list would affect only the first.
    const bool two = p.code(F::mcbLienNames) == "2";
    p.direct(F::gbLienholder2, two);
    p.set(two, {F::deLien2Date, F::edLien2LienId, F::cbLienholder2Name, F::edLienholder2Address, F::edLienholder2Zip,
                F::cbLienholder2City, F::edLienholder2State, F::ceLien2Amt, F::btnLien2Dlg},
          true);
    // Applies to every choice but "2", an empty one included, while the first lienholder's boxes
    // are blanked only from position 2 on.
    if (!two) {
        blank(F::cbLienholder2Name);
        blank(F::cbLienholder2City);
    }
    p.row = saved;
}

void ScreenRules::titleNumberCaption(ScreenPass& p, bool clearMaryland) {
    // The displayed text is compared, so these two wordings must stay equal to the entries in the
    // document type list.
    const QString doc = p.text(F::mcbOwnershipDocType);
    if (doc == QLatin1String("OUT OF STATE CERTIFICATE OF TITLE")) {
        p.caption(F::lblOOSTitle, QStringLiteral("OOS Title No.:"));
        // The number box follows the document type box: when that is closed, the number is closed
        // too but stays in place.
        p.set(p.en(F::mcbOwnershipDocType), {F::edOOSTitleNum}, false);
    } else if (doc == QLatin1String("MARYLAND OWNERSHIP DOCUMENT")) {
        p.caption(F::lblOOSTitle, QStringLiteral("Prev MD Title No.:"));
        // S17 passes true and O32 false, so for a Maryland document only the salvage table asks
        // for the number to be emptied.
        p.set(p.en(F::mcbOwnershipDocType), {F::edOOSTitleNum}, clearMaryland);
    } else {
        p.caption(F::lblOOSTitle, QStringLiteral("Prev MD Title No.:"));
        // Any other document, or none, has no previous title number, so the box is closed and
        // emptied under the Maryland caption.
        p.set(false, {F::edOOSTitleNum}, true);
    }
}

QList<FieldId> ScreenRules::controlsOf(RuleBlock block) {
    // Collects each control once, in table order, although several rows may name it. For an Sp row
    // these are only the controls it lists: what a step such as N3 reads without listing it does
    // not appear here.
    QList<FieldId> out;
    for (const RuleRow& row : rows(block))
        for (FieldId id : row.controls)
            if (!out.contains(id))
                out.append(id);
    return out;
}
