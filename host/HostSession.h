#pragma once

#include "host/HostRow.h"

#include <QString>
#include <functional>

namespace db {
class DataSet;
}

// The host session: every conversation with the host runs inside one
// HostOpen ... HostSendRcv ... HostClose, always paired (HostClose also after a
// failed open). One session per process, GUI thread only.
//
// A request is rendered from the current row of a data set with the message
// codec, travels in a 4096-byte buffer as NUL-terminated text (so at most 4095
// characters), and the reply is read back into a row.

// The largest request that fits the buffer with its closing NUL.
inline constexpr int HostMaxRequestLength = 4095;

// Opens the session for the company with host code `hostCode` (its first 8
// characters are kept on success). Mode 0 interactive, 1 daily processing.
// Returns the library's result: 0 = open.
quint8 HostOpen(const QString& hostCode, quint8 mode);

// One exchange: the current row of `source` rendered by field table
// `requestKind`, the reply read by `replyKind`.
// 1: the reply was parsed into `dest` and posted (`dest` the same data set as
//    `source`: the request row is edited in place; otherwise a row is appended).
// 2: `errorText` holds the host's error text; also when the library's reply
//    was incomplete (no closing "%", or longer than the buffer): nothing is
//    stored then.
// Any other result comes back unchanged and nothing is written.
// A request that cannot be built (a marker character in a value) or is
// longer than 4095 characters raises HostMessageError before anything is sent.
quint8 HostSendRcv(QString& errorText, db::DataSet& source, db::DataSet& dest, quint8 requestKind,
                   quint8 replyKind);
// The same over plain rows; `dest` is written only on result 1.
quint8 HostSendRcv(QString& errorText, const host::HostRow& source, host::HostRow& dest, quint8 requestKind,
                   quint8 replyKind);

// Closes the session, shows or hides the main window's message panel by
// whether host messages wait, and empties the host code.
void HostClose();

// Sets the host code (its first 8 characters) without opening or closing.
void SetHostCode(const QString& hostCode);

// The session's state.
QString HostCode();
QString HostMessageType(); // "T01"

// Where the session takes the host password it puts into each request (never
// from a row). Default: the credential cache's password.
void SetHostPasswordSource(std::function<QString()> source);

// The request text of the last exchange with its password masked, for logs
// and tests.
QString LastHostRequestForLog();
