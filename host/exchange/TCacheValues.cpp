/*
 * Keeps one process-wide set of host credentials together with the token and ticket obtained under
 * them. Changing an identity value drops both, the fetch routines ask the host library for new
 * ones, and UpdateCacheValues applies a whole set and pre-authenticates when needed. A deadline on
 * the program's clock empties the token each period, checked by a one-second Qt timer. Locked
 * methods call one another, so the host call lock must be re-entrant.
 */
#include "host/exchange/TCacheValues.h"

#include "host/exchange/HostLink.h"
#include "host/exchange/HostSession.h"
#include "host/exchange/HostShell.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

// While true, SetPassword keeps a stored password, Authenticate closes and reopens the host
// session around its call, and GetToken renews an empty token.
bool InDailyProcessing = false;

namespace {

// Held by pointer so that FreeCacheValues can destroy the cache and a later CacheValues call can
// build a fresh one. References taken before the free must not be used after it.
std::unique_ptr<TCacheValues>& instance() {
    static std::unique_ptr<TCacheValues> cache;
    return cache;
}

// A getter of the host library; an error there reads as an empty value.
template <typename F>
QString libraryText(F&& getter) {
    try {
        return getter().trimmed();
    } catch (...) {
        // Callers cannot tell a failed call from an empty answer; FetchLastPassword treats both
        // alike and falls back to the cached password.
        return QString();
    }
}

} // namespace

TCacheValues::TCacheValues(const QString& appCredential, const QString& userId, const QString& jurisdiction,
                           const QString& cmf, const QString& token, int expirySeconds, const QString& ticket,
                           const QString& password, const QString& registryKey) {
    // Without an application object there is no Qt timer, and the token then expires only when
    // PollExpiry is called directly.
    if (QCoreApplication::instance()) {
        pollTimer_ = new QTimer(QCoreApplication::instance());
        pollTimer_->setInterval(1000);
        QObject::connect(pollTimer_.data(), &QTimer::timeout, [this] { PollExpiry(); });
    }
    // Token is still empty here, so this records the period without starting the timer.
    SetExpirySeconds(expirySeconds);
    LastPassword.clear();
    SetAppCredential(appCredential);
    SetUserID(userId);
    SetJurisdiction(jurisdiction);
    SetCMF(cmf);
    Token = token.trimmed();
    SetTicket(ticket);
    SetPassword(password);
    SetRegistryKey(registryKey);
}

TCacheValues::~TCacheValues() {
    AppCredential.clear();
    UserID.clear();
    Jurisdiction.clear();
    CMF.clear();
    Token.clear();
    Ticket.clear();
    Password.clear();
    LastPassword.clear();
    RegistryKey.clear();
    timerRunning_ = false;
    // The timer's callback holds a bare `this`, so the timer must go with the cache. If the
    // application object has already destroyed it, the QPointer is null and the delete does
    // nothing.
    delete pollTimer_.data();
}

void TCacheValues::clearTokenAndTicket() {
    Token.clear();
    Ticket.clear();
}

void TCacheValues::SetAppCredential(const QString& value) {
    HostCallGuard lock;
    if (value == AppCredential)
        return;
    AppCredential = value.trimmed();
    clearTokenAndTicket();
}

void TCacheValues::SetUserID(const QString& value) {
    HostCallGuard lock;
    if (value == UserID)
        return;
    UserID = value.trimmed();
    clearTokenAndTicket();
}

void TCacheValues::SetJurisdiction(const QString& value) {
    HostCallGuard lock;
    if (value == Jurisdiction)
        return;
    Jurisdiction = value.trimmed();
    clearTokenAndTicket();
}

void TCacheValues::SetCMF(const QString& value) {
    HostCallGuard lock;
    if (value == CMF)
        return;
    CMF = value.trimmed();
    clearTokenAndTicket();
}

void TCacheValues::SetRegistryKey(const QString& value) {
    HostCallGuard lock;
    if (value == RegistryKey)
        return;
    RegistryKey = value.trimmed();
    clearTokenAndTicket();
}

void TCacheValues::SetPassword(const QString& value) {
    HostCallGuard lock;
    const QString v = value.trimmed();
    if (v == Password)
        return;
    // During the daily processing a stored password stays, even against an empty value; only a
    // missing one can be filled in.
    if (InDailyProcessing && !Password.isEmpty())
        return;
    Password = v;
    clearTokenAndTicket();
    // LastPassword outlives a cleared Password, which gives Authenticate and UpdateCacheValues
    // something to fall back on.
    if (!v.isEmpty())
        LastPassword = v;
}

void TCacheValues::SetToken(const QString& value) {
    HostCallGuard lock;
    const QString v = value.trimmed();
    if (v == Token)
        return;
    Token = v;
    // The period is unchanged, so this only reaches updateTimer, which may start or stop the timer
    // but leaves a running deadline where it was.
    SetExpirySeconds(ExpirySeconds);
}

void TCacheValues::SetTicket(const QString& value) {
    HostCallGuard lock;
    const QString v = value.trimmed();
    if (v == Ticket)
        return;
    Ticket = v;
}

void TCacheValues::SetExpirySeconds(int seconds) {
    HostCallGuard lock;
    if (seconds != ExpirySeconds) {
        if (hasTimer_)
            ExpirySeconds = seconds;
        // Marking the timer stopped makes updateTimer count a full period from now: going from 600
        // to 300 seconds at 10:00:00 with a token held puts the next tick at 10:05:00.
        timerRunning_ = false;
    }
    updateTimer();
}

void TCacheValues::updateTimer() {
    HostCallGuard lock;
    const bool run = !Token.isEmpty() && ExpirySeconds != 0;
    // The deadline is set only on the change from stopped to running, so repeated calls do not
    // postpone it.
    if (run && !timerRunning_) {
        timerRunning_ = true;
        nextTick_ = plat::clock().now().addSecs(ExpirySeconds);
    } else if (!run) {
        timerRunning_ = false;
    }
    if (pollTimer_) {
        // The Qt timer lives on the GUI thread: a change made on a worker
        // (a token renewed there) is posted to it.
        const bool start = timerRunning_;
        QTimer* timer = pollTimer_.data();
        auto apply = [timer, start] {
            if (start && !timer->isActive())
                timer->start();
            else if (!start && timer->isActive())
                timer->stop();
        };
        // A QTimer may be started or stopped only from its own thread. Because the timer is the
        // context object, a queued call is discarded if the timer is destroyed before delivery.
        if (QThread::currentThread() == timer->thread())
            apply();
        else
            QMetaObject::invokeMethod(timer, apply, Qt::QueuedConnection);
    }
}

void TCacheValues::ExpiryTimerTimer() {
    HostCallGuard lock;
    // timerRunning_ stays true, so the ticks go on and a token fetched later is emptied at the
    // next one.
    Token.clear();
}

void TCacheValues::PollExpiry() {
    HostCallGuard lock;
    const QDateTime now = plat::clock().now();
    // Advancing from the old deadline keeps the schedule: with a 60-second period, a deadline of
    // 12:00:00 and a poll at 12:02:30, three ticks fire and the next is due at 12:03:00. A
    // negative period would move the deadline backwards and never leave the loop, hence the > 0
    // test.
    while (timerRunning_ && ExpirySeconds > 0 && now >= nextTick_) {
        ExpiryTimerTimer();
        nextTick_ = nextTick_.addSecs(ExpirySeconds);
    }
}

bool TCacheValues::Authenticate(const QString& cmf, const QString& userId, const QString& password,
                                const QString& appCredential, const QString& registryKey) {
    HostCallGuard lock;
    auto pick = [](const QString& arg, const QString& stored) {
        const QString v = arg.trimmed();
        return v.isEmpty() ? stored : v;
    };
    const QString c = pick(cmf, CMF);
    const QString u = pick(userId, UserID);
    // The argument comes first, then Password, then LastPassword, so a cleared Password can still
    // authenticate.
    const QString p = pick(password, Password.isEmpty() ? LastPassword : Password);
    const QString a = pick(appCredential, AppCredential);
    const QString r = pick(registryKey, RegistryKey);
    if (InDailyProcessing)
        HostClose();
    const bool ok = hostLink().PreAuthenticate(c, u, p, a, r, QString(), QString(), QString());
    if (InDailyProcessing)
        HostOpen(ActiveCompanyHostCode(), 1);
    AuthFailed = !ok;
    return ok;
}

void TCacheValues::GetToken(QString& token) {
    HostCallGuard lock;
    if (InDailyProcessing && Token.trimmed().isEmpty()) {
        HostClose();
        Authenticate(QString(), QString(), QString(), QString(), QString());
        QString renewed;
        // FetchToken writes Token itself, so `renewed` is not used further. A failed fetch leaves
        // Token empty, and the caller then receives an empty text.
        FetchToken(*this, true, renewed);
        HostOpen(ActiveCompanyHostCode(), 1);
    }
    token = Token;
}

TCacheValues& CacheValues() {
    auto& cache = instance();
    if (!cache)
        cache = std::make_unique<TCacheValues>(QString(), QString(), QString(), QString(), QString(), 0, QString(),
                                               QString(), QString());
    return *cache;
}

void FreeCacheValues() { instance().reset(); }

void FetchCMF(TCacheValues& cache, bool refresh, QString& cmf) {
    HostCallGuard lock;
    // A result that differs from the stored account, the empty one without refresh included, drops
    // the token and ticket through SetCMF.
    cache.SetCMF(refresh ? libraryText([] { return hostLink().GetCMF(); }) : QString());
    cmf = cache.CMF;
}

void FetchJurisdiction(TCacheValues& cache, bool refresh, QString& jurisdiction) {
    HostCallGuard lock;
    cache.SetJurisdiction(refresh ? libraryText([] { return hostLink().GetJurisdiction(); }) : QString());
    jurisdiction = cache.Jurisdiction;
}

void FetchLastPassword(TCacheValues& cache, bool refresh, QString& password) {
    HostCallGuard lock;
    QString value;
    if (refresh) {
        value = libraryText([] { return hostLink().GetLastPassword(); });
        if (value.isEmpty())
            value = cache.LastPassword;
    }
    cache.SetPassword(value);
    // Returns the value found, which can differ from cache.Password when SetPassword kept the
    // stored one during the daily processing.
    password = value;
}

void FetchToken(TCacheValues& cache, bool refresh, QString& token) {
    HostCallGuard lock;
    QString value;
    // The request uses the cached account, application credential and user, so these must be set
    // first.
    if (refresh)
        value = libraryText([&] { return hostLink().GetToken(cache.CMF, cache.AppCredential, cache.UserID); });
    cache.Token = value;
    token = value;
}

void FetchTicket(TCacheValues& cache, bool refresh, QString& ticket) {
    HostCallGuard lock;
    cache.SetTicket(refresh ? libraryText([] { return hostLink().GetTicket(QStringLiteral("POLK")); }) : QString());
    ticket = cache.Ticket;
}

bool UpdateCacheValues(TCacheValues& cache, const QString& appCredential, const QString& userId,
                       const QString& jurisdiction, const QString& cmf, const QString& token, int expirySeconds,
                       const QString& ticket, const QString& password, const QString& registryKey) {
    HostCallGuard lock;
    try {
        const QString storedPassword = (cache.Password.isEmpty() ? cache.LastPassword : cache.Password).trimmed();
        const QString a = appCredential.trimmed(), u = userId.trimmed(), j = jurisdiction.trimmed(),
                      c = cmf.trimmed(), t = token.trimmed(), k = ticket.trimmed(), r = registryKey.trimmed();
        QString p = password.trimmed();
        // The comparisons are made before the first setter runs, because setters empty the token
        // and ticket being compared.
        const bool aChanged = a != cache.AppCredential.trimmed();
        const bool uChanged = u != cache.UserID.trimmed();
        const bool jChanged = j != cache.Jurisdiction.trimmed();
        const bool cChanged = c != cache.CMF.trimmed();
        const bool tChanged = t != cache.Token.trimmed();
        const bool kChanged = k != cache.Ticket.trimmed();
        const bool rChanged = r != cache.RegistryKey.trimmed();
        // For an empty argument the library's last password is tried first; if that is empty too,
        // the stored one is taken and pChanged stays false. An error in this call reaches the
        // outer catch before any cache value has changed.
        if (p != storedPassword && p.isEmpty()) {
            p = hostLink().GetLastPassword().trimmed();
            if (p.isEmpty() && !storedPassword.isEmpty())
                p = storedPassword;
        }
        const bool pChanged = p != storedPassword;
        if (expirySeconds != cache.ExpirySeconds)
            cache.SetExpirySeconds(expirySeconds);
        if (aChanged)
            cache.SetAppCredential(a);
        if (uChanged)
            cache.SetUserID(u);
        if (jChanged)
            cache.SetJurisdiction(j);
        if (cChanged)
            cache.SetCMF(c);
        if (tChanged)
            cache.Token = t;
        if (kChanged)
            cache.SetTicket(k);
        if (pChanged)
            cache.SetPassword(p);
        if (rChanged)
            cache.SetRegistryKey(r);
        // Jurisdiction, token and ticket are left out: a change in those alone does not
        // authenticate again.
        if (!aChanged && !uChanged && !cChanged && !rChanged && !pChanged) {
            cache.AuthFailed = false;
            return true;
        }
        // Empty arguments make Authenticate use the values now stored.
        return cache.Authenticate(QString(), QString(), QString(), QString(), QString());
    } catch (...) {
        // Nothing is rolled back: values set before the error stay in the cache.
        return false;
    }
}
