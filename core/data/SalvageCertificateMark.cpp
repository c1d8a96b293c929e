/*
 * Derives a short text naming a deal's certificate, stores it on the deal, and later compares it
 * with the text derived afresh from the same deal. Writing and checking both go through Of, so a
 * change to how it builds the text would make marks already stored count as not printed.
 */
#include "core/data/SalvageCertificateMark.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace SalvageCertificateMark {

namespace {

// The column's width.
constexpr int MarkWidth = 8;

QString dealTable(bool archive) {
    return archive ? QStringLiteral("RegtPurge") : QStringLiteral("Regt");
}

} // namespace

// A positive whole number in `tradeTitle` wins, written without padding: " 0123 " gives "123".
// Empty text, "0" or other text falls back to `titleNum`.
QString Of(const QString& tradeTitle, const QString& titleNum) {
    bool whole = false;
    const int item = tradeTitle.trimmed().toInt(&whole);
    if (whole && item > 0)
        return QString::number(item).left(MarkWidth);
    return titleNum.trimmed().left(MarkWidth);
}

bool Printed(const QString& mark, const QString& tradeTitle, const QString& titleNum) {
    const QString own = Of(tradeTitle, titleNum);
    // A deal with neither value has an empty name of its own; without the first test an empty mark
    // would match it and count as printed.
    return !own.isEmpty() && mark.trimmed() == own;
}

bool IsMarked(db::Database& company, bool archive, const QString& control) {
    db::Query deal(company);
    deal.setSql(QStringLiteral("SELECT TradeTitle, TitleNum, %1 FROM %2 WHERE Control = :control")
                    .arg(QLatin1String(Column), dealTable(archive)));
    deal.setParam(QStringLiteral("control"), control);
    deal.open();
    const bool marked = !deal.isEmpty() && Printed(deal[Column].asString(), deal["TradeTitle"].asString(),
                                                   deal["TitleNum"].asString());
    deal.close();
    return marked;
}

void MarkPrinted(db::Database& company, bool archive, const QStringList& controls) {
    if (controls.isEmpty())
        return;
    // One commit after the loop covers the whole list.
    db::Transaction tx(company);
    db::Query deal(company);
    deal.setSql(
        QStringLiteral("SELECT TradeTitle, TitleNum FROM %1 WHERE Control = :control").arg(dealTable(archive)));
    for (const QString& control : controls) {
        // Closed before the next number is bound, also after a deal that was not found and left
        // the loop early.
        deal.close();
        deal.setParam(QStringLiteral("control"), control);
        deal.open();
        // A number without a deal is skipped; the rest of the list is still marked.
        if (deal.isEmpty())
            continue;
        const QString mark = Of(deal["TradeTitle"].asString(), deal["TitleNum"].asString());
        deal.close();
        // A deal that names no certificate gets NULL, which clears any older mark.
        company.execSql(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Control = ?")
                            .arg(dealTable(archive), QLatin1String(Column)),
                        {mark.isEmpty() ? QVariant() : QVariant(mark), control});
    }
    deal.close();
    tx.commit();
}

} // namespace SalvageCertificateMark
