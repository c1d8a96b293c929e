#include "core/data/ImportedLicences.h"

#include "core/data/RowMending.h"

#include <algorithm>

namespace {

// The deal types whose entry form reads Own1ID and Own2ID otherwise than as
// dates of birth, or not at all.
bool formReadsBirthDates(const QString& plateTagCode) {
    static const QStringList others{QStringLiteral("LR"), QStringLiteral("AF"), QStringLiteral("SR"),
                                    QStringLiteral("SW"), QStringLiteral("ST"), QStringLiteral("SS"),
                                    QStringLiteral("D"),  QStringLiteral("SI")};
    return !others.contains(plateTagCode.trimmed());
}

bool holdsLetter(const QString& value) {
    return std::any_of(value.begin(), value.end(), [](QChar c) { return c.isLetter(); });
}

// A licence in the date of birth `birth` moved to the customer ID `id`.
QStringList moveLicence(QMap<QString, QString>& row, const QString& birth, const QString& id) {
    const QString licence = row.value(birth).trimmed();
    if (!holdsLetter(licence)) return {};
    const QString stored = row.value(id).trimmed();
    if (!stored.isEmpty() && stored != licence) return {};
    row[birth].clear();
    if (stored.isEmpty()) {
        row[id] = licence;
        return {birth, id};
    }
    return {birth};
}

} // namespace

namespace ImportedLicences {

QStringList MendedColumns() {
    return {QStringLiteral("PlateTagCode"), QStringLiteral("Own1Type"), QStringLiteral("Own1ID"),
            QStringLiteral("OwnSupp1"),     QStringLiteral("Own2ID"),   QStringLiteral("OwnSupp2"),
            QStringLiteral("Lease1Id")};
}

QStringList MendLicences(QMap<QString, QString>& row) {
    if (!formReadsBirthDates(row.value(QStringLiteral("PlateTagCode")))) return {};
    const QString own1Id = QStringLiteral("Own1ID");
    if (row.value(QStringLiteral("Own1Type")) == QLatin1String("L")) {
        const QString licence = row.value(own1Id).trimmed();
        if (!holdsLetter(licence) || licence != row.value(QStringLiteral("Lease1Id")).trimmed()) return {};
        row[own1Id].clear();
        return {own1Id};
    }
    return moveLicence(row, own1Id, QStringLiteral("OwnSupp1")) +
           moveLicence(row, QStringLiteral("Own2ID"), QStringLiteral("OwnSupp2"));
}

int MendLicenceRows(db::Database& database, const QString& table) {
    // A letter in a date of birth: the rows worth reading.
    const QString where = QStringLiteral("(Own1ID glob '*[A-Za-z]*' or Own2ID glob '*[A-Za-z]*')");
    return RowMending::MendRows(database, table, MendedColumns(), where, MendLicences);
}

} // namespace ImportedLicences
