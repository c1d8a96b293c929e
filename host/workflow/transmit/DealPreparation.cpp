/*
 * Brings a deal record into the state in which it is sent to the host. PrepareDealForSend opens
 * the edit, stamps company and user, has ClearFieldsForKind empty the fields that do not belong to
 * the deal's kind, puts the texts in capitals and posts; an error on the way cancels it all. Which
 * fields go is held in two tables, named groups and rows for each kind, where a row may refer to
 * groups. DealPreparationTables gives the same lists by name without touching a deal.
 */
#include "host/workflow/transmit/DealPreparation.h"

#include "core/data/DealCapitals.h"
#include "core/data/DealColumns.h"
#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "host/EntryFormServices.h"
#include "platform/Clock.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QMap>

namespace {

// clang-format off
const QMap<QString, QStringList>& groups() {
    // Built once, at the first call. Later groups are put together from earlier ones, and
    // operator[] on a name not yet filled silently gives an empty list, so the order of these
    // assignments matters.
    static const QMap<QString, QStringList> table = [] {
        QMap<QString, QStringList> g;
        g["owner 1"] = {"OwnSupp1", "Own1ID", "Own1LastName", "Own1MiddleName", "Own1FirstName"};
        g["lessee"] = {"LeaseAddress", "LeaseCity",       "LeaseState",      "LeaseZIP", "LeaseName",
                       "LeaseCounty",  "LeaseNameType",   "LeaseFirstName",  "LeaseMiddleName", "LeaseMail"};
        g["vehicle and price"] = {"Cost",           "LocalTax",           "TradeVin",       "VehType",
                                  "VehMake",        "VehBody",            "VehYear",        "VehEmptyWeight",
                                  "VehGrossWeight", "VehFuel",            "VehAxle",        "VehCond",
                                  "MotorHomeChassis", "MotorHomeBody",    "VehGVW",         "VehGrossCombWeight",
                                  "VehModel",       "EmisInspDate",       "VehColor",       "VehicleClass",
                                  "ExemptNumber",   "LuxuryTax",          "InsExpDate",     "Certificate",
                                  "DockTax",        "EmisInsExpDate"};
        g["insurance"] = {"InsCo", "InsPolicy", "InsCode"};
        g["lien 1"] = {"Lien1Code", "Lien1LastName", "Lien1Address", "Lien1City", "Lien1State", "Lien1ZIP",
                       "Lien1Date"};
        g["lien 1 with count"] = g["lien 1"] + QStringList{"LienNames"};
        g["lien 2"] = {"Lien2Code", "Lien2LastName", "Lien2Address", "Lien2City", "Lien2State", "Lien2ZIP",
                       "Lien2Date"};
        g["plate reservation"] = {"PlateReserved", "TransferFee"};
        // 10 + 26 + 8 + 7 + 2 = 53 names. The lien 1 part is the one with LienNames, so a row
        // using this set clears the lien count too.
        g["transfer set"] = g["lessee"] + g["vehicle and price"] + g["lien 1 with count"] + g["lien 2"] +
                            g["plate reservation"];
        return g;
    }();
    return table;
}

// A kind row: items in clearing order. "@name" is a named group, "@co-owner"
// the co-owner group for an empty kind code, "@special" marks where the
// fields that a special body keeps begin; other items are fields.
struct KindRowDef {
    // The kinds that share this row. rowOf takes the first row that lists a kind, so a kind
    // belongs in one row only.
    QStringList kinds;
    QStringList items;
};

const QList<KindRowDef>& kindRows() {
    // A field may come twice in a row, directly or through a group, as LienNames does in "SR";
    // clearing it again changes nothing. "GT" and "GW" have no row here because both users of the
    // table deal with them before looking.
    static const QList<KindRowDef> rows{
        {{"NR"},
         {"@plate reservation", "@lien 1 with count", "@lien 2", "VehicleClass", "EmisInspDate", "VehPrevTitleNum",
          "LocalTax", "ExemptNumber", "PlateReserved"}},
        {{"L"},
         {"@plate reservation", "VehPrevTitleDate", "PlateExpDate", "Plate", "PlateType", "EmisStationNum",
          "Unsticker", "PlateId", "UnstickerId", "TradeMake", "VehPrevTitleNum", "@special",
          DealColumns::Sticker, "StickerId"}},
        {{"SR"},
         {"@transfer set", "VehOdomStatus", "VehOdom", "SafetyInspCode", "VehPrevTitleNum", "OutOfStateTitle",
          "ExemptCode", "PrevVehEmptyWeight", "PrevVehGrossWeight", "MultiExpDate", "OwnNames", "Own1Type",
          "Own2Type", "LienNames", "VehicleStatus", "TradeMake"}},
        {{"SW"},
         {"@co-owner", "@transfer set", "LienNames", "VehOdomStatus", "VehOdom", "SafetyInspCode",
          "VehPrevTitleNum", "OutOfStateTitle", "SafetyInspDate", "ExemptCode", "PrevVehEmptyWeight",
          "PrevVehGrossWeight", "MultiExpDate", "OwnNames", "Own1Type", "Own2Type", "OwnCheck", "VehicleStatus",
          "OwnAddress1", "OwnZIP", "OwnCity", "OwnState"}},
        {{"LR"},
         {"@owner 1",       "@lessee",        "@vehicle and price", "@insurance",         "@lien 1 with count",
          "@lien 2",        "@plate reservation", "VehPrevTitleDate", "SafetyInspCode",   "ExemptCode",
          "PrevVehEmptyWeight", "PrevVehGrossWeight", "MultiExpDate", "BatchSeq",         "PlateExpDate",
          "Plate",          DealColumns::Sticker, "Unsticker",      "PlateType",          "TradeMake",
          "VINOverride",    "OwnCheck",       "PlateId",            "StickerId",          "UnstickerId",
          "OwnSupp2",       "Own2ID",         "Own2LastName",       "Own2MiddleName",     "Own2FirstName",
          "OwnMailCity",    "OwnSurvivor",    "EmisStationNum",     "Own1Type",           "OwnNames"}},
        {{"ST"},
         {"@co-owner", "@transfer set", "LienNames", "VehOdomStatus", "VehOdom", "SafetyInspCode",
          "VehPrevTitleNum", "OutOfStateTitle", "SafetyInspDate", "ExemptCode", "PrevVehEmptyWeight",
          "PrevVehGrossWeight", "MultiExpDate", "OwnNames", "Own1Type", "Own2Type", "VehicleStatus",
          "VINOverride"}},
        {{"SS"},
         {"@owner 1", "@co-owner", "@transfer set", "VehVIN", "LienNames", "VehOdomStatus", "VehOdom",
          "SafetyInspCode", "VehPrevTitleNum", "OutOfStateTitle", "SafetyInspDate", "ExemptCode",
          "PrevVehEmptyWeight", "PrevVehGrossWeight", "MultiExpDate", "OwnCheck", "OwnNames", "Own1Type",
          "Own2Type", "TradeMake", "VINOverride", "VehicleStatus", "OwnAddress1", "OwnZIP", "OwnCity", "OwnState",
          "PlateExpDate"}},
        {{"D"},
         {"@owner 1", "@co-owner", "@transfer set", "VehVIN", "LienNames", "VehOdomStatus", "VehPrevTitleDate",
          "SafetyInspCode", "VehPrevTitleNum", "OutOfStateTitle", "ExemptCode", "PrevVehEmptyWeight",
          "PrevVehGrossWeight", "MultiExpDate", "OwnNames", "Own1Type", "Own2Type", "TradeMake", "VINOverride",
          "VehicleStatus"}},
        // The tag the host issues goes in Plate; the transfer tag's sticker
        // (DealColumns::Sticker) stays with the deal.
        {{"X", "XI"}, {"Plate", "@lien 1 with count", "@lien 2"}},
        {{"SI"}, {"OwnNames", "Own1Type", "VehicleStatus", "VehOdomStatus"}},
    };
    return rows;
}

// clang-format on

const KindRowDef* rowOf(const QString& kind) {
    // The pointer leads into the static table and stays valid. Kinds without a row, such as "W",
    // "AF" and "CP", give null.
    for (const KindRowDef& row : kindRows())
        if (row.kinds.contains(kind)) return &row;
    return nullptr;
}

QString text(const db::DataSet& ds, const char* name) {
    return ds[name].asString();
}

void clearAll(db::DataSet& ds, const QStringList& fields) {
    for (const QString& f : fields)
        ds[f].clear();
}

} // namespace

namespace DealPreparationTables {

QStringList Group(const QString& name) {
    // An unknown name gives an empty list and no error, so a misspelt "@name" in a row would clear
    // nothing.
    return groups().value(name);
}

// For owner type "I" the list has Own2LastName, Own2ID and the ten common fields, 12 in all. For
// "L" with a lease name type other than "C" both of the first two are left out, which makes 10.
// Kind "LR" leaves out the four OwnDwell fields, so its common part is 6.
QStringList CoOwnerGroup(const QString& kind, const QString& own1Type, const QString& leaseNameType) {
    QStringList fields;
    if (own1Type == "I") fields << "Own2LastName";
    if (own1Type != "L" || leaseNameType == "C") fields << "Own2ID";
    if (kind != "LR")
        fields << QStringList{"OwnSupp2",    "Own2MiddleName", "Own2FirstName", "OwnDwellAddr1",
                              "Own2Type",    "OwnDwellZIP",    "OwnDwellCity",  "OwnDwellState",
                              "OwnMailCity", "OwnSurvivor"};
    else
        fields << QStringList{"OwnSupp2", "Own2MiddleName", "Own2FirstName",
                              "Own2Type", "OwnMailCity",    "OwnSurvivor"};
    return fields;
}

// ClearFieldsForKind walks the rows with a loop of its own, so an item with a new meaning must be
// added in both places. A kind without a row gives an empty list.
QStringList KindRow(const QString& kind, bool specialBody, const QString& own1Type,
                    const QString& leaseNameType) {
    QStringList fields;
    if (kind == "GT" || kind == "GW") return Group("lien 1 with count") + Group("lien 2");
    const KindRowDef* row = rowOf(kind);
    if (!row) return fields;
    for (const QString& item : row->items) {
        if (item == "@special") {
            // Ends the row, so everything after the marker is kept. In row "L" that is the sticker
            // and StickerId.
            if (specialBody) break;
        } else if (item == "@co-owner") {
            // The empty kind is not "LR", so a row always gets the long form with the OwnDwell
            // fields.
            fields << CoOwnerGroup(QString(), own1Type, leaseNameType);
        } else if (item.startsWith('@')) {
            // Drops the "@": "@lien 2" looks up "lien 2". The two special items must be tested
            // before this branch, since neither is the name of a group.
            fields << Group(item.mid(1));
        } else {
            fields << item;
        }
    }
    return fields;
}

bool HasSpecialBody(const QString& vehBody, const QString& own2Sex) {
    static const QStringList special{"OAT", "OCO", "ODT", "OMN", "OMS", "OSS"};
    // The listed bodies are special by themselves; "DT" and "SN" only when own2Sex is "Y". So
    // "ODT" with an empty flag is special, and "DT" with an empty flag is not.
    return special.contains(vehBody) || (own2Sex == "Y" && (vehBody == "DT" || vehBody == "SN"));
}

} // namespace DealPreparationTables

// Expects the deal to be in edit mode already. The steps depend on their order: the kind, the
// status and Unsticker are read before anything is cleared, and Unsticker is looked at again at
// the end because rows "L" and "LR" clear it.
void ClearFieldsForKind(db::DataSet& deal, bool reprintingTempTag) {
    using namespace DealPreparationTables;
    // Two characters are taken and then trimmed, so a one-letter code followed by a blank still
    // gives "L" or "X".
    const QString kind = text(deal, "PlateTagCode").left(2).trimmed();
    const QString status = text(deal, "TransactionStatus").left(1);
    // The test for an empty status is needed, as contains() is true for an empty string. Status
    // "N" with TransType "PRLM" qualifies for any kind; "SI", "AF" and "CP" qualify whatever their
    // TransType.
    const bool firstSubmission =
        QStringLiteral("IJNO").contains(status) && !status.isEmpty() &&
        (text(deal, "TransType") == "PRLM" || kind == "SI" || kind == "AF" || kind == "CP");

    // 1. Remember Unsticker.
    const QString unsticker = text(deal, "Unsticker");
    // 2. Lessee.
    if (text(deal, "Own1Type") != "L") clearAll(deal, Group("lessee"));
    // 3. Co-owner.
    if (text(deal, "OwnNames") != "2" && kind != "SI")
        clearAll(deal, CoOwnerGroup(kind, text(deal, "Own1Type"), text(deal, "LeaseNameType")));

    // 4. The first matching kind row.
    bool rowApplied = false;
    if (kind == "GT" || kind == "GW") {
        // These two kinds get their row at any status, not only on a first submission. The row is
        // the liens with their count.
        clearAll(deal, KindRow(kind, false));
        rowApplied = true;
    } else if (firstSubmission && rowOf(kind)) {
        bool specialBody = false;
        if (kind == "L") {
            try {
                specialBody = HasSpecialBody(text(deal, "VehBody"), text(deal, "Own2Sex"));
            } catch (...) {
                specialBody = false; // unreadable: no special body
            }
        }
        // The co-owner items read the owner type as it stands when they are
        // reached; the row's own fields come after.
        const KindRowDef* row = rowOf(kind);
        // Clears while walking and does not collect the names first. In row "SS" the co-owner item
        // reads LeaseNameType before "@transfer set" empties it, and Own1Type before its own item
        // does; moving the items would change what is cleared.
        for (const QString& item : row->items) {
            if (item == "@special") {
                if (specialBody) break;
            } else if (item == "@co-owner") {
                clearAll(deal, CoOwnerGroup(QString(), text(deal, "Own1Type"), text(deal, "LeaseNameType")));
            } else if (item.startsWith('@')) {
                clearAll(deal, Group(item.mid(1)));
            } else {
                deal[item].clear();
            }
        }
        // A deal that had its row skips the update rule below. A first submission without a row,
        // such as kind "W", does go through it.
        rowApplied = true;
    }

    // 5. The update rule.
    if (!rowApplied) {
        // A registration card request or a temporary tag reprint goes out as an update, unless
        // LeaseCheck is "2", and its liens are left as they are.
        if ((Settings && Settings->RegCardRequest) || reprintingTempTag) {
            if (text(deal, "LeaseCheck") != "2") deal["TransType"].setAsString("UPDT");
        } else {
            // Only a null LeaseCheck gets the "0"; a value already there is kept.
            if ((kind == "X" || kind == "XI") && !text(deal, "Plate").isEmpty() &&
                deal["LeaseCheck"].isNull())
                deal["LeaseCheck"].setAsString("0");
            // "1" keeps the first lien, "2" keeps both, and anything else, an empty count
            // included, clears both. The group used is "lien 1" without the count, so LienNames
            // itself stays.
            const QString lienNames = text(deal, "LienNames");
            if (lienNames == "1") {
                clearAll(deal, Group("lien 2"));
            } else if (lienNames != "2") {
                clearAll(deal, Group("lien 1"));
                clearAll(deal, Group("lien 2"));
            }
        }
    }

    // 6. A first-submission kind "W" loses its title number.
    if (firstSubmission && kind == "W") deal["TitleNum"].clear();
    // 7. "Unassigned" survives.
    if (unsticker == "Unassigned") deal["Unsticker"].setAsString("Unassigned");
}

// Needs the deal in edit mode. A column whose text is already in capitals is not written.
void PutCapitals(db::DataSet& deal) {
    for (const QString& column : DealCapitals::Columns()) {
        const QString value = deal[column].asString();
        const QString capitals = DealCapitals::Of(value);
        if (capitals != value)
            deal[column].setAsString(capitals);
    }
}

// The deal is changed as a whole or not at all: the single post comes after the last change. The
// clearing runs before the capitals, so only what remains in the deal is converted.
void PrepareDealForSend(db::DataSet& deal) {
    deal.edit();
    try {
        deal["DisabledCode"].clear();
        deal["Lien2Chg"].clear();
        // Without Settings or an active company these fields are set to empty text, so no value
        // from an earlier preparation stays in them.
        deal["Version"].setAsString(Settings ? Settings->ProgramVersion() : QString());
        deal["TransStat"].clear();
        deal["CompanyCode"].setAsString(ActiveCompany ? ActiveCompany->QELCode : QString());
        deal["Dealer"].setAsString(ActiveCompany ? ActiveCompany->DMVLicense : QString());
        deal["UserID"].setAsString(Settings ? Settings->UserID() : QString());
        ClearFieldsForKind(deal, entryFormServices().ReprintingTempTag());
        PutCapitals(deal);
        // A 60-day or in-transit tag first sent without an issue date (shown
        // but never worked on, or never shown) is issued today.
        const QString kind = deal["PlateTagCode"].asString().trimmed();
        // As in ClearFieldsForKind, an empty status has to be ruled out before contains(). An
        // issue date that is already there is never replaced.
        const QString status = deal["TransactionStatus"].asString().left(1);
        if ((kind == "X" || kind == "XI") && !status.isEmpty() && QStringLiteral("IJNO").contains(status) &&
            deal["PlateIssueDate"].isNull())
            deal["PlateIssueDate"].setAsString(plat::clock().today().toString(QStringLiteral("yyyyMMdd")));
        // The names run from Msg1 to Msg10, both included.
        for (int i = 1; i <= 10; ++i)
            deal[QString("Msg%1").arg(i)].clear();
        deal.post();
    } catch (...) {
        // Also reached when post() itself fails. The edit is dropped before the error goes on, so
        // the caller gets the exception with the record no longer in edit mode.
        deal.cancel();
        throw;
    }
}
