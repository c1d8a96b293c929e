#pragma once

#include "dealer/accounting/PostingDayRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The rules of the accounting list: its questions, the dates a print-out
// covers and the status rows it shows and deletes. The window binds them.
namespace AccountingListRules {

// One status row as the list shows it.
struct Row {
    qint64 rowId = 0;
    QString sourceCo, reference, voucherDate, debitAmount, transactionDate, status, errorMessage;
    bool onDms = false;    // its journal entry is on the dealer system (confirmed)
    bool leftOpen = false; // the dealer system may hold its entry unconfirmed
    // Entries an attempt cut at its header may have left open on the dealer
    // system that it never named: the row's message is the only record of
    // them (PostingDayRecord::PossiblyOpenEntries).
    QList<PostingDayRecord::OpenEntry> unnamedEntries;
};

// The PostingOption of the ADP settings row, whatever the station's system.
QString AdpPostingOption();
// The row of `date` when its journal entry is on the dealer system.
std::optional<Row> DayOnDms(const QString& date);
// The question before a new posting of `date`; with `posted`, it first says
// the day is already on the DMS under that row's reference and amount.
QString NewQuestion(const QString& date, const QString& adpOption, const std::optional<Row>& posted = {});
// The question before posting a listed row (`posted` as above).
QString TransmitQuestion(const QString& reference, const QString& voucherDate, const QString& adpOption,
                         const std::optional<Row>& posted = {});
// The question before deleting one row: it names the row by its date and
// reference, or by its date and status when it has no reference; a row
// whose entry is on the DMS says the entry stays there, one whose entry may
// be open there says it is no longer removed before the day is posted again,
// and one that notes an entry a cut attempt may have left open names that
// entry by the attempt's day and time and says its note goes to the error
// log.
QString DeleteOneQuestion(const Row& row);
// The question before deleting several rows; it names every row whose entry
// is (or may be) on the DMS, as DeleteOneQuestion does.
QString DeleteManyQuestion(const QList<Row>& rows);
inline QString MultipleTransmitText()
{
    return QStringLiteral("Multiple selections cannot be transmitted\rSelect a single transaction to be transmitted");
}
inline QString NoRowsText()
{
    return QStringLiteral("No Transactions Processed for the dates entered");
}
// The dates of the print-out: the selected rows' dates in selection order,
// else the current row's date.
QStringList ReportDates(const QString& currentDate, const QStringList& selectedDates);

// The status rows ordered by posting date (yyyymmdd), each with its whole
// error message.
QList<Row> LoadRows();
// How the list shows an error message: its first 500 characters, each
// paragraph on a line of its own, "..." where the rest is cut (the whole
// message is then the row's tooltip and in the print-out).
QString ShownMessage(const QString& message);
// Whether ShownMessage cuts `message`.
bool MessageIsCut(const QString& message);
// Deletes the rows (a row another station removed is no error); the notes
// of entries that may be open (Row::unnamedEntries) are written to the error
// log first, so the record of such an entry outlives its row.
void DeleteRows(const QList<Row>& rows);

} // namespace AccountingListRules

// How the accounting list previews its report (the printing layer registers
// it; unset: the report is not available). Answers false when no row matched.
std::function<bool(const QStringList& voucherDates)>& PostingStatusReportHook();
