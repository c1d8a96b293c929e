/*
 * Keeps the posting outcome of each voucher date in AIPostStatus and works out from it whether the
 * DMS holds an entry for that day. EntryOf makes that judgement from the status, the transaction
 * ID and two stored replies, and DayWith, DayDone, BookedRow and Store build on it. Store replaces
 * the day's row unless that would lose an entry, in which case the attempt is only noted in the
 * message. The message is a list of paragraphs, and some of them are records that later calls find
 * again by their wording, so texts and patterns must change together.
 */
#include "dealer/accounting/PostingDayRecord.h"

#include "dealer/accounting/XmlReplyScanner.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kTable = QStringLiteral("AIPostStatus");
// The beginning of the note a failed attempt puts in front of a kept row's
// message.
const QString kAgainPrefix = QStringLiteral("Posting again on ");

// Null when the company database has no path or lacks the table. Callers then read nothing and
// write nothing instead of failing.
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
        // Keeps just the text after the first empty line, so repeated failures don't pile up:
        // "Posting again on ... failed", an empty line and "X" leave "X". An old note with no
        // empty line after it was the whole message, and nothing is kept.
        const qsizetype end = kept.indexOf(QStringLiteral("\r\r"));
        kept = end < 0 ? QString() : kept.mid(end + 2);
    }
    return kept.isEmpty() ? note : note + QStringLiteral("\r\r") + kept;
}

// Paragraphs of a row's message are parted by an empty line.
const QString kParagraphBreak = QStringLiteral("\r\r");

// The record of a header sent with no answer recorded (HeaderSentText); its
// first capture is the day and time it was sent.
const QRegularExpression& headerSentRecord()
{
    // Must match the opening words and the date format of HeaderSentText. If either changes alone,
    // headers without an answer are no longer recognised. The pattern is anchored, so it has to be
    // tested against single paragraphs, not the whole message.
    static const QRegularExpression record(
        QStringLiteral("^The Journal Entry Header was sent to the DMS on "
                       "(\\d\\d/\\d\\d/\\d{4} at \\d\\d:\\d\\d:\\d\\d); no answer is recorded"));
    return record;
}

// The note of an entry that may be open (unnamedEntryNote); its first
// capture is the day and time of the attempt.
const QRegularExpression& unnamedEntryRecord()
{
    // Must match the beginning of unnamedEntryNote. The \S+ stands for the voucher date, so a date
    // text containing a space would not be found again.
    static const QRegularExpression record(QStringLiteral(
        "^A journal entry of \\S+ may be open on the DMS from the attempt of (\\d\\d/\\d\\d/\\d{4} at \\d\\d:\\d\\d:\\d\\d)"));
    return record;
}

QString unnamedEntryNote(const QString& date, const QString& sentAt)
{
    // Has to stay one paragraph: an empty line inside it would make the split cut it in two, and
    // only the first half would be carried over to the next row.
    return QStringLiteral("A journal entry of %1 may be open on the DMS from the attempt of %2: that attempt sent the "
                          "Journal Entry Header and no answer is recorded, so the DMS never named the entry and it "
                          "cannot be removed from here. Look for it on the DMS and remove it there.")
        .arg(date, sentAt);
}

QStringList unnamedEntryNotesIn(const QString& message)
{
    QStringList notes;
    for (const QString& paragraph : message.split(kParagraphBreak))
        if (unnamedEntryRecord().match(paragraph).hasMatch()) notes << paragraph;
    return notes;
}

// `message` with `notes` in front of it, none twice.
QString withUnnamedEntryNotes(const QString& message, const QStringList& notes)
{
    // An empty message gives no paragraphs, since splitting it would add an empty one and leave a
    // break at the end. Note A with message "X" gives A, an empty line, X; if the message already
    // contains A it stays as it is.
    const QStringList paragraphs = message.isEmpty() ? QStringList() : message.split(kParagraphBreak);
    QStringList joined;
    for (const QString& note : notes)
        if (!paragraphs.contains(note) && !joined.contains(note)) joined << note;
    return (joined + paragraphs).join(kParagraphBreak);
}

// A missing field and an empty one both give an empty string. If a name occurs twice, the first
// one counts.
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
    // Names, marks and values are collected in one pass, so the values line up with their columns.
    // The names become part of the statement and must be columns of AIPostStatus; the values are
    // bound.
    for (const auto& [n, v] : fields) {
        names << n;
        marks << QStringLiteral("?");
        values << v;
    }
    d.execSql("insert into AIPostStatus (" + names.join(", ") + ") values (" + marks.join(", ") + ")", values);
}

} // namespace

// Empty when there is no table or no row for the date. Status and TransactionID come back trimmed,
// which the plain comparisons in DayDone and Store rely on; the other fields are returned as
// stored.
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

// Compares whole texts, case included. A new booked status must be added here, or EntryOf will
// treat its rows as not booked.
bool PostingDayRecord::Booked(const QString& status)
{
    static const QStringList booked{"Posted to WIP", "Posted to G/L", "Posted to WIP with Error(s)", "Posted to DMS",
                                    "Posted to DMS with Error(s)"};
    return booked.contains(status.trimmed());
}

// Counts as confirmed only if the reply can be scanned, its return code is absent or 0 and its
// error message is blank. A blank or unreadable reply gives false, so the entry goes on being
// reported as open.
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
        // For these statuses a transaction ID without a detail reply means the entry was opened
        // but not completed: "Posted to WIP" with an ID and a blank reply is LeftOpen, and with a
        // reply it is OnDms. The "Posted to DMS" statuses are OnDms either way.
        const bool adp = s.startsWith(QLatin1String("Posted to WIP")) || s == QLatin1String("Posted to G/L");
        return adp && named && detailReply.trimmed().isEmpty() ? Entry::LeftOpen : Entry::OnDms;
    }
    // Without an ID there is no entry to name, and the two validation results count as none even
    // with an ID. For the remaining statuses a named entry is open until its removal is confirmed.
    if (!named || s == QLatin1String("Validation Successful") || s == QLatin1String("Validated with Error(s)"))
        return Entry::None;
    return RemovalConfirmed(removalReply) ? Entry::None : Entry::LeftOpen;
}

PostingDayRecord::Entry PostingDayRecord::EntryOf(const Row& row)
{
    return EntryOf(row.status, row.transactionId, row.detailReply, row.removalReply);
}

// Does the same check for a row held elsewhere, reading it by column name. An entry left open
// gives false, even under a booked status.
bool PostingDayRecord::BookedRow(const std::function<QString(const QString& column)>& field)
{
    return EntryOf(field(QStringLiteral("Status")), field(QStringLiteral("TransactionID")),
                   field(QStringLiteral("TransWIPReply")), field(QStringLiteral("PostWIPReply"))) == Entry::OnDms;
}

// A day without a row gives nothing, also when Entry::None is asked for.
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
    // A successful validation finishes the day only when the option is "V"; under another option
    // the day still has to be posted.
    return EntryOf(*row) == Entry::OnDms ||
           (row->status == QLatin1String("Validation Successful") && postingOption.trimmed() == QLatin1String("V"));
}

// Returns Written when the row was replaced, Noted when the old row was kept with a note added,
// and Dropped when nothing new was stored. `note` is filled only for Noted. The old row is read
// inside the transaction that replaces it, so the decision and the write belong together.
PostingDayRecord::Stored PostingDayRecord::Store(const QString& date, const Fields& fields, bool skip, QString* note)
{
    db::Database* d = statusDatabase();
    if (!d) return Stored::Dropped;
    db::Transaction tx(*d);
    const std::optional<Row> kept = Read(date);
    const bool keptEntry = kept && EntryOf(*kept) != Entry::None;
    const QStringList carried = kept ? unnamedEntryNotesIn(kept->errorMessage) : QStringList();
    // With skip set, a row that names an entry or carries notes of possibly open ones stays
    // untouched. Otherwise the old row is deleted further down and nothing is put in its place.
    if ((keptEntry || !carried.isEmpty()) && skip) {
        tx.commit();
        return Stored::Dropped;
    }
    if (keptEntry) {
        const QString status = fieldOf(fields, "Status");
        const QString entry = fieldOf(fields, "TransactionID").trimmed();
        // The kept row gives way to a booked result or to news of the same entry. With "A1" kept,
        // a failed attempt without an ID or with "B2" is only noted, while one with "A1" replaces
        // the row.
        if (!Booked(status) && (entry.isEmpty() || entry != kept->transactionId)) {
            // Ends this transaction first, because NoteAttempt opens its own.
            tx.commit();
            const QString text = NoteAttempt(date, status, fieldOf(fields, "ErrorMessage"));
            if (note) *note = text;
            return Stored::Noted;
        }
    }
    d->execSql("delete from AIPostStatus where VoucherDate = ?", {date});
    if (!skip) {
        Fields row = fields;
        // ErrorMessage is taken out and added again with the carried notes in front; left in, the
        // column would appear twice in the insert.
        row.removeIf([](const auto& field) { return field.first == QLatin1String("ErrorMessage"); });
        row.append(
            {QStringLiteral("ErrorMessage"), withUnnamedEntryNotes(fieldOf(fields, "ErrorMessage"), carried)});
        insertRow(*d, row);
    }
    tx.commit();
    return skip ? Stored::Dropped : Stored::Written;
}

// Changes nothing but the message, so the status, ID and replies of the kept entry still give the
// same EntryOf result. The note is returned even when there is no table to write it to.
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
    // The old message is replaced by `note`, except for its paragraphs about entries the DMS never
    // named: removing the named entry doesn't settle those. The TransactionID stays in the row.
    const QString kept =
        d->scalar("select ErrorMessage from AIPostStatus where VoucherDate = ?", {date}).toString();
    d->execSql("update AIPostStatus set Status = ?, PostWIPReply = ?, ErrorMessage = ? where VoucherDate = ?",
               {RemovedStatus(), removalReply, withUnnamedEntryNotes(note, unnamedEntryNotesIn(kept)), date});
    tx.commit();
}

// The day, the word "at" and the 24-hour time are what headerSentRecord captures, so the formats
// must keep their two- and four-digit shape.
QString PostingDayRecord::HeaderSentText(const QDateTime& when)
{
    return QStringLiteral("The Journal Entry Header was sent to the DMS on %1 at %2; no answer is recorded. The DMS "
                          "may hold a journal entry opened by it that it never named.")
        .arg(when.toString("MM/dd/yyyy"), when.toString("hh:mm:ss"));
}

// Turns each header record without an answer into a lasting note that Store and MarkRemoved carry
// over. Must not run while an attempt for the day is waiting for its answer, as that record would
// be rewritten too. A second call changes nothing, because the new text no longer matches the
// pattern.
void PostingDayRecord::NoteUnnamedEntries(const QString& date)
{
    db::Database* d = statusDatabase();
    if (!d) return;
    db::Transaction tx(*d);
    const std::optional<Row> row = Read(date);
    if (!row) return;
    // Only a header of an attempt that ended keeps this record: the next
    // step of an attempt replaces it at once.
    QStringList paragraphs = row->errorMessage.split(kParagraphBreak);
    bool noted = false;
    for (QString& paragraph : paragraphs)
        if (const QRegularExpressionMatch sent = headerSentRecord().match(paragraph); sent.hasMatch()) {
            paragraph = unnamedEntryNote(date, sent.captured(1));
            noted = true;
        }
    if (noted)
        d->execSql("update AIPostStatus set ErrorMessage = ? where VoucherDate = ?",
                   {paragraphs.join(kParagraphBreak), date});
    tx.commit();
}

// Finds only notes already rewritten by NoteUnnamedEntries; PossiblyOpenEntries also recognises
// the header records themselves.
QStringList PostingDayRecord::UnnamedEntryNotes(const QString& date)
{
    const std::optional<Row> row = Read(date);
    return row ? unnamedEntryNotesIn(row->errorMessage) : QStringList();
}

// Works on the message passed in and writes nothing. Each result pairs the time of the attempt
// with its note; for a header record the note is built here from `date`, while an existing note is
// returned as it stands.
QList<PostingDayRecord::OpenEntry> PostingDayRecord::PossiblyOpenEntries(const QString& date,
                                                                         const QString& message)
{
    QList<OpenEntry> entries;
    for (const QString& paragraph : message.split(kParagraphBreak)) {
        if (const QRegularExpressionMatch note = unnamedEntryRecord().match(paragraph); note.hasMatch())
            entries.append({note.captured(1), paragraph});
        else if (const QRegularExpressionMatch sent = headerSentRecord().match(paragraph); sent.hasMatch())
            entries.append({sent.captured(1), unnamedEntryNote(date, sent.captured(1))});
    }
    return entries;
}

QString PostingDayRecord::AttemptNote(const QString& status, const QString& message)
{
    // Must begin with kAgainPrefix, or withAttemptNote could not find and replace it next time.
    // Blank parts are left out: a full note reads "Posting again on ... failed (status): message",
    // and with both blank it ends at "failed".
    QString note = kAgainPrefix + plat::clock().today().toString("MM/dd/yyyy") + QStringLiteral(" failed");
    if (!status.trimmed().isEmpty()) note += QStringLiteral(" (%1)").arg(status.trimmed());
    if (!message.trimmed().isEmpty()) note += QStringLiteral(": ") + message.trimmed();
    return note;
}
