/*
 * Converts between stored field texts and the forms in which the entry form keeps them:
 * transaction kind, RepPlateType characters and previous gross weight.
 */
#include "entry/model/rules/DealSnapshot.h"

bool DealSnapshot::setTransTypeKind(const QString& transType) {
    static const char* const kinds[] = {"PEND", "REGT", "RENI", "RENC"};
    for (int i = 0; i < 4; ++i)
        if (transType == QLatin1String(kinds[i])) {
            // The position in kinds becomes the enum value, so both must keep one order: "RENI" is
            // at 2, which is Reni.
            Kind = TransTypeKind(i);
            return true;
        }
    return false;
}

void DealSnapshot::setRepPlateType(const QString& field) {
    if (field.isEmpty())
        return;
    for (int i = 0; i < 5; ++i)
        RepPlateType[size_t(i)] = i < field.size() ? QString(field.at(i)) : QStringLiteral(" ");
}

QString DealSnapshot::repPlateType() const {
    QString s;
    // An empty entry still adds one blank, so the text has 5 characters: a field "YN" comes back
    // as "YN" and three blanks.
    for (const auto& c : RepPlateType)
        s += c.isEmpty() ? QStringLiteral(" ") : c.str();
    return s;
}

QString DealSnapshot::prevGrossWeightShown(const QString& stored) {
    if (stored == QLatin1String("3700"))
        return QStringLiteral("-3700");
    if (stored == QLatin1String("3701"))
        return QStringLiteral("+3700");
    return stored;
}

QString DealSnapshot::prevGrossWeightStored(const QString& shown) {
    if (shown == QLatin1String("-3700"))
        return QStringLiteral("3700");
    if (shown == QLatin1String("+3700"))
        return QStringLiteral("3701");
    return shown;
}
