#pragma once

#include "host/exchange/HostRow.h"
#include "host/exchange/StandInControl.h"
#include "host/exchange/UnavailableHostLink.h"
#include "host/standin/HostStore.h"
#include "host/standin/StandInFaults.h"
#include "host/standin/StandInIdentity.h"
#include "host/standin/StandInPosting.h"
#include "host/standin/StandInRecorder.h"
#include "host/standin/StandInRules.h"
#include "host/standin/StandInRulesFile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class DmsSocket;
class StandInFileService;
class StandInState;
namespace db {
class Database;
}

// Results of QelHostOpen besides 0 (open).
namespace standin_open {
inline constexpr quint8 BadCredential = 1;    // the application credential is not the one the host knows
inline constexpr quint8 NotAuthenticated = 2; // no user authenticated, or another user ID than the authenticated one
inline constexpr quint8 SessionExpired = 3;   // the authentication's session token expired or is unknown
} // namespace standin_open

// Results of QelHostSendRcv besides 1 (reply) and 2 (error text):
namespace standin_send {
inline constexpr quint8 NoSession = 3;      // no session is open: nothing was sent
inline constexpr quint8 SessionExpired = 4; // the session token expired or is unknown: log on again
inline constexpr quint8 Unanswerable = 5;   // the stand-in could not read or answer the request
} // namespace standin_send

// The store collection (HostStore records, keyed by control number) holding
// the number of document images the host has for a deal; the default answer
// to a document notice ("DOCU") is "0" with Msg2 "count: N successfull".
inline constexpr const char* DocumentImageCountCollection = "DocumentImageCount";

// One request as the remote side read it, handed to a default answerer.
struct StandInExchange {
    int kind = 0;        // the field table the request was read with
    QString account;     // the host code the library passed (upper case)
    QString session;     // the session the request came in (unique per open)
    QString messageType; // "T01"
    QString request;     // the request text
    host::MemoryRow row; // the request read into every field of its table
};

// A default answer for requests of one kind (registered with
// HostStandIn::setDefaultAnswerer): sets `reply` and returns the result
// (1 reply, 2 error text, others no reply), or std::nullopt to leave the
// request to the plain acceptance. An answerer keeps its own records in the
// store; the stand-in records deals only for its own answers.
using StandInAnswerer = std::function<std::optional<int>(StandInExchange& exchange, HostStore& store,
                                                        QString& reply)>;

// Called when a session that sent requests for `account` closes (registered
// with HostStandIn::setSessionEndHandler): what the host holds only for the
// length of a session is given back there.
using StandInSessionEnd = std::function<void(HostStore& store, const QString& account, const QString& session)>;

// The in-process stand-in of the host-communication library and of the remote
// host behind it, made of the units it delegates to: StandInIdentity (users,
// authentication, tokens, tickets and session tokens, the users file),
// StandInRules and StandInRulesFile (scripted answers), StandInFaults,
// StandInFileService (remote files), StandInPosting (accounting tables and
// posting), StandInRecorder (the request list and the deals seen) and the
// HostStore of the remote side's records. Here: the session and the remote
// side's answer.
//
// QelHostOpen checks the application credential, that the user ID is the
// authenticated one and that the session token is valid (standin_open);
// every send checks the open session and its token (standin_send), then the
// host code (empty: result 2 "NO HOST ACCOUNT CODE"), the message type (only
// "T01"; otherwise result 2) and the request's state code (unknown: result 2).
//
// Remote side: the kind of a request is told by its state code as the host
// does (KindOfRequest). Scripted rules answer first, then a default answerer
// registered for the kind, else the plain acceptance that echoes the request
// (status "0R" for deals, "0" else; a document notice "DOCU" is answered "0"
// with its image count, see DocumentImageCountCollection). Every accepted deal
// (kind 0) answered by a rule or the plain acceptance is recorded
// (StandInRecorder::recordDeal); every exchange is recorded in the request
// list.
//
// Its state lives in its own small database in `folder` (StandInState), so
// two program instances on one data root share one host. Every member
// function takes a process-wide lock (HostStore::stateMutex), so the stand-in
// may be called from worker threads (the imaging worker) as well as the GUI
// thread.
class HostStandIn : public UnavailableHostLink, public StandInControl {
public:
    // `secretKey` (32 bytes) seals the password columns of the accounting
    // tables the host keeps; empty: the station's key from the settings
    // (SecretCipher::Key), read when a table is sent or fetched.
    explicit HostStandIn(const QString& folder, const QByteArray& secretKey = QByteArray());
    ~HostStandIn() override;

    // ---- set-up (tests, demonstrations) -------------------------------------
    void addUser(const QString& cmf, const QString& userId, const QString& password,
                 const QString& userName = QString(), const QString& role = QStringLiteral("YN"),
                 const QString& code3 = QString(), const QString& region = QStringLiteral("TEST"),
                 const QString& jurisdiction = QStringLiteral("MD"));
    // Sets the user up unless it exists; an existing user keeps its password
    // (changed since, perhaps) and gets `role`.
    void ensureUser(const QString& cmf, const QString& userId, const QString& password,
                    const QString& userName = QString(), const QString& role = QStringLiteral("YN"));
    // The two clerks every company the stand-in serves starts with (password
    // "DEMO123", changeable like any): CLERK with the full title-and-
    // registration role "YY", TEMPTAG with the temporary-tag role "YN".
    void ensureCompanyClerks(const QString& cmf) override;
    void loadDemonstrationRecords(const QString& cmf, const QString& appDir) override;
    bool hasUser(const QString& cmf, const QString& userId);
    // Lifetime of a session token without use (default 8 hours).
    void setSessionLifetime(int seconds);
    // Ends every session token (the host forgot them): the next open or send
    // of any station answers "expired".
    void endSessions();
    void addRule(const StandInRule& rule);
    void clearRules();
    void setFault(const QString& name, const QString& value);
    void clearFaults();
    void putRemoteFile(const QString& company, const QString& name, const QByteArray& content,
                       const QString& stamp = QString());
    void addHostMessage(const QString& text);
    // Publishes a file of the transfer service under `address` with its time
    // stamp as an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT").
    void publishFile(const QString& address, const QByteArray& content, const QDateTime& stamp);
    // The folder of files published by hand: an address under the stand-in's
    // transfer folder ("standin://updates/<region>/<name>") that was not
    // published otherwise is answered from <folder>/Published/<name>, stamped
    // with the file's modification time.
    QString publishedFolder() const;
    static QString HttpDate(const QDateTime& moment);
    // Lifetime of a token (default 30 minutes).
    void setTokenLifetime(int seconds);
    // The password QelHostUpdatePw sets (as if typed into its dialog); empty:
    // the user cancels.
    void setPendingPasswordChange(const QString& newPassword);
    void setUpdatePending(const QString& text, const QString& message);

    QList<StandInRequest> requests();
    void clearRequests();
    bool sessionOpen() const;
    QString folder() const;
    QString communicationLogPath() const;

    // For the web-service stand-in: whether a token or a ticket this host
    // issued is valid now.
    bool checkToken(const QString& token) override;
    bool checkTicket(const QString& ticket, const QString& serviceName) override;
    QList<InventoryChange> inventoryChanges(const QString& account, const QDate& from, const QDate& to) override;
    void recordReceivedStock(const QString& account, const QString& tagCode, const QString& first, int count,
                             const QString& terminal) override;

    // The kind of a request, told by its state code (header field 1) as the
    // host does: "MD01" deals, corrections, notices and recovery requests (0),
    // "MD02" inquiries (1; 2 when the transaction type is "NINQ"), "MD04" the
    // recovery list (3), "MD07" inventory messages (5). -1 for any other code.
    static int KindOfRequest(const QString& request);

    // The host-side records (deals seen, pools, records).
    HostStore& store() { return *store_; }
    // Registers the default answer for a kind (nullptr removes it). Process-wide.
    static void setDefaultAnswerer(int kind, StandInAnswerer answerer);
    // Registers the handler of a session's end (nullptr removes it).
    // Process-wide; called once per account the session sent for, also when
    // the stand-in goes away with its session open.
    static void setSessionEndHandler(StandInSessionEnd handler);

    static constexpr const char* RulesFileName = StandInRulesFile::FileName;
    static constexpr const char* UsersFileName = StandInIdentity::UsersFileName;

    // ---- HostLink ---------------------------------------------------------------
    quint8 QelHostOpen(quint8 mode, const QString& userId, const QString& appCredential) override;
    quint8 QelHostSendRcv(QByteArray& buffer, quint16& length, const QString& hostCode,
                          const QString& messageType) override;
    void QelHostClose() override;
    bool MessagePending() override;
    void ViewMsg() override;
    void ViewLog() override;
    void Configuration() override;
    void QelAuthPref() override;
    bool IsAuthPrefExist() override;

    bool PreAuthenticate(const QString& cmf, const QString& userId, const QString& password,
                         const QString& appCredential, const QString& registryKey, const QString& extra1,
                         const QString& extra2, const QString& extra3) override;
    QString GetLastPassword() override;
    QString GetLastRefusal() override;
    QString GetCMF() override;
    QString GetJurisdiction() override;
    QString GetRegion() override;
    QString GetRole() override;
    QString GetUserName() override;
    QString GetCode3() override;
    QString GetCode4() override;
    QString PCID() override;
    void SetTerminalID(const QString& terminalId) override;

    QString GetToken(const QString& cmf, const QString& appCredential, const QString& userId) override;
    QString GetTicket(const QString& serviceName) override;
    void ClearToken() override;

    bool GetUseProxyServer() override;
    int GetProxyPort() override;
    QString GetProxyServer() override;
    QString GetProxyUser() override;
    QString GetProxyPassword() override;

    quint8 QelHostUpdatePw(const QString& companyCode, const QString& appCredential, const QString& userId) override;
    void Initialize(const QString& registryKey, const QString& extra1, const QString& extra2) override;
    bool QelResetPassword(const QString& mode, const QString& cmf, const QString& userId, const QString& extra,
                          const QString& appCredential, const QString& registryKey, const QString& extra1,
                          const QString& extra2, const QString& extra3, QString& message) override;

    int GetRemoteFile(const QString& companyCode, const QString& remoteName, const QString& localPath) override;
    int SendAcctTable(const QString& companyCode, const QString& tag, const QString& file,
                      QString& errorText) override;
    int GetAcctTable(const QString& companyCode, const QString& tag, const QString& file,
                     QString& errorText) override;
    // The day's posting requests from the kept templates and the accepted
    // deals of that day (PostingGenerator).
    int GeneratePosting(const QString& companyCode, const QString& date, const QString& system,
                        const QString& userValidationFile, const QString& headerFile, const QString& detailFile,
                        const QString& documentFile, const QString& commitFile, const QString& errorFile,
                        QString& errorText) override;
    // The dealer-system connection: real TCP (DmsSocket), blocking the caller.
    bool SocketOpen(const QString& ipAddress, const QString& port) override;
    bool SocketWriteFromFileDelim(const QString& file, const QString& delimiter) override;
    bool SocketReadUntilToFileDelim(const QString& file, const QString& delimiter, int timeoutSeconds,
                                    const QString& delimiter2) override;
    void SocketClose() override;
    void SocketAbort() override;
    QString GetFile(const QString& remoteAddress, const QString& localFile) override;
    QString GetFileDateTimeString(const QString& remoteAddress) override;
    QString UpdatePending() override;
    QString UpdateMessage() override;
    void UpdateComplete() override;

private:
    // Builds the answer to one request: result, reply text.
    int answer(StandInExchange& exchange, QString& reply);
    // The answer of a scripted rule.
    int ruleAnswer(const StandInRule& rule, StandInExchange& exchange, QString& reply);
    // The checks of a send before its answer: 0 when the request may be
    // answered, else the result (with `reply` for result 2).
    int refusal(const StandInExchange& exchange, const QString& stateCode, QString& reply);
    // The end of the open session: its handler for each account it used.
    void endSession();

    std::unique_ptr<StandInState> state_;
    std::unique_ptr<HostStore> store_;
    std::unique_ptr<StandInFaults> faults_;
    std::unique_ptr<StandInRules> rules_;
    std::unique_ptr<StandInIdentity> identity_;
    std::unique_ptr<StandInFileService> files_;
    std::unique_ptr<StandInPosting> posting_;
    std::unique_ptr<StandInRecorder> recorder_;
    std::unique_ptr<DmsSocket> dms_;
    bool open_ = false;
    QString sessionId_;           // the open session's own id
    QStringList sessionAccounts_; // the accounts the open session sent for
};
