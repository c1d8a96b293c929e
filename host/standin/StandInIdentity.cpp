#include "host/standin/StandInIdentity.h"

#include "host/standin/StandInFaults.h"
#include "host/standin/StandInState.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringList>

namespace {

const char* const kAppCredential = "PLOVANMD";
const int kTicketLifetimeSecs = 3600;
const char* const kMaskedSecret = "********";

qint64 nowSecs() { return plat::clock().now().toSecsSinceEpoch(); }

// Each byte becomes two hex digits, so 8 bytes give a 16-character salt and 24 bytes a
// 48-character token. The bytes come from the operating system's generator, which keeps issued
// values unpredictable.
QString randomHex(int bytes) {
    QByteArray b(bytes, '\0');
    for (char& c : b)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(b.toHex().toUpper());
}

QString sha256(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A field of a users-file line, or `def` when it is empty.
QString userFileField(const QStringList& fields, int i, const QString& def = QString()) {
    // value(i) gives an empty string past the end of the list, so a line with only three fields
    // takes the defaults.
    const QString value = fields.value(i).trimmed();
    return value.isEmpty() ? def : value;
}

} // namespace

// ---- users ------------------------------------------------------------------------

void StandInIdentity::addUser(const QString& cmf, const QString& userId, const QString& password,
                              const QString& userName, const QString& role, const QString& code3,
                              const QString& region, const QString& jurisdiction) {
    // A fresh salt makes equal passwords hash differently for two users. It is stored beside the
    // hash, since passwordMatches must repeat sha256(salt + password) in the same order. Replacing
    // the row also puts AuthPref back to 0.
    const QString salt = randomHex(8);
    state_.db().execSql("DELETE FROM StandInUsers WHERE CMF = ? AND UserID = ?", {cmf, userId});
    state_.db().execSql("INSERT INTO StandInUsers (CMF, UserID, Salt, PasswordHash, UserName, Role, Code3, Region, "
                        "Jurisdiction, AuthPref) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                        {cmf, userId, salt, sha256(salt + password), userName.isEmpty() ? userId : userName, role,
                         code3, region, jurisdiction});
}

// For an existing user only the role is written, so `userName` matters just for a new one, who
// also gets region TEST and jurisdiction MD.
void StandInIdentity::ensureUser(const QString& cmf, const QString& userId, const QString& password,
                                 const QString& userName, const QString& role) {
    if (!hasUser(cmf, userId))
        addUser(cmf, userId, password, userName, role, QString(), QStringLiteral("TEST"), QStringLiteral("MD"));
    else
        state_.db().execSql("UPDATE StandInUsers SET Role = ? WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?",
                            {role, cmf.trimmed().toUpper(), userId.trimmed().toUpper()});
}

bool StandInIdentity::hasUser(const QString& cmf, const QString& userId) {
    return state_.db()
               .scalar("SELECT COUNT(*) FROM StandInUsers WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?",
                       {cmf.trimmed().toUpper(), userId.trimmed().toUpper()})
               .toInt() > 0;
}

void StandInIdentity::readUsersFile() {
    const QString path = state_.folder() + "/" + UsersFileName;
    QFile file(path);
    // The users file is optional, so failing to open it is not reported.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    file.close();
    QStringList kept;
    bool changed = false;
    for (const QString& raw : lines) {
        // "C1;ann;pw" adds user ann of C1 with role YN, region TEST and jurisdiction MD, and is
        // written back as "C1;ann;*". The password field is not trimmed after the split, so spaces
        // just inside its semicolons belong to it. Lines that are comments, incomplete or already
        // done are kept exactly as read.
        QStringList f = raw.trimmed().split(u';');
        if (raw.trimmed().isEmpty() || raw.trimmed().startsWith(u'#') || f.size() < 3 || f[2] == "*" ||
            f[0].trimmed().isEmpty() || f[1].trimmed().isEmpty() || f[2].isEmpty()) {
            kept << raw;
            continue;
        }
        addUser(f[0].trimmed(), f[1].trimmed(), f[2], userFileField(f, 3), userFileField(f, 4, "YN"),
                userFileField(f, 5), userFileField(f, 6, "TEST"), userFileField(f, 7, "MD"));
        state_.log(QStringLiteral("User %1/%2 set up from %3").arg(f[0].trimmed(), f[1].trimmed(), UsersFileName));
        // The "*" also marks the line as done. Without it the next authentication would add the
        // user again and undo a password changed since.
        f[2] = "*";
        kept << f.join(u';');
        changed = true;
    }
    if (!changed)
        return;
    // The old file is replaced only on commit, so an interrupted write cannot lose user lines.
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(kept.join(u'\n').toUtf8());
        if (!out.commit())
            state_.log(QStringLiteral("%1 could not be rewritten").arg(UsersFileName));
    }
}

// ---- authentication and the authenticated identity ------------------------------------

bool StandInIdentity::passwordMatches(const QString& cmf, const QString& userId, const QString& password) {
    // Only users set up explicitly exist: an empty host refuses everyone.
    if (cmf.isEmpty() || userId.isEmpty() || password.isEmpty())
        return false;
    db::Query q(state_.db());
    q.setSql("SELECT Salt, PasswordHash FROM StandInUsers WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?");
    q.setParam(0, cmf.toUpper());
    q.setParam(1, userId.toUpper());
    q.open();
    // The row check must come first, as there are no fields to read when the user is unknown.
    const bool ok = !q.isEmpty() && sha256(q.field(0).asString() + password) == q.field(1).asString();
    q.close();
    return ok;
}

bool StandInIdentity::authenticate(const QString& cmf, const QString& userId, const QString& password,
                                   const QString& appCredential) {
    const QString c = cmf.trimmed(), u = userId.trimmed();
    // Reading the file before the checks lets a user just added to it log on at once, and lets
    // companyKnown count that user's company.
    readUsersFile();
    const bool companyKnown =
        state_.db().scalar("SELECT COUNT(*) FROM StandInUsers WHERE UPPER(CMF) = ?", {c.toUpper()}).toInt() > 0;
    const bool ok = passwordMatches(c, u, password);
    // The previous session ends whether or not the new attempt succeeds, so a refused log-on also
    // logs the earlier user out. The row is found by the token's hash, so it must be deleted
    // before the token is cleared.
    if (!sessionToken_.isEmpty())
        state_.db().execSql("DELETE FROM StandInIssued WHERE Hash = ? AND Kind = 'SESSION'", {sha256(sessionToken_)});
    sessionToken_.clear();
    if (ok) {
        authCmf_ = c;
        authUser_ = u;
        authPassword_ = password;
        // The identity has to be set before this call, because issue stores authUser_ with the
        // token. The default of 28800 seconds is eight hours.
        sessionToken_ = issue("SESSION", "-", state_.value("SessionLifetime", "28800").toInt());
        lastRefusal_.clear();
    } else {
        authCmf_.clear();
        authUser_.clear();
        authPassword_.clear();
        lastRefusal_ = companyKnown ? QStringLiteral("The user ID or the password is not correct.")
                                    : QStringLiteral("This company has no users set up with the host.");
    }
    state_.log(QStringLiteral("Authentication of %1/%2 (application %3): %4")
                   .arg(c, u, appCredential.isEmpty() ? QStringLiteral("none") : QStringLiteral("given"),
                        ok ? QStringLiteral("accepted") : QStringLiteral("refused")));
    return ok;
}

bool StandInIdentity::isAuthenticatedUser(const QString& userId) const {
    // Without the first test, an empty `userId` would match the empty authUser_ of a process where
    // nobody is logged on.
    return !authUser_.isEmpty() && userId.trimmed().compare(authUser_, Qt::CaseInsensitive) == 0;
}

QString StandInIdentity::lastPassword() {
    faults_.throwIfGetterFault();
    return authPassword_;
}

// The column name becomes part of the SQL text, since a placeholder can only stand for a value.
// Callers must pass a fixed column name of StandInUsers, never outside input. The getter fault is
// checked before the log-on, so it is raised even when nobody is authenticated.
QString StandInIdentity::userValue(const char* column) {
    faults_.throwIfGetterFault();
    if (authUser_.isEmpty())
        return QString();
    const QVariant v = state_.db().scalar(
        QStringLiteral("SELECT %1 FROM StandInUsers WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?").arg(column),
        {authCmf_.toUpper(), authUser_.toUpper()});
    return v.isValid() ? v.toString() : QString();
}

QString StandInIdentity::pcid(const QString& folder) {
    faults_.throwIfGetterFault();
    // The same terminal ID, or without one the same absolute folder, yields the same 12 hex digits
    // on each call. Setting a terminal ID changes the result.
    const QString seed = terminalId_.isEmpty() ? QFileInfo(folder).absoluteFilePath() : terminalId_;
    return sha256("PCID:" + seed).left(12).toUpper();
}

bool StandInIdentity::registerAuthPref() {
    if (authUser_.isEmpty())
        return false;
    state_.db().execSql("UPDATE StandInUsers SET AuthPref = 1 WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?",
                        {authCmf_.toUpper(), authUser_.toUpper()});
    state_.log("Verification method registered");
    return true;
}

quint8 StandInIdentity::updatePassword(const QString& userId) {
    if (!isAuthenticatedUser(userId))
        return 4;
    const QString scripted = faults_.value(standin_fault::PasswordDialog).trimmed();
    // A scripted result returns before anything is stored, so the current password and a pending
    // one both stay.
    if (!scripted.isEmpty()) {
        const int result = scripted.compare("cancel", Qt::CaseInsensitive) == 0 ? 3
                           : scripted.compare("fail", Qt::CaseInsensitive) == 0 ? 4
                                                                                 : scripted.toInt();
        state_.log(QStringLiteral("Password update for %1/%2: scripted result %3").arg(authCmf_, authUser_).arg(result));
        return quint8(result);
    }
    // What the user types into the dialog: the password set in code, else the
    // one the rules file names.
    QString typed = pendingPassword_;
    // A password set in code takes precedence over the one from the rules file.
    if (typed.isEmpty() && pendingFromFile_)
        typed = *pendingFromFile_;
    if (typed.isEmpty()) {
        state_.log("Password update aborted by the user");
        return 3;
    }
    const QString salt = randomHex(8);
    state_.db().execSql(
        "UPDATE StandInUsers SET Salt = ?, PasswordHash = ? WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?",
        {salt, sha256(salt + typed), authCmf_.toUpper(), authUser_.toUpper()});
    // Keeps lastPassword in step with the hash just stored.
    authPassword_ = typed;
    // A password set in code serves one change only. The one from the rules file stays, so a later
    // dialog types it again.
    pendingPassword_.clear();
    state_.log(QStringLiteral("Password updated for %1/%2").arg(authCmf_, authUser_));
    return 0;
}

// ---- tokens, tickets, sessions --------------------------------------------------------

QString StandInIdentity::appCredential() { return QLatin1String(kAppCredential); }

// The caller gets the only plain copy of the value; the table holds its hash, so the value cannot
// be read back later.
QString StandInIdentity::issue(const QString& kind, const QString& service, int lifetime) {
    const QString value = randomHex(24);
    // Session tokens are exempt from the TokenExpired fault, so a log-on keeps working while
    // tokens and tickets are issued one second past their expiry.
    const bool expired = kind != "SESSION" && faults_.number(standin_fault::TokenExpired) != 0;
    const qint64 expires = expired ? nowSecs() - 1 : nowSecs() + lifetime;
    state_.db().execSql("INSERT INTO StandInIssued (Hash, Kind, Service, UserID, Expires) VALUES (?, ?, ?, ?, ?)",
                        {sha256(value), kind, service, authUser_, expires});
    return value;
}

bool StandInIdentity::checkIssued(const QString& value, const QString& kind, const QString& service) {
    if (value.trimmed().isEmpty())
        return false;
    // MAX returns a row holding NULL when nothing matches, which is why the result is tested for
    // null as well as for validity.
    const QVariant expires = state_.db().scalar(
        "SELECT MAX(Expires) FROM StandInIssued WHERE Hash = ? AND Kind = ? AND Service = ?",
        {sha256(value.trimmed()), kind, service.toUpper()});
    // The expiry second itself no longer counts: a token issued at 1000 for 1800 seconds passes at
    // 2799 and fails at 2800.
    return expires.isValid() && !expires.isNull() && expires.toLongLong() > nowSecs();
}

bool StandInIdentity::checkToken(const QString& token) { return checkIssued(token, "TOKEN", QString("-")); }

bool StandInIdentity::checkTicket(const QString& ticket, const QString& serviceName) {
    return checkIssued(ticket, "TICKET", serviceName);
}

QString StandInIdentity::token(const QString& cmf, const QString& userId) {
    faults_.throwIfGetterFault();
    // Both company and user must be the authenticated ones, ignoring case; a request for anyone
    // else gets an empty string, not an exception.
    if (authUser_.isEmpty() || cmf.trimmed().compare(authCmf_, Qt::CaseInsensitive) != 0 ||
        userId.trimmed().compare(authUser_, Qt::CaseInsensitive) != 0) {
        state_.log("Token refused: no authenticated user for the request");
        return QString();
    }
    const QString token = issue("TOKEN", "-", state_.value("TokenLifetime", "1800").toInt());
    state_.log(QStringLiteral("Token issued for %1/%2 (%3)").arg(authCmf_, authUser_, kMaskedSecret));
    return token;
}

QString StandInIdentity::ticket(const QString& serviceName) {
    faults_.throwIfGetterFault();
    if (authUser_.isEmpty())
        return QString();
    // The service is stored in upper case because checkIssued compares it that way, so a ticket
    // for "abc" passes for "ABC" but not for another service.
    const QString ticket =
        issue("TICKET", serviceName.trimmed().toUpper(), kTicketLifetimeSecs);
    state_.log(QStringLiteral("Ticket %1 issued for %2/%3 (%4)").arg(serviceName, authCmf_, authUser_, kMaskedSecret));
    return ticket;
}

void StandInIdentity::clearToken() {
    // Removes all tokens issued under this user ID, not just the latest one. Tickets and the
    // session stay valid.
    state_.db().execSql("DELETE FROM StandInIssued WHERE Kind = 'TOKEN' AND UserID = ?", {authUser_});
    state_.log("Token cleared");
}

// Applies to tokens issued from now on; those already out keep the expiry stored with them.
void StandInIdentity::setTokenLifetime(int seconds) { state_.setValue("TokenLifetime", QString::number(seconds)); }

void StandInIdentity::setSessionLifetime(int seconds) {
    // A running session picks up the new lifetime at its next renewal, because renewSession reads
    // this value again.
    state_.setValue("SessionLifetime", QString::number(seconds));
}

bool StandInIdentity::renewSession() {
    // An expired or deleted session cannot be revived here; it takes a new authenticate. For a
    // valid one the lifetime counts from now and is not added to the old expiry: renewed at 1000
    // with 28800 seconds, it ends at 29800.
    if (sessionToken_.isEmpty() || !checkIssued(sessionToken_, "SESSION", "-"))
        return false;
    // Every use renews the token's lifetime.
    state_.db().execSql("UPDATE StandInIssued SET Expires = ? WHERE Hash = ? AND Kind = 'SESSION'",
                        {nowSecs() + state_.value("SessionLifetime", "28800").toInt(), sha256(sessionToken_)});
    return true;
}

void StandInIdentity::endSessions() {
    // Processes still hold their session tokens in memory, but with the rows gone renewSession
    // returns false until they authenticate again.
    state_.db().execSql("DELETE FROM StandInIssued WHERE Kind = 'SESSION'");
    state_.log("Every session ended by the host");
}
