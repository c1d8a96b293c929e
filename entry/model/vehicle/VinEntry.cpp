/*
 * Checks the VIN fields and fills page fields from a decoded VIN. Typing and entry only work on
 * text and selection; the work happens in VehVINValidate, which first settles a change of the
 * vehicle VIN, then decodes a full 17-character VIN into decode_, and, for a focused field, starts
 * the matching fill. The fills read decode_, so the decode must come first. filledField_,
 * filledVin_ and filling_ keep a fill from repeating or from starting inside itself, since a fill
 * re-checks controls.
 */
#include "entry/model/vehicle/VinEntry.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/validation/TValControlItem.h"
#include "entry/model/fields/DealPageHooks.h"
#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/rules/DealSnapshot.h"

using F = FieldId;

namespace {
// Stands for a character still to be typed. A VIN holding one is not sent to the decoder, whatever
// its length.
const QChar kUnknown = QLatin1Char('?');

} // namespace

VinEntry::VinEntry(Context context, QObject* parent) : QObject(parent), c_(std::move(context)) {
    // A field that takes the focus starts a new round of fills.
    connect(c_.model, &FieldModel::fieldEntered, this, [this](FieldId) {
        // F::Count matches no VIN field, so the next accepted decode may fill again, even for the
        // VIN filled before.
        filledField_ = F::Count;
        filledVin_.clear();
    });
}

// The handlers keep a pointer to this object, so it must live as long as the hooks can call them.
void VinEntry::install() {
    EntryHooks& hooks = *c_.hooks;
    for (FieldId id : {F::edVehVIN, F::edtSIVin, F::edtTrade1Vin, F::edtTrade2Vin})
        hooks.addEnterHandler(id, [this](FieldModel&, FieldId field) { VINEnter(field); });
    // The renewal page's VIN box takes this rule through its own validator.
    for (FieldId id : {F::edVehVIN, F::edtSIVin, F::edtTrade1Vin})
        hooks.setValidator(id, [this, id](TValControlItem*, EntryControl*, TValStatus& s) { s = VehVINValidate(id); });
}

// With "1H?CM?" the result is {2, 1}, the first placeholder; with "1HGCM" it is {0, 5}, the whole
// text, so that typing replaces it.
VinEntry::Selection VinEntry::EnterSelection(const QString& text) {
    const int q = int(text.indexOf(kUnknown));
    if (q >= 0)
        return {q, 1};
    return {0, int(text.size())};
}

void VinEntry::VINEnter(FieldId id) {
    vinAtEntry_ = c_.model->text(id);
}

// For example, "g" typed at caret 2 of "1H?CM?" gives "1HGCM?" with {5, 1} selected; "x" at caret
// 5 then gives "1HGCMX" with the caret at 6 and nothing selected.
VinEntry::KeyResult VinEntry::VINKeyPress(const QString& text, int caret, QChar key) {
    KeyResult r;
    r.text = text;
    // The range tests must come before at(), which needs a valid index; a caret at the end of the
    // text has no character to replace.
    if (caret < 0 || caret >= text.size() || text.at(caret) != kUnknown)
        return r;
    r.consumed = true;
    r.text[caret] = key.toUpper();
    // The search starts at the beginning of the text, so a placeholder left of the caret is
    // selected before one to its right.
    const int next = int(r.text.indexOf(kUnknown));
    r.selection = next >= 0 ? Selection{next, 1} : Selection{int(r.text.size()), 0};
    return r;
}

// Any one of three things is enough: a valid check digit, a decode with make, body and year all
// present, or a decoder answer of no match. A failed check digit alone therefore does not reject a
// VIN.
bool VinEntry::VinDecodeAccepted(const VinDecodeValues& d) {
    if (d.checkDigitValid)
        return true;
    if (!d.make.trimmed().isEmpty() && !d.body.trimmed().isEmpty() && !d.year.trimmed().isEmpty())
        return true;
    return d.noMatch;
}

// The hook decides when one is set. Otherwise the first letter of the transaction status does: "N"
// allows the change, "A" refuses it.
bool VinEntry::confirmChange() {
    const QString subject = QStringLiteral("Vehicle VIN?");
    if (c_.hooks->confirmInventoryChange)
        return c_.hooks->confirmInventoryChange(subject);
    static const QString allowed = QStringLiteral("IJNOYZ");
    // An empty status is a deal being entered (I).
    const QString status = c_.snapshot->TransactionStatus.str();
    return status.isEmpty() || allowed.contains(status.at(0));
}

TValStatus VinEntry::VehVINValidate(FieldId id) {
    FieldModel& m = *c_.model;
    const DealSnapshot& snap = *c_.snapshot;
    const QString ptc = snap.PlateTagCode.str();
    const FieldId active = m.focused();

    // A change of the vehicle's VIN stands only where the deal may change it.
    if (id == F::edVehVIN && active == F::edVehVIN && m.text(id) != m.entryValue()) {
        // A UN deal skips the confirmation. On refusal the entry value goes back into the field,
        // and the checks below then judge that restored VIN.
        if (ptc == QLatin1String("UN") || confirmChange())
            m.moveFocusQuietly(F::edVehVIN); // the entry value becomes the text
        else
            m.setText(F::edVehVIN, m.entryValue());
    }

    // The text is read only after the change is settled. Anything beyond 25 characters is ignored.
    const QString vin = m.text(id).left(25);
    TValStatus state = vsInvalid;
    if (vin.size() == 17 && !vin.contains(kUnknown)) {
        try {
            decode_ = c_.hooks->vehicle.Decode(vin);
        } catch (const std::exception& e) {
            MainWindow().LogError(QStringLiteral("The VIN %1 could not be decoded: %2").arg(vin, QString::fromLocal8Bit(e.what())));
            // Without this reset, decode_ would still describe the VIN decoded before, and its
            // values could be taken for this one's.
            decode_ = VinDecodeValues();
        } catch (...) {
            MainWindow().LogError(QStringLiteral("The VIN %1 could not be decoded.").arg(vin));
            decode_ = VinDecodeValues();
        }
        state = VinDecodeAccepted(decode_) ? vsValid : vsInvalid;
        // Only the field being edited fills its page, so a check of all fields overwrites nothing.
        // The safety-inspection VIN fills only on an SI deal, and trade-in VINs are decoded but
        // fill nothing.
        const bool fillsHere = active == id && (id == F::edVehVIN || id == F::edRenVIN ||
                                                (id == F::edtSIVin && ptc == QLatin1String("SI")));
        if (state == vsValid && fillsHere && !filling_ && !(filledField_ == id && filledVin_ == vin)) {
            // The VIN is recorded before the fill starts, so a check raised by the fill already
            // finds it. Only the last filled VIN is remembered.
            filledField_ = id;
            filledVin_ = vin;
            filling_ = true;
            ++fills_;
            try {
                if (id == F::edVehVIN)
                    FillVehicleFromDecode();
                else if (id == F::edRenVIN)
                    renewalFill();
                else
                    safetyInspectionFill();
            } catch (...) {
                // The flag must be cleared on this path too, or no later VIN could fill.
                filling_ = false;
                throw;
            }
            filling_ = false;
        }
    } else if (vin.contains(kUnknown)) {
        state = vsInvalid;
    } else if ((id == F::edtTrade1Vin || id == F::edtTrade2Vin) && active == id && vin != m.entryValue()) {
        // A changed trade-in VIN of other than 17 characters needs at least three: "AB" is
        // invalid, "ABC" valid.
        state = vin.size() < 3 ? vsInvalid : vsValid;
        const QString trimmed = vin.trimmed();
        // The field is written only when its text differs. As the VIN was cut above, a
        // 30-character entry is shortened to 25 here.
        if (trimmed != m.text(id))
            m.setText(id, trimmed);
    } else {
        // Other lengths, and a trade-in VIN left unchanged, get the blank test alone.
        state = TValControlItem::BlankStatus(m.control(id));
    }
    // On X and XI deals the blank test replaces every result but valid, so a rejected decode or a
    // remaining placeholder does not by itself make the VIN invalid.
    if ((ptc == QLatin1String("X") || ptc == QLatin1String("XI")) && state != vsValid)
        state = TValControlItem::BlankStatus(m.control(id));
    return state;
}

QString VinEntry::ClassFromBody(const QString& bodyVehClass, const QString& gvwText) {
    const QString c = bodyVehClass.trimmed();
    if (c == QLatin1String("A") || c == QLatin1String("M"))
        return c;
    // The weight is compared as text: "7000" matches, "7,000" does not.
    if (c == QLatin1String("T") && gvwText == QLatin1String("7000"))
        return c;
    return QString();
}

QString VinEntry::dmvMake(const QString& polkMake) const {
    if (polkMake.trimmed().isEmpty())
        return QString();
    return c_.dataModule ? c_.dataModule->DmvMakeOfPolk(polkMake) : polkMake;
}

// The code must be in the box before the page shows its text and before makeChange reacts. Without
// that hook the box's text, read after both steps, goes into the snapshot directly.
void VinEntry::showMake(FieldId combo, const QString& code) {
    c_.model->setText(combo, code);
    if (c_.pageHooks)
        c_.pageHooks->call(DealHook::ShowMakeText, combo, code);
    if (c_.hooks->makeChange)
        c_.hooks->makeChange(*c_.model, combo);
    else
        c_.snapshot->VehMake = c_.model->text(combo);
}

void VinEntry::recheck(const QList<FieldId>& ids) {
    if (c_.refreshAndRecheck)
        c_.refreshAndRecheck(ids);
}

QString VinEntry::HostVinInquiry() {
    FieldModel& m = *c_.model;
    const VinInquiryAnswer a = c_.hooks->vehicle.VinInquiry(c_.snapshot->Control.str(), m.text(F::edVehVIN));
    // A failed or refused inquiry leaves the fields untouched, and the empty use type makes the
    // fill skip the use-type and class lists below it.
    if (!a.sessionOpened || !a.accepted)
        return QString();
    m.setText(F::edVehMileage, a.odometer);
    if (!a.fuel.isEmpty())
        m.selectCode(F::mcbVehFuel, a.fuel);
    if (!a.color.isEmpty()) {
        m.selectCode(F::mcbColor, a.color.left(3));
        // Seven characters hold two three-character codes with a separator: "AAA/BBB" gives "AAA"
        // here and "BBB" for the second box. With another length the second colour stays as it
        // was.
        if (a.color.size() == 7)
            m.selectCode(F::mcbColor2, a.color.mid(4, 3));
        recheck({F::mcbColor});
    }
    return a.useType;
}

// The order follows the dependencies: the body selects the list of use types, and body and use
// type together select the list of classes. Each list is loaded before a code is chosen from it.
void VinEntry::FillVehicleFromDecode() {
    FieldModel& m = *c_.model;
    EntryHooks& hooks = *c_.hooks;
    const QString useType = HostVinInquiry();

    showMake(F::cbVehMake, dmvMake(decode_.make));
    m.selectCode(F::mcbVehBody, decode_.body);
    m.setText(F::edVehYear, TGlobal::ExpandYear(decode_.year));
    const QString body = m.code(F::mcbVehBody);
    if (!body.isEmpty()) {
        QStringList uses;
        if (hooks.useTypeList)
            uses = hooks.useTypeList(body);
        else if (c_.dataModule)
            c_.dataModule->ListBodyUseTypes(uses, body);
        // An empty answer keeps the present items rather than emptying the box.
        if (!uses.isEmpty())
            m.setItems(F::mcbUseType, uses);
    }
    if (!useType.isEmpty()) {
        m.selectCode(F::mcbUseType, useType);
        if (!body.isEmpty()) {
            QStringList classes;
            if (hooks.useClassList)
                classes = hooks.useClassList(body, useType);
            else if (c_.dataModule)
                c_.dataModule->ListUseVehicleClasses(classes, body, useType);
            if (!classes.isEmpty())
                m.setItems(F::mcbVehicleClass, classes);
        }
    }
    // A decoded weight of 9999 leaves the weight box as it is.
    if (decode_.weight != 9999)
        m.setText(F::edVehGVWR, QString::number(decode_.weight));
    if (decode_.fuel.isEmpty())
        m.clear(F::mcbVehFuel);
    else
        m.selectCode(F::mcbVehFuel, decode_.fuel);
    // The body box holds the decoder's body code; the body table is keyed on it.
    const QString bodyClass = c_.dataModule && !body.isEmpty()
                                  ? c_.dataModule->BodyVehicleClass(QStringLiteral("PolkBodyCode"), body)
                                  : QString();
    // This runs after the class list is loaded, so the selection is made among the new items. An
    // empty result keeps the current class.
    const QString vehClass = ClassFromBody(bodyClass, m.text(F::edVehGVW));
    if (!vehClass.isEmpty())
        m.selectCode(F::mcbVehicleClass, vehClass);
    if (c_.pageHooks) {
        if (c_.snapshot->PlateTagCode.str() == QLatin1String("NR"))
            c_.pageHooks->call(DealHook::RebuildPlateTypeList);
        const int group = c_.classGroup ? c_.classGroup() : 0;
        // The four parts travel as one string: code A, year 2015, group 10 and weight 7000 give
        // "A/2015/10/7000".
        c_.pageHooks->call(DealHook::LoadCalLevList, QStringLiteral("%1/%2/%3/%4")
                                                         .arg(m.code(F::mcbCALLEV), m.text(F::edVehYear))
                                                         .arg(group)
                                                         .arg(m.text(F::edVehGVW)));
    }
    // The re-checks wait until the boxes above hold their new values, so rules that compare
    // several fields do not judge a half-filled page.
    recheck({F::edVehYear, F::cbVehMake, F::mcbVehBody, F::mcbVehFuel, F::mcbVehicleClass,
             F::CheckBoxAffidavitInLieu, F::mcbUseType, F::mcbVehicleType, F::edtVehicleModel, F::edVehGVW,
             F::edVehGVWR});
    const FieldId active = m.focused();
    if ((active == F::mcbVehBody || active == F::edVehVIN) && hooks.warnClassChangeInCorrection)
        hooks.warnClassChangeInCorrection();
    m.setText(F::edtVehicleModel, decode_.model);
}

void VinEntry::renewalFill() {
    FieldModel& m = *c_.model;
    m.setText(F::EditVehicleModelYear, TGlobal::ExpandYear(decode_.year));
    // A weight of 0 is shown as an empty box.
    m.setText(F::EditVehicleWeight, decode_.weight == 0 ? QString() : QString::number(decode_.weight));
    m.selectCode(F::MapComboBoxVehicleType, decode_.vehicleType);
    // Type, year and weight are read back from the boxes, so this call must follow the three
    // settings above; only the body comes straight from the decode.
    if (c_.hooks->renewalHistoryCheck)
        c_.hooks->renewalHistoryCheck(decode_.body, m.code(F::MapComboBoxVehicleType),
                                      m.code(F::mcbRenCurrentTagType), m.text(F::EditVehicleModelYear),
                                      m.text(F::EditVehicleWeight));
}

void VinEntry::safetyInspectionFill() {
    showMake(F::cbSIVehMake, dmvMake(decode_.make));
    recheck({F::cbSIVehMake});
}
