#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

// The maker's host-communication library as the program sees it: a narrow,
// synchronous interface. Which implementation runs is a setting (HostLinkSettings);
// the default is the in-process stand-in of the library and the remote host.
//
// Texts crossing the library are short (at most 255 characters) unless noted.
// A getter may raise HostLinkError; the callers that must (the credential cache,
// the web-service parameter objects) read that as an empty value.
//
// The free functions VorcomXxx() in host/exchange/Vorcom32.h call the installed link
// with the library's own names.

// An error the library raises (a getter that fails, a dialog that fails).
class HostLinkError : public std::runtime_error {
public:
    explicit HostLinkError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Size of the buffer a request travels in and its reply comes back in.
inline constexpr int HostBufferSize = 4096;

class HostLink {
public:
    virtual ~HostLink() = default;

    // ---- host session --------------------------------------------------------
    // 0 = the session is open; anything else: not open.
    virtual quint8 QelHostOpen(quint8 mode, const QString& userId, const QString& appCredential) = 0;
    // Sends the first `length` bytes of `buffer` (HostBufferSize bytes) and
    // returns the reply in the same buffer with its length in `length`.
    // 1 = a reply is there, 2 = an error text is there; 3, 4, 5 and others: no
    // reply. The buffer keeps its size.
    virtual quint8 QelHostSendRcv(QByteArray& buffer, quint16& length, const QString& hostCode,
                                  const QString& messageType) = 0;
    virtual void QelHostClose() = 0;
    // True when host messages wait for the user.
    virtual bool MessagePending() = 0;

    // ---- the library's own dialogs ----------------------------------------------
    virtual void ViewMsg() = 0;       // shows the waiting host messages
    virtual void ViewLog() = 0;       // shows the communication log
    virtual void Configuration() = 0; // communication set-up; may raise HostLinkError
    virtual void QelAuthPref() = 0;   // registers a verification method
    virtual bool IsAuthPrefExist() = 0;

    // ---- authentication and the authenticated identity ----------------------------
    virtual bool PreAuthenticate(const QString& cmf, const QString& userId, const QString& password,
                                 const QString& appCredential, const QString& registryKey, const QString& extra1,
                                 const QString& extra2, const QString& extra3) = 0;
    virtual QString GetLastPassword() = 0; // the password in force after authentication
    // Why the last PreAuthenticate was refused, in the host's words; empty
    // after an accepted one.
    virtual QString GetLastRefusal() = 0;
    virtual QString GetCMF() = 0;
    virtual QString GetJurisdiction() = 0;
    virtual QString GetRegion() = 0; // "PROD" in production
    virtual QString GetRole() = 0;
    virtual QString GetUserName() = 0;
    virtual QString GetCode3() = 0; // the account's CMF type; empty = "Dealer"
    virtual QString GetCode4() = 0;
    virtual QString PCID() = 0; // the workstation's security code
    virtual void SetTerminalID(const QString& terminalId) = 0;

    // ---- tokens and tickets ---------------------------------------------------------
    virtual QString GetToken(const QString& cmf, const QString& appCredential, const QString& userId) = 0;
    virtual QString GetTicket(const QString& serviceName) = 0; // "POLK", "NMVTIS"
    virtual void ClearToken() = 0;

    // ---- proxy settings of the web services -------------------------------------------
    virtual bool GetUseProxyServer() = 0;
    virtual int GetProxyPort() = 0;
    virtual QString GetProxyServer() = 0;
    virtual QString GetProxyUser() = 0;
    virtual QString GetProxyPassword() = 0;

    // ---- passwords ----------------------------------------------------------------------
    // 0 done, 3 aborted by the user, 4 failed.
    virtual quint8 QelHostUpdatePw(const QString& companyCode, const QString& appCredential,
                                   const QString& userId) = 0;
    virtual void Initialize(const QString& registryKey, const QString& extra1, const QString& extra2) = 0;
    // mode "P" (by support) or "A" (by authorisation code); the library runs the
    // whole reset; `message` receives its closing text.
    virtual bool QelResetPassword(const QString& mode, const QString& cmf, const QString& userId,
                                  const QString& extra, const QString& appCredential, const QString& registryKey,
                                  const QString& extra1, const QString& extra2, const QString& extra3,
                                  QString& message) = 0;

    // ---- remote files and program updates -------------------------------------------------
    // 200 = the file the host keeps for the company was written to localPath.
    virtual int GetRemoteFile(const QString& companyCode, const QString& remoteName, const QString& localPath) = 0;
    // The local file written; empty when nothing was fetched.
    virtual QString GetFile(const QString& remoteAddress, const QString& localFile) = 0;
    // The remote file's date and time as text; empty when unknown.
    virtual QString GetFileDateTimeString(const QString& remoteAddress) = 0;
    virtual QString UpdatePending() = 0; // non-empty when a program update waits
    virtual QString UpdateMessage() = 0; // text of the last applied update
    virtual void UpdateComplete() = 0;

    // ---- accounting interface ------------------------------------------------------------
    // 0 or less: success; 1 processing error, 2 and 3 application errors (errorText set).
    virtual int SendAcctTable(const QString& companyCode, const QString& tag, const QString& file,
                              QString& errorText) = 0;
    virtual int GetAcctTable(const QString& companyCode, const QString& tag, const QString& file,
                             QString& errorText) = 0;
    // 0 or less: the request files are in place; 1, 2, 3 errors with errorText.
    virtual int GeneratePosting(const QString& companyCode, const QString& date, const QString& system,
                                const QString& userValidationFile, const QString& headerFile,
                                const QString& detailFile, const QString& documentFile, const QString& commitFile,
                                const QString& errorFile, QString& errorText) = 0;
    virtual bool SocketOpen(const QString& ipAddress, const QString& port) = 0;
    virtual bool SocketWriteFromFileDelim(const QString& file, const QString& delimiter) = 0;
    virtual bool SocketReadUntilToFileDelim(const QString& file, const QString& delimiter, int timeoutSeconds,
                                            const QString& delimiter2) = 0;
    virtual void SocketClose() = 0;
    // Ends the dealer-system connection's wait in progress at once (a
    // connection, a request or a reply waited for fails) and fails every
    // socket call but SocketClose until SocketClose. The one call made from
    // another thread than the connection's, without HostCallLock: the thread
    // it stops holds that lock while it waits.
    virtual void SocketAbort() = 0;
};

// The text operations that are not available here report.
inline QString HostLinkNotAvailableText() { return QStringLiteral("This operation is not available."); }

// How the stand-in host is made: the stand-in is a library above this one,
// so it registers its maker at start-up (InstallHostStandIn). `make` makes
// the link the setting asks for when it names the stand-in; `release` drops
// what `make` installed beside the link when that link goes.
struct StandInHostLinkMaker {
    std::function<std::unique_ptr<HostLink>()> make;
    std::function<void()> release;
};
void RegisterStandInHostLinkMaker(StandInHostLinkMaker maker);

// The installed link: the one chosen by the setting, made on first use,
// unless a test or the program installed another. A setting that names the
// stand-in while none is registered gets the link of no host.
HostLink& hostLink();
// Installs `link` (not owned); nullptr goes back to the one the setting names.
void setHostLink(HostLink* link);
// Drops the link made from the setting (it is made again on next use), with
// the default answers a stand-in made there installed.
void resetHostLink();

// The one lock of the host library: every VorcomXxx() call, the credential
// cache and the web-service requests (which read and write both) hold it, so
// calls from the GUI thread and from a worker (the document-image requests of
// the entry form's loading thread) never overlap. It is recursive: a request
// holding it calls the library and the cache freely. Whoever holds it never
// waits for the GUI thread (boxes and cursor changes from a worker are
// queued), so the GUI thread can always wait for it.
std::recursive_mutex& HostCallLock();
// Holds HostCallLock() for its scope.
class HostCallGuard {
public:
    HostCallGuard() : lock_(HostCallLock()) {}

private:
    std::lock_guard<std::recursive_mutex> lock_;
};

// Installs a link for the lifetime of the guard (tests).
class ScopedHostLink {
public:
    explicit ScopedHostLink(HostLink& link) { setHostLink(&link); }
    ~ScopedHostLink() { setHostLink(nullptr); }
    ScopedHostLink(const ScopedHostLink&) = delete;
    ScopedHostLink& operator=(const ScopedHostLink&) = delete;
};
