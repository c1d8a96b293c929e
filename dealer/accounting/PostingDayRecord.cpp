#include "dealer/accounting/PostingDayRecord.h"

#include "dealer/accounting/XmlReplyScanner.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QStringList>

namespace {

const QString kTable = QStringLiteral("AIPostStatus");
// The beginning of the note a failed attempt puts in front of a kept row's
// message.
const QString kAgainPrefix = QStringLiteral("Posting again on ");

db::Database* statusDatabase()
{
    db::Database& d = db::Database::dbCompany();
    return d.path().isEmpty() || !d.tableExists(kTable) ? nullptr : &d;
}

// The message of a kept row with `note` in front of it (an earlier
// attempt's note replaced).
QString withAttemptNote(const QString& message, const QString& note)
{
    QString kept = message;
    if (kept.startsWith(kAgainPrefix)) {
        const qsizetype end = kept.indexOf(QStringLiteral("\r\r"));
        kept = end < 0 ? QString() : kept.mid(end + 2);
    }
    return kept.isEmpty() ? note : note + QStringLiteral("\r\r") + kept;
}

QString fieldOf(const PostingDayRecord::Fields& fields, const char* name)
{
    for (const auto& [n, v] : fields)
        if (n == QLatin1String(name)) return v.toString();
    return {};
}

void insertRow(db::Database& d, const PostingDayRecord::Fields& fields)
{
    QStringList names, marks;
    QVariantList values;
    for (const auto& [n, v] : fields) {
        names << n;
        marks << QStringLiteral("?");
        values << v;
    }
    d.execSql("insert into AIPostStatus (" + names.join(", ") + ") values (" + marks.join(", ") + ")", values);
}

} // namespace

std::optional<PostingDayRecord::Row> PostingDayRecord::Read(const QString& date)
{
    db::Database* d = statusDatabase();
    if (!d) return std::nullopt;
    db::Query q(*d);
    q.setSql("select Status, SourceCo, Reference, TransactionID, DebitAmount, CreditAmount, ErrorMessage, "
             "TransWIPRequest, TransWIPReply, PostWIPReply from AIPostStatus where VoucherDate = :d");
    q.setParam("d", date);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return Row{q["Status"].asString().trimmed(),    q["SourceCo"].asString(),
               q["Reference"].asString(),           q["TransactionID"].asString().trimmed(),
               q["DebitAmount"].asString(),         q["CreditAmount"].asString(),
               q["ErrorMessage"].asString(),        q["TransWIPRequest"].asString(),
               q["TransWIPReply"].asString(),       q["PostWIPReply"].asString()};
}

bool PostingDayRecord::Booked(const QString& status)
{
    static const QStringList booked{"Posted to WIP", "Posted to G/L", "Posted to WIP with Error(s)", "Posted to DMS",
                                    "Posted to DMS with Error(s)"};
    return booked.contains(status.trimmed());
}

bool PostingDayRecord::RemovalConfirmed(const QString& removalReply)
{
    if (removalReply.trimmed().isEmpty()) return false;
    ReplyValueList values;
    if (!XmlReplyScanner::Scan(removalReply.toUtf8(), QStringLiteral("PostWIP_"), false, values)) return false;
    const QString rtnCode = values.Value(QStringLiteral("PostWIP_RtnCode")).trimmed();
    return (rtnCode.isEmpty() || rtnCode == QLatin1String("0")) &&
           values.Value(QStringLiteral("PostWIP_ErrorMessage")).trimmed().isEmpty();
}

PostingDayRecord::Entry PostingDayRecord::EntryOf(const QString& status, const QString& transactionId,
                                                  const QString& detailReply, const QString& removalReply)
{
    const QString s = status.trimmed();
    const bool named = !transactionId.trimmed().isEmpty();
    if (Booked(s)) {
        const bool adp = s.startsWith(QLatin1String("Posted to WIP")) || s == QLatin1String("Posted to G/L");
        return adp && named && detailReply.trimmed().isEmpty() ? Entry::LeftOpen : Entry::OnDms;
    }
    if (!named || s == QLatin1String("Validation Successful") || s == QLatin1String("Validated with Error(s)"))
        return Entry::None;
    return RemovalConfirmed(removalReply) ? Entry::None : Entry::LeftOpen;
}

PostingDayRecord::Entry PostingDayRecord::EntryOf(const Row& row)
{
    return EntryOf(row.status, row.transactionId, row.detailReply, row.removalReply);
}

bool PostingDayRecord::BookedRow(const std::function<QString(const QString& column)>& field)
{
    return EntryOf(field(QStringLiteral("Status")), field(QStringLiteral("TransactionID")),
                   field(QStringLiteral("TransWIPReply")), field(QStringLiteral("PostWIPReply"))) == Entry::OnDms;
}

std::optional<PostingDayRecord::Row> PostingDayRecord::DayWith(const QString& date, Entry wanted)
{
    std::optional<Row> row = Read(date);
    if (!row || EntryOf(*row) != wanted) return std::nullopt;
    return row;
}

bool PostingDayRecord::DayDone(const QString& date, const QString& postingOption)
{
    const std::optional<Row> row = Read(date);
    if (!row) return false;
    return EntryOf(*row) == Entry::OnDms ||
           (row->status == QLatin1String("Validation Successful") && postingOption.trimmed() == QLatin1String("V"));
}

PostingDayRecord::Stored PostingDayRecord::Store(const QString& date, const Fields& fields, bool skip, QString* note)
{
    db::Database* d = statusDatabase();
    if (!d) return Stored::Dropped;
    db::Transaction tx(*d);
    const std::optional<Row> kept = Read(date);
    const bool keptEntry = kept && EntryOf(*kept) != Entry::None;
    if (keptEntry) {
        if (skip) {
            tx.commit();
            return Stored::Dropped;
        }
        const QString status = fieldOf(fields, "Status");
        const QString entry = fieldOf(fields, "TransactionID").trimmed();
        if (!Booked(status) && (entry.isEmpty() || entry != kept->transactionId)) {
            tx.commit();
            const QString text = NoteAttempt(date, status, fieldOf(fields, "ErrorMessage"));
            if (note) *note = text;
            return Stored::Noted;
        }
    }
    d->execSql("delete from AIPostStatus where VoucherDate = ?", {date});
    if (!skip) insertRow(*d, fields);
    tx.commit();
    return skip ? Stored::Dropped : Stored::Written;
}

QString PostingDayRecord::NoteAttempt(const QString& date, const QString& status, const QString& message)
{
    const QString note = AttemptNote(status, message);
    db::Database* d = statusDatabase();
    if (!d) return note;
    db::Transaction tx(*d);
    const QVariant kept = d->scalar("select ErrorMessage from AIPostStatus where VoucherDate = ?", {date});
    d->execSql("update AIPostStatus set ErrorMessage = ? where VoucherDate = ?",
               {withAttemptNote(kept.toString(), note), date});
    tx.commit();
    return note;
}

void PostingDayRecord::MarkRemoved(const QString& date, const QString& removalReply, const QString& note)
{
    db::Database* d = statusDatabase();
    if (!d) return;
    db::Transaction tx(*d);
    d->execSql("update AIPostStatus set Status = ?, PostWIPReply = ?, ErrorMessage = ? where VoucherDate = ?",
               {RemovedStatus(), removalReply, note, date});
    tx.commit();
}

QString PostingDayRecord::AttemptNote(const QString& status, const QString& message)
{
    QString note = kAgainPrefix + QDate::currentDate().toString("MM/dd/yyyy") + QStringLiteral(" failed");
    if (!status.trimmed().isEmpty()) note += QStringLiteral(" (%1)").arg(status.trimmed());
    if (!message.trimmed().isEmpty()) note += QStringLiteral(": ") + message.trimmed();
    return note;
}
