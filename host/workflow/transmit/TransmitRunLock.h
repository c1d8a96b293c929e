#pragma once

#include <QString>

#include <memory>

// Makes the runs that go through a company's reply table (RegtComm) mutually
// exclusive across processes and stations sharing the company folder. A run
// empties that table at its start and reads all of its rows at its end, so a
// second run of the same company must not start while one is going.
//
// The lock is the station lock "RegtComm.lck" in the company folder
// (plat::StationLock: names its holder, renewed while held, taken over from a
// holder that is gone), held for the lifetime of the object (RAII: released on
// every path, exceptions included).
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
    // When not owned: BusyText and the holder's machine, process and lock
    // file (or why the lock file cannot be created).
    const QString& busyText() const { return busyText_; }
    // owns(); otherwise tells the clerk busyText() (UiServices) and false.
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

private:
    QString key_;
    QString busyText_;
    bool unusable_ = false; // the lock file cannot be created
    bool owns_ = false;
};
