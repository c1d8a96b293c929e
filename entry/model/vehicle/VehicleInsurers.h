#pragma once

class DealSession;
struct DealSnapshot;
class FieldModel;
class TRegDataModule;

// The vehicle page's insurer boxes after a deal is loaded: both boxes get
// the insurer lists (favourites first) and show the deal's kept insurer.
// 60-day (X) and in-transit (XI) deals write the kept texts as they are;
// renewal deals show theirs on the Renewal page; every other deal selects
// them, and a listed code under an unlisted name brings the name from the
// insurer table, which the deal then keeps.
class VehicleInsurers {
public:
    // Registers the deal load's insurer step on the session.
    static void Install(DealSession& session, TRegDataModule& dataModule);
    // Fills the boxes and shows the kept insurer for a deal of that page type.
    static void Show(TRegDataModule& dataModule, FieldModel& model, DealSnapshot& snapshot, int pageType);
};
