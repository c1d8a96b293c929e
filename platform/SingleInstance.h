#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace plat {

// A named, machine-wide guard that one process holds at a time, as a lock
// file in the runtime folder. A lock left behind by a process that died
// counts as abandoned: the next process takes it.
class SingleInstance {
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();

    // Tries to take the guard without waiting; true when this process holds it.
    bool tryAcquire();
    QString lockPath() const;

private:
    std::unique_ptr<QLockFile> lock_;
    QString path_;
};

// The folder of run-time lock files ($XDG_RUNTIME_DIR or Qt's fallback).
QString runtimeFolder();

} // namespace plat
