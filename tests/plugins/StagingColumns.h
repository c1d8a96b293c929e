/*
 * Supplies the column names for the in-memory table used by the rule tests. MemoryImportTable
 * throws on a name that is not listed, so a rule that starts to use another field needs it added
 * here. Columns are looked up by name, so their order has no effect.
 */
#pragma once

#include <QStringList>

// The columns of the deal record that the fixtures and the plug-ins' record
// rules use (all text).
inline QStringList stagingColumns() {
    // The spelling follows no single pattern, as Lease1Id and Lease2ID show, but the lookup
    // ignores case and both are stored in lower case.
    return {"Control",        "MsgInd",          "Msg1",           "Msg2",          "Msg3",
            "Msg4",           "Msg5",            "Msg7",           "OwnNames",      "Own1Type",
            "Own2Type",       "Own1FirstName",   "Own1MiddleName", "Own1LastName",  "OwnA1MiddleName",
            "Own2FirstName",  "Own2MiddleName",  "Own2LastName",   "OwnA2MiddleName", "Own1ID",
            "Own2ID",         "OwnSupp1",        "OwnSupp2",       "OwnSurvivor",   "OwnChg1",
            "OwnChg2",        "OwnAddress1",     "OwnCity",        "OwnState",      "OwnZIP",
            "OwnCounty",      "OwnMailCity",     "OwnDwellAddr1",  "OwnDwellCity",  "OwnDwellState",
            "OwnDwellZIP",    "LeaseNames",      "LeaseName",      "LeaseAddress",  "LeaseCity",
            "LeaseState",     "LeaseZIP",        "LeaseSupp2",     "Lease1Id",      "Lease2NameType",
            "Lease2FirstName", "Lease2MiddleName", "Lease2Name",   "Lease2DOB",     "Lease2ID",
            "LienNames",      "Lien1LastName",   "Lien1Address",   "Lien1City",     "Lien1State",
            "Lien1ZIP",       "Lien2LastName",   "PlateTagCode",   "VehVIN",        "VehYear",
            "VehMake",        "VehOdom",         "VehOdomStatus",  "VehPrevTitleNum", "OutOfStateTitle",
            "TradeMake",      "TradeModel",      "Cost",           "NotaryDate",    "SafetyInspDate"};
}
