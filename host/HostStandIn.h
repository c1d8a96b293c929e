#pragma once

#include "host/UnavailableHostLink.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

class TLogFile;
namespace db {
class Database;
}

// A scripted answer of the stand-in host. A rule matches a request by message
// kind, transaction type, control number (each empty/-1 = any) and, with
// `nth` above 0, only the n-th request it matches. Rules are tried in the
// order they were added; the first that matches answers.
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
} // namespace standin_fault

// The in-process stand-in of the host-communication library and of the remote
// host behind it.
//
// Library side: authentication against configured users (passwords kept as
// salted hashes), the authenticated identity, tokens and tickets with a
// lifetime (kept as hashes, checked by checkToken/checkTicket), remote files,
// host messages, program-update notes, and a communication log in which
// passwords, tokens and tickets never appear.
//
// Remote side: each request is read with the codec's field tables, its kind
// told from its header; scripted rules answer first; without one the request
// gets a plain acceptance that echoes it (status "0R" for deals, "0" else).
// Every request is recorded.
//
// Its state lives in its own small database in `folder`, so two program
// instances on one data root share one host.
class HostStandIn : public UnavailableHostLink {
public:
    explicit HostStandIn(const QString& folder);
    ~HostStandIn() override;

    // ---- set-up (tests, demonstrations) -------------------------------------
    void addUser(const QString& cmf, const QString& userId, const QString& password,
                 const QString& userName = QString(), const QString& role = QStringLiteral("YN"),
                 const QString& code3 = QString(), const QString& region = QStringLiteral("TEST"),
                 const QString& jurisdiction = QStringLiteral("MD"));
    void addRule(const StandInRule& rule);
    void clearRules();
    void setFault(const QString& name, const QString& value);
    void clearFaults();
    QString fault(const QString& name);
    void putRemoteFile(const QString& company, const QString& name, const QByteArray& content,
                       const QString& stamp = QString());
    void addHostMessage(const QString& text);
    void setTokenLifetime(int seconds);
    void setTicketLifetime(int seconds);
    // The password QelHostUpdatePw sets (as if typed into its dialog); empty:
    // the user cancels.
    void setPendingPasswordChange(const QString& newPassword) { pendingPassword_ = newPassword; }
    void setUpdatePending(const QString& text, const QString& message);

    QList<StandInRequest> requests();
    void clearRequests();
    bool sessionOpen() const { return open_; }
    QString folder() const { return folder_; }
    QString communicationLogPath() const;

    // For the web-service stand-in: whether a token or a ticket this host
    // issued is valid now.
    bool checkToken(const QString& token);
    bool checkTicket(const QString& ticket, const QString& serviceName);

    // The kind of a request, told from its header.
    static int KindOfRequest(const QString& request);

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
    QString GetCMF() override;
    QString GetJurisdiction() override;
    QString GetRegion() override;
    QString GetRole() override;
    QString GetUserName() override;
    QString GetCode3() override;
    QString GetCode4() override;
    QString PCID() override;
    void SetTerminalID(const QString& terminalId) override { terminalId_ = terminalId; }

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
    int answer(const QString& request, int kind, QString& reply);

    QString folder_;
    db::Database* db_ = nullptr;
    std::unique_ptr<TLogFile> log_;
    bool open_ = false;
    QString authCmf_;
    QString authUser_;
    QString authPassword_; // in memory only, never stored or logged
    QString terminalId_;
    QString registryKey_;
    QString pendingPassword_;
};
