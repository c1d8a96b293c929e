/*
 * Carries the shared course of a web service request: identity values are drawn from the cache and
 * the host library, the call is run and repeated with renewed credentials, and the outcome is
 * shown or logged. RefreshIdentity fills the slots when a parameter object is built.
 * RunOuterWrapper then lines up slots and cache and renews the token, while RunInnerWrapper,
 * called from it, renews the ticket and sets the status. Boxes, the busy state and addresses are
 * passed to the GUI thread, so requests may run on a worker thread.
 */
#include "services/web/WebServiceFrame.h"

#include "core/MainWindowServices.h"
#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/TCacheValues.h"
#include "host/exchange/Vorcom32.h"
#include "platform/UiServices.h"
#include "services/web/WebServices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>
#include <QtDebug>

namespace {

// A failing getter and an empty value look alike to the caller, which treats both as a value still
// to be fetched.
template <typename F>
QString libraryTextOrEmpty(F&& getter) {
    try {
        return getter().trimmed();
    } catch (...) {
        return QString();
    }
}

bool onGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no thread to queue to, so the caller's own thread
    // counts as the GUI thread.
    return !app || QThread::currentThread() == app->thread();
}

// From another thread this returns before fn has run. What fn uses must therefore be captured by
// value, and fn can't hand back a result.
template <typename F>
void runOnGuiThread(F&& fn) {
    if (onGuiThread())
        fn();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<F>(fn), Qt::QueuedConnection);
}

std::function<bool(const QUrl&)>& opener() {
    static std::function<bool(const QUrl&)> fn;
    return fn;
}

std::mutex& openerMutex() {
    static std::mutex m;
    return m;
}

bool openUrl(const QUrl& url) {
    std::function<bool(const QUrl&)> fn;
    {
        // The opener is copied under the lock and called outside it, so it may take its time or
        // call SetServiceOpener itself without a deadlock.
        std::lock_guard lock(openerMutex());
        fn = opener();
    }
    if (fn)
        return fn(url);
    bool ok = false;
    if (onGuiThread())
        ok = QDesktopServices::openUrl(url);
    else {
        runOnGuiThread([url] { QDesktopServices::openUrl(url); });
        // On a worker thread true means that the opening was queued; whether it worked isn't known
        // here.
        ok = true;
    }
    return ok;
}

void logError(const QString& text) {
    // Line breaks become blanks, so that an entry stays on one line of the log.
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (AppPaths && !AppPaths->LogsDir.isEmpty()) {
        TLogFile log(AppPaths->LogsDir, QStringLiteral("Error.log"));
        log.WriteEntry(line, TLogLevel::Error);
    } else {
        qWarning().noquote() << line;
    }
}

} // namespace

void BoolToFlagStr(bool value, QString& text) { text = value ? QStringLiteral("1") : QStringLiteral("0"); }

QString BoolToFlagStr(bool value) {
    QString text;
    BoolToFlagStr(value, text);
    return text;
}

void WebServiceFailureText(QString& text) {
    text = QStringLiteral("Web Service Request was unsuccessful;") + QLatin1Char('\n') + QLatin1Char('\r') +
           QStringLiteral("please contact customer support at ") + QLatin1String(WebServiceSupportPhone) +
           QStringLiteral(" for assistance.");
}

QString WebServiceFailureText() {
    QString text;
    WebServiceFailureText(text);
    return text;
}

QString WebServiceFailureTextWith(const QString& cause) {
    const QString text = WebServiceFailureText();
    const QString reason = cause.trimmed();
    return reason.isEmpty() ? text : text + QLatin1Char('\r') + QLatin1Char('\n') + reason;
}

QString BackendErrorText(std::exception_ptr error) {
    // Rethrowing a null exception_ptr is undefined, so it is turned away first. The library's
    // error types come before std::exception to have their own message() used.
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const WebServiceError& e) {
        return e.message().trimmed();
    } catch (const HostLinkError& e) {
        return e.message().trimmed();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what()).trimmed();
    } catch (...) {
    }
    return QString();
}

// Blanks at the ends don't count but case does: "A1 " equals "A1", while "a1" differs.
bool TextsDiffer(const QString& a, const QString& b) { return a.trimmed() != b.trimmed(); }

// Web calls share the lock of the host library calls. It is recursive, so a method that holds it
// can enter another one that takes it.
std::recursive_mutex& WebServiceLock() { return HostCallLock(); }

// Any region other than exactly "PROD", an empty one included, gives test mode "1".
QString TestModeOfRegion() { return VorcomGetRegion() == QLatin1String("PROD") ? QStringLiteral("0") : QStringLiteral("1"); }

void FillProxyValues(QString& testMode, QString& useProxy, QString& proxyServer, QString& proxyPort,
                     QString& proxyUser, QString& proxyPassword) {
    testMode = TestModeOfRegion();
    useProxy = BoolToFlagStr(VorcomGetUseProxyServer());
    proxyServer = VorcomGetProxyServer();
    proxyPort = QString::number(VorcomGetProxyPort());
    proxyUser = VorcomGetProxyUser();
    proxyPassword = VorcomGetProxyPassword();
}

void RefreshIdentity(TCacheValues& cache, const IdentitySlots& id, bool refetchTicket) {
    QString& cmf = *id.cmf;
    QString& jurisdiction = *id.jurisdiction;
    QString& userId = *id.userId;
    QString& appCredential = *id.appCredential;
    QString& ticket = *id.ticket;
    QString& token = *id.token;
    QString& password = *id.password;
    QString& registryKey = *id.registryKey;

    // The cached values are the starting point; the steps below correct them from the library and
    // fill what is still empty.
    cmf = cache.CMF.trimmed();
    jurisdiction = cache.Jurisdiction.trimmed();
    userId = cache.UserID.trimmed();
    appCredential = cache.AppCredential.trimmed();
    ticket = cache.Ticket.trimmed();
    QString cachedToken;
    cache.GetToken(cachedToken);
    token = cachedToken.trimmed();
    password = cache.Password.trimmed();
    registryKey = cache.RegistryKey.trimmed();

    // An error of the library here ends the construction.
    const QString libraryCmf = VorcomGetCMF().trimmed();
    const QString libraryJurisdiction = VorcomGetJurisdiction().trimmed();
    const QString lastPassword = VorcomGetLastPassword().trimmed();

    // The library's last password wins when it has one: cached "abc" and library "xyz" give "xyz".
    // With none in the library "abc" stays, and the test below then counts as a change.
    if (password.isEmpty() || TextsDiffer(password, lastPassword)) {
        if (!lastPassword.isEmpty())
            password = lastPassword;
        cache.SetPassword(password);
    }
    // Must come before the next step, which overwrites cmf with the library's value and would hide
    // the difference.
    const bool changed = TextsDiffer(libraryCmf, cmf) || TextsDiffer(lastPassword, password);

    if (cmf.isEmpty() || TextsDiffer(cmf, libraryCmf)) {
        cmf = libraryCmf;
        cache.SetCMF(cmf);
    }
    if (jurisdiction.isEmpty() || TextsDiffer(jurisdiction, libraryJurisdiction)) {
        jurisdiction = libraryJurisdiction;
        cache.SetJurisdiction(jurisdiction);
    }

    // The CMF is settled by now, so the token is asked for the right one. With ExpirySeconds 0 no
    // token is used and the slot stays empty.
    if (token.isEmpty()) {
        if (cache.ExpirySeconds > 0 && !cmf.isEmpty() && !appCredential.isEmpty() && !userId.isEmpty())
            token = libraryTextOrEmpty([&] { return VorcomGetToken(cmf, appCredential, userId); });
        else
            token.clear();
        cache.SetToken(token);
    }
    if (ticket.isEmpty()) {
        ticket = libraryTextOrEmpty([] { return VorcomGetTicket(QLatin1String(PolkTicketName)); });
        cache.SetTicket(ticket);
    }

    // These flags are set before the fetches below. An empty CMF thus forces a new token and
    // ticket even when FetchCMF fills it a moment later; the token is left out when ExpirySeconds
    // is 0.
    const bool needTicket = ticket.isEmpty() || cmf.isEmpty();
    const bool needToken = (token.isEmpty() || cmf.isEmpty()) && cache.ExpirySeconds != 0;
    const bool reauthenticate =
        changed || cmf.isEmpty() || jurisdiction.isEmpty() || password.isEmpty() || needToken || needTicket;

    // CMF and password are arguments of Authenticate, so they are fetched ahead of it. A failed
    // authentication is passed over, and the fetches after it are still tried.
    if (cmf.isEmpty()) {
        FetchCMF(cache, true, cmf);
        cmf = cmf.trimmed();
    }
    if (password.isEmpty()) {
        FetchLastPassword(cache, true, password);
        password = password.trimmed();
    }
    if (reauthenticate) {
        try {
            cache.Authenticate(cmf, userId, password, appCredential, registryKey);
        } catch (...) {
        }
    }
    if (jurisdiction.isEmpty()) {
        FetchJurisdiction(cache, true, jurisdiction);
        jurisdiction = jurisdiction.trimmed();
    }
    if (needToken) {
        FetchToken(cache, true, token);
        token = token.trimmed();
    }
    if (needTicket) {
        if (refetchTicket) {
            FetchTicket(cache, true, ticket);
            ticket = ticket.trimmed();
        } else {
            // A caller that doesn't want the fetch gets an empty ticket, which RunInnerWrapper
            // fills before the call.
            ticket.clear();
        }
    }
    // An error while storing doesn't end the construction: the request can go on with the values
    // in its slots.
    try {
        UpdateCacheValues(cache, appCredential, userId, jurisdiction, cmf, token, cache.ExpirySeconds, ticket, password,
                          registryKey);
    } catch (...) {
    }
}

// Password, ticket and token don't count here.
bool IdentityComplete(const IdentitySlots& id, bool needJurisdiction) {
    return !id.cmf->isEmpty() && (!needJurisdiction || !id.jurisdiction->isEmpty()) && !id.appCredential->isEmpty() &&
           !id.userId->isEmpty();
}

namespace {

bool replyHas(const QString* text, const char* trigger) {
    // The reply is put in capitals and the trigger isn't, so a trigger must be written in capitals
    // to match. A null reply or an empty trigger matches nothing.
    return text && *trigger && text->toUpper().contains(QLatin1String(trigger));
}

QString renewedTicket() { return VorcomGetTicket(QLatin1String(PolkTicketName)); }

} // namespace

// Makes one call, and a second one when the first reply holds the ticket trigger. The status
// becomes "0" for success, "1" for failure or an exception, and "3" when the reply holds
// TriggerIneffective without the success flag.
void RunInnerWrapper(TCacheValues& cache, WrappedCall& call) {
    const IdentitySlots& id = call.id;
    QString& status = *call.status;
    int pass = 0;
    try {
        for (;;) {
            if (id.ticket->isEmpty()) {
                // On the first pass an empty ticket is just fetched. If the renewal after a
                // trigger gave an empty one, the credentials are authenticated again before the
                // next fetch.
                if (pass > 0 && !id.cmf->isEmpty() && !id.userId->isEmpty() && !id.password->isEmpty() &&
                    !id.appCredential->isEmpty()) {
                    try {
                        cache.Authenticate(*id.cmf, *id.userId, *id.password, *id.appCredential, *id.registryKey);
                    } catch (...) {
                    }
                }
                *id.ticket = renewedTicket();
            }
            // Counted before the call, so a call that throws is included.
            ++call.calls;
            call.call();
            if (replyHas(call.innerReply, call.innerTrigger) && pass == 0) {
                pass = 1;
                // If the renewal throws, the old ticket stays in the slot and the second call is
                // made with it.
                try {
                    *id.ticket = renewedTicket();
                } catch (...) {
                }
                continue;
            }
            // Some operations tell success by an empty reply, others by their flag.
            const bool success = call.successIsEmptyReply ? call.innerReply->trimmed().isEmpty() : *call.successFlag;
            if (replyHas(call.innerReply, TriggerIneffective) && !*call.successFlag)
                status = QStringLiteral("3");
            else
                status = success ? QStringLiteral("0") : QStringLiteral("1");
            break;
        }
    } catch (...) {
        // The call did not complete: a failure, whatever the object holds.
        // The library's own words are logged and shown with the failure.
        status = QStringLiteral("1");
        const QString cause = BackendErrorText(std::current_exception());
        logError(QStringLiteral("Web service request failed: ") + (cause.isEmpty() ? QStringLiteral("unknown error") : cause));
        if (call.innerReply && call.innerReply->trimmed().isEmpty())
            *call.innerReply = WebServiceFailureTextWith(cause);
    }
    // With "T1" cached and "T2" in the slot, success stores "T2" and failure empties the cached
    // ticket. A further outer pass copies that empty ticket into the slot, which makes this
    // wrapper fetch a new one.
    if (TextsDiffer(*id.ticket, cache.Ticket))
        cache.SetTicket(status == QLatin1String("0") ? *id.ticket : QString());
}

// Runs the inner wrapper up to twice, with a new token for the second pass. With two calls in
// each, a request makes four library calls at most.
void RunOuterWrapper(TCacheValues& cache, WrappedCall& call) {
    const IdentitySlots& id = call.id;
    QString& status = *call.status;
    auto currentToken = [&cache] {
        QString token;
        cache.GetToken(token);
        return token;
    };
    auto libraryToken = [&] { return VorcomGetToken(*id.cmf, *id.appCredential, *id.userId).trimmed(); };

    // Its destructor brings the cache's CMF and token into the slots on every way out, exceptions
    // included.
    struct Finally {
        std::function<void()> fn;
        ~Finally() { fn(); }
    } takeCacheValues{[&] {
        if (TextsDiffer(*id.cmf, cache.CMF))
            *id.cmf = cache.CMF;
        const QString token = currentToken();
        if (TextsDiffer(*id.token, token))
            *id.token = token;
    }};

    for (int pass = 0; pass < 2; ++pass) {
        // The CMF comes first because libraryToken reads it from the slot. If the library can't
        // give one, both cache and slot end up empty and the loop stops after this call.
        if (cache.CMF.isEmpty() || TextsDiffer(cache.CMF, *id.cmf))
            cache.SetCMF(libraryTextOrEmpty([] { return VorcomGetCMF(); }));
        if (TextsDiffer(*id.cmf, cache.CMF))
            *id.cmf = cache.CMF;

        if (!id.cmf->isEmpty() && cache.ExpirySeconds != 0) {
            // A slot token that differs from the cached one is out of step, so both are replaced
            // by one from the library.
            if (TextsDiffer(*id.token, currentToken()))
                cache.SetToken(libraryTextOrEmpty(libraryToken));
        } else {
            cache.SetToken(QString());
        }
        const QString token = currentToken();
        if (TextsDiffer(*id.token, token))
            *id.token = token;
        if (TextsDiffer(*id.ticket, cache.Ticket))
            *id.ticket = cache.Ticket;

        RunInnerWrapper(cache, call);

        // Without a complete identity no renewal can help: the status stays
        // what the call gave (never forced to success).
        if (!IdentityComplete(id, true))
            break;
        if (status == QLatin1String("0"))
            break;
        // A failure without the trigger isn't a matter of the token, so a repeat wouldn't help.
        if (!replyHas(call.outerReply, call.outerTrigger))
            break;
        if (pass == 0) {
            try {
                // If no new token can be had, the cached one is emptied and the failed status of
                // the first pass stands.
                cache.SetToken(cache.ExpirySeconds != 0 ? libraryToken() : QString());
            } catch (...) {
                cache.SetToken(QString());
                break;
            }
            *id.token = currentToken();
        } else {
            // The renewed token was refused as well; it is emptied so that a later request doesn't
            // start with it.
            cache.SetToken(QString());
        }
    }
}

void ShowWebServiceMessage(const QString& text, WebBox kind) {
    const plat::MsgIcon icon = kind == WebBox::Error     ? plat::MsgIcon::Error
                               : kind == WebBox::Warning ? plat::MsgIcon::Warning
                                                         : plat::MsgIcon::Information;
    // Whether the program runs unattended is the main window's to say, on
    // its own thread.
    runOnGuiThread([text, icon] {
        if (IsUnattended())
            logError(text);
        else
            plat::ui().showMessage(text, icon);
    });
}

void SetWebServiceBusy(bool busy) {
    runOnGuiThread([busy] { plat::ui().setBusy(busy); });
}

bool OpenServiceAddress(const QString& address) {
    // StrictMode rejects malformed addresses instead of mending them. A local file, another scheme
    // or a missing host is refused too, and up to 200 characters of the address are logged.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        logError(QStringLiteral("Refused to open an address that is not http or https: ") + address.left(200));
        return false;
    }
    return openUrl(url);
}

bool OpenLocalDocument(const QString& path) {
    // A folder or a missing file gives false, and nothing is opened.
    if (!QFileInfo(path).isFile())
        return false;
    return openUrl(QUrl::fromLocalFile(path));
}

// An empty function brings back the desktop's own opener.
void SetServiceOpener(std::function<bool(const QUrl&)> fn) {
    std::lock_guard lock(openerMutex());
    opener() = std::move(fn);
}

// Changes the caller's reply: after a success or status "3" it is emptied, so a text still there
// afterwards means a failure already shown. Reply "Denied" with suffix "Try again" is shown as
// both, parted by a carriage return.
void ReportCallOutcome(bool success, const QString& status, QString& reply, const QString& suffix) {
    if (!success && status != QLatin1String("3"))
        ShowWebServiceMessage(suffix.isEmpty() ? reply : reply + QLatin1Char('\r') + suffix, WebBox::Error);
    else
        reply.clear();
}

// A file that can't be opened gives an empty list, the same as an empty file. Blank lines are kept
// as empty entries.
QStringList ReadResultLines(const QString& path) {
    QStringList lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&file);
    while (!in.atEnd())
        lines << in.readLine();
    return lines;
}
