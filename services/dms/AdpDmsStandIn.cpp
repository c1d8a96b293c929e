/*
 * Serves one TCP connection at a time on a worker thread, cuts the incoming bytes at the
 * delimiter, parses each piece as XML and answers it by its root element. The thread owns the
 * socket, while answer() builds the reply and hands back the scripted fault, so some faults shape
 * the text and others are played out on the connection. Setters, getters and answer() meet in one
 * State under mutex_, so a script change counts from the next request on. A journal entry is
 * followed from header to detail to removal by its transaction id, held in plain string lists.
 */
#include "services/dms/AdpDmsStandIn.h"

#include "platform/TcpConnection.h"

#include <QDateTime>
#include <QFile>
#include <QSemaphore>
#include <QThread>
#include <QXmlStreamReader>

// Script and record in one object, reached from the worker thread and from callers, so every
// access holds mutex_. Reset() replaces it as a whole, which makes the initial values here the
// state after a reset as well.
struct AdpDmsStandIn::State {
    // Indexed by int(Step). Zero-filling gives Fault::None, the first enumerator.
    Fault faults[StepCount] = {};
    QString userError;
    QString userName = QStringLiteral("DMSUSER"); // the name a valid user is answered with
    // A flag of its own, because a scripted header may consist of empty strings only and must
    // still replace the default answer.
    bool headerScripted = false;
    QString rtnCode, errorCode, errorMessage, sendline, transId;
    // Serves two steps: a non-empty list makes the detail fail, and the error request then reads
    // out the same messages.
    QStringList detailErrors;
    QList<QByteArray> received;
    QStringList removed;
    QStringList kept;
    QStringList validations; // entries opened by a header of the option "V": validated, never booked
    int nextEntry = 1;
    QString logFile;
};

namespace {

constexpr char kDelimiter = '\x03';

// Escapes quotation marks as well as angle brackets and ampersands, so the result fits attribute
// values and element text alike.
QByteArray esc(const QString& s)
{
    return s.toHtmlEscaped().toUtf8();
}

struct Request {
    QString root;
    QString transId;
    QString option; // the header's posting option ("V": validation only)
    QString sourceCo, referNo;
    qint64 debit = 0, credit = 0;
};

// Reads what it can: a parse error ends the loop and leaves the fields filled so far. Bytes
// without any element give an empty root, which answer() treats as an unknown request.
Request readRequest(const QByteArray& bytes)
{
    Request r;
    QXmlStreamReader xml(bytes);
    QString current;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            current = xml.name().toString();
            // Only the first element supplies the root name and its attributes. An empty root
            // marks that none has been seen yet.
            if (r.root.isEmpty()) {
                r.root = current;
                r.transId = xml.attributes().value("TransID").toString();
                r.option = xml.attributes().value("Option").toString().trimmed();
            }
            if (current == "Line") {
                // The sign chooses the side and is kept, so the credit total is zero or negative.
                // Lines of 1500 and -1500 give debit 1500 and credit -1500. An absent or
                // non-numeric amount counts as 0.
                const qint64 amount = xml.attributes().value("Amount").toLongLong();
                (amount < 0 ? r.credit : r.debit) += amount;
            }
            break;
        case QXmlStreamReader::EndElement:
            // Without this, the white space after a closing tag would count as text of the element
            // just ended and overwrite its value with an empty string.
            current.clear();
            break;
        case QXmlStreamReader::Characters:
            if (current == "SourceCo") r.sourceCo = xml.text().toString().trimmed();
            if (current == "ReferNo") r.referNo = xml.text().toString().trimmed();
            break;
        default:
            break;
        }
    }
    return r;
}

// Appends one line to the log (opened and closed for each line, so a reader
// sees every request the moment it was answered).
void appendLog(const QString& file, const QString& line)
{
    // Logging never affects the answer: without a path, or when the file cannot be opened, the
    // line is dropped.
    if (file.isEmpty()) return;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    out.write((QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz ") + line + '\n').toUtf8());
}

// The answer of a step told to refuse.
QByteArray refusal(AdpDmsStandIn::Step step, const QString& transId)
{
    // Each step has its own reply form, so the refusal must match the request. The detail's
    // refusal carries just a return code, its messages being asked for with a separate error
    // request.
    switch (step) {
    case AdpDmsStandIn::Step::User:
        return "<UserID>\n  <RetVal>1</RetVal>\n  <ErrorText>User refused</ErrorText>\n  <UserName></UserName>\n"
               "</UserID>\n";
    case AdpDmsStandIn::Step::Start:
        return "<StartWIP RtnCode=\"1\" ErrorCode=\"1\" TransID=\"\">\n  <ErrorMessage>Journal entry header "
               "refused</ErrorMessage>\n  <Sendline></Sendline>\n</StartWIP>\n";
    case AdpDmsStandIn::Step::Detail:
        return "<TransWIP>\n  <RtnCode>1</RtnCode>\n</TransWIP>\n";
    case AdpDmsStandIn::Step::Error:
        return "<ErrWIP>\n  <ErrCnt>1</ErrCnt>\n  <ErrMsg>Journal entry " + esc(transId) +
               " refused</ErrMsg>\n</ErrWIP>\n";
    case AdpDmsStandIn::Step::Commit:
        return "<PostWIP RtnCode=\"1\" ErrorMessage=\"Journal entry " + esc(transId) + " cannot be removed\"/>\n";
    }
    return {};
}

QString money(qint64 cents)
{
    // The sign is written apart from the digits, since -5 / 100 is 0 and would lose it: -5 gives
    // "-0.05" and -1500 gives "-15.00".
    const qint64 v = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3").arg(cents < 0 ? "-" : "").arg(v / 100).arg(v % 100, 2, 10, QChar('0'));
}

} // namespace

AdpDmsStandIn::AdpDmsStandIn(quint16 port) : state_(std::make_unique<State>())
{
    // Holds the constructor until the thread has tried to listen, so port() and listening() are
    // final when it returns. Both locals are captured by reference and must not be used by the
    // thread after the release.
    QSemaphore started;
    std::atomic<quint16> bound{0};
    thread_.reset(QThread::create([this, port, &started, &bound] {
        plat::TcpListener server;
        if (server.listen(port)) bound = server.port();
        started.release();
        // Asks the server rather than `bound`, which may be gone by now. Without a port the thread
        // ends here and port_ stays 0.
        if (!server.port()) return;
        while (!stop_) {
            // The short time limits here and in readSome bring the loops back to stop_, so the
            // destructor does not wait for a client to act.
            plat::TcpConnection socket = server.accept(50);
            // One buffer per connection: an unfinished request is discarded with its connection
            // and cannot run into the next one.
            QByteArray buffer;
            while (!stop_ && socket.isOpen()) {
                const auto read = socket.readSome(buffer, 50);
                if (read == plat::TcpConnection::Read::Closed) break;
                if (read == plat::TcpConnection::Read::TimedOut) continue;
                qsizetype end;
                // A read may bring several requests or part of one. With "A", byte 3 and "B" in
                // the buffer, A is answered and B waits for its delimiter.
                while ((end = buffer.indexOf(kDelimiter)) >= 0) {
                    const QByteArray request = buffer.left(end);
                    buffer.remove(0, end + 1);
                    Fault fault = Fault::None;
                    const QByteArray reply = answer(request, fault);
                    // By now answer() has already recorded the request and done the step's work.
                    // Closing also ends the outer loop, so further requests in the buffer are
                    // lost.
                    if (fault == Fault::Drop) {
                        socket.close();
                        break;
                    }
                    if (fault == Fault::Silence) continue;
                    socket.writeAll(fault == Fault::NoDelimiter ? reply : reply + kDelimiter, 2000);
                }
            }
        }
    }));
    thread_->start();
    started.acquire();
    port_ = bound;
}

AdpDmsStandIn::~AdpDmsStandIn()
{
    // The flag must be set before the wait, or the thread would never leave its loops. The wait
    // must end before the members go, because the thread uses them through `this`.
    stop_ = true;
    thread_->wait();
}

void AdpDmsStandIn::SetFault(Step step, Fault fault)
{
    std::lock_guard lock(mutex_);
    // Stays in force for every later request of this step until it is set again or Reset() is
    // called.
    state_->faults[int(step)] = fault;
}

void AdpDmsStandIn::SetUserError(const QString& errorText)
{
    std::lock_guard lock(mutex_);
    state_->userError = errorText;
}

void AdpDmsStandIn::SetHeaderReply(const QString& rtnCode, const QString& errorCode, const QString& errorMessage,
                                   const QString& sendline, const QString& transId)
{
    std::lock_guard lock(mutex_);
    state_->headerScripted = true;
    state_->rtnCode = rtnCode;
    state_->errorCode = errorCode;
    state_->errorMessage = errorMessage;
    state_->sendline = sendline;
    state_->transId = transId;
}

void AdpDmsStandIn::SetDetailErrors(const QStringList& messages)
{
    std::lock_guard lock(mutex_);
    state_->detailErrors = messages;
}

void AdpDmsStandIn::Reset()
{
    std::lock_guard lock(mutex_);
    // The assignment below clears everything, so the log path is carried across it. Entry numbers
    // start at 1 again.
    const QString logFile = state_->logFile;
    *state_ = State();
    state_->logFile = logFile;
}

void AdpDmsStandIn::SetLogFile(const QString& path)
{
    std::lock_guard lock(mutex_);
    state_->logFile = path;
}

QList<QByteArray> AdpDmsStandIn::Received() const
{
    // The getters return copies made under the lock, so the caller's list does not change while
    // the thread goes on answering.
    std::lock_guard lock(mutex_);
    return state_->received;
}

QStringList AdpDmsStandIn::Removed() const
{
    std::lock_guard lock(mutex_);
    return state_->removed;
}

QStringList AdpDmsStandIn::Kept() const
{
    std::lock_guard lock(mutex_);
    return state_->kept;
}

QByteArray AdpDmsStandIn::answer(const QByteArray& bytes, Fault& fault)
{
    // Held for the whole answer, so one request sees one consistent script. The mutex is not
    // recursive: nothing called from here may use the public methods that lock it.
    std::lock_guard lock(mutex_);
    State& s = *state_;
    // Recorded before parsing, so unknown and refused requests are in the list too.
    s.received << bytes;
    const Request r = readRequest(bytes);
    Step step;
    if (r.root == "UserID") step = Step::User;
    else if (r.root == "StartWIP") step = Step::Start;
    else if (r.root == "TransWIP") step = Step::Detail;
    else if (r.root == "ErrWIP") step = Step::Error;
    else if (r.root == "PostWIP") step = Step::Commit;
    else {
        appendLog(s.logFile, QStringLiteral("unknown request <%1> answered with an error").arg(r.root));
        return "<Error>Unknown request</Error>";
    }
    // Handed to the caller, which acts on Silence, NoDelimiter and Drop. Those three pass the
    // checks below and let the step do its work.
    fault = s.faults[int(step)];
    // In the order of Fault, by which it is indexed. A new fault needs its text at the same place.
    static const char* const faultNames[] = {"",
                                             "no answer",
                                             "an answer without its delimiter",
                                             "an empty answer",
                                             "the connection dropped",
                                             "an answer that is not XML",
                                             "refused"};
    const auto logged = [&](const QString& what) {
        appendLog(s.logFile, fault == Fault::None ? what : what + QStringLiteral(": ") + faultNames[int(fault)]);
    };
    // The caller still adds the delimiter, so the client receives that single byte. This fault,
    // Malformed and Refuse return before the switch and leave entries and counters untouched.
    if (fault == Fault::EmptyBody) {
        logged(QStringLiteral("request <%1>").arg(r.root));
        return {};
    }
    if (fault == Fault::Malformed) {
        logged(QStringLiteral("request <%1>").arg(r.root));
        return "<StartWIP RtnCode=\"0\"><unclosed>";
    }
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (fault == Fault::Refuse) {
        logged(QStringLiteral("request <%1>%2").arg(r.root, r.transId.isEmpty() ? QString() : " of " + r.transId));
        return decl + refusal(step, r.transId);
    }
    switch (step) {
    case Step::User:
        logged(s.userError.isEmpty() ? QStringLiteral("user validation: valid")
                                     : QStringLiteral("user validation: refused (%1)").arg(s.userError));
        return decl + "<UserID>\n  <RetVal>" + (s.userError.isEmpty() ? "0" : "1") + "</RetVal>\n  <ErrorText>" +
               esc(s.userError) + "</ErrorText>\n  <UserName>" + esc(s.userError.isEmpty() ? s.userName : QString()) +
               "</UserName>\n</UserID>\n";
    case Step::Start: {
        QString rtn = "0", code = "0", message, sendline;
        // Company, six-digit running number and reference: the first header without company or
        // reference gets "1*000001*JE". The number advances even when a scripted reply replaces
        // the id.
        QString transId = QStringLiteral("%1*%2*%3")
                              .arg(r.sourceCo.isEmpty() ? QStringLiteral("1") : r.sourceCo)
                              .arg(s.nextEntry++, 6, 10, QChar('0'))
                              .arg(r.referNo.isEmpty() ? QStringLiteral("JE") : r.referNo);
        if (s.headerScripted) {
            rtn = s.rtnCode;
            code = s.errorCode;
            message = s.errorMessage;
            sendline = s.sendline;
            transId = s.transId;
        }
        // An entry counts as opened only if all four values say so. A scripted reply with code 0
        // but a message is logged as refused.
        const bool opened = rtn == "0" && code == "0" && message.isEmpty() && !transId.isEmpty();
        if (opened && r.option == QLatin1String("V")) s.validations << transId;
        logged(QStringLiteral("journal entry header, reference %1: %2")
                   .arg(r.referNo, opened ? QStringLiteral("entry %1 opened%2")
                                                .arg(transId, r.option == QLatin1String("V")
                                                                  ? QStringLiteral(" for validation")
                                                                  : QString())
                                          : QStringLiteral("refused")));
        return decl + "<StartWIP RtnCode=\"" + esc(rtn) + "\" ErrorCode=\"" + esc(code) + "\" TransID=\"" +
               esc(transId) + "\">\n  <ErrorMessage>" + esc(message) + "</ErrorMessage>\n  <Sendline>" +
               esc(sendline) + "</Sendline>\n</StartWIP>\n";
    }
    case Step::Detail: {
        const bool errors = !s.detailErrors.isEmpty();
        // The detail request does not repeat the option, so the id remembered from the header
        // decides whether it is booked.
        const bool validation = s.validations.contains(r.transId);
        // Adds for instance "1*000001*JE=1500". A detail sent twice leaves two entries under one
        // id.
        if (!errors && !validation) s.kept << r.transId + "=" + QString::number(r.debit);
        logged(QStringLiteral("journal entry detail of %1: debit %2, credit %3: %4")
                   .arg(r.transId, money(r.debit), money(r.credit),
                        errors       ? QStringLiteral("refused with %1 error(s)").arg(s.detailErrors.size())
                        : validation ? QStringLiteral("validated, not booked")
                                     : QStringLiteral("booked")));
        return decl + "<TransWIP>\n  <RtnCode>" + (errors ? "1" : "0") + "</RtnCode>\n  <CreditAmt>" +
               QByteArray::number(r.credit) + "</CreditAmt>\n  <DebitAmt>" + QByteArray::number(r.debit) +
               "</DebitAmt>\n</TransWIP>\n";
    }
    case Step::Error: {
        logged(QStringLiteral("error messages of %1").arg(r.transId));
        QByteArray body = decl + "<ErrWIP>\n  <ErrCnt>" + QByteArray::number(s.detailErrors.size()) + "</ErrCnt>\n";
        for (const QString& m : s.detailErrors) body += "  <ErrMsg>" + esc(m) + "</ErrMsg>\n";
        return body + "</ErrWIP>\n";
    }
    case Step::Commit: {
        // Records the request whether or not anything was booked, so Removed() can name ids that
        // Kept() never held.
        s.removed << r.transId;
        const qsizetype before = s.kept.size();
        // Compares the part before the first "=", the id, and takes out every entry that bears it.
        s.kept.removeIf([&r](const QString& k) { return k.section('=', 0, 0) == r.transId; });
        logged(QStringLiteral("removal of %1: %2")
                   .arg(r.transId, s.kept.size() < before ? QStringLiteral("removed")
                                                          : QStringLiteral("nothing booked, nothing to remove")));
        return decl + "<PostWIP RtnCode=\"0\"/>\n";
    }
    }
    return {};
}
