#include "entry/model/fields/EntryValidation.h"

#include "core/forms/validation/TValControlItem.h"
#include "entry/model/fields/DealBinding.h"
#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/FieldModel.h"
#include "platform/UiServices.h"

#include <algorithm>

namespace {
const QString kLoaner = QStringLiteral("LOANER");

// The owner name boxes: the deal's save splits their texts into the name
// fields, so no binding row names a field for them. They are checked only
// for characters the host cannot receive (optional otherwise).
const QList<std::pair<FieldId, const char*>>& ownerNameControls() {
    static const QList<std::pair<FieldId, const char*>> controls{
        {FieldId::edOwn1FirstMiddleCompany, "Own1FirstName"},
        {FieldId::edOwn1LastNameContinuation, "Own1LastName"},
        {FieldId::edOwn2FirstMiddle, "Own2FirstName"},
        {FieldId::edOwn2LastName, "Own2LastName"},
    };
    return controls;
}

bool isOwnerNameControl(FieldId id) {
    for (const auto& [control, field] : ownerNameControls())
        if (control == id)
            return true;
    return false;
}
} // namespace

TValStatus EntryValidators::OptionalValidate(EntryControl*) {
    return vsOptional;
}

TValStatus EntryValidators::NotNullRequired(EntryControl* target) {
    return TValControlItem::BlankStatus(target);
}

TValStatus EntryValidators::NotNullWithZeroValueRequired(EntryControl* target) {
    if (target) {
        try {
            bool ok = false;
            const double v = target->text().trimmed().toDouble(&ok);
            if (ok && v == 0)
                return vsValid;
        } catch (...) {
            return vsInvalid;
        }
    }
    return TValControlItem::BlankStatus(target);
}

TValStatus EntryValidators::VehicleValGroupControls56Validate(const FieldModel& model) {
    if (model.code(FieldId::mcbUseType) != kLoaner)
        return vsOptional;
    return model.index(FieldId::mcbLoanerIdType) < 0 && model.code(FieldId::mcbLoanerIdType).isEmpty() ? vsInvalid
                                                                                                       : vsValid;
}

TValStatus EntryValidators::VehicleValGroupControls57Validate(const FieldModel& model) {
    if (model.code(FieldId::mcbUseType) != kLoaner)
        return vsOptional;
    return model.text(FieldId::edLoanerId).isEmpty() ? vsInvalid : vsValid;
}

const QList<FieldId>& EntryValidators::optionalControls() {
    using F = FieldId;
    static const QList<FieldId> list{
        F::mcbPurpose,       F::ckbInsOverride, F::edVehStockNumber, F::edofflineTempTag, F::edSICertID,
        F::cbOwn1County,     F::cbOwn2County,   F::edOwnCustNumber,  F::cbxBeneficiaryInd, F::edOwn1MAddress,
        F::edOwn1MZip,       F::cbOwn1MCity,    F::edOwn1MState,     F::edCSMName,        F::edTagNumberForTempTag,
        F::edStateM,         F::cbCityM,        F::cbCountyM,        F::dmeVehSafetyIns,  F::edtSITitleNum,
        F::cbStnCounty,      F::edSITagNum,     F::mcbSITagType,     F::mcbBeneType,      F::cbBeneSuffix,
    };
    return list;
}

const QStringList& EntryValGroups::groupNames() {
    static const QStringList names{
        QStringLiteral("OwnerValGroup"),  QStringLiteral("VehicleValGroup"),        QStringLiteral("BeneficiaryValGroup"),
        QStringLiteral("LienValGroup"),   QStringLiteral("PlateValGroup"),          QStringLiteral("RenewValGroup"),
        QStringLiteral("DuplicateTitleValGroup"), QStringLiteral("SIValidateGroup"), QStringLiteral("ACValidateGroup"),
        QStringLiteral("LesseeValGroup"),
    };
    return names;
}

EntryValGroups::EntryValGroups(FieldModel& model, EntryHooks* hooks, QObject* parent)
    : QObject(parent), model_(model), hooks_(hooks), status_(new TValMasterGroup(this)) {
    status_->setObjectName(QStringLiteral("StatusValGroup"));
    for (const QString& name : groupNames()) {
        auto* g = new TValGroup(this);
        g->setObjectName(name);
        g->setMasterGroup(status_);
        status_->ValGroups().Add(g);
        groups_.insert(name, g);
    }
    for (const BindingRow& r : DealBinding::rows())
        addItem(r.control);
    for (FieldId id : EntryValidators::optionalControls())
        addItem(id);
    for (const auto& [id, field] : ownerNameControls())
        addItem(id);
    // The deal type, the transferred plate's number and a 60-day deal's
    // transfer tag type, which the deal's save writes from the snapshot.
    for (FieldId id : {FieldId::mcbPlateTagCode, FieldId::edTagStickerCurrentTagNumber,
                       FieldId::mcbTempTagTransferTagType})
        addItem(id);
    // The beneficiary, saved by the title loader's own steps.
    for (FieldId id : {FieldId::mcbBeneRelation, FieldId::deBeneDOB, FieldId::edBeneFName, FieldId::edBeneLName})
        addItem(id);
    // The renewal page's boxes whose values the deal's snapshot carries (the
    // current and new tag types, the new expiration year) and its correction
    // certificate, and the returned tag's class, sticker and expiration,
    // which a tag return's save writes itself: their rules keep the deal
    // from being ready.
    for (FieldId id : {FieldId::mcbRenCurrentTagType, FieldId::mcbRenTagType, FieldId::edRenNewExpirationYear,
                       FieldId::cbRenCorrectionInv, FieldId::mcbTagStickerReturnVehicleClass,
                       FieldId::edTagStickerReturnSticker, FieldId::deTagStickerReturnExpirationDate})
        addItem(id);
    // mcbLoanerIdTypeChange, edLoanerIdChange: the loaner fields re-check
    // themselves on their change events.
    connect(&model_, &FieldModel::changeEvent, this, [this](FieldId id, ChangeOrigin) {
        if (id == FieldId::mcbLoanerIdType)
            mcbLoanerIdTypeChange();
        else if (id == FieldId::edLoanerId)
            edLoanerIdChange();
    });
}

QList<FieldId> EntryValGroups::invalidFields() const {
    QList<FieldId> out;
    for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
        const TValControlItem* item = it.value();
        const TValGroup* group = groups_.value(ControlRegistry::def(FieldId(it.key())).valGroup);
        if (group && group->Enabled() && item->lastStatus() == vsInvalid)
            out << FieldId(it.key());
    }
    std::sort(out.begin(), out.end(), [](FieldId a, FieldId b) {
        const EntryPage pa = ControlRegistry::def(a).page;
        const EntryPage pb = ControlRegistry::def(b).page;
        return pa != pb ? int(pa) < int(pb) : int(a) < int(b);
    });
    return out;
}

TValControlItem* EntryValGroups::addItem(FieldId id) {
    if (items_.contains(int(id)))
        return items_.value(int(id));
    TValGroup* g = groups_.value(ControlRegistry::def(id).valGroup);
    if (!g)
        return nullptr;
    TValControlItem* item = g->Controls().Add(model_.control(id));
    item->setName(ControlRegistry::nameOf(id));
    item->Required = true;
    items_.insert(int(id), item);

    const FieldModel* m = &model_;
    EntryHooks* hooks = hooks_;
    // The rule named for the field, unless a page registers its own.
    TValidateEvent named;
    if (EntryValidators::optionalControls().contains(id) || isOwnerNameControl(id))
        named = [](TValControlItem*, EntryControl* t, TValStatus& s) { s = EntryValidators::OptionalValidate(t); };
    else if (id == FieldId::edCSFName || id == FieldId::edCSLName)
        named = [](TValControlItem*, EntryControl* t, TValStatus& s) { s = EntryValidators::NotNullRequired(t); };
    else if (id == FieldId::edTrade1Milage || id == FieldId::edTrade2Milage)
        named = [](TValControlItem*, EntryControl* t, TValStatus& s) {
            s = EntryValidators::NotNullWithZeroValueRequired(t);
        };
    else if (id == FieldId::mcbLoanerIdType)
        named = [m](TValControlItem*, EntryControl*, TValStatus& s) {
            s = EntryValidators::VehicleValGroupControls56Validate(*m);
        };
    else if (id == FieldId::edLoanerId)
        named = [m](TValControlItem*, EntryControl*, TValStatus& s) {
            s = EntryValidators::VehicleValGroupControls57Validate(*m);
        };
    else
        named = [](TValControlItem*, EntryControl* t, TValStatus& s) { s = TValControlItem::BlankStatus(t); };
    const QString field = boundField(id);
    item->OnValidate = [this, hooks, id, named, field](TValControlItem* sender, EntryControl* t, TValStatus& s) {
        const TValidateEvent own = hooks ? hooks->validator(id) : TValidateEvent();
        if (own)
            own(sender, t, s);
        else
            named(sender, t, s);
        if (s != vsDisabled && !field.isEmpty())
            checkSendable(id, field, t, s);
        if (s != vsDisabled)
            checkListed(id, s);
    };
    return item;
}

QString EntryValGroups::boundField(FieldId id) {
    for (const auto& [control, field] : ownerNameControls())
        if (control == id)
            return QString::fromLatin1(field);
    for (const BindingRow& r : DealBinding::rows())
        if (r.control == id)
            return QString::fromLatin1(r.field);
    return {};
}

void EntryValGroups::checkSendable(FieldId id, const QString& field, EntryControl* target, TValStatus& status) {
    if (!hooks_ || !hooks_->unsendableText || !target)
        return;
    QString text;
    try {
        // The value the deal stores (a money edit's cents, not its "$" text).
        text = hooks_->unsendableText(field, target->storageValue());
    } catch (...) {
        text.clear(); // a text that cannot be read is the field's own rule's concern
    }
    if (!text.isEmpty())
        status = vsInvalid;
    if (unsendable_.value(int(id)) == text)
        return;
    // Said once when it appears, and kept on the field as its hint.
    if (text.isEmpty())
        unsendable_.remove(int(id));
    else
        unsendable_.insert(int(id), text);
    model_.setHint(id, text);
    if (!text.isEmpty())
        plat::ui().showStatus(text);
}

void EntryValGroups::checkListed(FieldId id, TValStatus& status) {
    const QString text = hooks_ && hooks_->unlistedChoice ? hooks_->unlistedChoice(id) : QString();
    if (!text.isEmpty())
        status = vsInvalid;
    if (unlisted_.value(int(id)) == text)
        return;
    // Told once when it appears, and kept on the box as its hint until the
    // clerk has chosen.
    if (text.isEmpty())
        unlisted_.remove(int(id));
    else
        unlisted_.insert(int(id), text);
    model_.setHint(id, text);
    if (!text.isEmpty())
        plat::ui().showStatus(text);
}

QStringList EntryValGroups::unsendableTexts() const {
    return unsendable_.values();
}

bool EntryValGroups::recheck(FieldId id) {
    TValControlItem* item = items_.value(int(id));
    return item ? item->CheckValid(true, true) : true;
}
