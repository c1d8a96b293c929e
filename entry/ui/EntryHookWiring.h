#pragma once

class DealSession;
class EntryActions;
class TRegDataModule;

// Connects the entry form's hook points whose two sides live in different
// page units, once the session, the vehicle page and the actions exist:
// - the ZIP fill of the vehicle and inspection blocks: the address pages'
//   place look-up;
// - the insurer look-ups by name and code: InsurerLookup over Insco.db;
// - whether inventory is held: the one InventoryHeld rule;
// - giving inventory back: the actions' ReleaseDealItems (unless another part
//   registered its own), for the renewal page too;
// - the inventory guard of a change: InventoryChange::Confirm, for the
//   vehicle and the renewal pages alike;
// - the vehicle-history rules: the VIN seam's rules, run by the renewal
//   page's check (failures logged and ignored) after a VIN decode and on the
//   renewal page's own changes;
// - the renewal VIN's rule: the vehicle page's VIN check;
// - the characters a host message cannot carry: HostCharacterCheck, so a
//   field holding one is invalid where the clerk types it.
class EntryHookWiring {
public:
    static void Install(DealSession& session, TRegDataModule& dataModule, EntryActions& actions);
};
