#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <mutex>

// The credential cache: for the whole process, the identity with which the
// system talks to the host library and the maker's web services (account,
// user, password, jurisdiction, application credential, registry key) and the
// two short-lived values derived from it, the web-service token and the
// service ticket. Changing an identity value empties the token and ticket; the
// expiry timer empties the token every period.
//
// Every member function and fetch routine holds HostCallLock() (host/exchange/HostLink.h),
// the lock the host library calls and the web-service requests share, so a
// renewal on a worker thread and the GUI thread's expiry poll never overlap.
// Code reading the public values from more than one thread holds it too.
//
// The expiry timer runs on the program's clock (plat::clock()), so tests move
// it with a fixed clock: PollExpiry() fires every tick that is due. In the
// program a one-second Qt timer polls it.
class TCacheValues {
public:
    TCacheValues(const QString& appCredential, const QString& userId, const QString& jurisdiction,
                 const QString& cmf, const QString& token, int expirySeconds, const QString& ticket,
                 const QString& password, const QString& registryKey);
    ~TCacheValues();
    TCacheValues(const TCacheValues&) = delete;
    TCacheValues& operator=(const TCacheValues&) = delete;

    // Values (every stored text trimmed). Token and LastPassword are also
    // written directly by the fetch routines.
    QString RegistryKey;
    QString CMF;
    QString Token;
    QString Ticket;
    bool AuthFailed = false;
    QString Jurisdiction;
    QString Password;
    QString LastPassword;
    int ExpirySeconds = 0;
    QString UserID;
    QString AppCredential;

    // Setters: each does nothing when the value equals the stored one;
    // changing an identity value empties Token and Ticket.
    void SetAppCredential(const QString& value);
    void SetUserID(const QString& value);
    void SetJurisdiction(const QString& value);
    void SetCMF(const QString& value);
    void SetRegistryKey(const QString& value);
    // While the daily processing runs and a password is stored, changes nothing.
    void SetPassword(const QString& value);
    void SetToken(const QString& value);
    void SetTicket(const QString& value);
    void SetExpirySeconds(int seconds);

    // Pre-authenticates with the host library; empty arguments take the stored
    // values. During the daily processing the host session is closed around it
    // and reopened (mode 1). Stored values are not changed.
    bool Authenticate(const QString& cmf, const QString& userId, const QString& password,
                      const QString& appCredential, const QString& registryKey);
    // The token; during the daily processing an empty token is renewed first.
    void GetToken(QString& token);

    // The timer's event: empties the token.
    void ExpiryTimerTimer();
    // Fires every tick of the expiry timer that is due by now.
    void PollExpiry();
    bool ExpiryTimerRunning() const { return timerRunning_; }

private:
    void clearTokenAndTicket();
    void updateTimer();

    bool hasTimer_ = true;
    bool timerRunning_ = false;
    QDateTime nextTick_;
    QPointer<QTimer> pollTimer_; // owned by the application object, so it never outlives it
};

// True while the daily processing runs.
extern bool InDailyProcessing;

// The single cache, created on first use with every value empty and no expiry.
TCacheValues& CacheValues();
// Frees the single cache (program end; tests).
void FreeCacheValues();

// Fetch routines: Refresh asks the host library (an error there gives an
// empty value); no refresh empties the value. Each stores and returns the value.
void FetchCMF(TCacheValues& cache, bool refresh, QString& cmf);
void FetchJurisdiction(TCacheValues& cache, bool refresh, QString& jurisdiction);
void FetchLastPassword(TCacheValues& cache, bool refresh, QString& password);
void FetchToken(TCacheValues& cache, bool refresh, QString& token);
void FetchTicket(TCacheValues& cache, bool refresh, QString& ticket);

// Brings the cache to the given values and re-authenticates when the
// application credential, user, account, registry key or password changed.
// Any error gives False.
bool UpdateCacheValues(TCacheValues& cache, const QString& appCredential, const QString& userId,
                       const QString& jurisdiction, const QString& cmf, const QString& token, int expirySeconds,
                       const QString& ticket, const QString& password, const QString& registryKey);
