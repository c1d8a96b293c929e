#pragma once

#include "host/exchange/HostRow.h"
#include "host/exchange/StandInControl.h"
#include "host/exchange/UnavailableHostLink.h"
#include "host/standin/HostStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TLogFile;
class DmsSocket;
namespace db {
class Database;
}

// A scripted answer of the stand-in host. A rule matches a request by message
// kind, transaction type, control number (each empty/-1 = any) and, with
// `nth` above 0, only the n-th request it matches. Rules are tried in the
// order they were added; the first that matches answers.
//
// Rules can also be written one per line into the file "StandInRules.txt" in
// the stand-in's folder (read at every session open and request; see HostStandIn), with
// the same fields:
//   rule kind=0 trans=REGT control=A0000001 nth=2 action=Overlay payload=TransStat=1R\nMsg1=TITLE ON HOLD
// `kind` is a number 0-5 or -1 (any), `action` one of RawText, Overlay,
// ErrorText, ResultCode, Silence, `result` a number; `payload=` takes the
// rest of the line, where "\n" stands for a line break and "\\" for "\".
struct StandInRule {
    enum Action {
        RawText,    // reply `payload` as it stands (result 1)
        Overlay,    // echo the request with the "Field=Value" lines of `payload` applied (result 1)
        ErrorText,  // result 2 with `payload` as the error text
        ResultCode, // result `result`: 1 the plain acceptance, 2 `payload` as error text, others no reply
        Silence,    // no reply at all: result `result` (3 unless set), length 0
    };
    int kind = -1;
    QString transType;
    QString control;
    int nth = 0;
    Action action = Overlay;
    QString payload;
    int result = 0;
};

// One request as the stand-in received it (its password masked).
struct StandInRequest {
    qint64 id = 0;
    QDateTime at;
    int kind = 0;
    QString transType;
    QString control;
    QString hostCode;
    QString messageType;
    QString request;
    QString reply;
    int result = 0;
};

// Faults the stand-in can be told to make (setFault); a value "" or "0" turns
// a fault off (SendResult: only ""; "0" forces result 0).
namespace standin_fault {
inline constexpr const char* OpenResult = "OpenResult";   // QelHostOpen returns this number
inline constexpr const char* SendResult = "SendResult";   // every send returns this number (no reply unless 1 or 2)
inline constexpr const char* NoPercent = "NoPercent";     // replies lose their closing "%" (and what follows)
inline constexpr const char* LengthDelta = "LengthDelta"; // the reported reply length is off by this much
inline constexpr const char* Overlong = "Overlong";       // the reply fills the whole buffer without NUL, length 5000
inline constexpr const char* GetterError = "GetterError"; // the identity and token getters raise errors
inline constexpr const char* TokenExpired = "TokenExpired"; // tokens and tickets are issued already expired
// GetRemoteFile returns this number and writes nothing (404, 500, ...).
inline constexpr const char* RemoteFileResult = "RemoteFileResult";
// GetRemoteFile writes only the first half of the file and still reports 200.
inline constexpr const char* RemoteFilePartial = "RemoteFilePartial";
// The password-change dialog: "cancel" (result 3), "fail" (result 4) or any
// other result number; without it the dialog takes the pending password
// (setPendingPasswordChange), or is cancelled when there is none.
inline constexpr const char* PasswordDialog = "PasswordDialog";
// The communication set-up raises HostLinkError with this text.
inline constexpr const char* ConfigurationError = "ConfigurationError";
// SendAcctTable/GetAcctTable of a tag return this number ("AcctTableResult_"
// + tag) with the error text "AcctTableError_" + tag, and keep nothing.
inline constexpr const char* AcctTableResult = "AcctTableResult_";
inline constexpr const char* AcctTableError = "AcctTableError_";
// GeneratePosting returns this number with the error text GeneratePostingError
// and writes nothing.
inline constexpr const char* GeneratePostingResult = "GeneratePostingResult";
inline constexpr const char* GeneratePostingError = "GeneratePostingError";
} // namespace standin_fault

// The store collection (HostStore records, keyed by tag) holding each
// company's accounting settings and posting template texts.
inline constexpr const char* kStandInAcctTables = "AcctTables";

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
// host behind it.
//
// Library side: authentication against configured users (passwords kept as
// salted hashes), the authenticated identity, tokens and tickets with a
// lifetime (kept as hashes, checked by checkToken/checkTicket), remote files,
// host messages, program-update notes, and a communication log in which
// passwords, tokens and tickets never appear.
//
// Sessions and identity: only users set up explicitly exist (addUser, the
// users file below, or `--demo-company` for the demonstration clerk); an empty
// host refuses every log-on. A successful PreAuthenticate gives the library a
// session token (kept as a hash in the state, its lifetime renewed by every
// use). QelHostOpen checks the application credential, that the user ID is
// the authenticated one and that the session token is valid (standin_open);
// every send checks the open session and its token (standin_send), then the
// host code (empty: result 2 "NO HOST ACCOUNT CODE"), the message type (only
// "T01"; otherwise result 2) and the request's state code (unknown: result 2).
//
// Remote side: the kind of a request is told by its state code as the host
// does (KindOfRequest). Scripted rules answer first, then a default answerer
// registered for the kind, else the plain acceptance that echoes the request
// (status "0R" for deals, "0" else; a document notice "DOCU" is answered "0"
// with its image count, see DocumentImageCountCollection). Every accepted deal (kind 0, not a
// recovery request "RCVR" or document notice "DOCU") answered by a rule or
// the plain acceptance is recorded in the host store: control, state (the
// second character of the reply status), reference, fees, inventory numbers,
// last request and answer. Every exchange is recorded in the request list.
//
// Files in the stand-in's folder, for testers and demonstrations:
// - "StandInRules.txt", read at every session open and before every request:
//   lines "rule ..." (see StandInRule), "fault Name=Value" (see
//   standin_fault) and "password-dialog cancel|fail|set NEWPASSWORD". Rules
//   and faults from the file replace those of its previous version when the
//   file changed, and go when the file is removed; rules added in code stay.
// - "StandInUsers.txt", read at every PreAuthenticate: one user a line,
//   "CMF;UserID;Password;UserName;Role;Code3;Region;Jurisdiction" (only the
//   first three are needed). Each user is set up, then its password in the
//   file is replaced by "*" so no password stays there in clear.
//
// Its state lives in its own small database in `folder`, so two program
// instances on one data root share one host. Every member function takes a
// process-wide lock (HostStore::stateMutex), so the stand-in may be called
// from worker threads (the imaging worker) as well as the GUI thread.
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
    // The role the host reports for the user (empty for an unknown user).
    QString roleOf(const QString& cmf, const QString& userId);
    bool hasUser(const QString& cmf, const QString& userId);
    // The application credential the host accepts at session open (default
    // "PLOVANMD", the shipped text 19003).
    void setAppCredential(const QString& credential);
    QString appCredential();
    // Lifetime of a session token without use (default 8 hours).
    void setSessionLifetime(int seconds);
    // Ends every session token (the host forgot them): the next open or send
    // of any station answers "expired".
    void endSessions();
    void addRule(const StandInRule& rule);
    void clearRules();
    void setFault(const QString& name, const QString& value);
    void clearFaults();
    QString fault(const QString& name);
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
    QString publishedFolder() const { return folder_ + QStringLiteral("/Published/"); }
    static QString HttpDate(const QDateTime& moment);
    // The fees the host keeps of an accepted deal, each under the deal field
    // that carries it: Fee3 the title fee, RegFee the registration (a
    // temporary tag's fee), TransferFee, LienFee, Fee2 the administrative
    // fee, Fee4 the surcharge, Fee5 the miscellaneous fee, Fee6 fees of no
    // kind, LocalTax the excise tax collected and EFTAmount the amount drawn.
    static const QStringList& DealFeeFields();
    // Keeps the fees of the accepted `answer` (cents, as the deal holds
    // them) in `deal` as money text ("135.00"); fields the answer leaves
    // empty are dropped.
    static void KeepDealFees(HostDealRecord& deal, const host::MemoryRow& answer);
    void setTokenLifetime(int seconds);
    void setTicketLifetime(int seconds);
    // The password QelHostUpdatePw sets (as if typed into its dialog); empty:
    // the user cancels.
    void setPendingPasswordChange(const QString& newPassword);
    void setUpdatePending(const QString& text, const QString& message);

    QList<StandInRequest> requests();
    void clearRequests();
    bool sessionOpen() const;
    QString folder() const { return folder_; }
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

    static constexpr const char* RulesFileName = "StandInRules.txt";
    static constexpr const char* UsersFileName = "StandInUsers.txt";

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
    QString GetFile(const QString& remoteAddress, const QString& localFile) override;
    QString GetFileDateTimeString(const QString& remoteAddress) override;
    QString UpdatePending() override;
    QString UpdateMessage() override;
    void UpdateComplete() override;

private:
    db::Database& db();
    void createTables();
    QString stateValue(const QString& name, const QString& def = QString());
    void setStateValue(const QString& name, const QString& value);
    int faultNumber(const char* name);
    void throwIfGetterFault();
    QString userValue(const char* column);
    void log(const QString& text);
    QString issue(const QString& kind, const QString& service, int lifetime);
    bool checkIssued(const QString& value, const QString& kind, const QString& service);
    // Builds the answer to one request: result, reply text.
    int answer(StandInExchange& exchange, QString& reply);
    void recordDeal(const StandInExchange& exchange, const QString& reply);
    void readRulesFile();
    // The end of the open session: its handler for each account it used.
    void endSession();
    void readUsersFile();
    bool sessionValid();
    // The hand-published file of a transfer-service address, or empty.
    QString publishedFile(const QString& remoteAddress) const;

    QString folder_;
    QByteArray secretKey_;
    db::Database* db_ = nullptr;
    std::unique_ptr<TLogFile> log_;
    bool open_ = false;
    QString authCmf_;
    QString authUser_;
    QString authPassword_; // in memory only, never stored or logged
    QString lastRefusal_;
    QString terminalId_;
    QString registryKey_;
    QString pendingPassword_;
    std::optional<QString> pendingFromFile_; // "password-dialog" of the rules file
    QString sessionToken_;                   // in memory only
    QString sessionId_;                      // the open session's own id
    QStringList sessionAccounts_;            // the accounts the open session sent for
    std::unique_ptr<HostStore> store_;
    std::unique_ptr<DmsSocket> dms_;
};
