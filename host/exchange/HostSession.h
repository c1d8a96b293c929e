#pragma once

#include "host/exchange/HostRow.h"
#include "host/exchange/HostSlots.h"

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
// 2: `errorText` holds the host's error text: the reply text up to the
//    buffer's first NUL (at most 4096 characters, even when the library
//    reported a longer reply or the buffer holds no NUL), cut to the returned
//    length.
// Any other result comes back unchanged and nothing is written.
//
// An incomplete reply with result 1 (no closing "%", a returned length beyond
// the buffer, or a buffer without NUL) cannot be parsed without storing a
// truncated or foreign record into the deal, so here it differs from the plain
// rule: it is returned as result 2 with the error text "The host reply was
// incomplete; nothing was stored." and `dest` is not touched. Every other
// result, complete or not, is the library's own.
//
// The request's `Password` field goes out empty: the library authenticates
// the session by its token, so no password travels in a message.
//
// A request that cannot be built (a marker character or a character outside
// Latin-1 in a value, naming the field) or is longer than 4095 characters
// raises HostMessageError before anything is sent.
quint8 HostSendRcv(QString& errorText, db::DataSet& source, db::DataSet& dest, quint8 requestKind,
                   quint8 replyKind);
// The same with both rows seen through `moves` (host::SlottedRow): each value
// goes out in, and comes back from, the slot the protocol names for it. A
// reply appended to `dest` keeps `source`'s values of the columns no slot
// carries (host::UncarriedColumns), so nothing the message cannot hold is
// lost on the way back.
quint8 HostSendRcv(QString& errorText, db::DataSet& source, db::DataSet& dest, quint8 requestKind,
                   quint8 replyKind, const host::SlotMoves& moves);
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

// The request text of the last exchange, for logs and tests (it holds no
// password).
QString LastHostRequestForLog();
