#include "core/data/DealCapitals.h"

#include "core/data/LesseeColumns.h"
#include "core/data/TempTagColumns.h"

namespace DealCapitals {

const QStringList& Columns() {
    static const QStringList columns{
        // Owner and co-owner: names (a company's name and continuation in
        // the last-name columns), customer IDs, streets and cities.
        QStringLiteral("Own1FirstName"), QStringLiteral("Own1MiddleName"), QStringLiteral("Own1LastName"),
        QStringLiteral("Own2FirstName"), QStringLiteral("Own2MiddleName"), QStringLiteral("Own2LastName"),
        QStringLiteral("OwnSupp1"), QStringLiteral("OwnSupp2"), QStringLiteral("OwnAddress1"),
        QStringLiteral("OwnDwellAddr1"), QStringLiteral("OwnCity"), QStringLiteral("OwnDwellCity"),
        // The mailing address and a dealer's mailing name.
        QStringLiteral("OwnLocAddress1"), QStringLiteral("OwnLocAddress2"), QStringLiteral("OwnLocCity"),
        // Lessees.
        QString::fromLatin1(LesseeColumns::Names), QStringLiteral("Lease1Id"),
        QString::fromLatin1(LesseeColumns::SecondCustomerId), QStringLiteral("LeaseAddress"),
        QStringLiteral("LeaseCity"),
        // Lienholders.
        QStringLiteral("Lien1Code"), QStringLiteral("Lien1LastName"), QStringLiteral("Lien1Address"),
        QStringLiteral("Lien1City"), QStringLiteral("Lien2Code"), QStringLiteral("Lien2LastName"),
        QStringLiteral("Lien2Address"), QStringLiteral("Lien2City"),
        // The beneficiary's first and last name.
        QStringLiteral("Own1TimeAddress1"), QStringLiteral("Own1TimeAddress2"),
        // Tag numbers: the deal's (a renewal's current tag), a replacement's
        // current tag, a temporary tag's transfer tag, the dealer's
        // temporary tag and an offline temporary tag.
        QStringLiteral("Plate"), QStringLiteral("TradeMake"), QString::fromLatin1(TempTagColumns::TransferTag),
        QStringLiteral("PlateReserved"), QStringLiteral("OwnA2Suffix"),
        // The states and ZIP codes of those addresses (the owner's and the
        // safety inspection station's in the owner's columns).
        QStringLiteral("OwnState"), QStringLiteral("OwnDwellState"), QStringLiteral("OwnLocState"),
        QStringLiteral("LeaseState"), QStringLiteral("Lien1State"), QStringLiteral("Lien2State"),
        QStringLiteral("OwnZIP"), QStringLiteral("OwnDwellZIP"), QStringLiteral("OwnLocZIP"),
        QStringLiteral("LeaseZIP"), QStringLiteral("Lien1ZIP"), QStringLiteral("Lien2ZIP"),
        // The insurance policy, the previous or Maryland title number, the
        // safety inspection's certificate and its station's number (an
        // owner's date of birth in the same column has no letters).
        QStringLiteral("InsPolicy"), QStringLiteral("OutOfStateTitle"), QStringLiteral("TradeToName"),
        QStringLiteral("Own1ID")};
    return columns;
}

QString Of(const QString& value) {
    QString capitals = value;
    for (QChar& c : capitals) {
        const QChar upper = c.toUpper();
        if (upper.unicode() <= 0xFF)
            c = upper;
    }
    return capitals;
}

} // namespace DealCapitals
