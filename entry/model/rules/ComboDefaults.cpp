#include "entry/model/rules/ComboDefaults.h"

#include "core/forms/controls/DateMaskLogic.h"
#include "entry/model/fields/DealPageHooks.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/rules/CodeSet.h"
#include "entry/model/rules/DealSnapshot.h"

using F = FieldId;
using CodeSet::in;

void ComboDefaults::install() {
    c_.pageHooks->set(DealHook::ApplyComboDefault, [this](const DealHookCall& call) {
        if (call.field != F::Count)
            ApplyComboDefault(call.field);
    });
}

QString ComboDefaults::ptc() const { return c_.snapshot->PlateTagCode.str(); }

bool ComboDefaults::empty(FieldId combo) const { return c_.model->code(combo).trimmed().isEmpty(); }

bool ComboDefaults::nothingSelected(FieldId combo) const { return c_.model->index(combo) < 0 && empty(combo); }

void ComboDefaults::select(FieldId combo, const QString& code) { c_.model->selectCode(combo, code); }

void ComboDefaults::ApplyComboDefault(FieldId sender) {
    if (c_.companyType && c_.companyType() == u'S')
        salvageDefault(sender);
    else
        otherDefault(sender);
    if (c_.valChange)
        c_.valChange(sender);
}

void ComboDefaults::refreshClassLists() {
    c_.pageHooks->call(DealHook::LoadVehBodyList, c_.model->code(F::mcbVehBody));
    c_.pageHooks->call(DealHook::FillVehicleClassList, c_.model->code(F::mcbVehicleClass) + u'/');
}

// Each row: when the sender and the row's condition match, its result and
// nothing more.
void ComboDefaults::salvageDefault(FieldId sender) {
    FieldModel& m = *c_.model;
    const bool tagReturn = ptc() == QLatin1String("CP");
    if (sender == F::mcbOwn1AddrChgNewSoundex && nothingSelected(sender)) {
        m.clear(sender);
    } else if (sender == F::mcbOwnType) {
        if (!tagReturn) {
            select(sender, QStringLiteral("C"));
            c_.snapshot->Own1Type = QStringLiteral("C");
        }
    } else if (sender == F::mcbNumOfOwners) {
        if (!(tagReturn && m.code(F::mcbOwnType) == QLatin1String("I")))
            select(sender, QStringLiteral("1"));
    } else if (sender == F::mcbVehType) {
        select(sender, QStringLiteral("U"));
    } else if (sender == F::mcbVehSalvageType && empty(sender)) {
        select(sender, QStringLiteral("LG"));
    } else if (sender == F::mcbVehSpecial && empty(sender)) {
        select(sender, QStringLiteral("S"));
    } else if (sender == F::mcbVehPrevTitleState && empty(sender) && !m.checked(F::CheckBoxAffidavitInLieu)) {
        select(sender, QStringLiteral("MD"));
    } else if (sender == F::mcbLienNames) {
        select(sender, QStringLiteral("N"));
    } else if (!tagReturn && sender == F::mcbVehicleClass && empty(sender)) {
        refreshClassLists();
    } else if (tagReturn) {
        ApplyTagReturnDefaults();
    }
}

void ComboDefaults::otherDefault(FieldId sender) {
    FieldModel& m = *c_.model;
    const bool tagTransfer = in(ptc(), {"GT", "GW"});
    const bool lease = m.code(F::mcbOwnType) == QLatin1String("L");
    if (sender == F::mcbVehPrevTitleState && empty(sender)) {
        if (tagTransfer)
            select(sender, QStringLiteral("MD"));
    } else if (sender == F::mcbVehSpecial) {
        if (tagTransfer || empty(sender))
            select(sender, QStringLiteral("S"));
    } else if (sender == F::mcbOwn1AddrChgNewSoundex && nothingSelected(sender)) {
        m.clear(sender);
    } else if (sender == F::mcbOwnType && empty(F::mcbNumOfOwners)) {
        select(sender, QStringLiteral("I"));
        c_.snapshot->Own1Type = QStringLiteral("I");
    } else if (sender == F::mcbNumOfOwners && (in(m.code(F::mcbOwnType), {"G", "L"}) || empty(sender))) {
        select(sender, QStringLiteral("1"));
    } else if (sender == F::mcbLesseeType && empty(F::mcbNumOfLessee) && lease) {
        select(sender, QStringLiteral("I"));
    } else if (sender == F::mcbNumOfLessee && (m.code(F::mcbLesseeType) == QLatin1String("C") || empty(sender))
               && lease) {
        select(sender, QStringLiteral("1"));
    } else if ((sender == F::mcbOwn2JointTenants || sender == F::mcbVehTaxExempt) && nothingSelected(sender)) {
        m.clear(sender);
    } else if (ptc() == QLatin1String("CP")) {
        ApplyTagReturnDefaults();
    } else if (sender == F::mcbVehType && tagTransfer) {
        select(sender, QStringLiteral("U"));
    } else if (sender == F::mcbVehType && empty(sender)) {
        select(sender, ptc() == QLatin1String("NR") ? QStringLiteral("U") : QStringLiteral("N"));
    } else if (sender == F::mcbVehicleClass && empty(sender)) {
        refreshClassLists();
    } else if (sender == F::mcbNumOfTradeIn && (empty(sender) || m.code(sender) == QLatin1String("0"))) {
        const bool second = !m.text(F::edtTrade2Vin).trimmed().isEmpty();
        const bool first = !m.text(F::edtTrade1Vin).trimmed().isEmpty();
        select(sender, second ? QStringLiteral("2") : first ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void ComboDefaults::ApplyTagReturnDefaults() {
    FieldModel& m = *c_.model;
    select(F::mcbVehType, QStringLiteral("U"));
    if (empty(F::cbTagStickerReturnTagCondition))
        select(F::cbTagStickerReturnTagCondition, QStringLiteral("U"));
    if (empty(F::cbTagStickerReturnStickerCondition))
        select(F::cbTagStickerReturnStickerCondition, QStringLiteral("U"));
    if (empty(F::cbTagStickerReturnRegistrationCardReturned))
        select(F::cbTagStickerReturnRegistrationCardReturned, QStringLiteral("N"));
    if (m.storage(F::deTagStickerReturnReturnDate).isEmpty() && c_.today)
        m.setStorage(F::deTagStickerReturnReturnDate, DateMaskLogic::dateToStorage(c_.today()));
}
