#pragma once

class DealSession;
class TRegDataModule;
class HovPermit;
class SafetyInspection;
class SalvageCert;
class TradeIns;
class VehicleClassRules;
class VehicleDescription;
class VinEntry;

// Puts the vehicle page's behaviour on a deal session: the VIN fields with
// their check and fill, the insurance, inspection and trade-in rules, the
// salvage certificate, the HOV permit, the Safety Inspection page, the
// description boxes with their code lists and the class, weight and tax
// rules. The parts are owned by the session.
class VehiclePage {
public:
    struct Parts {
        VinEntry* vin = nullptr; // owned by the session
        SalvageCert* salvage = nullptr;
        TradeIns* tradeIns = nullptr;
        HovPermit* hov = nullptr;
        SafetyInspection* safetyInspection = nullptr;
        VehicleDescription* description = nullptr;
        VehicleClassRules* classRules = nullptr;
    };
    static Parts Install(DealSession& session, TRegDataModule* dataModule);
};
