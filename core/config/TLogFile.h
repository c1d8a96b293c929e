#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>

// Level of a log entry; each has its one-letter tag in the line.
enum class TLogLevel { A = 0, I = 1, Error = 2, Progress = 3 };

// A leveled, time-stamped text log. A log that was not opened explicitly is
// opened and closed for each line, so the file is never held between lines.
// Several processes (the stations sharing the data root, the nightly run)
// append to the same log while one of them may cut it (TrimToNewest):
// each line is appended under a shared lock of the file, the cut replaces
// the file under an exclusive one, and a writer that finds its file replaced
// appends to the new one, so no line written meanwhile is lost.
class TLogFile {
public:
    TLogFile() = default;
    TLogFile(const QString& root, const QString& fileName, const QString& caption = QString());
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    QString LogFileCaption;
    QString LogFileName;
    bool Verbosity = false;
    QString AppVersion;

    const QString& LogFileRoot() const { return root_; }
    // The folder of the log; "/" is added when missing.
    void SetLogFileRoot(const QString& root);

    // The file: the name with ".LOG" added when it has no extension, in its own
    // folder when it names one, else under the root. An empty name raises the
    // silent abort "No LogFileName".
    QString FullFileName() const;

    // Opens for appending; a new file starts with the header line.
    void Open(const QString& caption);
    void WriteEntry(const QString& text, TLogLevel level = TLogLevel::Progress, bool timeStamp = true,
                    bool verboseOnly = false);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    // Closes and deletes the file; with writeHeader leaves only the header line.
    void Clear(bool writeHeader, const QString& caption);
    // Takes over the lines another writer left in the side file (name + "~").
    void MergePendingLines();
    // Keeps the header line, the newest whole lines that fit beside it in
    // `maxBytes`, and every line stamped at or after `keepSince` however
    // many bytes they take (the night's own lines); the oldest lines go. A
    // log within the size is left as it is.
    void TrimToNewest(qint64 maxBytes, const QDateTime& keepSince = QDateTime());
    // The time stamp a log line begins with, or the one of a header line
    // ("<caption> - <date and time>"); invalid for any other line.
    static QDateTime LineTime(QByteArrayView line);
    static QDateTime HeaderTime(QByteArrayView line);
    // The first error entry written through this object since MarkErrors
    // (empty: none), so a run can name why a step failed.
    void MarkErrors() { firstError_.clear(); }
    const QString& FirstErrorSinceMark() const { return firstError_; }

    // The date-and-time text of log lines and headers.
    static QString DateTimeText();

    // Test seam: called while a rewrite of the log (the cut, the merge)
    // holds it, its new contents made, before the file is replaced.
    static void (*WhileRewriting)(const QString& path);

private:
    // Appends one line to the open file, to the log that replaced it if a
    // rewrite did since it was opened.
    bool appendLine(const QByteArray& bytes);
    // Replaces the log's contents by what `change` makes of them, holding
    // the log meanwhile; `change` returns false to leave the log as it is.
    void rewrite(const std::function<bool(QByteArray&)>& change);

    std::unique_ptr<QFile> file_;
    QString root_;
    QString firstError_;
};
