/*
 * Supplies the fee-estimation dialog with its choices and decides which inputs are enabled and
 * required. The code picked from a list drives the rest: a plate/tag code becomes a RegType, which
 * selects the enabling and the blank tests, and the lienholder code does the same for the lien
 * boxes. Two small text formats, the relation work value and TradeBody, are packed and unpacked by
 * matching pairs of functions. Nothing is kept between calls; only the state-code and lienholder
 * lookups reach outside, to a file and a table.
 */
#include "host/workflow/dialogs/FeeEstimateRules.h"

#include "platform/CiPath.h"
#include "platform/db/Query.h"

#include <QFile>

namespace FeeEstimateRules {

// The match is exact and case-sensitive, so an empty code or a lower-case "n" yields None.
RegType RegTypeOfCode(const QString& plateTagCode) {
    if (plateTagCode == QLatin1String("N"))
        return RegType::NewIssue;
    if (plateTagCode == QLatin1String("T"))
        return RegType::Transfer;
    if (plateTagCode == QLatin1String("W"))
        return RegType::RenewalTransfer;
    return RegType::None;
}

// "NONE|" carries an empty code after the bar, unlike LienNameItems, where NONE has the code "N".
QStringList TaxExemptItems() {
    return {"NONE|",
            "INSURANCE COMPANY CLAIM|INSUR",
            "LESSEE VEHICLE PURCHASE|LESSEE",
            "RENTAL VEHICLE|RENTAL",
            "TRANSFER TO/FROM FAMILY MEMBER|XFR",
            "STATE OR LOCAL GOVERNMENT|STATE",
            "SURVIVING SPOUSE|SURSPO"};
}

QStringList LienNameItems() {
    return {"1|1", "2|2", "NONE|N"};
}

QStringList PlateTagCodeItems() {
    QStringList items;
    for (const auto& [name, code] : {std::pair{"NEW ISSUE", "N"}, std::pair{"TRANSFER", "T"},
                                     std::pair{"RENEWAL TRANSFER", "W"}})
        items << QString("%1|%2").arg(QLatin1String(name), QLatin1String(code));
    return items;
}

QStringList RegistrationPeriodItems() {
    return {"1 YEAR|12", "2 YEAR|24", "3 YEAR|36"};
}

QStringList GrossWeightItems() {
    QStringList items{"-3700|3700", "+3700|3701", "00N/A|0"};
    // The code is the plain number and only the description is padded to five digits, so 3000
    // gives "03000|3000". The loop includes 80000 and adds 78 items to the three fixed ones.
    for (int weight = 3000; weight <= 80000; weight += 1000)
        items << QString("%1|%2").arg(weight, 5, 10, QChar('0')).arg(weight);
    return items;
}

QStringList AcquisitionTypeItems() {
    return {"GIFTED VEHICLE|GIFT",      "LEASE BUYOUTS|LEASEBUYOUTS", "MARYLAND DEALER|MDDLR",
            "NEW MARYLAND RESIDENT|SAMOOS", "OUT OF STATE DEALER|OOSDLR", "PRIVATE SALE|PRIVATE",
            "SURVIVING SPOUSE|SPOUSE"};
}

// Each code must stay a single character, because WithRelation stores only the first one in the
// work value.
QStringList RelationItems() {
    return {"GRANDPARENT/GRANDCHILD|A", "PARENT/CHILD|B", "SIBLING|C", "TO/FROM SOLE PROPRIETORSHIP|D",
            "SPOUSE|E", "UNCLE/AUNT TO NIECE/NEPHEW|F"};
}

QStringList OwnershipDocTypeItems() {
    return {"AFFIDAVIT IN LIEU OF TITLE|AFFTTL",
            "INSURANCE AFFIDAVIT IN LIEU OF TITLE|INSAFF",
            "MANUFACTURER'S CERTIFICATE OF ORIGIN|MCO",
            "MARYLAND OWNERSHIP DOCUMENT|MDOWN",
            "OUT OF STATE CERTIFICATE OF TITLE|OST",
            "OUT OF STATE SALVAGE CERTIFICATE|OOSSLV"};
}

QStringList LienReleaseItems() {
    return {"YES|Y", "NO|N"};
}

// The braces follow the member order of RegTypeEnabling: period, expiration date, previous class,
// transfer VIN, clear transfer VIN. Reordering the struct would silently change these meanings, as
// all members are bool.
std::optional<RegTypeEnabling> EnablingFor(RegType type) {
    switch (type) {
    case RegType::NewIssue:
        return RegTypeEnabling{true, false, false, false, true};
    case RegType::Transfer:
        return RegTypeEnabling{false, true, true, true, false};
    case RegType::RenewalTransfer:
        return RegTypeEnabling{true, true, true, true, false};
    case RegType::None:
        break;
    }
    return std::nullopt;
}

LienEnabling LienEnablingFor(const QString& lienNamesCode) {
    if (lienNamesCode == QLatin1String("1"))
        return {true, false};
    if (lienNamesCode == QLatin1String("2"))
        return {true, true};
    return {false, false};
}

// Keep this in step with EnablingFor: the registration period is required for just the types that
// enable it, and so are expiration date, previous class and transfer VIN. With no type chosen
// these are all optional, but the type itself is still tested.
bool BlankTestApplies(Field field, RegType type) {
    const bool newOrNone = type == RegType::NewIssue || type == RegType::None;
    switch (field) {
    case Field::Sticker:
    case Field::RegistrationPeriod:
        return type == RegType::NewIssue || type == RegType::RenewalTransfer;
    case Field::ExpirationDate:
    case Field::PreviousClass:
    case Field::TransferVin:
        return !newOrNone;
    case Field::Lien1Code:
    case Field::Lien2Code:
        return false;
    case Field::SalesPrice:
    case Field::RegType:
    case Field::GrossWeight:
    case Field::Plate:
    case Field::NewClass:
        return true;
    }
    return true;
}

// Box 1 is checked for every code other than "N", an empty one included; box 2 only for "2".
bool LienCodeChecked(int which, const QString& lienNamesCode) {
    if (which == 1)
        return lienNamesCode != QLatin1String("N");
    return lienNamesCode == QLatin1String("2");
}

QString InitialWorkValue() {
    return QStringLiteral("YNN  ");
}

// A short value is padded so that the relation position exists: "YN" becomes "YN" and three
// blanks, while a seven-character value loses its last two.
QString WorkValueAfterLoad(const QString& current, const QString& repPlateType) {
    if (repPlateType.isEmpty())
        return current;
    return repPlateType.left(5).leftJustified(5, ' ');
}

// Without a relation this gives a blank, not an empty string; the result is empty only when the
// value has fewer than four characters.
QString RelationOf(const QString& workValue) {
    return workValue.mid(3, 1);
}

QString WithRelation(const QString& workValue, const QString& relationCode) {
    // Padding first guarantees that index 3 exists even for an empty value. With code "B", "YNN  "
    // becomes "YNNB "; an empty code writes a blank and so clears the relation.
    QString value = workValue.leftJustified(5, ' ');
    value[3] = relationCode.isEmpty() ? QChar(' ') : relationCode.at(0);
    return value;
}

// Only the first slash separates, so "20240115/A/B" yields "A/B"; a text without a slash yields an
// empty string.
QString JurisdictionOfTradeBody(const QString& tradeBody) {
    const int slash = tradeBody.indexOf('/');
    return slash < 0 ? QString() : tradeBody.mid(slash + 1);
}

QString TradeBodyOf(const QDate& date, const QString& jurisdiction) {
    return date.toString(QStringLiteral("yyyyMMdd")) + '/' + jurisdiction;
}

QStringList StateCodes(const QString& path) {
    QFile file(plat::ciPath(path));
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

bool LienCodeExists(const QString& dataDir, const QString& code) {
    // A blank code is answered here without a query. Otherwise the code is bound untrimmed, so
    // surrounding blanks take part in the comparison.
    if (code.trimmed().isEmpty())
        return false;
    db::Query q(dataDir);
    q.setSql(QStringLiteral("select LienCode from Lien where LienCode = :Code"));
    q.setParam(QStringLiteral("Code"), code);
    q.open();
    const bool found = !q.isEmpty();
    q.close();
    return found;
}

} // namespace FeeEstimateRules
