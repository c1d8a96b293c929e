#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The file work of the web-service stand-in and its document store (this
// room's own; no other room includes it).
namespace standin_files {

// Writes `bytes` (or `lines`, each ended by a line break) to `path` safely.
bool WriteBytes(const QString& path, const QByteArray& bytes);
bool WriteLines(const QString& path, const QStringList& lines);
// Reads `path` into `bytes` when it is a plain file of at most `maxBytes`,
// never waiting on a named pipe; else false with `error` in plain words
// ("it is a named pipe, not a plain file", "it holds 90000000 bytes, more
// than the 33554432 bytes allowed", or the system's reason).
bool ReadBounded(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& error);
// A name without a folder part, "." or "..".
bool IsPlainFileName(const QString& name);
// The items of a comma-separated list, trimmed, trailing empty ones left out.
QStringList CommaItems(const QString& text);

} // namespace standin_files
