#pragma once

#include <QList>
#include <QString>

class TInvDM;

// The status engine of the inventory window, without the window: applies a
// status chosen in the change dialog to the selected items of one batch, and
// returns a whole batch to the state. The window hands in its selection, its
// edit mode and the station type and shows the letters, captions and batch
// counters that come out.
//
// Outside Root Mode a change the state must learn of becomes N with the
// requested letter in IvPoliceID (settled later by the host's answer or a
// withdrawal); Root Mode, and a return with reason "5" at a remote station,
// store the letter directly. The counters of the batch follow the items (one
// rule, see inv::CounterOf). Every call is one transaction.
class TInvSelectionEngine {
public:
    enum EditMode { NotEditing = 0, DailyMode = 1, RootMode = 2 };

    // One selected row of the item list.
    struct Row {
        int DetailId = 0;
        QString Letter;  // the status letter kept with the row
        QString Caption; // the status text shown
    };
    struct BatchCounts {
        int Available = 0;
        int Assigned = 0;
        int Unassigned = 0;
    };

    explicit TInvSelectionEngine(TInvDM& dm) : dm_(dm) {}

    int Mode = NotEditing;
    int StationType = 0;
    // A remote station is one of station type other than 0 and 2.
    bool RemoteStation() const { return StationType != 0 && StationType != 2; }

    // Applies NewStat with ReasonCode to the rows (StationId -1: no station
    // chosen). Rows whose item no longer exists or that need no change are
    // skipped; changed rows get their new letter and caption. Returns the
    // number of rows changed.
    int ApplyStatusToSelection(QList<Row>& rows, const QString& newStat, const QString& reasonCode,
                               int stationId);
    // Asks the state to take back every A, S and U item of the batch: each
    // becomes N requested "R" with reason "5". Returns the items changed.
    int ReturnBatch(int masterId);
    // The batch's counters as stored.
    BatchCounts Counts(int masterId) const;

private:
    TInvDM& dm_;
};
