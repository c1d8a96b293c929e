#include "entry/model/pages/InventoryIssue.h"

#include "core/config/TGlobal.h"
#include "core/forms/validation/TValControlItem.h"
#include "entry/model/fields/DealPageHooks.h"
#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/EntryValidation.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/InventoryChange.h"
#include "entry/model/pages/RenewalPages.h"
#include "entry/model/rules/CodeSet.h"
#include "entry/model/rules/DealPredicates.h"
#include "entry/model/rules/DealSnapshot.h"
#include "entry/model/rules/ScreenStateEngine.h"
#include "platform/UiServices.h"

#include <optional>

using F = FieldId;

namespace {

constexpr const char* kUnsticker = "UNSTICKER";
constexpr const char* kSticker = "STICKER";

// The item kinds of the correction dialog.
constexpr int KindTag = 0, KindUnsticker = 2, KindSticker = 3, KindSalvage = 4;

} // namespace

InventoryIssue::InventoryIssue(DealSession& session) : QObject(&session), session_(session) {
    EntryHooks& h = session.hooks();

    FieldModel& model = session.model();
    if (model.items(F::cbCorrectionInv).isEmpty())
        model.setItems(F::cbCorrectionInv, {QString::fromLatin1(kSticker), QString::fromLatin1(kUnsticker)});
    // The fields that decide the series of the items: leaving one issues
    // what the deal needs (and gives back what no longer fits).
    for (F id : {F::mcbTagStickerNewVehicleClass, F::deTagStickerNewExpirationDate,
                 F::mcbTagStickerCurrentRegistrationPeriod, F::deTagStickerCurrentExpirationDate,
                 F::mcbTagStickerPreviousVehicleClass})
        h.addExitHandler(id, [this](FieldModel&, FieldId) { DecidingFieldsChanged(); });
    h.addEnterHandler(F::cbCorrectionInv, [this](FieldModel& fm, FieldId) { correctionEntry_ = fm.text(F::cbCorrectionInv); });
    h.addEnterHandler(F::cbRenCorrectionInv,
                      [this](FieldModel& fm, FieldId) { renCorrectionEntry_ = fm.text(F::cbRenCorrectionInv); });
    h.addExitHandler(F::cbCorrectionInv, [this](FieldModel&, FieldId) { cbCorrectionInvChange(); });
    h.addExitHandler(F::cbRenCorrectionInv, [this](FieldModel&, FieldId) { cbRenCorrectionInvChange(); });
    h.addExitHandler(F::edTagStickerReturnTagNumber, [this](FieldModel&, FieldId) { edTagStickerReturnTagNumberExit(); });
    h.addExitHandler(F::edTagStickerReturnSticker, [this](FieldModel&, FieldId) { edTagStickerReturnStickerExit(); });

    // The correction boxes and the returned tag's boxes.
    h.setValidator(F::cbCorrectionInv,
                   [this](TValControlItem*, EntryControl*, TValStatus& st) { st = cbCorrectionInvValidate(); });
    h.setValidator(F::cbRenCorrectionInv,
                   [this](TValControlItem*, EntryControl*, TValStatus& st) { st = RenewValGroupCorrInvValidate(); });
    h.setValidator(F::deTagStickerReturnExpirationDate, [this](TValControlItem*, EntryControl* c, TValStatus& st) {
        st = preloadFailed && preloadFailed() ? TValControlItem::BlankStatus(c) : vsOptional;
    });
    h.setValidator(F::mcbTagStickerReturnVehicleClass, [this](TValControlItem*, EntryControl* c, TValStatus& st) {
        st = TValControlItem::BlankStatus(c);
        if (!rechecking_) {
            rechecking_ = true;
            session_.groups().recheck(F::edTagStickerReturnSticker);
            rechecking_ = false;
        }
    });
    h.setValidator(F::edTagStickerReturnSticker, [this](TValControlItem*, EntryControl* c, TValStatus& st) {
        st = CodeSet::in(m().code(F::mcbTagStickerReturnVehicleClass), {"B030", "B029"})
                 ? vsValid
                 : TValControlItem::BlankStatus(c);
    });
}

bool InventoryIssue::transmissionTypeSet() const {
    return CodeSet::in(session_.engine().dealField(QStringLiteral("VehTransmissionType")), {"Y", "N"});
}

TValStatus InventoryIssue::cbCorrectionInvValidate() const {
    const DealSnapshot& d = s();
    const QString text = m().text(F::cbCorrectionInv);
    const bool transfer = d.DealKind == DealPredicates::KindT || d.DealKind == DealPredicates::KindGT
                          || d.PlateTagCode.str() == QLatin1String("T");
    if (unstickerNotFromInventory(transfer ? QString::fromLatin1(kUnsticker) : text))
        return vsValid;
    if (text.isEmpty())
        return vsInvalid;
    if (swap_)
        return vsValid;
    return transmissionTypeSet() && InventoryHeld() ? vsValid : vsInvalid;
}

TValStatus InventoryIssue::RenewValGroupCorrInvValidate() const {
    if (m().text(F::cbRenCorrectionInv).isEmpty())
        return vsInvalid;
    if (swap_)
        return vsValid;
    return transmissionTypeSet() && InventoryHeld() ? vsValid : vsInvalid;
}

void InventoryIssue::UseStock(Stock s) {
    stock = std::move(s);
    EntryHooks& h = session_.hooks();
    h.releaseDealInventory = [this] { ReleaseDealInventory(); };
    h.showIssuedInventory = [this] { ShowIssuedInventory(); };
    // The plate page reserves, empties and marks through these once its
    // deciding fields are in.
    h.issueInventory = [this] { IssueInventory(); };
    h.clearIssuedNumbers = [this](bool forceAll) { ClearIssuedNumbers(forceAll); };
    h.markUnstickerUnassigned = [this] { markUnstickerUnassigned(); };
    h.reservationsTried = [this] { return ReservationsTried(); };
    h.keepOpenForMissingSticker = [this](int triedBefore) { return KeepOpenForMissingSticker(triedBefore); };
    session_.renewals().issueInventory = [this] { IssueInventory(); };
}

FieldModel& InventoryIssue::m() const { return session_.model(); }
DealSnapshot& InventoryIssue::s() const { return session_.snapshot(); }

InventoryIssue::Scenario InventoryIssue::DealScenario() const {
    return DealPredicates::InventoryScenario(s().TransType.str(), s().PlateTagCode.str());
}

bool InventoryIssue::InventoryHeld() const {
    return InventoryChange::Held(s());
}

bool InventoryIssue::inventoryFromHost() const { return session_.engine().gatherInputs().inventoryFromHost; }

bool InventoryIssue::laser() const { return Settings && Settings->LaserRegCert(); }

bool InventoryIssue::plateSwitchNeeded() const {
    const EntryHooks& h = session_.hooks();
    return h.plateSwitchNeeded && h.plateSwitchNeeded();
}

bool InventoryIssue::unstickerNotFromInventory(const QString& text) const {
    return text.toUpper() == QLatin1String(kUnsticker) && laser();
}

void InventoryIssue::markUnstickerUnassigned() {
    s().UnstickerId = 0;
    s().Unsticker = QStringLiteral("Unassigned");
}

QString InventoryIssue::yearOf(FieldId dateField) const {
    const QString text = m().storage(dateField).trimmed();
    bool ok = false;
    const int year = text.left(4).toInt(&ok);
    return ok && text.size() >= 4 && year > 0 ? text.left(4) : QStringLiteral("ERROR");
}

int InventoryIssue::seriesOf(const QString& kind, const QString& tagCode) const {
    return stock.seriesId ? stock.seriesId(kind, tagCode) : -1;
}

int InventoryIssue::stickerSeries(const QString& yearText) const {
    return seriesOf(QStringLiteral("Y"), yearText);
}

int InventoryIssue::unstickerSeries() const {
    return laser() ? 0 : seriesOf(QStringLiteral("X"), QStringLiteral("VR1A"));
}

int InventoryIssue::plateSeries(const QString& classCode) const {
    return classCode.isEmpty() ? -1 : seriesOf(QStringLiteral("P"), classCode);
}

void InventoryIssue::unstickerByBox(Item& slot, FieldId box) const {
    // With printed certificates the unsticker is not taken from stock, so
    // it never makes the plate and sticker of the request fail.
    slot.inUse = m().text(box).toUpper() == QLatin1String(kUnsticker) && !laser();
    if (slot.inUse)
        slot.seriesId = unstickerSeries();
}

// ---- which items a deal needs -------------------------------------------------------------------

void InventoryIssue::IssueInventory() {
    if (!stock.reserve || !editable())
        return;
    // Told already for the values the fields hold: the next change of one,
    // or Exit, tries again (the page's exits come here more than once).
    if (failedForShownValues())
        return;
    const Scenario scenario = DealScenario();
    const bool held = InventoryHeld();
    FieldModel& fm = m();
    switch (scenario) {
    case Scenario::NewIssue:
    case Scenario::TagOnly:
        if (inventoryFromHost()) {
            if (scenario == Scenario::NewIssue && !held) {
                // The host assigns the plate; the sticker and unsticker come from stock.
                Request r;
                r.sticker.inUse = fm.code(F::mcbTagStickerCurrentRegistrationPeriod) != QLatin1String("00");
                r.sticker.seriesId = stickerSeries(yearOf(F::deTagStickerNewExpirationDate));
                unstickerByBox(r.unsticker, F::cbCorrectionInv);
                if (reserve(r)) {
                    if (r.sticker.inUse) {
                        s().StickerId = r.sticker.detailId;
                        s().Sticker = r.sticker.serial;
                    }
                    if (r.unsticker.inUse) {
                        s().UnstickerId = r.unsticker.detailId;
                        s().Unsticker = r.unsticker.serial;
                    }
                }
            }
            ShowIssuedInventory();
            return;
        }
        if (!held && !fm.code(F::mcbTagStickerNewVehicleClass).isEmpty())
            ReserveInventoryItem(scenario);
        return;
    case Scenario::Transfer:
    case Scenario::TagTransfer:
    case Scenario::RenewalTransfer:
    case Scenario::TagTransferRenewal:
        if (held || fm.code(F::mcbTagStickerPreviousVehicleClass).isEmpty())
            return;
        // A plate that must be switched takes its sticker as a renewal
        // transfer does; otherwise a transfer takes its correction
        // certificate (a printed one is only marked).
        if (plateSwitchNeeded() || scenario == Scenario::RenewalTransfer || scenario == Scenario::TagTransferRenewal)
            ReserveInventoryItem(plateSwitchNeeded() ? Scenario::RenewalTransfer : scenario);
        else if (unstickerNotFromInventory(QString::fromLatin1(kUnsticker)))
            markUnstickerUnassigned();
        else
            ReserveInventoryItem(scenario);
        return;
    case Scenario::TitleOnlyExempt:
    case Scenario::TitleOnly:
        return; // the permit box reserves the permit itself
    case Scenario::StandardRenewal:
    case Scenario::RenewalWithReplacement:
    case Scenario::SubstituteTag:
        if (!held && !fm.text(F::edRenNewExpirationYear).trimmed().isEmpty()
            && (scenario == Scenario::StandardRenewal || !fm.code(F::mcbRenTagType).isEmpty()))
            ReserveInventoryItem(scenario);
        return;
    case Scenario::DuplicateRegistration:
        if (!held && !fm.code(F::mcbRenCurrentTagType).isEmpty())
            ReserveInventoryItem(scenario);
        return;
    case Scenario::SubstituteSticker: {
        const QString tagType = fm.code(F::mcbRenCurrentTagType);
        if (held || (fm.storage(F::dmeRenCurrentTagExpiration).trimmed().isEmpty() &&
                     !CodeSet::in(tagType, {"B030", "B029"})))
            return;
        ReserveInventoryItem(scenario);
        return;
    }
    case Scenario::RegistrationCorrection:
        if (!fm.text(F::cbCorrectionInv).isEmpty() && !swap_)
            ReserveInventoryItem(scenario);
        return;
    case Scenario::RenewalCorrection:
        if (!fm.text(F::cbRenCorrectionInv).isEmpty() && !swap_)
            ReserveInventoryItem(scenario);
        return;
    default:
        return;
    }
}

// ---- reserving what one scenario needs ----------------------------------------------------------

// What the request of a scenario asks of the stock and what the deal keeps of
// its answer.
struct InventoryIssue::Reservation {
    Request r;
    bool keepPlate = false, keepSticker = false, keepUnsticker = false;
    // A failure leaves the deal holding nothing (plate, sticker and unsticker).
    bool clearAllOnFailure = false;
    QString plateType;
};

void InventoryIssue::ReserveInventoryItem(Scenario scenario) {
    if (scenario == Scenario::RegistrationCorrection || scenario == Scenario::RenewalCorrection) {
        reserveCorrectionItem(scenario);
    } else if (scenario == Scenario::DuplicateRegistration && laser()) {
        // A printed certificate: nothing comes from stock.
        s().PlateId = 0;
        s().StickerId = 0;
        markUnstickerUnassigned();
    } else if (std::optional<Reservation> res = reservationFor(scenario)) {
        const bool ok = reserve(res->r);
        storeReservation(*res, ok);
    }
    ShowIssuedInventory();
}

std::optional<InventoryIssue::Reservation> InventoryIssue::reservationFor(Scenario scenario) const {
    switch (scenario) {
    case Scenario::NewIssue:
    case Scenario::TagOnly:
        return newPlateRequest();
    case Scenario::Transfer:
    case Scenario::TagTransfer:
        return transferRequest();
    case Scenario::RenewalTransfer:
    case Scenario::TagTransferRenewal:
        return renewalTransferRequest();
    case Scenario::StandardRenewal:
        return standardRenewalRequest();
    case Scenario::RenewalWithReplacement:
    case Scenario::SubstituteTag:
        return renewalPlateRequest();
    case Scenario::DuplicateRegistration:
        return duplicateRegistrationRequest();
    case Scenario::SubstituteSticker:
        return substituteStickerRequest();
    default:
        return std::nullopt;
    }
}

// A new plate of the new class with its sticker (unless the period is
// "00") and the unsticker of the Tag/Sticker page's box.
InventoryIssue::Reservation InventoryIssue::newPlateRequest() const {
    const FieldModel& fm = m();
    Reservation res;
    res.plateType = fm.code(F::mcbTagStickerNewVehicleClass);
    res.r.plate.inUse = true;
    res.r.plate.seriesId = plateSeries(res.plateType);
    res.r.sticker.inUse = fm.code(F::mcbTagStickerCurrentRegistrationPeriod) != QLatin1String("00");
    res.r.sticker.seriesId = stickerSeries(yearOf(F::deTagStickerNewExpirationDate));
    unstickerByBox(res.r.unsticker, F::cbCorrectionInv);
    res.keepPlate = res.keepSticker = res.keepUnsticker = true;
    res.clearAllOnFailure = true;
    return res;
}

// The transferred plate keeps its sticker: only an unsticker.
InventoryIssue::Reservation InventoryIssue::transferRequest() const {
    Reservation res;
    res.r.unsticker.inUse = true;
    res.r.unsticker.seriesId = unstickerSeries();
    res.keepUnsticker = true;
    res.plateType = m().code(F::mcbTagStickerNewVehicleClass);
    return res;
}

// A new year's sticker, or in the same year one for the plate the switch
// puts on the vehicle.
InventoryIssue::Reservation InventoryIssue::renewalTransferRequest() const {
    const QString newYear = yearOf(F::deTagStickerNewExpirationDate);
    Reservation res;
    res.r.sticker.inUse = yearOf(F::deTagStickerCurrentExpirationDate) != newYear || plateSwitchNeeded();
    res.r.sticker.seriesId = stickerSeries(newYear);
    res.keepSticker = true;
    res.plateType = m().code(F::mcbTagStickerNewVehicleClass);
    return res;
}

// The renewal year's sticker and the unsticker of the Renewal page's box.
InventoryIssue::Reservation InventoryIssue::standardRenewalRequest() const {
    Reservation res;
    res.r.sticker.inUse = true;
    res.r.sticker.seriesId = stickerSeries(m().text(F::edRenNewExpirationYear).trimmed());
    unstickerByBox(res.r.unsticker, F::cbRenCorrectionInv);
    res.keepSticker = res.keepUnsticker = true;
    res.plateType = m().code(F::mcbRenCurrentTagType);
    return res;
}

// A plate of the renewal tag type with the renewal year's sticker (none for
// B030 and B029); the renewal's own box decides its unsticker.
InventoryIssue::Reservation InventoryIssue::renewalPlateRequest() const {
    const FieldModel& fm = m();
    Reservation res;
    res.plateType = fm.code(F::mcbRenTagType);
    res.r.plate.inUse = true;
    res.r.plate.seriesId = plateSeries(res.plateType);
    res.r.sticker.inUse = !CodeSet::in(res.plateType, {"B030", "B029"});
    res.r.sticker.seriesId = stickerSeries(fm.text(F::edRenNewExpirationYear).trimmed());
    unstickerByBox(res.r.unsticker, F::cbRenCorrectionInv);
    res.keepPlate = res.keepSticker = res.keepUnsticker = true;
    return res;
}

InventoryIssue::Reservation InventoryIssue::duplicateRegistrationRequest() const {
    Reservation res;
    res.r.unsticker.inUse = true;
    res.r.unsticker.seriesId = unstickerSeries();
    res.keepUnsticker = true;
    res.plateType = m().code(F::mcbRenCurrentTagType);
    return res;
}

// The sticker of the current tag's expiration year; the plate type stays.
InventoryIssue::Reservation InventoryIssue::substituteStickerRequest() const {
    Reservation res;
    res.r.sticker.inUse = true;
    res.r.sticker.seriesId = stickerSeries(yearOf(F::dmeRenCurrentTagExpiration));
    res.keepSticker = true;
    res.plateType = s().PlateType.str();
    return res;
}

bool InventoryIssue::reserve(Request& r) {
    ++attempts_;
    int failedText = 0;
    const QString control = s().Control.str();
    if (stock.reserve(r.plate, r.sticker, r.unsticker, control, failedText)) {
        failedText_ = 0;
        return true;
    }
    failedText_ = failedText;
    failedKey_ = attemptKey();
    failedControl_ = control;
    if (tell && failedText > 0)
        tell(failedText);
    return false;
}

bool InventoryIssue::failedForShownValues() const {
    switch (DealScenario()) {
    case Scenario::NewIssue:
    case Scenario::TagOnly:
    case Scenario::Transfer:
    case Scenario::TagTransfer:
    case Scenario::RenewalTransfer:
    case Scenario::TagTransferRenewal:
        break; // the Tag/Sticker page's fields decide the series (wantedKey)
    default:
        return false;
    }
    return failedText_ > 0 && failedControl_ == s().Control.str() && failedKey_ == attemptKey() && !InventoryHeld();
}

QString InventoryIssue::attemptKey() const {
    // The correction box decides the unsticker of a new plate.
    return wantedKey() + u'/' + m().text(F::cbCorrectionInv);
}

bool InventoryIssue::stickerMissingForShownValues() const {
    const Scenario scenario = DealScenario();
    return failedForShownValues() && failedText_ == 40002
           && (scenario == Scenario::NewIssue || scenario == Scenario::TagOnly) && !inventoryFromHost() && editable()
           && !session_.engine().context().inCorrection;
}

bool InventoryIssue::KeepOpenForMissingSticker(int triedBefore) {
    if (!stickerMissingForShownValues())
        return false;
    if (attempts_ == triedBefore) {
        failedKey_.clear(); // tried again, whatever was tried before
        IssueInventory();
        session_.engine().ApplyDealStateToScreen();
        if (!stickerMissingForShownValues())
            return false;
    }
    emit focusRequested(F::mcbTagStickerCurrentRegistrationPeriod);
    return true;
}

// What the stock answered goes into the deal: the kept slots' ids and
// numbers, the plate type, and the series the held items fit.
void InventoryIssue::storeReservation(const Reservation& res, bool ok) {
    DealSnapshot& d = s();
    if (!ok) {
        if (res.clearAllOnFailure) {
            d.PlateId = d.StickerId = d.UnstickerId = 0;
            d.Plate = QString();
            d.Sticker = QString();
            d.Unsticker = QString();
        }
        return;
    }
    const Request& r = res.r;
    if (res.keepPlate) {
        d.PlateId = r.plate.inUse ? r.plate.detailId : 0;
        d.Plate = r.plate.inUse ? r.plate.serial : QString();
    } else {
        d.PlateId = 0;
    }
    if (res.keepSticker) {
        d.StickerId = r.sticker.inUse ? r.sticker.detailId : 0;
        d.Sticker = r.sticker.inUse ? r.sticker.serial : QString();
    } else {
        d.StickerId = 0;
    }
    const bool printedUnsticker = !r.unsticker.inUse && d.UnstickerId <= 0
                                  && d.Unsticker.str() == QLatin1String("Unassigned");
    if (res.keepUnsticker && printedUnsticker) {
        // The printed unsticker stays marked.
    } else if (res.keepUnsticker) {
        d.UnstickerId = r.unsticker.inUse ? r.unsticker.detailId : 0;
        d.Unsticker = r.unsticker.inUse ? r.unsticker.serial : QString();
    } else {
        d.UnstickerId = 0;
    }
    d.PlateType = res.plateType;
    heldKey_ = wantedKey();
    heldControl_ = d.Control.str();
}

// A correction certificate of a correction deal; each deal reads the box of
// its own page. A sticker or unsticker taken is a swap the box can undo.
void InventoryIssue::reserveCorrectionItem(Scenario scenario) {
    const FieldModel& fm = m();
    DealSnapshot& d = s();
    const bool registration = scenario == Scenario::RegistrationCorrection;
    const FieldId box = registration ? F::cbCorrectionInv : F::cbRenCorrectionInv;
    const QString yearText =
        registration ? yearOf(F::deTagStickerNewExpirationDate) : fm.text(F::edRenNewExpirationYear).trimmed();
    savedStickerId_ = d.StickerId;
    savedSticker_ = d.Sticker.str();
    savedUnstickerId_ = d.UnstickerId;
    savedUnsticker_ = d.Unsticker.str();
    Request r;
    if (fm.text(box).toUpper() == QLatin1String(kUnsticker)) {
        if (laser()) {
            markUnstickerUnassigned();
            return;
        }
        r.unsticker.inUse = true;
        r.unsticker.seriesId = unstickerSeries();
        if (reserve(r)) {
            swap_ = true;
            session_.hooks().correctionSwapMark = true;
            d.UnstickerId = r.unsticker.detailId;
            d.Unsticker = r.unsticker.serial;
        }
        return;
    }
    r.sticker.inUse = fm.text(box).toUpper() == QLatin1String(kSticker);
    r.sticker.seriesId = stickerSeries(yearText);
    if (reserve(r)) {
        swap_ = r.sticker.inUse;
        session_.hooks().correctionSwapMark = swap_;
        if (swap_) {
            d.StickerId = r.sticker.detailId;
            d.Sticker = r.sticker.serial;
        }
    }
}

QString InventoryIssue::wantedKey() const {
    const FieldModel& fm = m();
    const Scenario scenario = DealScenario();
    QStringList key{QString::number(int(scenario))};
    switch (scenario) {
    case Scenario::NewIssue:
    case Scenario::TagOnly:
        key << fm.code(F::mcbTagStickerNewVehicleClass) << yearOf(F::deTagStickerNewExpirationDate)
            << fm.code(F::mcbTagStickerCurrentRegistrationPeriod);
        break;
    case Scenario::Transfer:
    case Scenario::TagTransfer:
        key << fm.code(F::mcbTagStickerPreviousVehicleClass);
        // With a plate switch the sticker of a renewal transfer is held: its fields decide too.
        if (plateSwitchNeeded())
            key << QStringLiteral("switch") << fm.code(F::mcbTagStickerNewVehicleClass)
                << yearOf(F::deTagStickerCurrentExpirationDate) << yearOf(F::deTagStickerNewExpirationDate);
        break;
    case Scenario::RenewalTransfer:
    case Scenario::TagTransferRenewal:
        key << fm.code(F::mcbTagStickerPreviousVehicleClass) << fm.code(F::mcbTagStickerNewVehicleClass)
            << yearOf(F::deTagStickerCurrentExpirationDate) << yearOf(F::deTagStickerNewExpirationDate)
            << (plateSwitchNeeded() ? QStringLiteral("switch") : QString());
        break;
    default:
        break; // the renewal page gives back and issues on its own exits
    }
    return key.join(u'/');
}

bool InventoryIssue::editable() const {
    // A deal being entered, or one not yet sent on (the statuses whose
    // changes may return inventory); a pending or transmitted deal's items
    // belong to the host's answer.
    const QString status = s().TransactionStatus.str();
    return status.isEmpty() || QStringLiteral("IJNOYZ").contains(status.at(0));
}

void InventoryIssue::DecidingFieldsChanged() {
    const QString control = s().Control.str();
    if (control.isEmpty() || session_.engine().context().inCorrection || !editable())
        return;
    const QString wanted = wantedKey();
    if (InventoryHeld() && !inventoryFromHost()) {
        if (heldControl_ != control) {
            // Items a deal brought with it when it was opened fit its fields.
            heldKey_ = wanted;
            heldControl_ = control;
        }
        if (heldKey_ == wanted)
            return;
        ReleaseDealInventory();
        session_.pageHooks().call(DealHook::RebuildPlateTypeList);
    }
    IssueInventory();
    session_.engine().ApplyDealStateToScreen();
}

// ---- giving items back --------------------------------------------------------------------------

void InventoryIssue::SetDealItemsStatus(QChar status, int plateId, const QString& control, int otherId,
                                        int unstickerId, int stickerId) {
    // Items going back to the stock take the inventory's give-back.
    if (status == u'A' && stock.release) {
        stock.release(plateId, stickerId, unstickerId, otherId, control);
        return;
    }
    if (stock.setStatus)
        stock.setStatus(status, plateId, control, otherId, unstickerId, stickerId);
}

void InventoryIssue::ReleaseDealInventory() {
    DealSnapshot& d = s();
    SetDealItemsStatus(u'A', d.PlateId, d.Control.str(), d.SalvageCertId, d.UnstickerId, d.StickerId);
    ClearIssuedNumbers(true);
    if (!inventoryFromHost()) {
        if (d.PlateId > 0) {
            d.PlateId = 0;
            d.Plate = QString();
        }
        if (d.StickerId > 0) {
            d.StickerId = 0;
            d.Sticker = QString();
        }
    }
    if (d.UnstickerId > 0) {
        d.UnstickerId = 0;
        d.Unsticker = QString();
    }
    if (d.SalvageCertId > 0) {
        d.SalvageCertId = 0;
        d.SalvageCertNumber = QString();
    }
    heldKey_.clear();
}

void InventoryIssue::ClearIssuedNumbers(bool forceAll) {
    if (inventoryFromHost())
        return;
    FieldModel& fm = m();
    const QString code = s().PlateTagCode.str();
    const auto empty = [&](FieldId id) {
        if (forceAll || fm.enabled(id))
            fm.clear(id);
    };
    if (code == QLatin1String("N")) {
        for (FieldId id : {F::edTagStickerNewTagNumber, F::edTagStickerSticker, F::edTagStickerUnsticker})
            empty(id);
    } else if (CodeSet::in(code, {"T", "GT", "W", "GW"})) {
        for (FieldId id : {F::edTagStickerUnsticker, F::edTagStickerSticker, F::mcbTagStickerNewVehicleClass})
            fm.clear(id);
    }
}

void InventoryIssue::ShowIssuedInventory() {
    FieldModel& fm = m();
    DealSnapshot& d = s();
    const auto showClass = [&](FieldId combo) {
        if (d.PlateType.str().isEmpty())
            return;
        fm.selectCode(combo, d.PlateType.str());
        session_.groups().recheck(combo);
    };
    switch (DealScenario()) {
    case Scenario::NewIssue:
    case Scenario::TagOnly:
        fm.setText(F::edTagStickerNewTagNumber, d.Plate.str());
        fm.setText(F::edTagStickerSticker, d.Sticker.str());
        fm.setText(F::edTagStickerUnsticker, d.Unsticker.str());
        fm.setText(F::edtSalvageCertNum, d.SalvageCertNumber.str());
        showClass(F::mcbTagStickerNewVehicleClass);
        break;
    case Scenario::Transfer:
    case Scenario::TagTransfer:
    case Scenario::RenewalTransfer:
    case Scenario::TagTransferRenewal:
        if (!d.Plate.str().isEmpty())
            fm.setText(F::edTagStickerCurrentTagNumber, d.Plate.str());
        fm.clear(F::edTagStickerNewTagNumber);
        fm.setText(F::edTagStickerSticker, d.Sticker.str());
        fm.setText(F::edTagStickerUnsticker, d.Unsticker.str());
        showClass(F::mcbTagStickerNewVehicleClass);
        break;
    case Scenario::StandardRenewal:
    case Scenario::SubstituteSticker:
        fm.setText(F::edRenSticker, d.Sticker.str());
        break;
    case Scenario::RenewalWithReplacement:
    case Scenario::SubstituteTag:
        fm.setText(F::edRenTagNumber, d.Plate.str());
        fm.setText(F::edRenSticker, d.Sticker.str());
        showClass(F::mcbRenTagType);
        break;
    case Scenario::DuplicateRegistration:
        fm.setText(F::edRenUnsticker, d.Unsticker.str());
        break;
    case Scenario::TagReturn:
        fm.setText(F::edTagStickerReturnTagNumber, d.Plate.str());
        fm.setText(F::edTagStickerReturnSticker, d.Sticker.str());
        if (!d.PlateType.str().isEmpty())
            fm.selectCode(F::mcbTagStickerReturnVehicleClass, d.PlateType.str());
        break;
    case Scenario::RegistrationCorrection:
        fm.setText(F::edTagStickerReturnSticker, d.Sticker.str());
        fm.setText(F::edTagStickerSticker, d.Sticker.str());
        fm.setText(F::edTagStickerUnsticker, d.Unsticker.str());
        break;
    case Scenario::RenewalCorrection:
        fm.setText(F::edRenSticker, d.Sticker.str());
        fm.setText(F::edRenUnsticker, d.Unsticker.str());
        break;
    case Scenario::PartsOnlySalvage:
        fm.setText(F::edtSalvageCertNum, d.SalvageCertNumber.str());
        break;
    default:
        break;
    }
}

// ---- the "CHG" buttons --------------------------------------------------------------------------

void InventoryIssue::ChangeButtonClick(FieldId button) {
    FieldModel& fm = m();
    DealSnapshot& d = s();
    struct Target {
        int kind;
        int series;
        FieldId edit;
        int textId;
        int* id;
        CutString<0>* number;
    };
    Target t{};
    switch (button) {
    case F::sbtnPlate:
        t = {KindTag, plateSeries(fm.code(F::mcbTagStickerNewVehicleClass)), F::edTagStickerNewTagNumber, 40003,
             &d.PlateId, &d.Plate};
        break;
    case F::sbtnRenTagNumber:
        t = {KindTag, plateSeries(fm.code(F::mcbRenTagType)), F::edRenTagNumber, 40003, &d.PlateId, &d.Plate};
        break;
    case F::sbtnTagStickerUnsticker:
        t = {KindUnsticker, unstickerSeries(), F::edTagStickerUnsticker, 40004, &d.UnstickerId, &d.Unsticker};
        break;
    case F::sbtnTagStickerSticker:
        t = {KindSticker, stickerSeries(yearOf(F::deTagStickerNewExpirationDate)), F::edTagStickerSticker, 40002,
             &d.StickerId, &d.Sticker};
        break;
    case F::sbtnRenSticker:
        t = {KindSticker, stickerSeries(fm.text(F::edRenNewExpirationYear).trimmed()), F::edRenSticker, 40002,
             &d.StickerId, &d.Sticker};
        break;
    case F::sbtnRenUnsticker:
        t = {KindUnsticker, unstickerSeries(), F::edRenUnsticker, 40004, &d.UnstickerId, &d.Unsticker};
        break;
    case F::sbtnChgSalvageNum:
        t = {KindSalvage,          seriesOf(QStringLiteral("SA"), QStringLiteral("SALV")),
             F::edtSalvageCertNum, 40013,
             &d.SalvageCertId,     &d.SalvageCertNumber};
        break;
    default:
        return;
    }
    if (!askChange || !stock.reserveOne)
        return;
    const QList<QPair<QString, int>> available =
        stock.available && t.series > 0 ? stock.available(t.series) : QList<QPair<QString, int>>{};
    const ChangeChoice choice = askChange(fm.text(t.edit), t.kind, available);
    if (!choice.ok || choice.status == 0)
        return;
    const QChar letter = choice.status == 1 ? u'M' : choice.status == 2 ? u'D' : u'A';
    const int oldId = *t.id;
    if (oldId > 0) {
        const bool plate = t.id == &d.PlateId, sticker = t.id == &d.StickerId, unsticker = t.id == &d.UnstickerId;
        SetDealItemsStatus(letter, plate ? oldId : 0, d.Control.str(), (!plate && !sticker && !unsticker) ? oldId : 0,
                           unsticker ? oldId : 0, sticker ? oldId : 0);
    }
    Item replacement;
    replacement.inUse = true;
    replacement.seriesId = t.series;
    bool ok = false;
    if (choice.detailId > 0) {
        replacement.detailId = choice.detailId;
        replacement.serial = choice.serial;
        ok = stock.reserveOne(replacement, true, s().Control.str());
    } else if (t.series > 0) {
        ok = stock.reserveOne(replacement, false, s().Control.str());
    }
    *t.id = ok ? replacement.detailId : 0;
    *t.number = ok ? replacement.serial : QString();
    fm.setText(t.edit, t.number->str());
    if (!ok) {
        ReleaseDealInventory();
        session_.pageHooks().call(DealHook::RebuildPlateTypeList);
        if (tell)
            tell(t.textId);
    }
    afterChange();
}

void InventoryIssue::afterChange() {
    session_.engine().ApplyDealStateToScreen();
}

// ---- correction certificates --------------------------------------------------------------------

void InventoryIssue::undoCorrectionSwap(const QString& entry) {
    DealSnapshot& d = s();
    if (entry.toUpper() == QLatin1String(kSticker)) {
        SetDealItemsStatus(u'A', 0, d.Control.str(), 0, 0, d.StickerId);
        d.StickerId = savedStickerId_;
        d.Sticker = savedSticker_;
    } else if (entry.toUpper() == QLatin1String(kUnsticker)) {
        SetDealItemsStatus(u'A', 0, d.Control.str(), 0, d.UnstickerId, 0);
        d.UnstickerId = savedUnstickerId_;
        d.Unsticker = savedUnsticker_;
    }
    ShowIssuedInventory();
    swap_ = false;
    session_.hooks().correctionSwapMark = false;
}

void InventoryIssue::giveBackForCorrection(const QString& entry, bool keepHeld) {
    if (swap_)
        undoCorrectionSwap(entry);
    else if (!keepHeld && !CodeSet::in(s().TransType.str(), {"PNDR", "PNDS"}) && transmissionTypeSet() &&
             InventoryHeld())
        ReleaseDealInventory();
}

void InventoryIssue::cbCorrectionInvChange() {
    FieldModel& fm = m();
    const QString text = fm.text(F::cbCorrectionInv);
    if (text == correctionEntry_)
        return;
    giveBackForCorrection(correctionEntry_, unstickerNotFromInventory(text));
    correctionEntry_ = text;
    if (unstickerNotFromInventory(text)) {
        markUnstickerUnassigned();
        if (DealScenario() == Scenario::NewIssue) {
            // With printed certificates the box reads STICKER while the
            // plate and sticker are reserved.
            fm.setText(F::cbCorrectionInv, QString::fromLatin1(kSticker));
            IssueInventory();
            fm.setText(F::cbCorrectionInv, QString::fromLatin1(kUnsticker));
        }
        // The clerk sees the unsticker marked, also when the plate and
        // sticker were held already.
        ShowIssuedInventory();
    } else {
        IssueInventory();
    }
    session_.groups().recheck(F::cbCorrectionInv);
    afterChange();
}

void InventoryIssue::cbRenCorrectionInvChange() {
    FieldModel& fm = m();
    const QString text = fm.text(F::cbRenCorrectionInv);
    if (text == renCorrectionEntry_)
        return;
    giveBackForCorrection(renCorrectionEntry_, false);
    renCorrectionEntry_ = text;
    IssueInventory();
    afterChange();
}

// ---- returned tags ------------------------------------------------------------------------------

void InventoryIssue::edTagStickerReturnTagNumberExit() {
    FieldModel& fm = m();
    DealSnapshot& d = s();
    // Tag numbers are the state's, in capitals: the number typed in either
    // case is shown, compared and kept in capitals, as the validation box
    // takes it.
    const QString text = fm.text(F::edTagStickerReturnTagNumber).toUpper();
    if (fm.text(F::edTagStickerReturnTagNumber) != text)
        fm.setText(F::edTagStickerReturnTagNumber, text);
    if (text.isEmpty() || text == d.Plate.str())
        return;
    QString typed;
    if (askReturnTag && askReturnTag(typed) && typed.toUpper() == text) {
        d.Plate = text;
        return;
    }
    plat::ui().showMessage(QString::fromLatin1(TagMismatchText), plat::MsgIcon::Error);
    fm.refuseExit();
    fm.setText(F::edTagStickerReturnTagNumber, d.Plate.str());
    emit focusRequested(F::edTagStickerReturnTagNumber);
}

void InventoryIssue::edTagStickerReturnStickerExit() {
    s().Sticker = m().text(F::edTagStickerReturnSticker);
}

