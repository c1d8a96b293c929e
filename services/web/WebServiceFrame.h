#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <exception>
#include <functional>
#include <mutex>

class TCacheValues;

// What every web-service parameter object shares: the text slots in their
// fixed order (numbered from 1), the proxy block in slots 1 to 8, the
// identity refresh of the constructors, the two wrapper levels and the
// reporting of failures.

// Declares the named accessor of text slot N.
#define PLOVAN_WS_SLOT(Name, N)                                                                                \
    QString& Name() { return slots_[(N)-1]; }                                                                  \
    const QString& Name() const { return slots_[(N)-1]; }

// The hourglass while a request runs (queued to the GUI thread from a worker).
// The busy cursor counts levels: every level taken must be dropped once.
void SetWebServiceBusy(bool busy);

// One level of the busy cursor that an object took: dropped at most once,
// and by its destructor when still held, so an object never leaves a level
// behind (a constructor that throws included) and never drops one it did not
// take.
class WebServiceBusyLevel {
public:
    WebServiceBusyLevel() = default;
    ~WebServiceBusyLevel() { drop(); }
    WebServiceBusyLevel(const WebServiceBusyLevel&) = delete;
    WebServiceBusyLevel& operator=(const WebServiceBusyLevel&) = delete;

    void take() {
        if (!held_) {
            held_ = true;
            SetWebServiceBusy(true);
        }
    }
    void drop() {
        if (held_) {
            held_ = false;
            SetWebServiceBusy(false);
        }
    }
    bool held() const { return held_; }

private:
    bool held_ = false;
};

// The text slots of a parameter object; the order is the interface with the
// library. A slot the program never sets stays empty but keeps its place.
// The object's busy level lives here, in the base, so it is dropped even when
// the constructor of the parameter class throws.
template <int N>
class TWebServiceSlots {
public:
    static constexpr int SlotCount = N;

    // Slot n, counted from 1.
    QString& slot(int n) { return slots_.at(n - 1); }
    const QString& slot(int n) const { return slots_.at(n - 1); }

    // The proxy block, slots 1 to 8.
    PLOVAN_WS_SLOT(TestMode, 1)
    PLOVAN_WS_SLOT(ShowXML, 2)
    PLOVAN_WS_SLOT(UseProxy, 3)
    PLOVAN_WS_SLOT(ProxyServer, 4)
    PLOVAN_WS_SLOT(ProxyPort, 5)
    PLOVAN_WS_SLOT(ProxyBypass, 6)
    PLOVAN_WS_SLOT(ProxyUser, 7)
    PLOVAN_WS_SLOT(ProxyPassword, 8)

protected:
    std::array<QString, N> slots_;
    // The hourglass from construction to destruction.
    WebServiceBusyLevel busy_;
};

// "1" for true, "0" for false.
void BoolToFlagStr(bool value, QString& text);
QString BoolToFlagStr(bool value);
// The maker's support telephone number in the failure text.
inline constexpr char WebServiceSupportPhone[] = "1-800-555-0199";
// "Web Service Request was unsuccessful;" LF CR "please contact customer support at ...".
void WebServiceFailureText(QString& text);
QString WebServiceFailureText();
// The failure text followed, on a line of its own, by `cause` (the text of
// the error the library raised), when there is one.
QString WebServiceFailureTextWith(const QString& cause);
// The text of a library error (web service or host library); empty for an
// error without one.
QString BackendErrorText(std::exception_ptr error);

// Fixed texts of the services.
inline constexpr char PolkTicketName[] = "POLK";
inline constexpr char NmvtisTicketName[] = "NMVTIS";
inline constexpr char TriggerAuthenticationError[] = "AUTHENTICATION ERROR";
inline constexpr char TriggerExpired[] = "EXPIRED";
inline constexpr char TriggerTicketIsExpired[] = "TICKET IS EXPIRED";
inline constexpr char TriggerFailedToAuthenticate[] = "FAILED TO AUTHENTICATE";
inline constexpr char TriggerIneffective[] = "INEFFECTIVE";
inline constexpr char TriggerNoRecordsFound[] = "NO RECORDS FOUND";

// Two texts differ when they still differ after both are trimmed.
bool TextsDiffer(const QString& a, const QString& b);

// Where a parameter object keeps the eight identity values.
struct IdentitySlots {
    QString* jurisdiction = nullptr;
    QString* cmf = nullptr;
    QString* userId = nullptr;
    QString* appCredential = nullptr;
    QString* password = nullptr;
    QString* registryKey = nullptr;
    QString* ticket = nullptr;
    QString* token = nullptr;
};

// The identity slots of a parameter object (every class names them alike).
template <class Params>
IdentitySlots IdentitySlotsOf(Params& p) {
    return IdentitySlots{&p.Jurisdiction(), &p.CMF(),         &p.UserID(), &p.AppCredential(),
                         &p.Password(),     &p.RegistryKey(), &p.Ticket(), &p.Token()};
}

// Serialises the requests that read and write the credential cache: the
// document-image requests are also made from the entry form's loading
// thread. Constructors and wrappers hold it while they work. It is the host
// library's lock (HostCallLock()), so a request never overlaps a host call or
// the cache's expiry poll on another thread.
std::recursive_mutex& WebServiceLock();

// The constructors' identity refresh from the cache and the host library
// (steps 2 to 13); `refetchTicket` fetches a missing ticket again (VIN data).
void RefreshIdentity(TCacheValues& cache, const IdentitySlots& id, bool refetchTicket);

// Fills slots 1 and 3 to 8 of `params` (slot 2 and 6 stay as they are) from
// the host library's region and proxy settings.
template <int N>
void FillProxyBlock(TWebServiceSlots<N>& params);
void FillProxyValues(QString& testMode, QString& useProxy, QString& proxyServer, QString& proxyPort,
                     QString& proxyUser, QString& proxyPassword);
template <int N>
void FillProxyBlock(TWebServiceSlots<N>& params) {
    FillProxyValues(params.TestMode(), params.UseProxy(), params.ProxyServer(), params.ProxyPort(), params.ProxyUser(),
                    params.ProxyPassword());
}
// "1" when the host region is not exactly "PROD", else "0".
QString TestModeOfRegion();

// One request through the two wrapper levels.
struct WrappedCall {
    IdentitySlots id;
    QString* status = nullptr;
    // The text the inner wrapper tests (and the INEFFECTIVE test reads).
    QString* innerReply = nullptr;
    const char* innerTrigger = "";
    // The text the outer wrapper tests.
    QString* outerReply = nullptr;
    const char* outerTrigger = "";
    // The object's Success flag.
    bool* successFlag = nullptr;
    // Success is an empty reply text (document images, title service)
    // rather than the Success flag.
    bool successIsEmptyReply = false;
    // One call of the library operation.
    std::function<void()> call;
    // Library calls made (for the logs and tests).
    int calls = 0;
};

// The inner wrapper: one or two library calls with ticket renewal. A library
// exception ends with status "1" and, when the reply text is empty, the
// failure text in it, so the failure is never taken for success.
void RunInnerWrapper(TCacheValues& cache, WrappedCall& call);
// The outer wrapper: one or two inner calls with token renewal. An incomplete
// identity stops the renewals; the status keeps what the call gave.
void RunOuterWrapper(TCacheValues& cache, WrappedCall& call);
// True when the identity the services need is complete.
bool IdentityComplete(const IdentitySlots& id, bool needJurisdiction);

// Message boxes of the wrappers and operations (one OK button). In unattended
// mode the text goes to the error log instead; from a worker thread the box
// or the log line is queued to the GUI thread.
enum class WebBox { Error, Warning, Information };
void ShowWebServiceMessage(const QString& text, WebBox kind);
// After a wrapped call: a success or an ineffective service (status "3")
// empties `reply`; any other failure shows it (followed by `suffix`, when
// given, on a line of its own).
void ReportCallOutcome(bool success, const QString& status, QString& reply, const QString& suffix = QString());
// The lines of a result file (none when it cannot be read).
QStringList ReadResultLines(const QString& path);
// Opens an address a service returned: only http and https addresses are
// opened; anything else is refused (logged) and false is returned.
bool OpenServiceAddress(const QString& address);
// Opens a local file the program wrote (a report copy).
bool OpenLocalDocument(const QString& path);
// Tests install an opener that records instead of starting a browser.
void SetServiceOpener(std::function<bool(const QUrl&)> opener);
