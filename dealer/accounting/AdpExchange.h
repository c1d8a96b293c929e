#pragma once

#include "dealer/accounting/PostingLink.h"
#include "dealer/accounting/XmlReplyScanner.h"
#include "platform/OffThread.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <optional>

// The exchange with an ADP dealer system over the host library's socket: the
// steps of a journal entry (user validation, header, detail, error messages,
// removal), each a request file of the posting folder sent and its reply
// read, saved beside it and scanned into `values`. No table is read or
// written here and no box shown: each step says what came back, and the
// posting (TAcctPosting) records and tells it.
//
// Every socket call waits off the window thread (plat::runOffThread): the
// windows paint, the clerk's keys and clicks wait for the call's end and
// only the posting window's Cancel (`clerkCancel`) is taken at once, so
// nothing re-enters the posting while the dealer system is waited for. Cancel ends the call in progress
// through the link's abort and refuses every later call but the closing
// one, until Reset.
class AdpExchange {
public:
    AdpExchange(const PostingLink& link, ReplyValueList& values);

    // Where the dealer system listens and how long a reply is waited for.
    struct Address {
        QString ip, port;
        int timeoutSeconds = 30;
    };
    Address address;
    plat::ClerkCancel clerkCancel;

    // One request's outcome: the reply's bytes, or why none came.
    struct Reply {
        std::optional<QByteArray> bytes;
        QString error;           // no reply: cancelled, not written, not answered, an exception's text
        bool notWritten = false; // the request could not be sent
    };

    bool Open();
    void Close();
    // Sends `name` + "_Request.xml" with the delimiter byte 3 and reads the
    // reply into `name` + "_Reply.xml".
    Reply Exchange(const QString& name);

    // The user validation's answer; `connected` false when the socket did
    // not open; `connected` (when set) is called once it is open. The
    // request (it carries the password) is deleted.
    struct UserAnswer {
        bool connected = false;
        Reply reply;
        bool scanned = false;
        QString errorText, userName;
    };
    UserAnswer ValidateUser(const std::function<void()>& onConnected = {});

    // The header's answer, its values read into `values` (prefix "StartWIP_").
    struct HeaderAnswer {
        Reply reply;
        bool scanned = false;
        QString rtnCode, sendline, errorCode, errorMessage, transId;
        bool Accepted() const;
    };
    HeaderAnswer SendHeader();
    // The detail of entry `transId`; its values added (prefix "TransWIP_").
    // A detail not answered gets its placeholder back, ready for a later
    // attempt.
    struct DetailAnswer {
        Reply reply;
        QString rtnCode;
    };
    DetailAnswer SendDetail(const QString& transId);
    // The error messages of entry `transId`, added to `values` (prefix
    // "ErrWIP_"); empty when they came, else why not.
    QString FetchErrors(const QString& transId);
    // Removes entry `transId` (on a connection of its own, left open for
    // the caller); empty when the dealer system confirmed it, else why not.
    // The reply stays in "AI_PST_COMMIT_Reply.xml".
    QString Remove(const QString& transId);

    void Cancel();
    bool Cancelled() const { return cancelled_; }
    void Reset() { cancelled_ = false; }

    // The delimiter of every ADP step: the single byte 3.
    static QString Delimiter() { return QString(QChar(3)); }
    static QString CancelledText() { return QStringLiteral("Cancelled by the clerk."); }
    static QString NoReplyText() { return QStringLiteral("Timeout while waiting for XML reply."); }
    static QString UnreadableText()
    {
        return QStringLiteral("Accounting Interface: a reply could not be read as XML.");
    }
    // Replaces `search` by `replacement` (ignoring case) in every line but
    // the first of the posting folder's `fileName`.
    static void ReplaceInRequest(const QString& search, const QString& replacement, const QString& fileName);
    // The third "*"-field of a transaction id: the journal entry's reference.
    static QString ReferenceOf(const QString& transId);

private:
    // `call` on a thread of its own (the clerk's Cancel taken meanwhile);
    // false at once after Cancel.
    bool offThread(const std::function<bool()>& call);
    bool scan(const Reply& reply, const QString& prefix);

    PostingLink link_;
    ReplyValueList& values_;
    std::atomic<bool> cancelled_{false};
};
