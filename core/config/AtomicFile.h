#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file so that a reader (or a station starting after a crash or a
// power cut) finds either the old contents whole or the new contents whole,
// never a mix or an empty file:
//   1. the bytes go to a temporary file beside the target ("<name>.XXXXXX"),
//   2. which is flushed and synced to the disk,
//   3. then renamed over the target,
//   4. and the folder is synced so that the rename itself is on the disk.
// The replacement keeps the permissions of the file it replaces (a new file
// gets the usual ones of the process); a file the process may not write is
// not replaced, and a symbolic link is followed. A process killed before step 3 leaves
// the target untouched (and at most a stray temporary file).
class AtomicFile {
public:
    explicit AtomicFile(const QString& path);
    // Removes the temporary file when Commit was not reached.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Steps 1 and 2; false (with Error()) when the bytes are not all on disk.
    bool Write(const QByteArray& bytes);
    // Steps 3 and 4; false (with Error()) when the target was not replaced.
    bool Commit();
    // Why the last step failed.
    const QString& Error() const { return error_; }

    // All four steps. False when the target was not replaced; error (when
    // given) then says why.
    static bool Replace(const QString& path, const QByteArray& bytes, QString* error = nullptr);

private:
    QString path_;
    QByteArray tempName_;
    QString error_;
};
