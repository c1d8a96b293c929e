#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/types.h>

namespace plat {

// Opens a file the program writes by name in a shared folder (a log, for
// one) only when it is a plain file: a named pipe, a device, a folder or a
// link put where it belongs is refused at once, never waited on. The file is
// opened without following a link and without blocking (a named pipe nobody
// reads would hold a writer for good), checked to be a regular file, and
// then used as usual (blocking). Write modes create a missing file.
// False, with `error` saying in plain words what lies there ("it is a named
// pipe, not a plain file") or why it cannot be opened.
bool OpenPlainFile(QFile& file, QIODevice::OpenMode mode, QString* error = nullptr);

// What a directory entry of `mode` is, in the clerk's words: "a folder",
// "a named pipe", "a link", "a socket", "a device" (or "no plain file").
QString KindOfEntry(mode_t mode);

// A file read whole by ReadWholeFile.
struct WholeFile {
    enum Result { Read, Missing, Unreadable };
    Result result = Missing;
    QByteArray bytes; // Read: the file's contents
    QString error;    // Unreadable: why, in plain words
};

// Reads the file at `path` (a link followed) to its end. A file that is not
// there is Missing. One that is there but cannot be read whole is
// Unreadable, never an empty file: no right to read it, a folder or a named
// pipe in its place (refused at once, never waited on), a read error, or
// fewer bytes than its size (another writer cut it short meanwhile).
WholeFile ReadWholeFile(const QString& path);

// While it lives, ReadWholeFile of `path` is Unreadable with `error`: tests
// stand in with it for what a user who may read everything cannot cause (a
// file another station holds, a disk fault).
class ScopedReadFailure {
public:
    ScopedReadFailure(const QString& path, const QString& error);
    ~ScopedReadFailure();
    ScopedReadFailure(const ScopedReadFailure&) = delete;
    ScopedReadFailure& operator=(const ScopedReadFailure&) = delete;

private:
    QString path_;
};

} // namespace plat
