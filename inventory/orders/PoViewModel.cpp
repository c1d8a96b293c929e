/*
 * Answers questions about the purchase orders held in VuroPos: the order list, an order's date and
 * state number, and the print-out of its lines. The lookups are separate queries that keep nothing
 * between calls. Printing is different: SelectForPrint leaves its selection open in the shared
 * report services, and PrintOrder prints from it and closes it.
 */
#include "inventory/orders/PoViewModel.h"

#include "host/ReportServices.h"
#include "inventory/stock/InvDatabases.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QDate>

QList<PoOrder> PoViewModel::Orders() {
    QList<PoOrder> out;
    // Distinct works on the pair of numbers, so an order whose lines differ in IvDMVPoNumber is
    // listed once for each value.
    db::Stmt st = invDb().connection().prepare(
        "select distinct IvPoNumber, IvDMVPoNumber from VuroPos order by IvDMVPoNumber");
    while (st.step())
        out << PoOrder{st.text(0), st.text(1)};
    return out;
}

QString PoViewModel::ItemText(const PoOrder& order) {
    return QStringLiteral("%1|%2").arg(order.dmvPoNumber, order.poNumber);
}

bool PoViewModel::HasLines() {
    // A database error counts as having no lines, so the caller gets false and not an exception.
    try {
        return invDb().scalar("select 1 from VuroPos limit 1").isValid();
    } catch (const std::exception&) {
        return false;
    }
}

QString PoViewModel::OrderDate(const QString& poNumber) {
    const QVariant v = invDb().scalar(
        "select IvPoOrderDate from VuroPos where IvPoNumber = ? order by rowid limit 1", {poNumber.toLongLong()});
    // "20240305" becomes "03/05/2024"; text that is no date gives an empty string.
    const QDate d = QDate::fromString(v.toString().left(8), QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QString PoViewModel::DmvPoNumber(const QString& poNumber) {
    return invDb()
        .scalar("select IvDMVPoNumber from VuroPos where IvPoNumber = ? order by rowid limit 1",
                {poNumber.toLongLong()})
        .toString();
}

bool PoViewModel::SelectForPrint(const QString& poNumber) {
    bool ok = false;
    const qlonglong po = poNumber.toLongLong(&ok);
    if (!ok || !invDb().scalar("select 1 from VuroPos where IvPoNumber = ? limit 1", {po}).isValid())
        return false;
    return reportServices().OpenReportQuery(
        QStringLiteral("SELECT IvPoNumber, IvPoOrderDate, IvTagCode, IvDescription, IvCount, IvDMVPoNumber "
                       "FROM VuroPos WHERE IvPoNumber = :PoNumber ORDER BY rowid"),
        {{QStringLiteral("PoNumber"), po}});
}

bool PoViewModel::PrintOrder(const QString& poNumber, std::uint8_t output) {
    if (!SelectForPrint(poNumber)) {
        // SelectForPrint can fail with a query open, so the close is made here too.
        reportServices().CloseReportQuery();
        return false;
    }
    const int result = reportServices().PrintReport(PurchaseOrderKind, output);
    reportServices().CloseReportQuery();
    return result == 0;
}

QString PoViewModel::StatusText(const QString& dmvPoNumber,
                                const std::function<void(const QString&, QString&)>& orderStatus) {
    QString text;
    // Without a callback the sentence ends after "is ".
    if (orderStatus) orderStatus(dmvPoNumber, text);
    return QStringLiteral("Status of order number ") + dmvPoNumber + QStringLiteral(" is ") + text;
}
