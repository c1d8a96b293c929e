#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace rpt {
class MemoryDataSource;
}

// One row of the Master report: a station heading (StationName set) or a
// range line of a batch held by that station. All text, as the print-out
// shows it.
struct TRptColItem {
    QString StationName;
    QString IvDescription;
    QString IvRange;
    QString IvCount;
    QString Unused;
    QString Used;
    QString IvRcvdDate;
};
using TRptCol = QList<TRptColItem>;

// One series of the Status and Summary reports: the count per status letter.
struct SeriesStatusCounts {
    QString description;
    QList<QPair<QString, int>> counts; // status letter, items; in letter order
    int count(const QString& letter) const;
};

// One row of the host's reconciliation list.
struct ReconcileRow {
    QString series, beginSerial, endSerial;
};

// The data of the dealer inventory reports, read from the company's
// inventory tables with bound values only. Plain functions, so every rule
// is tested without a form or a printer.
namespace DealerInvReports {

// Master: per station (by name; all when `stations` is empty) the runs of
// consecutive items of every batch (of the series named in `series`; all
// when empty) that the station holds. An item without a station, or of
// station 0, counts as station 1. Empty when no station or no batch matches.
TRptCol MasterRows(const QStringList& stations, const QStringList& series);

// The Detail report's status letters for the checked boxes, in report order
// (U S A P T M D R V).
struct StatusChoice {
    bool unassigned = true, assigned = true, available = true, pending = true, transmitted = true,
         missing = true, damaged = true, returned = true, reserved = true;
};
QString ChosenLetters(const StatusChoice& choice);
// Detail: the fixed-pitch lines: one per run of items of the
// same batch and status, the date only when the batch changes, the series
// only when it changes; a total line after each series. `seriesIds` empty:
// every series.
QStringList DetailLines(const QList<int>& seriesIds, const QString& letters);

// Status and Summary: the item count per series and status.
QList<SeriesStatusCounts> StatusCounts();
// The Summary columns: A T U M D R V S P.
QString SummaryLetters();

// The status text of a letter ("Available", ...).
QString StatusText(const QString& letter);

// Reconciliation: the remote file named by the first message line whose
// fifth character is "D" and that holds "="; empty when none. `refused` is
// set when a name was found but is not a bare file name (a path, "..", a
// drive, a control character or a leading "."): it is never used.
QString RemoteFileName(const QStringList& lines, bool* refused = nullptr);
bool IsBareFileName(const QString& name);
// The rows of the list: "series, begin, end" per line, each part trimmed;
// missing parts are empty.
QList<ReconcileRow> ReconcileRows(const QStringList& fileLines);

// The rows of the print-outs, filled into a form's own row set (its
// columns as the forms name them).
void FillMaster(rpt::MemoryDataSource& rows, const TRptCol& master);
void FillDetail(rpt::MemoryDataSource& rows, const QStringList& lines);
void FillStatus(rpt::MemoryDataSource& rows, const QList<SeriesStatusCounts>& counts);
void FillSummary(rpt::MemoryDataSource& rows, const QList<SeriesStatusCounts>& counts);
void FillReconcile(rpt::MemoryDataSource& rows, const QList<ReconcileRow>& list);

// The reconciliation run: asks the host for the inventory status, fetches
// the file it names into `folder` and reads it. `message` is set when there
// is nothing to print: SessionNotOpenText when the host session did not
// open (`queryStatus` false), "No data to display" for a refused status, the
// message lines when no file is named, the refusal of a name that is not a
// bare file name, or the failed fetch (an older file of that name is never
// read).
QString SessionNotOpenText();
struct ReconcileResult {
    QList<ReconcileRow> rows;
    QString message;
};
ReconcileResult Reconcile(const std::function<bool(QStringList&, QString&)>& queryStatus,
                          const std::function<int(const QString& name, const QString& localPath)>& fetch,
                          const QString& folder);

} // namespace DealerInvReports
