/*
 * Maps transaction type numbers to the codes stored in a deal and back, and decides which rows may
 * change type. WriteDealType takes its codes from DealTypeCodesOf and adds the fields that depend
 * on the type; CurrentDealTypeOf reads the same fields to find the type again. The two directions
 * must stay in step, though not every number survives the round trip.
 */
#include "host/workflow/reglist/DealTypeRules.h"

#include "core/data/DealColumns.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QMap>

std::optional<TDealTypeCodes> DealTypeCodesOf(int number) {
    // Types 1 and 13 share their codes, as do 12 and 14; only the flags set in WriteDealType tell
    // 13 and 14 apart from the others.
    static const QMap<int, TDealTypeCodes> codes{
        {1, {"", "REGT", "J"}},    {2, {"", "PEND", "I"}},    {3, {"LR", "REGT", "J"}},
        {4, {"SR", "RENC", "J"}},  {5, {"ST", "RENC", "J"}},  {6, {"SS", "RENC", "J"}},
        {7, {"D", "RENC", "J"}},   {8, {"L", "REGT", "J"}},   {10, {"X", "REGT", "J"}},
        {11, {"XI", "REGT", "J"}}, {12, {"NR", "REGT", "J"}}, {13, {"", "REGT", "J"}},
        {14, {"NR", "REGT", "J"}}, {18, {"GT", "REGT", "J"}},
    };
    const auto it = codes.constFind(number);
    if (it == codes.constEnd()) return std::nullopt;
    return *it;
}

int CurrentDealTypeOf(const QString& plateEmissionCode, const QString& emisTestType,
                      const QString& plateTagCode, const QString& transType, int stationType) {
    // The flags come first because the codes alone would give 1 for a type 13 deal and 12 for a
    // type 14 deal.
    if (plateEmissionCode == QLatin1String("Y")) return 13;
    if (emisTestType == QLatin1String("Y")) return 14;
    static const QMap<QString, int> byKind{{"LD", 9},  {"L", 8},   {"SR", 4},  {"LR", 3},
                                           {"ST", 5},  {"SS", 6},  {"D", 7},   {"NR", 12},
                                           {"CP", 16}, {"AF", 15}, {"GT", 18}, {"GW", 19}};
    const QString kind = plateTagCode.left(2).trimmed();
    // Temporary tags never yield 10 or 11 here: an "XI" deal gives 2 at station type 1 and 1
    // elsewhere, whatever its TransType.
    if (kind == QLatin1String("X") || kind == QLatin1String("XI")) return stationType == 1 ? 2 : 1;
    if (const auto it = byKind.constFind(kind); it != byKind.constEnd()) return *it;
    return transType.left(4) == QLatin1String("PEND") ? 2 : 1;
}

bool DealTypeRowQualifies(QChar status, const QString& plateTagCode) {
    return status == u'I' || status == u'J' || status == u'N' || status == u'O' ||
           plateTagCode == QLatin1String("X") || plateTagCode == QLatin1String("XI");
}

bool IsCompletedTempTag(QChar status, const QString& plateTagCode) {
    return status == u'T' && (plateTagCode == QLatin1String("X") || plateTagCode == QLatin1String("XI"));
}

bool WriteDealType(db::DataSet& t, int number) {
    const std::optional<TDealTypeCodes> codes = DealTypeCodesOf(number);
    if (!codes) return false;
    // Both tag checks below compare the stored PlateTagCode with the new one, so they must run
    // before the new code is written.
    t.edit();
    // The tag the owner holds goes with a type that issues one, unless it
    // is a plate of the dealer's stock the deal has reserved.
    if (DealColumns::PlateIsOwnersTag(t["PlateTagCode"].asString().trimmed()) &&
        !DealColumns::PlateIsOwnersTag(codes->plateTagCode) && t["PlateId"].asInteger() <= 0) {
        t["Plate"].clear();
        t[DealColumns::OwnersTagExpiration].clear();
        t[DealColumns::OwnersTagNewExpiration].clear();
    }
    if (DealColumns::HoldsSubstitutedTag(t["PlateTagCode"].asString().trimmed()) &&
        !DealColumns::HoldsSubstitutedTag(codes->plateTagCode))
        t[DealColumns::SubstitutedTag].clear();
    t["TransactionStatus"].setAsString(codes->transactionStatus);
    t["TransType"].setAsString(codes->transType);
    t["PlateTagCode"].setAsString(codes->plateTagCode);
    if (number == 10 || number == 11) {
        t["Plate"].clear();
        t[DealColumns::Sticker].clear();
    }
    // Type 14 writes the same three codes but leaves VehicleStatus as it was.
    if (number == 12) t["VehicleStatus"].setAsString(QStringLiteral("U"));
    t["LienA1MiddleName"].clear();
    // A flag left over would win in CurrentDealTypeOf: a deal changed from 13 to 3 would still be
    // read as 13.
    if (number == 13)
        t["PlateEmissionCode"].setAsString(QStringLiteral("Y"));
    else
        t["PlateEmissionCode"].clear();
    if (number == 14)
        t["EmisTestType"].setAsString(QStringLiteral("Y"));
    else
        t["EmisTestType"].clear();
    t.post();
    return true;
}
