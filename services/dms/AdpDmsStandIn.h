#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

class QThread;

// A stand-in of an ADP dealer-management system on 127.0.0.1: a plain TCP
// server on a thread of its own that reads requests up to the delimiter byte 3
// and answers the five posting requests (user validation <UserID>, journal
// entry header <StartWIP>, detail <TransWIP>, error messages <ErrWIP>,
// removal <PostWIP>) with replies ended by the same byte. Each step can be
// told to fail in the ways a real system does; a step that does not answer
// (Silence, NoDelimiter) has done its work all the same, as a dealer system
// whose answer is lost. An entry opened by a header of the posting option
// "V" is validated by its detail and never booked. Every method is
// thread-safe.
// What it received and what it did goes, one line per request, to its log
// file when one is set: the record of what reached the dealer system.
class AdpDmsStandIn {
public:
    enum class Step { User, Start, Detail, Error, Commit };
    static constexpr int StepCount = 5;
    enum class Fault {
        None,
        Silence,     // read the request, answer nothing
        NoDelimiter, // answer without the closing delimiter
        EmptyBody,   // answer only the delimiter
        Drop,        // close the connection at once
        Malformed,   // answer text that is not well-formed XML
        Refuse,      // answer a refusal: return code 1 and an error message (nothing booked or removed)
    };

    // Listens on `port` (0: any free port). listening() tells whether it could.
    explicit AdpDmsStandIn(quint16 port = 0);
    ~AdpDmsStandIn();
    AdpDmsStandIn(const AdpDmsStandIn&) = delete;
    AdpDmsStandIn& operator=(const AdpDmsStandIn&) = delete;

    bool listening() const { return port_ != 0; }
    quint16 port() const { return port_; }

    // ---- scripting -------------------------------------------------------------
    void SetFault(Step step, Fault fault);
    // The validation answers this error text (empty: the user is valid).
    void SetUserError(const QString& errorText);
    // The header is answered with these values instead of an acceptance
    // (transId empty: none is returned).
    void SetHeaderReply(const QString& rtnCode, const QString& errorCode, const QString& errorMessage,
                        const QString& sendline, const QString& transId);
    // The detail is answered with a non-zero return code and these messages
    // (empty: the detail is accepted).
    void SetDetailErrors(const QStringList& messages);
    // Forgets the script and what was received.
    void Reset();
    // The file each request is logged to from now on (empty: none). A line
    // names the request, its journal entry and amounts, and the answer.
    void SetLogFile(const QString& path);

    // ---- what happened ---------------------------------------------------------------
    // The requests as received (without the delimiter), oldest first.
    QList<QByteArray> Received() const;
    // Transaction ids removed by a <PostWIP> request.
    QStringList Removed() const;
    // Journal entries kept (booked and not removed since), as "transaction
    // id=debit total (cents)".
    QStringList Kept() const;

private:
    struct State;
    QByteArray answer(const QByteArray& request, Fault& fault);

    std::unique_ptr<State> state_;
    mutable std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<QThread> thread_;
    quint16 port_ = 0;
};
