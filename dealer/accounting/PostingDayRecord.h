#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

// One posting date's row in the status journal AIPostStatus (one row per
// date) and the rule of a day posted once, for every reader: the posting,
// the nightly run, the accounting list and the activity report.
//
// What a row says of the journal entry it names (Entry):
// - OnDms: the dealer system confirmed it ("Posted to WIP", "Posted to G/L",
//   "Posted to DMS", each also "with Error(s)"): the day is posted. Nothing
//   of the day is sent again, and the row is the station's only record of
//   the entry: a later attempt never replaces it but notes itself in front
//   of its message.
// - LeftOpen: the dealer system may hold an entry it never confirmed (its
//   detail sent with no answer recorded, a rejected entry whose removal was
//   not confirmed, an ADP row "Posted to ..." without the detail's answer as
//   earlier versions wrote one): the next attempt removes it before the day
//   is sent again, and until then the row is kept as a posted one is.
// - None: no entry, or none left.
//
// The day is done (DayDone) when its entry is on the dealer system, or when
// it was validated with no errors and the posting option is still "V": the
// nightly run skips such a day and counts it as posted; any other day is
// posted. Every row is written through Store, which applies the rule.
//
// A header sent with no answer recorded (the program cut off while it
// waited, a time-out, the clerk's Cancel) may have opened an entry the
// dealer system never named: no request of the exchange asks it for its
// open entries, so nothing removes that entry from here. The next attempt
// turns the row's record of that header into a note of the entry that may
// be open (NoteUnnamedEntries), the clerk is told, and every later row of
// the day keeps the note (Store), also once the day is posted.
class PostingDayRecord {
public:
    enum class Entry { None, OnDms, LeftOpen };

    // The day's row as stored (the fields the rule and the posting read).
    struct Row {
        QString status, sourceCo, reference, transactionId, debit, credit, errorMessage;
        QString detailRequest, detailReply, removalReply;
    };
    // The fields of a row to write, by column name.
    using Fields = QList<std::pair<QString, QVariant>>;

    // The row of `date` ("mm/dd/yyyy"); nothing when there is none (or no
    // company is open).
    static std::optional<Row> Read(const QString& date);

    // What a row of these values says of its entry.
    static Entry EntryOf(const QString& status, const QString& transactionId, const QString& detailReply,
                         const QString& removalReply);
    static Entry EntryOf(const Row& row);
    // Whether the row whose fields `field` reads by column name has its
    // entry on the dealer system (what the activity report totals).
    static bool BookedRow(const std::function<QString(const QString& column)>& field);
    // A status of an entry the dealer system confirmed (booked, with or
    // without errors).
    static bool Booked(const QString& status);
    // A removal reply that confirms the removal: neither a return code other
    // than "0" nor an error message.
    static bool RemovalConfirmed(const QString& removalReply);

    // The day's row when it names an entry of the kind `wanted`.
    static std::optional<Row> DayWith(const QString& date, Entry wanted);
    // The rule of a day posted once: its entry is on the dealer system, or
    // it was validated with no errors and `postingOption` is still "V".
    static bool DayDone(const QString& date, const QString& postingOption);

    // What Store did with the fields.
    enum class Stored { Written, Noted, Dropped };
    // Writes the day's row, replacing the one of the date, with this rule: a
    // kept row (its entry on the dealer system or left open there) is
    // replaced only by a row whose entry the dealer system confirmed or by a
    // row naming the same entry (what this attempt learnt of it); any other
    // row is noted in front of the kept row's message (AttemptNote). With
    // `skip` the day's row is deleted and none written (a kept row, or one
    // noting an entry that may be open, stays). The notes of entries that
    // may be open go over to the new row, in front of its message. `note`
    // (when given) gets the note of a Noted row.
    static Stored Store(const QString& date, const Fields& fields, bool skip = false, QString* note = nullptr);
    // Notes a failed attempt in front of the day's message; the note.
    static QString NoteAttempt(const QString& date, const QString& status, const QString& message);
    // The entry the day's row names was removed from the dealer system:
    // the row says so, with the removal's reply and `note`.
    static void MarkRemoved(const QString& date, const QString& removalReply, const QString& note);
    // The text put in front of a kept day's message by a later attempt that
    // failed ("Posting again on mm/dd/yyyy failed ...").
    static QString AttemptNote(const QString& status, const QString& message);

    // What the row of a header sent at `when` says while its answer is not
    // recorded.
    static QString HeaderSentText(const QDateTime& when);
    // An attempt begins on `date`'s row: a header of an earlier attempt that
    // got no answer becomes the note of the entry it may have left open on
    // the dealer system.
    static void NoteUnnamedEntries(const QString& date);
    // The notes of entries that may be open the day's row holds, to tell the
    // clerk (none: nothing may be open).
    static QStringList UnnamedEntryNotes(const QString& date);
    // An entry that may be open on the dealer system by what a row of `date`
    // whose message is `message` says: a note of one (NoteUnnamedEntries) or
    // the record of a header sent with no answer that no attempt has turned
    // into a note yet. `attempt` is the day and time of the header
    // ("mm/dd/yyyy at hh:mm:ss"), `note` the row's note of it (or the note
    // the record becomes).
    struct OpenEntry {
        QString attempt, note;
    };
    static QList<OpenEntry> PossiblyOpenEntries(const QString& date, const QString& message);

    static QString RemovedStatus() { return QStringLiteral("Removed from the DMS"); }
};
