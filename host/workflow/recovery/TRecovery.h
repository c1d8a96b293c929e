#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class DataSet;
}

// Bringing deals back from the host: the recovery list (RLST: the company's
// control numbers of a date range, in batches) and the recovery request (RCVR:
// one deal by control number, written into the deal table with its plate and
// sticker inventory). GUI thread only; the caller opens and closes the host
// session.
class TRecovery {
public:
    // Fills `controls` with the control numbers the host lists for the request
    // type ("P" initial, "R" transmitted, "A" all) and the date range, asking
    // batch after batch while the host says more follow. False when the host
    // refused or gave no reply, and when an error hit any batch (logged): a
    // partial list is never reported as complete. Messages are shown only when
    // `interactive`.
    static bool RequestRecoveryList(const QString& reqTransType, QStringList& controls, bool interactive,
                                    const QDate& fromDate, const QDate& toDate);

    // The tables of the next SendRecoveryRequests: the request table (deal
    // layout; its RCVR rows are sent and take the replies in place) and the
    // registration table the recovered deals are written into.
    static void SetRecoveryTables(db::DataSet* requestTable, db::DataSet* registrationTable);

    // Sends every RCVR row of the request table (a send answered with an error
    // text is repeated, three sends in all) and writes each accepted deal the
    // station filter allows. With `pending`, each recovered number is removed
    // from it and the list saved to RecoveryListFileName after every deal.
    // A deal the station holds keeps what its clerk chose against the host's
    // record ("Entered Name", "Entered Address"), and the owner values
    // entered at the station while the host still waits on that choice: the
    // host's copy carries the state's. It keeps the station's record that
    // its salvage certificate was printed, which the host cannot have.
    // Owner values the host's record
    // replaces are named in the error log. The deal's last message line and
    // the error log say what was kept and what replaced. With
    // `completeChanged`, each deal the station held complete whose status or
    // owner's values the host's copy changed is named there with what changed
    // (RecoveredCompleteDealNote). True when the processing stopped because a
    // send brought no reply; False when every row was handled.
    static bool SendRecoveryRequests(QStringList* pending, QStringList* completeChanged = nullptr);

    // The active company's folder + "RCVRLIST.TXT".
    static QString RecoveryListFileName();
    // Writes `lines` to `path` through a temporary file and a rename.
    static bool SavePendingList(const QStringList& lines, const QString& path);

    // Appends one request row for `control` to `requestTable` with `status`
    // in Msg10 (StateCode "MD01", TransType "RCVR", company, program version).
    static void AppendRequestRow(db::DataSet& requestTable, const QString& control,
                                 const QString& status = QString());

private:
    static quint8 SendOne(db::DataSet& request);
    static void NormalizeRow(db::DataSet& request);
    // Writes the returned deal; what changed of a deal the station held
    // complete (empty: nothing, or the station did not hold the deal).
    static QString WriteDeal(db::DataSet& request, db::DataSet& registration);
};
