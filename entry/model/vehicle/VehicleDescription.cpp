/*
 * Keeps the descriptive part of the vehicle page consistent: it builds the item lists of the combo
 * boxes, reacts when boxes change or are left, and decides whether a control is valid, optional or
 * disabled. The lists and rules are computed from plain arguments, which the members gather from
 * the field model, the deal snapshot and the engine. Exit handlers rebuild the dependent lists
 * before they recheck the fields that rely on them, and that order matters. install() ties
 * everything to the session's hooks and has to run before the page reacts through this class.
 */
#include "entry/model/vehicle/VehicleDescription.h"

#include "core/config/TGlobal.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/validation/TValControlItem.h"
#include "entry/model/fields/DealPageHooks.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/rules/DealPredicates.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"

using F = FieldId;

namespace {

// Compares exactly, with regard to case. A blank value matches none of the lists used here, so a
// blank plate code or status falls through to the ordinary rule.
bool vehDescIn(const QString& value, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (value == QLatin1String(c))
            return true;
    return false;
}

// The class groups whose vehicles carry no description of their own
// (historic, street rods and their dealer forms).
bool vehDescHistoricGroup(int g) {
    return g == 3 || g == 14 || g == 15 || g == 16;
}

bool vehDescRenewal(const QString& transType) {
    return transType == QLatin1String("RENI") || transType == QLatin1String("RENC");
}

// A field of "a/b/c/d" hook arguments.
QString vehDescArg(const QString& arg, int index) {
    // An index past the last slash gives an empty string, so a shorter argument is accepted: the
    // third field of "Y/2015" is empty and toInt() reads it as class group 0.
    return arg.section(u'/', index, index);
}

// The use type box and the tax exemption box both use this code, so one constant serves the
// comparisons of either.
const QString kVehDescLoaner = QStringLiteral("LOANER");

} // namespace

// The data module may be null: each member that reads tables tests it first and leaves out the
// table part.
VehicleDescription::VehicleDescription(DealSession& session, TRegDataModule* dataModule, QObject* parent)
    : QObject(parent), s_(session), m_(session.model()), dm_(dataModule) {}

// ---- item lists ---------------------------------------------------------------

QStringList VehicleDescription::SpecialItems(const QString& ptc, const QString& transType, QChar companyType,
                                             bool used) {
    const bool renewal = vehDescRenewal(transType);
    // A plate code outside this list, a blank one included, counts as standard and gets both
    // courtesy items. A renewal gets neither, whatever its plate code.
    const bool standard =
        !renewal && !vehDescIn(ptc, {"LD", "L", "LR", "NR", "CP", "AF", "X", "XI", "GT", "GW", "SI", "MA"});
    // L and LD are shut out of the standard case, but company types D, L and N still get plain
    // COURTESY for them. Plate code L at a D company without a renewal gives COURTESY, RENTAL and
    // STANDARD; at another company type it gives only the last two.
    const bool titleOnlyAtDealer = !renewal && (ptc == QLatin1String("L") || ptc == QLatin1String("LD"))
                                   && QStringLiteral("DLN").contains(companyType);
    QStringList items;
    if (standard)
        items << QStringLiteral("COURTESY/RENTAL|B");
    if (standard || titleOnlyAtDealer)
        items << QStringLiteral("COURTESY|C");
    items << QStringLiteral("RENTAL|R") << QStringLiteral("STANDARD|S");
    // This item depends on the vehicle being used, which is why mcbVehTypeExit builds the list
    // again when the type box is left.
    if (used)
        items << QStringLiteral("LEASE END BUYOUT|L");
    return items;
}

// The answer is all or nothing. An empty list also switches the box off, because Validate returns
// vsDisabled for mcbCALLEV when it has no items.
QStringList VehicleDescription::CalLevItems(const QString& year, int g, const QString& useType) {
    static const QStringList all{
        QStringLiteral("Y-Vehicle is CAL LEV compliant|Y"),
        QStringLiteral("X-Not applicable|X"),
        QStringLiteral("A-Transferred by inheritance|A"),
        QStringLiteral("B-Transferred by divorce, dissolution, or legal separation|B"),
        QStringLiteral("C-Previously registered where mileage exceeds 7,500 miles|C"),
        QStringLiteral("D-Vehicle purchased by a nonresident prior to moving Maryland|D"),
        QStringLiteral("E-Vehicle sold for purpose of being wrecked or dismantled|E"),
        QStringLiteral("F-Vehicle sold directly from one licensed dealer to another licensed dealer|F"),
        QStringLiteral("G-Vehicle sold for registration out-of-state|G"),
        QStringLiteral("H-Vehicle sold for off-highway use|H"),
        QStringLiteral("I-Vehicle of a MD rental agency as a result of a rental initiated outside MD|I"),
        QStringLiteral("J-An emergency vehicle|J"),
        QStringLiteral("K-Military tactical vehicle|K"),
        QStringLiteral("L-Vehicle exempted by California Health and Safety Code _43656|L"),
        QStringLiteral("M-Replacement vehicle acquired by a MD resident Out of state|M"),
    };
    static const QList<int> without{1, 3, 6, 11, 12, 13, 14, 16, 17, 23, 24, 25, 26, 27, 28, 29, 30};
    bool ok = false;
    const int y = year.trimmed().toInt(&ok);
    // Text that is not a number counts as no year and gives no list. The limit itself is excluded:
    // 2010 gives nothing, 2011 gives the full list unless the class group or the use type rules it
    // out.
    if (!ok || y <= 2010 || without.contains(g) || useType == QLatin1String("DUMP") || useType == QLatin1String("TOW"))
        return {};
    return all;
}

// ---- rules ------------------------------------------------------------------------

const QList<FieldId>& VehicleDescription::validatedControls() {
    // install() sets a validator for each id in this list, and Validate answers vsInvalid for a
    // control without a case of its own. A new id therefore needs an entry here and a case there.
    static const QList<FieldId> ids{F::cbVehMake,       F::mcbVehBody,   F::mcbVehicleClass, F::mcbUseType,
                                    F::edVehYear,       F::edVehEngineSize, F::CheckBoxAffidavitInLieu,
                                    F::mcbVehFuel,      F::edVehMileage, F::mcbVehStatus,    F::deOdometerDate,
                                    F::edtVehicleModel, F::mcbVehicleType, F::mcbColor,      F::edtDealer2,
                                    F::mcbCALLEV,       F::mcbVehPrevTitleState, F::RadioGroupInStateOrOutOfState};
    return ids;
}

// Judges one control from the given inputs alone. The ordinary answer is `blank`, which is invalid
// for an empty box and valid for a filled one; the cases differ in the conditions that replace it.
TValStatus VehicleDescription::Validate(const RuleInputs& in) {
    const TValStatus blank = in.blank ? vsInvalid : vsValid;
    const QString& ptc = in.plateTagCode;
    const bool cpOrNr = ptc == QLatin1String("CP") || ptc == QLatin1String("NR");
    // The status arrives here as a single letter, already cut by statusLetter(). This flag and the
    // next one each make the mileage, the odometer status and the odometer date optional.
    const bool finished = vehDescIn(in.status, {"N", "Y", "Z"});
    const bool offRoadOrTrailer = in.classCode == QLatin1String("OR") || in.vehicleType == QLatin1String("C");
    switch (in.control) {
    case F::cbVehMake:
    case F::mcbVehBody:
    case F::mcbVehicleClass:
    case F::mcbUseType:
        // NR excuses the make, body and class but not the use type, while CP and the historic
        // groups excuse all four. With a blank use type, NR gives vsInvalid and CP gives
        // vsOptional.
        if (vehDescHistoricGroup(in.classGroup) || ptc == QLatin1String("CP")
            || (ptc == QLatin1String("NR") && in.control != F::mcbUseType))
            return vsOptional;
        return blank;
    case F::edVehYear:
    case F::edVehEngineSize:
    case F::CheckBoxAffidavitInLieu:
        if (vehDescHistoricGroup(in.classGroup))
            return vsOptional;
        // Outside the historic groups the affidavit box is valid whether ticked or not, since an
        // empty tick is an answer too; the year and engine size must be filled.
        return in.control == F::CheckBoxAffidavitInLieu ? vsValid : blank;
    case F::mcbVehFuel:
        if (in.classGroup == 10 || in.classGroup == 11 || vehDescHistoricGroup(in.classGroup) || cpOrNr)
            return vsOptional;
        return blank;
    case F::edVehMileage: {
        bool ok = false;
        const qint64 miles = in.mileage.trimmed().toLongLong(&ok);
        // The limit is tested before the exemptions, so with an MCO 7501 miles is invalid even for
        // a trailer or a finished deal, while 7500 goes on to the rules below. Blank or
        // non-numeric text leaves `ok` false and skips the limit.
        if (in.ownershipDocType == QLatin1String("MCO") && ok && miles > 7500)
            return vsInvalid;
        // Odometer status D excuses the mileage alone; the odometer date keeps its own rule.
        if (finished || offRoadOrTrailer || in.odometerStatus == QLatin1String("D") || ptc == QLatin1String("NR"))
            return vsOptional;
        return blank;
    }
    case F::mcbVehStatus:
        return finished || offRoadOrTrailer ? vsOptional : blank;
    case F::deOdometerDate:
        return finished || offRoadOrTrailer || ptc == QLatin1String("NR") ? vsOptional : blank;
    case F::edtVehicleModel:
    case F::mcbVehicleType:
    case F::mcbColor:
        return cpOrNr ? vsOptional : blank;
    case F::edtDealer2:
        // This code is compared without regard to case, unlike the other codes in this function.
        return in.acquisitionType.compare(QLatin1String("OOSDLR"), Qt::CaseInsensitive) == 0 ? vsOptional : blank;
    case F::mcbCALLEV:
        return in.hasItems ? blank : vsDisabled;
    case F::mcbVehPrevTitleState:
        return in.affidavitInLieu ? vsOptional : blank;
    case F::RadioGroupInStateOrOutOfState:
        // Being enabled is tested before the choice, so a disabled group without a selection is
        // reported as disabled and not as invalid.
        if (!in.enabled)
            return vsDisabled;
        return in.selected ? vsValid : vsInvalid;
    default:
        return vsInvalid;
    }
}

// Reads the inputs anew for each validator run, so a rule sees the values of that moment. The
// plate code and status come from the snapshot, the class group from the engine and the rest from
// the boxes. They are filled for any control, although a single case of Validate uses only a few.
VehicleDescription::RuleInputs VehicleDescription::inputsFor(FieldId id) const {
    RuleInputs in;
    in.control = id;
    in.classGroup = s_.engine().ClassGroupOf();
    in.plateTagCode = s_.snapshot().PlateTagCode.str();
    in.status = statusLetter();
    in.classCode = m_.code(F::mcbVehicleClass);
    in.vehicleType = m_.code(F::mcbVehicleType);
    in.odometerStatus = m_.code(F::mcbVehStatus);
    in.ownershipDocType = m_.code(F::mcbOwnershipDocType);
    in.acquisitionType = m_.code(F::mcbAcquisitionType);
    in.mileage = m_.text(F::edVehMileage);
    in.affidavitInLieu = m_.checked(F::CheckBoxAffidavitInLieu);
    in.hasItems = !m_.items(F::mcbCALLEV).isEmpty();
    in.enabled = m_.effectivelyEnabled(F::RadioGroupInStateOrOutOfState);
    in.selected = m_.index(F::RadioGroupInStateOrOutOfState) >= 0;
    in.blank = TValControlItem::BlankStatus(m_.control(id)) == vsInvalid;
    return in;
}

// ---- helpers ------------------------------------------------------------------------

QChar VehicleDescription::companyType() const {
    return s_.engine().context().companyType;
}

QString VehicleDescription::statusLetter() const {
    return s_.snapshot().TransactionStatus.str().left(1);
}

void VehicleDescription::recheck(const QList<FieldId>& ids) {
    s_.engine().RefreshAndRecheck(ids);
}

void VehicleDescription::valChange(FieldId id) {
    s_.engine().ValChange(id);
}

void VehicleDescription::restoreEntryValue(FieldId id) {
    // entryValue() takes no field, so this suits only the box the model is holding an entry value
    // for, which in the exit handlers is the one being left.
    m_.setText(id, m_.entryValue());
}

// The inventory guard of a change of `id`: false when the clerk or the
// deal's status refused it (the box then shows its value on entering).
bool VehicleDescription::changedAndRefused(FieldId id, const QString& subject) {
    // Returns true when the change was refused and the box put back. Without a confirmation hook
    // the change counts as accepted. Only an accepted change rebuilds the plate types, because
    // after a refusal the old value stands again.
    const EntryHooks& h = s_.hooks();
    if (h.confirmInventoryChange && !h.confirmInventoryChange(subject)) {
        restoreEntryValue(id);
        return true;
    }
    s_.pageHooks().call(DealHook::RebuildPlateTypeList);
    return false;
}

// ---- list builders ----------------------------------------------------------------------

void VehicleDescription::FillSpecialList(const QString& code) {
    // The list goes in before the code is selected, so the code is looked up among the items that
    // fit this deal. Used or not is judged by the text of the type box, not by its code.
    m_.setItems(F::mcbVehSpecial, SpecialItems(s_.snapshot().PlateTagCode.str(), s_.snapshot().TransType.str(),
                                               companyType(), m_.text(F::mcbVehType) == QLatin1String("USED")));
    m_.selectCode(F::mcbVehSpecial, code);
}

void VehicleDescription::CopySpecialToPages() {
    // The read-only "Special:" boxes of the owner, lessee, lien and plate
    // pages, on the pages that carry one.
    const QString shown = m_.text(F::mcbVehSpecial);
    // The boxes are found by name, and a name the registry does not know comes back as
    // FieldId::Count and is passed over.
    for (const char* name : {"edOwnerSpecial", "edLesseeSpecial", "edLienSpecial", "edTagStickerSpecial"}) {
        const FieldId id = ControlRegistry::idOf(QString::fromLatin1(name));
        if (id != F::Count)
            m_.setText(id, shown);
    }
}

void VehicleDescription::LoadCalLevList(const QString& code, const QString& year, int classGroup) {
    // The use type is read from its box and not passed in, so a caller that changes it must set
    // the box before calling this.
    const QStringList items = CalLevItems(year, classGroup, m_.code(F::mcbUseType));
    m_.setItems(F::mcbCALLEV, items);
    // Without a list the box is emptied, except while a deal is shown: it
    // shows what the deal holds.
    if (items.isEmpty() && s_.engine().screenReady())
        m_.clear(F::mcbCALLEV);
    else
        m_.selectCode(F::mcbCALLEV, code);
}

void VehicleDescription::RebuildCalLevList() {
    // The current code is read before the list is replaced, so the choice survives when the new
    // list still carries it. If the year drops from 2012 to 2009, the list becomes empty and the
    // box is cleared once the screen is ready.
    LoadCalLevList(m_.code(F::mcbCALLEV), m_.text(F::edVehYear), s_.engine().ClassGroupOf());
}

void VehicleDescription::FillMakeList(FieldId combo) {
    if (!dm_)
        return;
    QStringList makes;
    dm_->ListMakes(makes, false);
    // An empty answer from the table keeps the list the box already has; the other table loaders
    // below do the same.
    if (makes.isEmpty())
        return;
    // The text is saved and put back around the new list, so a make typed by hand that matches no
    // item stays in the box.
    const QString shown = m_.text(combo);
    m_.setItems(combo, makes);
    m_.setText(combo, shown);
}

void VehicleDescription::ShowMakeText(const QString& code, FieldId combo) {
    if (code.trimmed().isEmpty() || !dm_) {
        m_.setText(combo, code);
        return;
    }
    // The text is built in the shape of the list items and used only when exactly that item
    // exists. Code ABCD with the name EXAMPLE shows "EXAMPLE (ABCD)" if listed, and otherwise
    // plain "ABCD".
    const QString listed = dm_->MakeFullName(code) + QStringLiteral(" (") + code + u')';
    m_.setText(combo, m_.items(combo).contains(listed) ? listed : code);
}

QString VehicleDescription::ResolveMakeCode(const QString& typed, FieldId combo) {
    const QString text = typed.trimmed();
    // Nothing typed is no make (a prefix look-up would take the first one).
    if (text.isEmpty() || !dm_)
        return text;
    // A bracket marks a full list item. "EXAMPLE (ABCD)" is cut after the first "(" and before the
    // next ")", which leaves ABCD; text with a bracket that is not in the list is returned as
    // typed.
    if (text.contains(u'(')) {
        if (!m_.items(combo).contains(text))
            return text;
        return text.section(u'(', 1).section(u')', 0, 0);
    }
    // The name look-up is tested by showing its result: ShowMakeText writes into the box, and the
    // code found is accepted only if the text now there is a list item. The call therefore changes
    // the box as well as returning a code, and CommitMakeEntry writes the box once more from the
    // result.
    const QString dmv = dm_->DmvMakeOfName(text);
    ShowMakeText(dmv, combo);
    return m_.items(combo).contains(m_.text(combo)) ? dmv : text;
}

void VehicleDescription::CommitMakeEntry(FieldId combo) {
    const QString code = ResolveMakeCode(m_.text(combo), combo);
    ShowMakeText(code, combo);
    // The snapshot gets the resolved code, not the box's text, and gets it before valChange so
    // that whatever this call sets off finds the new make.
    s_.snapshot().VehMake = code;
    valChange(combo);
}

void VehicleDescription::VehMakeChange(FieldId combo) {
    s_.snapshot().VehMake = ResolveMakeCode(m_.text(combo), combo);
    valChange(combo);
}

void VehicleDescription::LoadVehBodyList(const QString& bodyCode) {
    if (dm_) {
        QStringList bodies;
        dm_->ListBodies(bodies);
        if (!bodies.isEmpty())
            m_.setItems(F::mcbVehBody, bodies);
    }
    // The code is selected even when no new list came, against the items the box already holds.
    m_.selectCode(F::mcbVehBody, bodyCode);
}

// Narrows the uses to one body and keeps the shown text, whereas BuildVehicleUseTypeList asks
// without a body and selects by code.
void VehicleDescription::FillUseTypeList(const QString& bodyCode) {
    if (!dm_)
        return;
    QStringList uses;
    dm_->ListBodyUseTypes(uses, bodyCode);
    if (uses.isEmpty())
        return;
    const QString shown = m_.text(F::mcbUseType);
    m_.setItems(F::mcbUseType, uses);
    m_.setText(F::mcbUseType, shown);
}

void VehicleDescription::BuildVehicleUseTypeList(const QString& useType) {
    if (dm_) {
        QStringList uses;
        dm_->ListBodyUseTypes(uses, QString());
        // Repeated uses are dropped; the first of each stays, so the order of the table is kept.
        uses.removeDuplicates();
        if (!uses.isEmpty())
            m_.setItems(F::mcbUseType, uses);
    }
    m_.selectCode(F::mcbUseType, useType);
}

void VehicleDescription::showClasses(const QStringList& classes, const QString& classCode) {
    if (!classes.isEmpty())
        m_.setItems(F::mcbVehicleClass, classes);
    m_.selectCode(F::mcbVehicleClass, classCode);
    // A single item leaves nothing to choose, so it is selected even when classCode is a different
    // class. The size is taken from the box, so this also holds when the old list was kept.
    if (m_.items(F::mcbVehicleClass).size() == 1)
        m_.setIndex(F::mcbVehicleClass, 0);
}

void VehicleDescription::FillVehicleClassList(const QString& classCode) {
    QStringList classes;
    if (dm_)
        dm_->ListVehicleClasses(classes);
    showClasses(classes, classCode);
}

void VehicleDescription::FillUseClassList(const QString& classCode, const QString& bodyCode, const QString& useType) {
    if (!dm_)
        return;
    QStringList classes;
    dm_->ListUseVehicleClasses(classes, bodyCode, useType);
    // An empty answer leaves both the list and the selection alone, whereas FillVehicleClassList
    // still selects its code in that case.
    if (!classes.isEmpty())
        showClasses(classes, classCode);
}

// Each list is reloaded around the code or text now in its box. The CAL LEV list comes after the
// classes, because showClasses may select another class; the rechecks come last so that they judge
// the final boxes.
void VehicleDescription::ReloadVehicleLists() {
    LoadVehBodyList(m_.code(F::mcbVehBody));
    FillVehicleClassList(m_.code(F::mcbVehicleClass));
    FillMakeList(F::cbVehMake);
    RebuildCalLevList();
    recheck({F::cbVehMake, F::mcbVehBody, F::CheckBoxAffidavitInLieu, F::mcbUseType, F::mcbVehicleType,
             F::edtVehicleModel});
}

// ---- handlers -----------------------------------------------------------------------------

void VehicleDescription::edVehYearExit() {
    RebuildCalLevList();
    if (s_.hooks().checkHistoricAge)
        s_.hooks().checkHistoricAge();
    const QString year = m_.text(F::edVehYear);
    // Only a year of exactly two characters is expanded; a blank or longer entry stays as typed.
    if (year.size() == 2)
        m_.setText(F::edVehYear, TGlobal::ExpandYear(year));
}

void VehicleDescription::mcbVehBodyExit() {
    if (m_.changedSinceEntry(F::mcbVehBody)) {
        FillUseTypeList(m_.code(F::mcbVehBody));
        const EntryHooks& h = s_.hooks();
        // A temporary tag correction is accepted without asking, and so is any change when no
        // confirmation hook is set. The order of the tests keeps an unset hook from being called.
        if (s_.engine().context().tempTagCorrection || !h.confirmInventoryChange
            || h.confirmInventoryChange(QStringLiteral("Vehicle Body?"))) {
            ReloadVehicleLists();
            s_.pageHooks().call(DealHook::RebuildPlateTypeList);
        } else {
            restoreEntryValue(F::mcbVehBody);
        }
        // The warning compares the class now in the box with the correction's earlier one, so it
        // has to follow ReloadVehicleLists, which can change the class.
        if (h.warnClassChangeInCorrection)
            h.warnClassChangeInCorrection();
    }
    // These rechecks stand outside the change test, so leaving the box untouched refreshes the
    // dependent fields too.
    recheck({F::mcbVehBody, F::mcbVehicleClass, F::mcbVehAxles, F::edVehMileage, F::mcbVehStatus,
             F::CheckBoxAffidavitInLieu, F::mcbUseType, F::mcbVehicleType, F::edtVehicleModel});
    recheck({F::edVehGVW, F::edVehGVWR});
    s_.engine().ApplyDealStateToScreen();
}

void VehicleDescription::mcbUseTypeExit() {
    const QString use = m_.code(F::mcbUseType);
    // The class list goes first, as it may select another class. The CAL LEV list follows, and
    // only then is its box rechecked, because that rule asks whether the list has items.
    FillUseClassList(m_.code(F::mcbVehicleClass), m_.code(F::mcbVehBody), use);
    recheck({F::mcbVehInsuranceCompany, F::mcbVehMVAInsuranceCode, F::edVehPolicyNumber});
    RebuildCalLevList();
    recheck({F::mcbCALLEV});
    // At D and L companies the use LOANER reduces the exemption box to the single item LOANER.
    // With another use, an exemption of LOANER or a list of one item is taken as the trace of that
    // reduction, and the full list is fetched again through the hook. If both boxes already say
    // LOANER, nothing changes.
    if (companyType() == u'D' || companyType() == u'L') {
        const QString exempt = m_.code(F::mcbVehTaxExempt);
        if (use == kVehDescLoaner && exempt != kVehDescLoaner) {
            m_.setItems(F::mcbVehTaxExempt, {QStringLiteral("LOANER|LOANER")});
            m_.selectCode(F::mcbVehTaxExempt, kVehDescLoaner);
        } else if (use != kVehDescLoaner
                   && (exempt == kVehDescLoaner || m_.items(F::mcbVehTaxExempt).size() == 1)) {
            if (s_.hooks().fillTaxExemptList)
                s_.hooks().fillTaxExemptList();
        }
    }
    recheck({F::mcbVehTaxExempt});
}

void VehicleDescription::mcbVehTypeExit() {
    // Special code L, the lease end buyout, is offered for used vehicles alone, so a change of
    // type can take it away; only then is the inventory guard asked.
    if (m_.changedSinceEntry(F::mcbVehType) && m_.code(F::mcbVehSpecial) == QLatin1String("L"))
        changedAndRefused(F::mcbVehType, QStringLiteral("Type of Vehicle?"));
    // This follows the guard because a refusal puts the old type back, and the items depend on the
    // type that finally stands.
    FillSpecialList(m_.code(F::mcbVehSpecial));
    CopySpecialToPages();
    valChange(F::mcbVehSpecial);
    valChange(F::mcbVehTaxExempt);
    s_.pageHooks().call(DealHook::ApplyComboDefault, F::mcbVehTaxExempt);
}

void VehicleDescription::mcbVehSpecialExit() {
    const QString status = s_.engine().dealField(QStringLiteral("TransactionStatus"));
    // The first letter of the deal's status decides: I, J, N, O, Y and Z put the change to the
    // inventory guard, other letters let it pass. The test for an empty status must come first,
    // since at(0) needs a character.
    if (m_.changedSinceEntry(F::mcbVehSpecial) && !status.isEmpty() && QStringLiteral("IJNOYZ").contains(status.at(0)))
        changedAndRefused(F::mcbVehSpecial, QStringLiteral("Special?"));
    CopySpecialToPages();
}

void VehicleDescription::mcbVehPrevTitleStateChange() {
    if (vehDescIn(s_.snapshot().PlateTagCode.str(), {"LG", "LL", "UN", "LC", "LS", "LF", "LH", "LV"}))
        RebuildCalLevList();
    recheck({F::mcbVehPrevTitleState, F::edVehYear, F::cbVehMake, F::mcbVehBody, F::mcbUseType, F::mcbVehicleType,
             F::edtVehicleModel, F::mcbVehicleClass, F::mcbVehAxles, F::mcbVehFuel, F::edVehEngineSize, F::edVehGVWR,
             F::edVehGVW, F::edVehGCW, F::CheckBoxAffidavitInLieu, F::mcbCALLEV});
}

// ---- installation --------------------------------------------------------------------------

void VehicleDescription::install() {
    // The functions registered below capture `this`, so the object has to live until the last of
    // them has been called.
    DealPageHooks& ph = s_.pageHooks();
    EntryHooks& h = s_.hooks();
    ph.set(DealHook::FillSpecialList, [this](const DealHookCall& c) {
        FillSpecialList(c.arg);
        CopySpecialToPages();
    });
    ph.set(DealHook::FillMakeList, [this](const DealHookCall&) {
        FillMakeList(F::cbVehMake);
        FillMakeList(F::cbSIVehMake);
    });
    ph.set(DealHook::ShowMakeText, [this](const DealHookCall& c) {
        // FieldId::Count means that the caller named no box, and the vehicle page's own make box
        // is then used.
        ShowMakeText(c.arg, c.field == F::Count ? F::cbVehMake : c.field);
    });
    ph.set(DealHook::LoadVehBodyList, [this](const DealHookCall& c) { LoadVehBodyList(c.arg); });
    ph.set(DealHook::BuildVehicleUseTypeList, [this](const DealHookCall& c) { BuildVehicleUseTypeList(c.arg); });
    // Only the first field, the class code, is used; anything after a slash is ignored.
    ph.set(DealHook::FillVehicleClassList, [this](const DealHookCall& c) { FillVehicleClassList(vehDescArg(c.arg, 0)); });
    // With arguments: code, year, class group (the weight does not change the
    // list). Without: the deal row's values while a deal loads.
    ph.set(DealHook::LoadCalLevList, [this](const DealHookCall& c) {
        // "Y/2015/5" means code Y, year 2015 and class group 5, which offers the full list unless
        // the use type is DUMP or TOW.
        if (!c.arg.isEmpty()) {
            LoadCalLevList(vehDescArg(c.arg, 0), vehDescArg(c.arg, 1), vehDescArg(c.arg, 2).toInt());
            return;
        }
        // A filled box wins over the deal row, value by value. The class group is worked out from
        // the class code found this way, so it fits even while the class box is still blank.
        const ScreenStateEngine& e = s_.engine();
        const QString year = m_.text(F::edVehYear).isEmpty() ? e.dealField(QStringLiteral("VehYear"))
                                                              : m_.text(F::edVehYear);
        // The deal row holds the CAL LEV code under VehRecallInd and, further down, the class code
        // under VehType, whatever those names suggest.
        const QString code = m_.code(F::mcbCALLEV).isEmpty() ? e.dealField(QStringLiteral("VehRecallInd"))
                                                              : m_.code(F::mcbCALLEV);
        const QString classCode = m_.code(F::mcbVehicleClass).isEmpty() ? e.dealField(QStringLiteral("VehType"))
                                                                         : m_.code(F::mcbVehicleClass);
        LoadCalLevList(code, year, e.ClassGroupOf(classCode));
    });

    h.makeChange = [this](FieldModel&, FieldId combo) { VehMakeChange(combo); };
    h.rebuildCalLevList = [this] { RebuildCalLevList(); };
    // Speaks up only during a correction, and only when the earlier class is known and differs
    // from the box. It informs and does not put the old class back.
    h.warnClassChangeInCorrection = [this] {
        if (!s_.engine().context().inCorrection || !dm_)
            return;
        QString before;
        try {
            before = dm_->CorrectionField(QStringLiteral("VehType"));
        } catch (const db::Error&) {
            return; // no correction copy: nothing to compare with
        }
        if (!before.isEmpty() && before != m_.code(F::mcbVehicleClass))
            plat::ui().showMessage(QStringLiteral("A change in the Vehicle Class requires\ra Backout instead of a Correction."),
                                   plat::MsgIcon::Warning);
    };

    h.addExitHandler(F::edVehYear, [this](FieldModel&, FieldId) { edVehYearExit(); });
    h.addExitHandler(F::cbVehMake, [this](FieldModel&, FieldId id) { CommitMakeEntry(id); });
    h.addExitHandler(F::mcbVehBody, [this](FieldModel&, FieldId) { mcbVehBodyExit(); });
    h.addExitHandler(F::mcbUseType, [this](FieldModel&, FieldId) { mcbUseTypeExit(); });
    h.addExitHandler(F::mcbVehicleType, [this](FieldModel&, FieldId) {
        // Vehicle type C makes the odometer fields optional, so they are judged again as soon as
        // the type is settled.
        recheck({F::edVehMileage, F::mcbVehStatus, F::deOdometerDate, F::mcbVehInsuranceCompany,
                 F::mcbVehMVAInsuranceCode, F::edVehPolicyNumber});
    });
    h.addExitHandler(F::mcbVehStatus, [this](FieldModel&, FieldId) { recheck({F::edVehMileage}); });
    h.addChangeHandler(F::mcbVehType, [this](FieldModel&, FieldId) { valChange(F::dmeVehSafetyInspectionDate); });
    h.addExitHandler(F::mcbVehType, [this](FieldModel&, FieldId) { mcbVehTypeExit(); });
    h.addChangeHandler(F::mcbVehSpecial, [this](FieldModel&, FieldId) {
        CopySpecialToPages();
        s_.pageHooks().call(DealHook::EstimateExciseTax);
        recheck({F::dmeVehSafetyInspectionDate});
    });
    h.addExitHandler(F::mcbVehSpecial, [this](FieldModel&, FieldId) { mcbVehSpecialExit(); });
    h.addChangeHandler(F::mcbVehPrevTitleState, [this](FieldModel&, FieldId) { mcbVehPrevTitleStateChange(); });
    // The tick decides whether the previous title state may stay blank, so that field is judged
    // again with each change.
    h.addChangeHandler(F::CheckBoxAffidavitInLieu, [this](FieldModel&, FieldId) { valChange(F::mcbVehPrevTitleState); });
    h.addChangeHandler(F::cbxDirtBike, [this](FieldModel&, FieldId) { valChange(F::cbATVPermit); });

    // The id is captured by value, so each validator keeps its own control after the loop has
    // moved on.
    for (FieldId id : validatedControls())
        h.setValidator(id, [this, id](TValControlItem*, EntryControl*, TValStatus& st) { st = Validate(inputsFor(id)); });
}
