#pragma once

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

} // namespace plat
