/*
 * Runs the posting dialogue with the dealer system over a socket, one step at a time: Exchange
 * sends a step's request file and reads the answer into its reply file. scan then puts the reply's
 * values into the shared values_ list under the step's prefix, where the methods look them up.
 * ValidateUser opens and closes its own connection; SendHeader, SendDetail and FetchErrors need
 * one already open, and Remove opens one that the caller must Close. The transaction ID from the
 * header's answer is what the later steps write into their requests.
 */
#include "dealer/accounting/AdpExchange.h"

#include "dealer/accounting/PostingDayRecord.h"
#include "dealer/accounting/PostingFiles.h"

#include <QFile>

namespace {

const QString kAdpUserStep = QStringLiteral("AI_VALID_USER");
const QString kAdpHeaderStep = QStringLiteral("AI_PST_START");
const QString kAdpDetailStep = QStringLiteral("AI_PST_DETAIL");
// Despite COMMIT in its name, this is the step Remove sends to take an entry off the DMS.
const QString kAdpRemovalStep = QStringLiteral("AI_PST_COMMIT");
const QString kAdpErrorStep = QStringLiteral("AI_PST_ERROR");
const QString kAdpPlaceholder = QStringLiteral("sTransIDs");

} // namespace

AdpExchange::AdpExchange(const PostingLink& link, ReplyValueList& values) : link_(link), values_(values) {}

bool AdpExchange::offThread(const std::function<bool()>& call)
{
    // After Cancel no further call starts, and the false result looks like a failed call, so
    // callers check cancelled_ to tell the two apart.
    if (cancelled_) return false;
    bool result = false;
    plat::runOffThread([&] { result = call(); }, clerkCancel);
    return result;
}

void AdpExchange::Cancel()
{
    // The flag is set before the abort, so a call that the abort ends is reported as cancelled and
    // not as a failure of the connection.
    cancelled_ = true;
    if (link_.socketAbort) link_.socketAbort();
}

bool AdpExchange::Open()
{
    const Address at = address;
    return offThread([this, at] { return link_.socketOpen(at.ip, at.port); });
}

void AdpExchange::Close()
{
    // Also after Cancel: the connection is closed whatever happened.
    plat::runOffThread([this] { link_.socketClose(); });
}

AdpExchange::Reply AdpExchange::Exchange(const QString& name)
{
    Reply out;
    const QString request = PostingFiles::Path(name + "_Request.xml");
    const QString reply = PostingFiles::Path(name + "_Reply.xml");
    const int timeout = address.timeoutSeconds > 0 ? address.timeoutSeconds : 30;
    try {
        if (!offThread([&] { return link_.socketWrite(request, Delimiter()); })) {
            // notWritten is set only when the write failed without a cancel; it stays false after
            // a cancel, a missing reply or an exception.
            out.notWritten = !cancelled_;
            out.error = cancelled_ ? CancelledText() : "VorcomSocketWriteFromFileDelim failed " + request;
            return out;
        }
        if (!offThread([&] { return link_.socketRead(reply, Delimiter(), timeout); })) {
            out.error = cancelled_ ? CancelledText() : NoReplyText();
            return out;
        }
        out.bytes = PostingFiles::Read(reply);
    } catch (const std::exception& e) {
        out.error = QStringLiteral("Accounting Interface exchange %1 failed: ").arg(name) + QString::fromUtf8(e.what());
    } catch (...) {
        out.error = QStringLiteral("Accounting Interface exchange %1 failed.").arg(name);
    }
    return out;
}

bool AdpExchange::scan(const Reply& reply, const QString& prefix)
{
    return reply.bytes && XmlReplyScanner::Scan(*reply.bytes, prefix, false, values_);
}

AdpExchange::UserAnswer AdpExchange::ValidateUser(const std::function<void()>& onConnected)
{
    UserAnswer answer;
    answer.connected = Open();
    if (answer.connected) {
        if (onConnected) onConnected();
        answer.reply = Exchange(kAdpUserStep);
        values_.Clear();
        answer.scanned = scan(answer.reply, QStringLiteral("UserID_"));
        answer.errorText = values_.Value(QStringLiteral("UserID_ErrorText"));
        answer.userName = values_.Value(QStringLiteral("UserID_UserName"));
    }
    Close();
    // The request carries the DMS password: it does not outlive the validation.
    QFile::remove(PostingFiles::Path(kAdpUserStep + "_Request.xml"));
    return answer;
}

bool AdpExchange::HeaderAnswer::Accepted() const
{
    // The codes are compared as text, so "00" or an empty code is not accepted. The ID is required
    // because the later steps cannot name the entry without it.
    return scanned && rtnCode == QLatin1String("0") && errorCode == QLatin1String("0") && errorMessage.isEmpty() &&
           !transId.isEmpty();
}

AdpExchange::HeaderAnswer AdpExchange::SendHeader()
{
    HeaderAnswer answer;
    answer.reply = Exchange(kAdpHeaderStep);
    if (!answer.reply.bytes) return answer;
    // The list is cleared only once a reply has arrived, so a header without an answer leaves the
    // earlier values in place.
    values_.Clear();
    answer.scanned = scan(answer.reply, QStringLiteral("StartWIP_"));
    if (!answer.scanned) return answer;
    answer.rtnCode = values_.Value(QStringLiteral("StartWIP_RtnCode"));
    answer.sendline = values_.Value(QStringLiteral("StartWIP_Sendline"));
    answer.errorCode = values_.Value(QStringLiteral("StartWIP_ErrorCode"));
    answer.errorMessage = values_.Value(QStringLiteral("StartWIP_ErrorMessage"));
    answer.transId = values_.Value(QStringLiteral("StartWIP_TransID"));
    return answer;
}

AdpExchange::DetailAnswer AdpExchange::SendDetail(const QString& transId)
{
    const QString file = kAdpDetailStep + "_Request.xml";
    ReplaceInRequest(kAdpPlaceholder, transId, file);
    DetailAnswer answer;
    answer.reply = Exchange(kAdpDetailStep);
    if (!answer.reply.bytes) {
        // Without a reply the placeholder goes back into the file, so a later attempt can fill in
        // a different ID.
        ReplaceInRequest(transId, kAdpPlaceholder, file);
        return answer;
    }
    scan(answer.reply, QStringLiteral("TransWIP_"));
    answer.rtnCode = values_.Value(QStringLiteral("TransWIP_RtnCode"));
    return answer;
}

QString AdpExchange::FetchErrors(const QString& transId)
{
    ReplaceInRequest(kAdpPlaceholder, transId, kAdpErrorStep + "_Request.xml");
    const Reply reply = Exchange(kAdpErrorStep);
    if (!reply.bytes) return reply.error;
    // An empty result means the errors were read and now stand in values_ under ErrWIP_; otherwise
    // the text says why they could not be fetched.
    return scan(reply, QStringLiteral("ErrWIP_")) ? QString() : UnreadableText();
}

QString AdpExchange::Remove(const QString& transId)
{
    if (!Open())
        return cancelled_ ? CancelledText()
                          : QStringLiteral("Could not connect to Host DMS IP Address %1").arg(address.ip);
    ReplaceInRequest(kAdpPlaceholder, transId, kAdpRemovalStep + "_Request.xml");
    const Reply reply = Exchange(kAdpRemovalStep);
    if (!reply.bytes) return reply.error.isEmpty() ? NoReplyText() : reply.error;
    // Confirmation is judged on the raw reply text; an empty result means the entry was removed.
    // Only an unconfirmed reply is scanned for a message, with the return code as fallback.
    if (PostingDayRecord::RemovalConfirmed(QString::fromUtf8(*reply.bytes))) return {};
    scan(reply, QStringLiteral("PostWIP_"));
    const QString message = values_.Value(QStringLiteral("PostWIP_ErrorMessage")).trimmed();
    return message.isEmpty() ? QStringLiteral("the DMS answered return code %1")
                                   .arg(values_.Value(QStringLiteral("PostWIP_RtnCode")).trimmed())
                             : message;
}

void AdpExchange::ReplaceInRequest(const QString& search, const QString& replacement, const QString& fileName)
{
    const QString file = PostingFiles::Path(fileName);
    // An empty search text would match at every position and fill the file with the replacement.
    if (search.isEmpty() || !QFile::exists(file)) return;
    QList<QByteArray> lines = PostingFiles::Read(file).split('\n');
    // The first line is left as it is. Splitting and joining on \n alone keeps any \r and the
    // file's ending unchanged.
    for (int i = 1; i < lines.size(); ++i) {
        QString line = QString::fromUtf8(lines[i]);
        line.replace(search, replacement, Qt::CaseInsensitive);
        lines[i] = line.toUtf8();
    }
    PostingFiles::Write(file, lines.join('\n'));
}

QString AdpExchange::ReferenceOf(const QString& transId)
{
    // Takes the third field between asterisks: "A*B*C*D" gives "C", and an ID with fewer than
    // three fields gives an empty string.
    return transId.section(QLatin1Char('*'), 2, 2);
}
