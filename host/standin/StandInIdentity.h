#pragma once

#include <QString>
#include <optional>

class StandInFaults;
class StandInState;

// Who talks to the stand-in host: its users, the authenticated identity of
// this process's library, and the tokens, tickets and session tokens it
// issues.
//
// Only users set up explicitly exist (addUser, the users file below, or the
// company clerks); an empty host refuses every log-on. Passwords are kept as
// salted hashes; tokens, tickets and session tokens as hashes with their
// expiry, so the web-service stand-in can check them (checkToken,
// checkTicket). A successful authentication gives the library a session
// token, kept in memory only, whose lifetime every use renews.
//
// The users file "StandInUsers.txt" in the stand-in's folder, read at every
// authentication, holds one user a line,
// "CMF;UserID;Password;UserName;Role;Code3;Region;Jurisdiction" (only the
// first three are needed). Each user is set up, then its password in the
// file is replaced by "*" so no password stays there in clear.
//
// Not locked itself: HostStandIn calls it holding HostStore::stateMutex().
class StandInIdentity {
public:
    static constexpr const char* UsersFileName = "StandInUsers.txt";

    StandInIdentity(StandInState& state, StandInFaults& faults) : state_(state), faults_(faults) {}

    // ---- users -----------------------------------------------------------------
    void addUser(const QString& cmf, const QString& userId, const QString& password, const QString& userName,
                 const QString& role, const QString& code3, const QString& region, const QString& jurisdiction);
    // Sets the user up unless it exists; an existing user keeps its password
    // and gets `role`.
    void ensureUser(const QString& cmf, const QString& userId, const QString& password, const QString& userName,
                    const QString& role);
    bool hasUser(const QString& cmf, const QString& userId);

    // ---- authentication and the authenticated identity --------------------------
    // Checks the password of the user (after reading the users file); on
    // success the user is the authenticated one and a new session token is
    // issued, else the refusal is kept for lastRefusal().
    bool authenticate(const QString& cmf, const QString& userId, const QString& password,
                      const QString& appCredential);
    bool authenticated() const { return !authUser_.isEmpty(); }
    // Whether `userId` is the authenticated user.
    bool isAuthenticatedUser(const QString& userId) const;
    QString lastPassword();
    QString lastRefusal() const { return lastRefusal_; }
    // A column of the authenticated user's row (empty when none is).
    QString userValue(const char* column);
    QString pcid(const QString& folder);
    // Registers the verification method of the authenticated user; false
    // when no user is authenticated.
    bool registerAuthPref();
    // The password-change dialog of the authenticated `userId`: 0 changed, 3
    // cancelled, 4 failed, or the scripted result of the PasswordDialog fault.
    quint8 updatePassword(const QString& userId);
    void setPendingPasswordChange(const QString& newPassword) { pendingPassword_ = newPassword; }
    // What the rules file's "password-dialog" line types (nothing: no line).
    void setPasswordFromFile(const std::optional<QString>& typed) { pendingFromFile_ = typed; }
    void setTerminalId(const QString& terminalId) { terminalId_ = terminalId; }

    // ---- tokens, tickets, sessions ------------------------------------------------
    // The application credential the host accepts at session open ("PLOVANMD",
    // the shipped text 19003).
    QString appCredential();
    QString token(const QString& cmf, const QString& userId);
    QString ticket(const QString& serviceName);
    void clearToken();
    bool checkToken(const QString& token);
    bool checkTicket(const QString& ticket, const QString& serviceName);
    void setTokenLifetime(int seconds);
    void setSessionLifetime(int seconds);
    // Whether the session token is valid; a valid one's lifetime is renewed.
    bool renewSession();
    // Ends every session token of every station.
    void endSessions();

private:
    QString issue(const QString& kind, const QString& service, int lifetime);
    bool checkIssued(const QString& value, const QString& kind, const QString& service);
    bool passwordMatches(const QString& cmf, const QString& userId, const QString& password);
    void readUsersFile();

    StandInState& state_;
    StandInFaults& faults_;
    QString authCmf_;
    QString authUser_;
    QString authPassword_; // in memory only, never stored or logged
    QString lastRefusal_;
    QString terminalId_;
    QString pendingPassword_;
    std::optional<QString> pendingFromFile_;
    QString sessionToken_; // in memory only
};
