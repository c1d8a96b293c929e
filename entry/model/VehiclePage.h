#pragma once

class DealSession;
class TRegDataModule;
class HovPermit;
class SafetyInspection;
class SalvageCert;
class TradeIns;
class VinEntry;

// Puts the vehicle page's behaviour on a deal session: the VIN fields with
// their check and fill, the insurance, inspection and trade-in rules, the
// salvage certificate, the HOV permit and the Safety Inspection page. The
// parts are owned by the session.
class VehiclePage {
public:
    struct Parts {
        VinEntry* vin = nullptr; // owned by the session
        SalvageCert* salvage = nullptr;
        TradeIns* tradeIns = nullptr;
        HovPermit* hov = nullptr;
        SafetyInspection* safetyInspection = nullptr;
    };
    static Parts Install(DealSession& session, TRegDataModule* dataModule);
};
