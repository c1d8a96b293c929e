#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The rules of the accounting list: its questions, the dates a print-out
// covers and the status rows it shows and deletes. The window binds them.
namespace AccountingListRules {

// One status row as the list shows it.
struct Row {
    qint64 rowId = 0;
    QString sourceCo, reference, voucherDate, debitAmount, transactionDate, status, errorMessage;
};

// The PostingOption of the ADP settings row, whatever the station's system.
QString AdpPostingOption();
// The question before a new posting of `date`.
QString NewQuestion(const QString& date, const QString& adpOption);
// The question before posting a listed row.
QString TransmitQuestion(const QString& reference, const QString& voucherDate, const QString& adpOption);
QString DeleteOneQuestion(const QString& reference);
QString DeleteManyQuestion(int count);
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

// The status rows ordered by posting date (yyyymmdd), error messages cut to
// their first 500 characters.
QList<Row> LoadRows();
// Deletes the rows by id (a row another station removed is no error).
void DeleteRows(const QList<qint64>& rowIds);

} // namespace AccountingListRules

// How the accounting list previews its report (the printing layer registers
// it; unset: the report is not available). Answers false when no row matched.
std::function<bool(const QStringList& voucherDates)>& PostingStatusReportHook();
