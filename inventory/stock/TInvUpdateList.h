#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace plat {
class StationLock;
}
class TInvDM;

// The table work of the status-update list and of received transfers, on
// the list table VuroInvxlist.db, without the dialogs.
//
// VuroInvxlist is one list per company folder, which the stations share: the
// list and the transfer download hold the station lock "VuroInvxlist.lck"
// beside it (Lock) while they work on it, so one station never empties the
// list another is sending (plat::StationLock: a holder that is gone gives it
// up).
class TInvUpdateList {
public:
    explicit TInvUpdateList(TInvDM& dm);
    ~TInvUpdateList();
    TInvUpdateList(const TInvUpdateList&) = delete;
    TInvUpdateList& operator=(const TInvUpdateList&) = delete;

    static constexpr const char* LockFileName = "VuroInvxlist.lck";
    static constexpr const char* InUseText = "The inventory update list is in use at another station.";
    // Takes the company's list lock; false when another station holds it or
    // the lock file cannot be made (RefusedText says which).
    bool Lock();
    void Unlock();
    bool Locked() const { return locked_; }
    // After a refused Lock: InUseText naming the holder and the lock file, or
    // why the lock file cannot be made.
    QString RefusedText() const;

    // Empties the list and writes one row per range of items in N: serials
    // running on under their tag code's template, with the same tag code,
    // station and requested letter. Items of deleted batches are left out.
    // Returns the number of rows.
    int Build();
    // Whether items wait in N.
    static bool ItemsPending();

    static int RowCount();
    // Msg1.. of a row up to the first empty one.
    static QStringList Messages(qint64 rowId);

    // Withdraws a row: every item of its range that still waits in N with the
    // row's requested letter goes back to its earlier status and station, its
    // batch counters moved by the one counting rule; one transaction. Then
    // the row is deleted. Returns the number of items restored.
    int Withdraw(qint64 rowId);

    // Receiving transfers: empties the list and writes the seed row carrying
    // this station's terminal id (the first row of Stations.db).
    static void SeedTransferRow();
    // After the download: 0 no rows, 1 only the seed row (the download failed
    // and said so), 2 transfers to apply.
    static int TransferState();
    // Applies every transferred row: an unknown series gives "1", an overlap
    // with a batch of the tag code "2", else the batch is added with every
    // item available and "0". The overlap check and the batch are one
    // immediate transaction per row.
    void ApplyTransfers();

private:
    TInvDM& dm_;
    std::unique_ptr<plat::StationLock> lock_;
    bool locked_ = false;
};
