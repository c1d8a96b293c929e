#pragma once

#include "core/data/DealColumns.h"

#include <QString>

#include <optional>

#include <array>
#include <cstddef>
#include <string_view>

namespace db {
class TextMirror;
}

// The deal fields the registration list shows and sorts by, kept packed
// beside the deal table (Regt) in a mirror of its own ("plovan_reglist",
// see db::TextMirror), so the list's first read of a dealership's deals
// takes one value per deal from a narrow table instead of eighteen from
// the deal's row of some 250 fields. The deal table stays the record: the
// mirror is kept in step by triggers and trusted only while it proves to be
// keyed as the deal table is; where it is not there or does not prove
// itself (a data root before the next start, a restore that left it out, a
// VACUUM by a tool) the list reads the deal table as it stands, and the next
// start makes it again.

// The mirrored fields, in the mirror's order: the one list of them.
inline constexpr std::array<std::string_view, 18> DealListFields{
    "Control",      "TitleNum",    "NotaryDate",        "Plate",          DealColumns::Sticker,
    "PlateTagCode", "TransactionStatus", "TransType",   "EFTAmount",      "LocalTax",
    "VehWeightOverride", "TradeBody", "Own1Type",       "Own1LastName",   "Own1FirstName",
    "Own1MiddleName", "PlateEmissionCode", "EmisTestType",
};

// The place of the field `name` in DealListFields, for a read of the
// mirror's texts; a name that is not there does not compile.
consteval int DealListField(std::string_view name) {
    for (std::size_t i = 0; i < DealListFields.size(); ++i)
        if (DealListFields[i] == name) return int(i);
    throw "not a field of the deal list mirror";
}

const db::TextMirror& DealListMirror();

// Makes the mirror in the database of `companyFolder` when it holds a deal
// table and the mirror is not proven there (see db::TextMirror::establish).
// The mirror only saves time, so a file another station keeps busy, or one
// that cannot be written, is left as it is (the list reads the deal table)
// and tried again at the next start.
void EstablishDealListMirror(const QString& companyFolder);

// The mirror made or proven for one company's database on a connection of
// its own, so that a dealership's deals are walked off the window thread,
// and the proof then handed to the window thread's connection of the file,
// so the list's first read takes the mirror without walking them again.
class DealListMirrorProof {
public:
    // What the walk needs of the database of `companyFolder`; nothing when
    // it holds no deal table. Window thread.
    static std::optional<DealListMirrorProof> For(const QString& companyFolder);
    // EstablishDealListMirror on a connection of its own. Any thread.
    void Make();
    // The proof noted on the folder's own connection (when its schema is
    // still the one proven), or why the mirror was not made logged, as
    // EstablishDealListMirror does. Window thread.
    void Take() const;

private:
    QString folder_;
    QString file_;
    int busyTimeoutMs_ = 0;
    qint64 provenAt_ = -1; // the schema version proven at; -1: not proven
    QString error_;
};
