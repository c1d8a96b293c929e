/*
 * Fills the hook slots of the session and of its renewal pages with lambdas, so that page code can
 * reach look-ups, host services and actions without knowing them. The lambdas keep plain pointers
 * to the session, data module, place look-up, renewal pages and actions, all of which must outlive
 * any call through a hook. Most answers are worked out when a hook is called, while the tag return
 * reasons are loaded once during the install.
 */
#include "entry/ui/EntryHookWiring.h"

#include "core/data/TRegDataModule.h"
#include "entry/model/actions/EntryActions.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/lookups/InsurerLookup.h"
#include "entry/model/lookups/PlaceLookup.h"
#include "entry/model/pages/AddressPages.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/InventoryChange.h"
#include "entry/model/pages/RenewalPages.h"
#include "entry/model/vehicle/VinEntry.h"
#include "host/InventoryServices.h"
#include "host/VinServices.h"
#include "host/exchange/HostCharacterCheck.h"

void EntryHookWiring::Install(DealSession& session, TRegDataModule& dataModule, EntryActions& actions) {
    EntryHooks& h = session.hooks();
    TRegDataModule* dm = &dataModule;
    DealSession* s = &session;
    PlaceLookup* place = &session.addresses().place();
    RenewalPages* renewals = &session.renewals();

    h.fillFromZip = [place](FieldModel& model, FieldId zip, FieldId city, FieldId state, FieldId county,
                            bool setCounty) { place->FillFromZip(model.text(zip), city, setCounty, true, state, county); };
    // The tag return's reasons are the reference data's (list "TAGRR").
    QStringList reasons;
    dataModule.ListLookupCodes(reasons, QStringLiteral("TAGRR"));
    session.model().setItems(FieldId::mcbTagReturnReason, reasons);

    h.insurerCodeOfName = [dm](const QString& name) { return InsurerLookup::CodeOfName(*dm, name); };
    h.insurerNameOfCode = [dm](const QString& code) { return InsurerLookup::NameOfCode(*dm, code); };

    // A null QChar from the check means every character can be sent, and the hook reports that as
    // an empty string. Otherwise the text names both the field and the character found.
    h.unsendableText = [](const QString& field, const QString& text) {
        const QChar found = HostCharacterCheck::InDealValue(field, text);
        return found.isNull() ? QString() : HostCharacterCheck::Text({field, found});
    };

    // The snapshot is taken on each call, so the answer follows the deal as it stands then.
    h.inventoryHeld = [s] { return InventoryChange::Held(s->snapshot()); };
    // The deal row and the stock kept in step through the inventory's seam.
    const auto record = [](const EntryHooks::DealItems& i) {
        // Turns the hooks' own item record into the one the inventory services take. The three
        // hooks below copy this lambda, since they are called after Install has returned.
        return DealItemsOf(i.plateId, i.stickerId, i.unstickerId, i.otherId);
    };
    h.giveBackHeldItems = [record](const EntryHooks::DealItems& items, const QString& control) {
        return inventoryServices().GiveBackHeldItems(record(items), control);
    };
    // The control comes first here, and the items are the ones to keep, not the ones to give back.
    h.giveBackOrphans = [record](const QString& control, const EntryHooks::DealItems& kept) {
        return inventoryServices().GiveBackOrphans(control, record(kept));
    };
    h.retakeDealItems = [record](const EntryHooks::DealItems& items, const QString& control) {
        return inventoryServices().RetakeDealItems(record(items), control);
    };
    if (!h.releaseDealInventory)
        h.releaseDealInventory = [a = &actions] { a->ReleaseDealItems(); };
    // Looks the hook up at call time instead of copying it, so a handler registered later also
    // serves the renewal page.
    renewals->releaseDealInventory = [s] { s->hooks().releaseDealInventory(); };
    const auto confirm = [s](const QString& subject) {
        return InventoryChange::Confirm(*s, subject, s->hooks().releaseDealInventory);
    };
    h.confirmInventoryChange = confirm;
    renewals->confirmInventoryChange = confirm;

    renewals->checkHistoryRules = [](const QString& body, const QString& vehicleType, const QString& tagType,
                                     const QString& year, const QString& weight) {
        CheckVinHistoryRules(body, vehicleType, tagType, year, weight);
    };
    h.renewalHistoryCheck = [renewals](const QString& body, const QString& vehicleType, const QString& tagType,
                                       const QString& year, const QString& weight) {
        renewals->CheckHistory(body, vehicleType, tagType, year, weight);
    };
    // The VIN entry is searched for once, among the session's children. If it does not exist yet,
    // vinStatus stays as it was, so the vehicle page has to be built before this runs.
    if (VinEntry* vin = session.findChild<VinEntry*>())
        renewals->vinStatus = [vin] { return vin->VehVINValidate(FieldId::edRenVIN); };
}
