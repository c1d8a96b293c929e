#pragma once

#include <QString>

namespace plat {

// A named, machine-wide guard that one process holds at a time: an advisory
// lock (flock) on a file in the runtime folder. The system lets the lock go
// when its holder's process ends, however it ends, so a guard is never left
// behind by a process that died and nothing has to judge a lock stale. Taking
// it writes nothing to the file, so the start never waits for a disk.
//
// The file stays in the runtime folder after the holder ends (removing it
// would let a process that opened it just before lock a name the next one no
// longer sees). Earlier builds held the guard as a QLockFile on the same
// file, which takes the same lock: each build sees the other's guard.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Tries to take the guard without waiting; true when this process holds
    // it (false also when the file cannot be opened).
    bool tryAcquire();
    QString lockPath() const;

private:
    QString path_;
    int fd_ = -1;
};

// The folder of run-time lock files ($XDG_RUNTIME_DIR or Qt's fallback).
QString runtimeFolder();

} // namespace plat
