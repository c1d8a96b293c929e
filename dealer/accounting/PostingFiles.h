#pragma once

#include <QByteArray>
#include <QString>

// The files of an exchange with the dealer system's accounting: each step's
// request and reply lie in the data root's "AcctgIntrfc/" folder under the
// step's name, where the posting writes them and the exchange sends and
// receives them.
namespace PostingFiles {

// The folder's file `name` (the folder is made when missing).
QString Path(const QString& name);

// The whole of `file` (empty when it cannot be read).
QByteArray Read(const QString& file);

// Puts `bytes` in place of `file` at once, so that a write cut short leaves
// the file as it was; false when it could not.
bool Write(const QString& file, const QByteArray& bytes);

} // namespace PostingFiles
