/*
 * Runs the conversation with the host over the installed link, keeping the host code, message type
 * and last request in one process-wide state. A send renders the source row to text, exchanges it
 * through a fixed-size buffer and parses the reply into the destination only on result 1. The host
 * code stored by a successful open goes out with each request until the close empties it. The
 * data-set forms wrap their rows so that moved columns travel in their protocol slots.
 */
#include "host/exchange/HostSession.h"

#include "host/exchange/DataSetRow.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/HostSettings.h"
#include "core/MainWindowServices.h"
#include "host/exchange/HostShell.h"
#include "host/exchange/TParse.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace {

struct SessionState {
    QString hostCode;
    const QString messageType = QStringLiteral("T01");
    QString lastRequestForLog;
};

SessionState& state() {
    static SessionState s;
    return s;
}

// Renders the request; throws HostMessageError when it cannot go out.
QString buildRequest(const host::HostRow& source, quint8 kind) {
    // No password source: the password field goes out empty. The library
    // authenticates the session by its token, so no password travels in a
    // message (and one holding "$", "^" or "%" blocks nothing).
    QString request;
    TParse().Build(source, request, kind);
    if (request.size() > HostMaxRequestLength)
        throw HostMessageError(QStringLiteral("The host message is %1 characters long; at most %2 can be sent.")
                                   .arg(request.size())
                                   .arg(HostMaxRequestLength));
    // Reached only by a request that passed both checks, so a refused one leaves the previous text
    // in place.
    state().lastRequestForLog = request;
    return request;
}

// Sends `request`; on result 1 or 2 `reply` holds the reply text. A result-1
// reply that is incomplete turns into result 2 with an explaining text.
quint8 exchange(const QString& request, QString& reply) {
    // The zero fill ends the request: at most 4095 Latin-1 bytes are copied in, so at least one
    // NUL follows them. The length limit in buildRequest also keeps the copy within the buffer.
    QByteArray buffer(HostBufferSize, '\0');
    const QByteArray bytes = request.toLatin1();
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    quint16 length = quint16(bytes.size());
    const quint8 result = [&] {
        HostCallGuard guard;
        return hostLink().QelHostSendRcv(buffer, length, state().hostCode, state().messageType);
    }();
    // The link gets the buffer by reference and could shrink it; padding it again keeps the read
    // below, up to 4096 bytes, within its bounds.
    if (buffer.size() < HostBufferSize)
        buffer.resize(HostBufferSize, '\0');
    const qsizetype nul = buffer.indexOf('\0');
    const bool overlong = length > HostBufferSize || nul < 0;
    // The text ends at the first NUL or the returned length, whichever comes first: with a NUL at
    // 120, a length of 100 gives 100 characters and a length of 200 gives 120.
    qsizetype textLen = nul < 0 ? HostBufferSize : nul;
    if (length < textLen)
        textLen = length;
    reply = QString::fromLatin1(buffer.constData(), textLen);
    // Turning the result into 2 here makes the callers take their error branch, so a cut-off reply
    // never reaches the parser.
    if (result == 1 && (overlong || !reply.contains(QLatin1Char('%')))) {
        reply = QStringLiteral("The host reply was incomplete; nothing was stored.");
        return 2;
    }
    return result;
}

} // namespace

quint8 HostOpen(const QString& hostCode, quint8 mode) {
    const quint8 result = [&] {
        HostCallGuard guard;
        return hostLink().QelHostOpen(mode, HostUserID(), HostAppCredential());
    }();
    // A refused open leaves the stored host code as it was.
    if (result == 0)
        state().hostCode = hostCode.left(8);
    return result;
}

quint8 HostSendRcv(QString& errorText, const host::HostRow& source, host::HostRow& dest, quint8 requestKind,
                   quint8 replyKind) {
    QString reply;
    const quint8 result = exchange(buildRequest(source, requestKind), reply);
    if (result == 1)
        TParse().Parse(dest, reply, replyKind);
    else if (result == 2)
        errorText = reply;
    return result;
}

quint8 HostSendRcv(QString& errorText, db::DataSet& source, db::DataSet& dest, quint8 requestKind,
                   quint8 replyKind) {
    return HostSendRcv(errorText, source, dest, requestKind, replyKind, host::SlotMoves{});
}

quint8 HostSendRcv(QString& errorText, db::DataSet& source, db::DataSet& dest, quint8 requestKind,
                   quint8 replyKind, const host::SlotMoves& moves) {
    QString reply;
    host::DataSetRow sourceRow(source);
    // The request is fully built before exchange() starts, so a HostMessageError leaves the link
    // uncalled and `dest` unchanged.
    const quint8 result = exchange(buildRequest(host::SlottedRow(sourceRow, moves), requestKind), reply);
    if (result == 1) {
        if (&dest == &source) {
            dest.edit();
        } else {
            dest.append();
            // A new row starts without the source's values, and the parser can't fill columns that
            // no slot carries, so they are copied here. Editing in place needs no copy, as the row
            // still holds them.
            for (const QString& column : host::UncarriedColumns(moves))
                dest.fieldByName(column).setValue(source.fieldByName(column).value());
        }
        host::DataSetRow destRow(dest);
        host::SlottedRow row(destRow, moves);
        TParse().Parse(row, reply, replyKind);
        dest.post();
    } else if (result == 2) {
        errorText = reply;
    }
    return result;
}

void HostClose() {
    HostLink& link = hostLink();
    link.QelHostClose();
    // Asked after the session is closed; the answer alone decides whether the panel shows.
    const bool pending = link.MessagePending();
    MainWindow().SetMessagePanelVisible(pending);
    state().hostCode.clear();
}

void SetHostCode(const QString& hostCode) { state().hostCode = hostCode.left(8); }

QString HostCode() { return state().hostCode; }
QString HostMessageType() { return state().messageType; }

QString LastHostRequestForLog() { return state().lastRequestForLog; }
