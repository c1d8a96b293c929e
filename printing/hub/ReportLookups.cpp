/*
 * Reads single values from the body code table and the inventory master for the printed reports.
 * Both look-ups run a query object local to the call, so the cursor of the shared report query is
 * not moved, and both turn a standard exception into a rpt::ReportError carrying the caller's
 * wording. VehicleClassOfBody is built from repeated BodyValue calls, while InventorySeries keeps
 * its answers in known_ as long as the object lives.
 */
#include "printing/hub/ReportLookups.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "printing/printers/ReportError.h"

#include <QSet>

namespace {

// Column names come from this unit only; they are still checked, since they
// are pasted into the statement.
void checkName(const QString& column) {
    // A column name cannot be bound as a parameter, so a new column has to be listed here before
    // BodyValue accepts it.
    static const QSet<QString> allowed = {QStringLiteral("QELBodyCode"), QStringLiteral("POLKBodyCode"),
                                          QStringLiteral("DMVBodyCode"), QStringLiteral("VehClass"),
                                          QStringLiteral("DMVBodyDesc")};
    if (!allowed.contains(column))
        throw rpt::ReportError(QStringLiteral("Body column %1 is not known").arg(column));
}

} // namespace

QString ReportLookups::BodyValue(const QString& resultColumn, const QString& keyColumn, const QString& code,
                                 const QString& forWhat) {
    checkName(resultColumn);
    checkName(keyColumn);
    // The names are checked before this return, so a wrong column fails even for a deal without a
    // body code.
    if (code.isEmpty())
        return QString();
    try {
        db::Query q(QString::fromLatin1(db::Database::TblsAlias));
        q.setSql(QStringLiteral("select %1 from Body where %2 = :Code").arg(resultColumn, keyColumn));
        q.setParam(QStringLiteral("Code"), code);
        q.open();
        const QString value = q.isEmpty() ? QString() : q.fieldByName(resultColumn).asString();
        q.close();
        return value;
    } catch (const std::exception& e) {
        throw rpt::ReportError(QStringLiteral("Body code look-up for %1 failed: %2")
                                   .arg(forWhat, QString::fromUtf8(e.what())));
    }
}

QString ReportLookups::VehicleClassOfBody(const QString& bodyCode, const QString& forWhat) {
    // The order is the precedence. A row found by its QEL code but with an empty VehClass counts
    // as no answer, and the next code column is tried.
    for (const char* key : {"QELBodyCode", "POLKBodyCode", "DMVBodyCode"}) {
        const QString cls = BodyValue(QStringLiteral("VehClass"), QString::fromLatin1(key), bodyCode, forWhat);
        if (!cls.isEmpty())
            return cls;
    }
    return QString();
}

QString ReportLookups::InventorySeries::description(const QString& masterId, const QString& forWhat) {
    const QString id = masterId.trimmed();
    if (id.isEmpty())
        return QString();
    // An id that no batch carries is answered from here too, since its empty text is remembered
    // like any other.
    const auto it = known_.constFind(id);
    if (it != known_.cend())
        return *it;
    QString value;
    try {
        db::Query q(QString::fromLatin1(db::Database::CompanyAlias));
        q.setSql(QStringLiteral("select IvDescription from IvMaster where MasterIdCode = :Id"));
        bool numeric = false;
        // An id that reads as a number is bound as one, so "00123" is asked for as 123.
        const qlonglong n = id.toLongLong(&numeric);
        q.setParam(QStringLiteral("Id"), numeric ? QVariant(n) : QVariant(id));
        q.open();
        value = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("IvDescription")).asString();
        q.close();
    } catch (const std::exception& e) {
        throw rpt::ReportError(QStringLiteral("Inventory batch look-up for %1 failed: %2")
                                   .arg(forWhat, QString::fromUtf8(e.what())));
    }
    // Reached only after a successful query, so a failed look-up is not remembered.
    known_.insert(id, value);
    return value;
}
