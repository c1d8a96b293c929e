#include "entry/model/vehicle/HovPermit.h"

#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/rules/DealSnapshot.h"

using F = FieldId;

HovPermit::HovPermit(Context context, QObject* parent) : QObject(parent), c_(std::move(context)) {
    // Only the clerk's click: loading a deal sets the box without a click.
    connect(c_.model, &FieldModel::changeEvent, this, [this](FieldId id, ChangeOrigin origin) {
        if (id == F::cbxHOV && origin == ChangeOrigin::User)
            cbxHOVClick();
    });
}

void HovPermit::cbxHOVClick() {
    FieldModel& m = *c_.model;
    DealSnapshot& s = *c_.snapshot;
    if (c_.writeChoice)
        c_.writeChoice(s.Control.str(), m.checked(F::cbxHOV) ? QStringLiteral("Y") : QStringLiteral("N"));
    if (!s.Sticker.isEmpty()) {
        const VehicleServices& inv = c_.hooks->vehicle;
        if (s.StickerId > 0 && inv.releaseItem)
            inv.releaseItem(s.StickerId, s.Control.str());
        // The released sticker leaves the deal with its id, so it is not in
        // stock and on the deal at once.
        s.Sticker = QString();
        s.StickerId = 0;
    }
    m.clear(F::cbATVPermit);
    QStringList permits;
    if (c_.hooks->vehicle.availablePermits)
        permits = c_.hooks->vehicle.availablePermits();
    m.setItems(F::cbATVPermit, permits);
    if (c_.recheckPermit)
        c_.recheckPermit();
}
