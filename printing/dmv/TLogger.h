#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

// The state-form log "DMVForms.log" of one form's run: lines
// "MM/dd/yyyy hh:mm:ss - text" ended by CR LF. Opening it writes a header;
// a log of 8,192 bytes or more is first cut down to a header, its last 120
// lines and "--- Log Resumed ---". Closing writes "--- Log stopped ---".
//
// Another station may write the same log: every line is appended in one
// write under a lock file beside the log ("DMVForms.log.lock", a station
// lock), and the trim runs under that lock. A line waits at most LockWaitMs
// for another station's lock and none for a damaged one; a damaged lock file
// is named once in the log.
// Log() may be called from any thread (the mutex serialises callers).
class TLogger {
public:
    using Callback = std::function<void(const QString&)>;
    using Clock = std::function<QDateTime()>;

    static constexpr qint64 TrimSize = 8192;
    static constexpr int KeptLines = 120;
    static constexpr int LockWaitMs = 5000;

    // Opens Folder + "DMVForms.log" (creating it). Raises plat::IoError when
    // the log cannot be written.
    TLogger(const QString& folder, Callback callback = {}, Clock clock = {});
    ~TLogger();
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    void Log(const QString& text);
    // Writes text and CR LF as they are.
    void WriteRaw(const QString& text);
    const QString& FileName() const { return fileName_; }

private:
    void append(const QByteArray& bytes);
    QString stamp() const;

    QString folder_;
    QString fileName_;
    Callback callback_;
    Clock clock_;
    std::mutex mutex_;
    bool damageLogged_ = false; // guarded by mutex_
};
