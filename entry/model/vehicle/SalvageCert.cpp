/*
 * Keeps the salvage certificate of a deal in step with its salvage type. A change of type gives
 * the held certificate back at once, while leaving the box commits the type as PlateTagCode and
 * reserves a certificate for UN. Stock calls go through the entry hooks, and the snapshot's
 * SalvageCertId and SalvageCertNumber hold the result that the number box shows.
 */
#include "entry/model/vehicle/SalvageCert.h"

#include "core/forms/validation/TValControlItem.h"
#include "entry/model/fields/DealPageHooks.h"
#include "entry/model/rules/DealSnapshot.h"
#include "entry/model/fields/EntryHooks.h"
#include "entry/model/pages/InventoryChange.h"
#include "entry/model/fields/FieldModel.h"

using F = FieldId;

void SalvageCert::install() {
    EntryHooks& hooks = *c_.hooks;
    hooks.addChangeHandler(F::mcbVehSalvageType, [this](FieldModel&, FieldId) { mcbVehSalvageTypeChange(); });
    hooks.addExitHandler(F::mcbVehSalvageType, [this](FieldModel&, FieldId) { mcbVehSalvageTypeExit(); });
    hooks.addExitHandler(F::edtSalvageCertNum, [this](FieldModel&, FieldId) { edtSalvageCertNumExit(); });
    hooks.setValidator(F::edtSalvageCertNum,
                       [this](TValControlItem*, EntryControl*, TValStatus& s) { s = SalvageCertValidate(); });
    if (c_.pageHooks)
        c_.pageHooks->set(DealHook::IssueSalvageCertInventory,
                          [this](const DealHookCall&) { IssueSalvageCertInventory(); });
}

QString SalvageCert::status() const {
    return c_.snapshot->TransactionStatus.str().left(1);
}

bool SalvageCert::inventoryHeld() const {
    if (c_.hooks->inventoryHeld)
        return c_.hooks->inventoryHeld();
    return InventoryChange::Held(*c_.snapshot);
}

// A registered hook does the whole release. Otherwise the snapshot gives up its certificate only
// when the stock service reports success, so a failed release leaves the id and number on the
// deal.
void SalvageCert::releaseDealInventory() {
    if (c_.hooks->releaseDealInventory) {
        c_.hooks->releaseDealInventory();
        return;
    }
    DealSnapshot& s = *c_.snapshot;
    const VehicleServices& inv = c_.hooks->vehicle;
    if (s.SalvageCertId > 0 && inv.releaseItem && inv.releaseItem(s.SalvageCertId, s.Control.str())) {
        s.SalvageCertId = 0;
        s.SalvageCertNumber = QString();
    }
}

void SalvageCert::mcbVehSalvageTypeChange() {
    FieldModel& m = *c_.model;
    // PlateTagCode still holds the type committed by the last exit, so UN here means the type the
    // clerk is moving away from.
    if (m.changedSinceEntry(F::mcbVehSalvageType) && c_.snapshot->PlateTagCode.str() == QLatin1String("UN") &&
        inventoryHeld()) {
        if (m.focused() == F::mcbVehSalvageType)
            m.moveFocusQuietly(F::mcbVehSalvageType); // the entry value follows the choice
        releaseDealInventory();
    }
}

void SalvageCert::mcbVehSalvageTypeExit() {
    if (c_.companyType != QLatin1Char('S'))
        return;
    FieldModel& m = *c_.model;
    DealSnapshot& s = *c_.snapshot;
    const QString ptc = s.PlateTagCode.str();
    // Deals coded CP, X or XI keep their PlateTagCode; in the others the chosen salvage type
    // replaces it.
    if (ptc != QLatin1String("CP") && ptc != QLatin1String("X") && ptc != QLatin1String("XI")) {
        s.PlateTagCode = m.code(F::mcbVehSalvageType);
        const bool un = s.PlateTagCode.str() == QLatin1String("UN");
        m.setVisible(F::gbSalvageCertificateInv, un);
        if (un && !inventoryHeld() && status() != QLatin1String("T"))
            IssueSalvageCertInventory();
    }
    // Runs after a possible issue above, so a certificate just reserved counts as held and is not
    // wiped. Status T keeps its certificate data.
    if (status() != QLatin1String("T") && !m.visible(F::gbSalvageCertificateInv) && !inventoryHeld()) {
        s.SalvageCertId = 0;
        s.SalvageCertNumber = QString();
        if (c_.clearDealCertificate)
            c_.clearDealCertificate(s.Control.str());
        m.clear(F::edtSalvageCertNum);
    }
}

void SalvageCert::IssueSalvageCertInventory() {
    DealSnapshot& s = *c_.snapshot;
    const VehicleServices& inv = c_.hooks->vehicle;
    const int heldBatch = s.SalvageCertId > 0 && inv.masterIdOfDetail ? inv.masterIdOfDetail(s.SalvageCertId) : 0;
    const int series = inv.salvageCertSeries ? inv.salvageCertSeries(heldBatch) : 0;
    // With no series to draw from, the snapshot and the number box stay as they are.
    if (series <= 0)
        return;
    QString serial;
    int detailId = 0;
    // A failed reservation leaves the snapshot's certificate unchanged, and the box is then shown
    // with that.
    if (inv.reserveNext && inv.reserveNext(series, serial, detailId, s.Control.str())) {
        s.SalvageCertId = detailId;
        s.SalvageCertNumber = serial;
    }
    if (c_.hooks->showIssuedInventory)
        c_.hooks->showIssuedInventory();
    else
        c_.model->setText(F::edtSalvageCertNum, s.SalvageCertNumber.str());
}

void SalvageCert::edtSalvageCertNumExit() {
    c_.snapshot->SalvageCertNumber = c_.model->text(F::edtSalvageCertNum);
}

TValStatus SalvageCert::SalvageCertValidate() const {
    const QString ptc = c_.dealField ? c_.dealField(c_.snapshot->Control.str(), QStringLiteral("PlateTagCode"))
                                     : c_.snapshot->PlateTagCode.str();
    // Only UN needs a number; under another code even an empty box is valid.
    if (ptc != QLatin1String("UN"))
        return vsValid;
    return TValControlItem::BlankStatus(c_.model->control(F::edtSalvageCertNum));
}
