#include "dealer/accounting/AccountingListRules.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace AccountingListRules {

QString AdpPostingOption()
{
    db::Database& d = db::Database::dbCompany();
    if (d.path().isEmpty() || !d.tableExists("AdpAcctgIntrfc")) return {};
    return d.scalar("select PostingOption from AdpAcctgIntrfc order by rowid limit 1").toString().trimmed();
}

QString NewQuestion(const QString& date, const QString& adpOption)
{
    return adpOption == "V" ? QStringLiteral("Are you sure you want to VALIDATE \ra posting entry for %1 ?").arg(date)
                            : QStringLiteral("Are you sure you want to CREATE \ra posting entry for %1 ?").arg(date);
}

QString TransmitQuestion(const QString& reference, const QString& voucherDate, const QString& adpOption)
{
    if (adpOption != "V" && !reference.isEmpty())
        return QStringLiteral("Are you sure you want to POST\rReference %1 to the DMS ?").arg(reference);
    return NewQuestion(voucherDate, adpOption);
}

QString DeleteOneQuestion(const QString& reference)
{
    return QStringLiteral("Are you sure you want to DELETE\rReference %1 from this work station ?").arg(reference);
}

QString DeleteManyQuestion(int count)
{
    return QStringLiteral("Are you sure you want to DELETE the %1\rSelected transactions from this work station ?")
        .arg(count);
}

QStringList ReportDates(const QString& currentDate, const QStringList& selectedDates)
{
    if (!selectedDates.isEmpty()) return selectedDates;
    return currentDate.isEmpty() ? QStringList() : QStringList{currentDate};
}

QList<Row> LoadRows()
{
    QList<Row> rows;
    db::Database& d = db::Database::dbCompany();
    if (d.path().isEmpty() || !d.tableExists("AIPostStatus")) return rows;
    db::Query q(d);
    q.setSql("select rowid as RowNo, SourceCo, Reference, VoucherDate, DebitAmount, TransactionDate, Status, "
             "ErrorMessage from AIPostStatus order by VoucherSeqDate, rowid");
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        Row r;
        r.rowId = q["RowNo"].asString().toLongLong();
        r.sourceCo = q["SourceCo"].asString();
        r.reference = q["Reference"].asString();
        r.voucherDate = q["VoucherDate"].asString();
        r.debitAmount = q["DebitAmount"].asString();
        r.transactionDate = q["TransactionDate"].asString();
        r.status = q["Status"].asString();
        r.errorMessage = q["ErrorMessage"].asString().left(500);
        rows << r;
    }
    return rows;
}

void DeleteRows(const QList<qint64>& rowIds)
{
    db::Database& d = db::Database::dbCompany();
    db::Transaction tx(d);
    for (qint64 id : rowIds) d.execSql("delete from AIPostStatus where rowid = ?", {id});
    tx.commit();
}

} // namespace AccountingListRules

std::function<bool(const QStringList&)>& PostingStatusReportHook()
{
    static std::function<bool(const QStringList&)> hook;
    return hook;
}
