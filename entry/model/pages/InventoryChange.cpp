#include "entry/model/pages/InventoryChange.h"

#include "entry/model/pages/DealSession.h"
#include "entry/model/rules/DealSnapshot.h"
#include "entry/model/rules/RenewalRules.h"
#include "platform/UiServices.h"

bool InventoryChange::Held(const DealSnapshot& s) {
    return RenewalRules::InventoryHeld(s.PlateId, s.StickerId, s.UnstickerId, s.SalvageCertId);
}

bool InventoryChange::Held(DealSession& session) {
    const EntryHooks& h = session.hooks();
    return h.inventoryHeld ? h.inventoryHeld() : Held(session.snapshot());
}

bool InventoryChange::Confirm(DealSession& session, const QString& subject, const std::function<void()>& release) {
    const QString status = session.snapshot().TransactionStatus.str();
    if (!status.isEmpty() && !QStringLiteral("IJNOYZ").contains(status.at(0)))
        return false;
    if (!Held(session) || session.engine().context().inCorrection)
        return true;
    const plat::UiButton b = plat::ui().ask(QStringLiteral("Do you wish to change the ") + subject +
                                                QStringLiteral("\r(This will return current inventory)"),
                                            plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnNo);
    if (b != plat::BtnYes)
        return false;
    if (release)
        release();
    session.pageHooks().call(DealHook::RebuildPlateTypeList);
    return true;
}
