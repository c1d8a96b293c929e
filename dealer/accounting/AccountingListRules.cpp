/*
 * Loads the posting status rows from the company database, words the questions asked before
 * posting or deleting, and deletes rows. LoadRows has PostingDayRecord classify each AIPostStatus
 * record, and the resulting flags decide what the questions say; the questions themselves do not
 * read the table. DayOnDms finds the row that the posting questions take as `posted`. DeleteRows
 * needs rows that came from LoadRows, because it uses their rowid and their unnamed entries.
 */
#include "dealer/accounting/AccountingListRules.h"

#include "core/MainWindowServices.h"
#include "dealer/accounting/PostingDayRecord.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>

namespace AccountingListRules {

QString AdpPostingOption()
{
    db::Database& d = db::Database::dbCompany();
    // An empty path or a missing table gives an empty option. The questions treat that like any
    // value other than "V", so they speak of creating or posting, not validating.
    if (d.path().isEmpty() || !d.tableExists("AdpAcctgIntrfc")) return {};
    return d.scalar("select PostingOption from AdpAcctgIntrfc order by rowid limit 1").toString().trimmed();
}

namespace {

// What the questions say first about a day whose entry is on the DMS.
QString postedNote(const std::optional<Row>& posted)
{
    if (!posted) return {};
    QStringList facts;
    // A row with amount 120.00 and status Posted reads "(debit 120.00, Posted)"; without an amount
    // it reads "(Posted)".
    if (!posted->debitAmount.trimmed().isEmpty()) facts << "debit " + posted->debitAmount.trimmed();
    facts << posted->status.trimmed();
    return QStringLiteral("%1 is already posted to the DMS as Reference %2 (%3).\rWhat is on the DMS already is "
                          "not sent a second time.\r\r")
        .arg(posted->voucherDate, posted->reference.trimmed(), facts.join(QStringLiteral(", ")));
}

} // namespace

std::optional<Row> DayOnDms(const QString& date)
{
    // Dates are compared as text, so `date` must be in the format the table stores. If several
    // rows of the day are on the DMS, the first in LoadRows order wins.
    for (const Row& r : LoadRows())
        if (r.voucherDate == date && r.onDms) return r;
    return std::nullopt;
}

QString NewQuestion(const QString& date, const QString& adpOption, const std::optional<Row>& posted)
{
    return postedNote(posted) +
           (adpOption == "V" ? QStringLiteral("Are you sure you want to VALIDATE \ra posting entry for %1 ?").arg(date)
                             : QStringLiteral("Are you sure you want to CREATE \ra posting entry for %1 ?").arg(date));
}

QString TransmitQuestion(const QString& reference, const QString& voucherDate, const QString& adpOption,
                         const std::optional<Row>& posted)
{
    // With option "V" the question is about validating the day even if the row has a reference.
    // Without a reference there is nothing to name, so the day is asked about instead.
    if (adpOption != "V" && !reference.isEmpty())
        return postedNote(posted) +
               QStringLiteral("Are you sure you want to POST\rReference %1 to the DMS ?").arg(reference);
    return NewQuestion(voucherDate, adpOption, posted);
}

namespace {

// "A of 12/15/2026, B of 12/16/2026 and C of 12/17/2026".
QString referencesOf(const QList<Row>& rows)
{
    QStringList named;
    for (const Row& r : rows) named << QStringLiteral("%1 of %2").arg(r.reference.trimmed(), r.voucherDate);
    // takeLast() needs at least one element, so `rows` must not be empty; lostEntriesNote calls
    // this only with two or more.
    const QString last = named.takeLast();
    return named.isEmpty() ? last : named.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// What deleting `rows` loses of the entries they name on the DMS, one
// sentence for those on it and one for those that may be open there.
QString lostEntriesNote(const QList<Row>& rows)
{
    QList<Row> onDms, open;
    for (const Row& r : rows) {
        // The sentences on these two lists name a reference, so a row without one joins neither. A
        // row joins at most one list, and onDms takes precedence over leftOpen.
        if (r.reference.trimmed().isEmpty()) continue;
        if (r.onDms) onDms << r;
        else if (r.leftOpen) open << r;
    }
    QString note;
    if (onDms.size() == 1)
        note += QStringLiteral("\r\rReference %1 stays on the DMS; without this row this work station no longer knows "
                               "that %2 is posted.")
                    .arg(onDms[0].reference.trimmed(), onDms[0].voucherDate);
    else if (onDms.size() > 1)
        note += QStringLiteral("\r\rReferences %1 stay on the DMS; without their rows this work station no longer "
                               "knows that those days are posted.")
                    .arg(referencesOf(onDms));
    // This runs over all rows, not just the two lists above, because an entry the DMS never named
    // can belong to a row without a reference.
    for (const Row& r : rows)
        for (const PostingDayRecord::OpenEntry& entry : r.unnamedEntries)
            note += QStringLiteral("\r\rA journal entry of %1 may be open on the DMS from the attempt of %2, whose "
                                   "header got no answer; the DMS never named it. This row holds the only note of "
                                   "it: the note is written to the error log when the row is deleted. Look for the "
                                   "entry on the DMS and remove it there.")
                        .arg(r.voucherDate, entry.attempt);
    if (open.size() == 1)
        note += QStringLiteral("\r\rReference %1 may be open on the DMS; without this row this work station no "
                               "longer removes it before %2 is posted again.")
                    .arg(open[0].reference.trimmed(), open[0].voucherDate);
    else if (open.size() > 1)
        note += QStringLiteral("\r\rReferences %1 may be open on the DMS; without their rows this work station no "
                               "longer removes them before those days are posted again.")
                    .arg(referencesOf(open));
    return note;
}

} // namespace

QString DeleteOneQuestion(const Row& row)
{
    const QString reference = row.reference.trimmed();
    if (reference.isEmpty()) {
        const QString status = row.status.trimmed().isEmpty() ? QStringLiteral("no status") : row.status.trimmed();
        return QStringLiteral("Are you sure you want to DELETE\rthe posting of %1 (%2) from this work station ?")
            .arg(row.voucherDate, status);
    }
    return QStringLiteral("Are you sure you want to DELETE\rReference %1 of %2 from this work station ?")
               .arg(reference, row.voucherDate) +
           lostEntriesNote({row});
}

QString DeleteManyQuestion(const QList<Row>& rows)
{
    return QStringLiteral("Are you sure you want to DELETE the %1\rSelected transactions from this work station ?")
               .arg(rows.size()) +
           lostEntriesNote(rows);
}

QStringList ReportDates(const QString& currentDate, const QStringList& selectedDates)
{
    if (!selectedDates.isEmpty()) return selectedDates;
    // An empty current date gives an empty list, not a list holding one empty string.
    return currentDate.isEmpty() ? QStringList() : QStringList{currentDate};
}

QList<Row> LoadRows()
{
    QList<Row> rows;
    db::Database& d = db::Database::dbCompany();
    if (d.path().isEmpty() || !d.tableExists("AIPostStatus")) return rows;
    db::Query q(d);
    // The rowid is selected so that DeleteRows can address exactly this record, and it also fixes
    // the order of rows within one day. Sorting by VoucherDate would not do: as text, 01/02/2027
    // comes before 12/15/2026.
    q.setSql("select rowid as RowNo, SourceCo, Reference, VoucherDate, DebitAmount, TransactionDate, Status, "
             "ErrorMessage, TransactionID, TransWIPReply, PostWIPReply from AIPostStatus order by VoucherSeqDate, "
             "rowid");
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
        r.errorMessage = q["ErrorMessage"].asString();
        // Whether the entry is on the DMS is worked out at each load from the status, the
        // transaction ID and the two replies. Since the result is a single value, onDms and
        // leftOpen are never both set here.
        const PostingDayRecord::Entry entry =
            PostingDayRecord::EntryOf(r.status, q["TransactionID"].asString(), q["TransWIPReply"].asString(),
                                      q["PostWIPReply"].asString());
        r.onDms = entry == PostingDayRecord::Entry::OnDms;
        r.leftOpen = entry == PostingDayRecord::Entry::LeftOpen;
        r.unnamedEntries = PostingDayRecord::PossiblyOpenEntries(r.voucherDate, r.errorMessage);
        rows << r;
    }
    return rows;
}

namespace {
constexpr int kShownMessageChars = 500;
}

bool MessageIsCut(const QString& message)
{
    // A message of exactly 500 characters is shown whole; one of 501 is cut.
    return message.size() > kShownMessageChars;
}

QString ShownMessage(const QString& message)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    // The cut comes before the split, so the limit counts the raw characters, line breaks
    // included, just as MessageIsCut does. A run of breaks becomes one: "a\r\r\nb" shows as two
    // lines with no blank line between.
    QString shown = message.left(kShownMessageChars).split(lineBreaks, Qt::SkipEmptyParts).join(QLatin1Char('\n'));
    if (MessageIsCut(message)) shown += QStringLiteral("...");
    return shown;
}

void DeleteRows(const QList<Row>& rows)
{
    // Logging stays outside the transaction and ahead of it: if the deletion then fails, the log
    // has an extra line but no note is lost.
    for (const Row& r : rows)
        for (const PostingDayRecord::OpenEntry& entry : r.unnamedEntries)
            MainWindow().LogError(QStringLiteral("Accounting Interface: the posting row of %1 was deleted from this "
                                                 "work station; it noted: %2")
                                      .arg(r.voucherDate, entry.note));
    db::Database& d = db::Database::dbCompany();
    db::Transaction tx(d);
    for (const Row& r : rows) d.execSql("delete from AIPostStatus where rowid = ?", {r.rowId});
    tx.commit();
}

} // namespace AccountingListRules

std::function<bool(const QStringList&)>& PostingStatusReportHook()
{
    // Being local, the hook is constructed on the first call, so it can be registered from any
    // static initializer. Callers must test it before use, since calling an empty std::function
    // throws.
    static std::function<bool(const QStringList&)> hook;
    return hook;
}
