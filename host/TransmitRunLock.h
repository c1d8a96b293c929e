#pragma once

#include <QString>

#include <memory>

// Makes the runs that go through a company's reply table (RegtComm) mutually
// exclusive across processes and stations sharing the company folder. A run
// empties that table at its start and reads all of its rows at its end, so a
// second run of the same company must not start while one is going.
//
// The lock is a lock file ("RegtComm.lck") in the company folder, held for the
// lifetime of the object (RAII: released on every path, exceptions included).
// A lock left by a crashed station is taken over: at once when its process is
// known to be dead on this machine, otherwise once the file has not been
// refreshed for the stale time (the holder refreshes it while it runs).
//
// Inside one process the lock is re-entrant on the thread that holds it: a
// run that starts another run of the same company (a recovery inside a
// conversion, a follow-up inside a transmit run) goes on without waiting.
// Another thread of the same process waits like another station.
class TransmitRunLock {
public:
    // Waits at most `waitMs` (negative: WaitMs()) for another station to
    // finish. An empty folder (no company database pointed) has nothing to
    // share: the lock is owned.
    explicit TransmitRunLock(const QString& companyFolder, int waitMs = -1);
    ~TransmitRunLock();
    TransmitRunLock(const TransmitRunLock&) = delete;
    TransmitRunLock& operator=(const TransmitRunLock&) = delete;

    // True when this object holds the lock (the run may go on).
    bool owns() const { return owns_; }
    // Tells the clerk (UiServices) that another station is transmitting.
    static void TellBusy();
    // owns(); otherwise TellBusy() (or, when the lock file cannot be created
    // at all, an error naming it) and false.
    bool ownsOrTellBusy() const;

    // The wait of the callers that take the default (DefaultWaitMs unless
    // set; tests shorten it).
    static int WaitMs();
    static void SetWaitMs(int ms);

    // The lock file of a company folder.
    static QString LockFilePath(const QString& companyFolder);

    static constexpr const char* BusyText =
        "Another station is transmitting for this company. Try again when it has finished.";
    static constexpr const char* FileName = "RegtComm.lck";
    static constexpr int DefaultWaitMs = 3000;
    // A holder refreshes its lock file at this interval; a file older than the
    // stale time belongs to a station that stopped.
    static constexpr int RefreshMs = 60 * 1000;
    static constexpr int StaleMs = 10 * 60 * 1000;

private:
    QString key_;
    QString unusable_; // the lock file that could not be created
    bool owns_ = false;
};
