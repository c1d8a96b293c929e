#include "host/standin/HostStandIn.h"

#include "core/config/SecretCipher.h"
#include "host/standin/DmsSocket.h"
#include "host/standin/PostingGenerator.h"

#include "core/config/TLogFile.h"
#include "host/exchange/TParse.h"
#include "host/standin/InquiryStateRecords.h"
#include "host/standin/InventoryStateRecords.h"
#include "host/standin/StandInDealAnswers.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <QTextStream>
#include <QUuid>
#include <map>
#include <optional>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

const char* const kDefaultAppCredential = "PLOVANMD";
const char* const kMessageType = "T01";

std::map<int, StandInAnswerer>& answerers() {
    static std::map<int, StandInAnswerer> m;
    return m;
}

StandInSessionEnd& sessionEndHandler() {
    static StandInSessionEnd handler;
    return handler;
}

const char* const kMasked = "********";

qint64 nowSecs() { return plat::clock().now().toSecsSinceEpoch(); }

QString randomHex(int bytes) {
    QByteArray b(bytes, '\0');
    for (char& c : b)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(b.toHex().toUpper());
}

QString sha256(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A row for reading a request of `kind`: every field of its table, the memo
// fields of the record layouts as memos.
host::MemoryRow rowForKind(int kind) {
    static const QStringList memos{"Section9", "ControlBlob", "INVUList"};
    host::MemoryRow row;
    for (const THostField& f : TParse::FieldTable(quint8(kind)))
        row.addField(f.name, memos.contains(f.name, Qt::CaseInsensitive));
    return row;
}

// Group 1 of a message split into its values.
QStringList headerValues(const QString& message) {
    QString g1 = message.section(u'^', 0, 0);
    g1 = g1.section(u'%', 0, 0);
    return g1.split(u'$');
}

// The message with the value of header field 5 (the password) masked.
QString maskPassword(const QString& message) {
    const qsizetype caret = message.indexOf(u'^');
    const qsizetype pct = message.indexOf(u'%');
    qsizetype end = caret < 0 ? pct : (pct < 0 ? caret : std::min(caret, pct));
    if (end < 0)
        end = message.size();
    QStringList values = message.left(end).split(u'$');
    if (values.size() >= 5 && !values[4].isEmpty())
        values[4] = QLatin1String(kMasked);
    return values.join(u'$') + message.mid(end);
}

} // namespace

HostStandIn::HostStandIn(const QString& folder, const QByteArray& secretKey)
    : folder_(QDir::cleanPath(folder)), secretKey_(secretKey) {
    Lock lock(HostStore::stateMutex());
    QDir().mkpath(folder_);
    log_ = std::make_unique<TLogFile>(folder_ + "/", QStringLiteral("Communication.log"),
                                      QStringLiteral("Host communication log"));
    createTables();
    store_ = std::make_unique<HostStore>(folder_);
}

void HostStandIn::setDefaultAnswerer(int kind, StandInAnswerer answerer) {
    Lock lock(HostStore::stateMutex());
    if (answerer)
        answerers()[kind] = std::move(answerer);
    else
        answerers().erase(kind);
}

void HostStandIn::setSessionEndHandler(StandInSessionEnd handler) {
    Lock lock(HostStore::stateMutex());
    sessionEndHandler() = std::move(handler);
}

HostStandIn::~HostStandIn() {
    Lock lock(HostStore::stateMutex());
    try {
        endSession();
    } catch (const std::exception& e) {
        log(QStringLiteral("The session's end could not be handled: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

void HostStandIn::endSession() {
    const QStringList accounts = sessionAccounts_;
    const QString session = sessionId_;
    sessionAccounts_.clear();
    sessionId_.clear();
    if (session.isEmpty() || !sessionEndHandler()) return;
    for (const QString& account : accounts) sessionEndHandler()(*store_, account, session);
}

db::Database& HostStandIn::db() {
    if (!db_)
        db_ = &db::Database::atPath(folder_);
    return *db_;
}

void HostStandIn::createTables() {
    db::Database& d = db();
    // The stand-in's own bookkeeping needs no flush to disk on every write.
    // Connecting here, on the constructing thread, touches the table layer's
    // registry once; later calls from any thread only use this connection.
    d.execSql("PRAGMA synchronous=OFF");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInUsers (CMF TEXT, UserID TEXT, Salt TEXT, PasswordHash TEXT, "
              "UserName TEXT, Role TEXT, Code3 TEXT, Region TEXT, Jurisdiction TEXT, AuthPref INTEGER)");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInIssued (Hash TEXT, Kind TEXT, Service TEXT, UserID TEXT, "
              "Expires INTEGER)");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInRules (Kind INTEGER, TransType TEXT, Control TEXT, Nth INTEGER, "
              "Hits INTEGER, Action INTEGER, Payload TEXT, Result INTEGER, FromFile INTEGER)");
    // State files of an earlier version lack the column.
    if (d.scalar("SELECT COUNT(*) FROM pragma_table_info('StandInRules') WHERE name = 'FromFile'").toInt() == 0)
        d.execSql("ALTER TABLE StandInRules ADD COLUMN FromFile INTEGER");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInRequests (At INTEGER, Kind INTEGER, TransType TEXT, Control TEXT, "
              "HostCode TEXT, MessageType TEXT, Request TEXT, Reply TEXT, Result INTEGER)");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInState (Name TEXT, Value TEXT)");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInFiles (Company TEXT, Name TEXT, Content BLOB, Stamp TEXT)");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInMessages (Text TEXT, Seen INTEGER)");
}

QString HostStandIn::stateValue(const QString& name, const QString& def) {
    const QVariant v = db().scalar("SELECT Value FROM StandInState WHERE Name = ?", {name});
    return v.isValid() && !v.isNull() ? v.toString() : def;
}

void HostStandIn::setStateValue(const QString& name, const QString& value) {
    db::Transaction t(db());
    db().execSql("DELETE FROM StandInState WHERE Name = ?", {name});
    db().execSql("INSERT INTO StandInState (Name, Value) VALUES (?, ?)", {name, value});
    t.commit();
}

// ---- set-up -------------------------------------------------------------------

void HostStandIn::addUser(const QString& cmf, const QString& userId, const QString& password,
                          const QString& userName, const QString& role, const QString& code3,
                          const QString& region, const QString& jurisdiction) {
    Lock lock(HostStore::stateMutex());
    const QString salt = randomHex(8);
    db().execSql("DELETE FROM StandInUsers WHERE CMF = ? AND UserID = ?", {cmf, userId});
    db().execSql("INSERT INTO StandInUsers (CMF, UserID, Salt, PasswordHash, UserName, Role, Code3, Region, "
                 "Jurisdiction, AuthPref) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                 {cmf, userId, salt, sha256(salt + password), userName.isEmpty() ? userId : userName, role, code3,
                  region, jurisdiction});
}

void HostStandIn::ensureUser(const QString& cmf, const QString& userId, const QString& password,
                             const QString& userName, const QString& role) {
    Lock lock(HostStore::stateMutex());
    if (!hasUser(cmf, userId))
        addUser(cmf, userId, password, userName, role);
    else
        db().execSql("UPDATE StandInUsers SET Role = ? WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?",
                     {role, cmf.trimmed().toUpper(), userId.trimmed().toUpper()});
}

QString HostStandIn::roleOf(const QString& cmf, const QString& userId) {
    Lock lock(HostStore::stateMutex());
    return db().scalar("SELECT Role FROM StandInUsers WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?",
                       {cmf.trimmed().toUpper(), userId.trimmed().toUpper()})
        .toString();
}

bool HostStandIn::hasUser(const QString& cmf, const QString& userId) {
    Lock lock(HostStore::stateMutex());
    return db().scalar("SELECT COUNT(*) FROM StandInUsers WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?",
                       {cmf.trimmed().toUpper(), userId.trimmed().toUpper()})
               .toInt() > 0;
}

void HostStandIn::setAppCredential(const QString& credential) {
    Lock lock(HostStore::stateMutex());
    setStateValue("AppCredential", credential);
}

QString HostStandIn::appCredential() {
    Lock lock(HostStore::stateMutex());
    return stateValue("AppCredential", QLatin1String(kDefaultAppCredential));
}

void HostStandIn::setSessionLifetime(int seconds) {
    Lock lock(HostStore::stateMutex());
    setStateValue("SessionLifetime", QString::number(seconds));
}

void HostStandIn::endSessions() {
    Lock lock(HostStore::stateMutex());
    db().execSql("DELETE FROM StandInIssued WHERE Kind = 'SESSION'");
    log("Every session ended by the host");
}

void HostStandIn::addRule(const StandInRule& r) {
    Lock lock(HostStore::stateMutex());
    db().execSql("INSERT INTO StandInRules (Kind, TransType, Control, Nth, Hits, Action, Payload, Result, FromFile) "
                 "VALUES (?, ?, ?, ?, 0, ?, ?, ?, 0)",
                 {r.kind, r.transType, r.control, r.nth, int(r.action), r.payload, r.result});
}

void HostStandIn::clearRules() {
    Lock lock(HostStore::stateMutex());
    db().execSql("DELETE FROM StandInRules");
}

void HostStandIn::setPendingPasswordChange(const QString& newPassword) {
    Lock lock(HostStore::stateMutex());
    pendingPassword_ = newPassword;
}

void HostStandIn::SetTerminalID(const QString& terminalId) {
    Lock lock(HostStore::stateMutex());
    terminalId_ = terminalId;
}

bool HostStandIn::sessionOpen() const {
    Lock lock(HostStore::stateMutex());
    return open_;
}

void HostStandIn::setFault(const QString& name, const QString& value) {
    Lock lock(HostStore::stateMutex());
    setStateValue("Fault:" + name, value);
}

void HostStandIn::clearFaults() {
    Lock lock(HostStore::stateMutex());
    db().execSql("DELETE FROM StandInState WHERE Name LIKE 'Fault:%'");
}

QString HostStandIn::fault(const QString& name) {
    Lock lock(HostStore::stateMutex());
    return stateValue("Fault:" + name);
}

int HostStandIn::faultNumber(const char* name) { return fault(QLatin1String(name)).toInt(); }

void HostStandIn::throwIfGetterFault() {
    if (faultNumber(standin_fault::GetterError) != 0)
        throw HostLinkError(QStringLiteral("The host library could not read the value."));
}

void HostStandIn::putRemoteFile(const QString& company, const QString& name, const QByteArray& content,
                                const QString& stamp) {
    Lock lock(HostStore::stateMutex());
    db().execSql("DELETE FROM StandInFiles WHERE IFNULL(Company, '') = IFNULL(?, '') AND Name = ?", {company, name});
    db().execSql("INSERT INTO StandInFiles (Company, Name, Content, Stamp) VALUES (?, ?, ?, ?)",
                 {company, name, content, stamp});
}

void HostStandIn::addHostMessage(const QString& text) {
    Lock lock(HostStore::stateMutex());
    db().execSql("INSERT INTO StandInMessages (Text, Seen) VALUES (?, 0)", {text});
}

void HostStandIn::setTokenLifetime(int seconds) {
    Lock lock(HostStore::stateMutex());
    setStateValue("TokenLifetime", QString::number(seconds));
}
void HostStandIn::setTicketLifetime(int seconds) {
    Lock lock(HostStore::stateMutex());
    setStateValue("TicketLifetime", QString::number(seconds));
}

void HostStandIn::setUpdatePending(const QString& text, const QString& message) {
    Lock lock(HostStore::stateMutex());
    setStateValue("UpdatePending", text);
    setStateValue("UpdateMessage", message);
}

QList<StandInRequest> HostStandIn::requests() {
    Lock lock(HostStore::stateMutex());
    QList<StandInRequest> out;
    db::Query q(db());
    q.setSql("SELECT rowid, At, Kind, TransType, Control, HostCode, MessageType, Request, Reply, Result "
             "FROM StandInRequests ORDER BY rowid");
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        StandInRequest r;
        r.id = q.field(0).asLargeInt();
        r.at = QDateTime::fromSecsSinceEpoch(q.field(1).asLargeInt());
        r.kind = q.field(2).asInteger();
        r.transType = q.field(3).asString();
        r.control = q.field(4).asString();
        r.hostCode = q.field(5).asString();
        r.messageType = q.field(6).asString();
        r.request = q.field(7).asString();
        r.reply = q.field(8).asString();
        r.result = q.field(9).asInteger();
        out.append(r);
    }
    q.close();
    return out;
}

void HostStandIn::clearRequests() {
    Lock lock(HostStore::stateMutex());
    db().execSql("DELETE FROM StandInRequests");
}

QString HostStandIn::communicationLogPath() const { return log_->FullFileName(); }

void HostStandIn::log(const QString& text) {
    try {
        log_->WriteEntry(text);
    } catch (...) {
        // the communication log is a courtesy; a full disk must not stop an exchange
    }
}

// ---- tokens and tickets --------------------------------------------------------

QString HostStandIn::issue(const QString& kind, const QString& service, int lifetime) {
    const QString value = randomHex(24);
    const bool expired = kind != "SESSION" && faultNumber(standin_fault::TokenExpired) != 0;
    const qint64 expires = expired ? nowSecs() - 1 : nowSecs() + lifetime;
    db().execSql("INSERT INTO StandInIssued (Hash, Kind, Service, UserID, Expires) VALUES (?, ?, ?, ?, ?)",
                 {sha256(value), kind, service, authUser_, expires});
    return value;
}

bool HostStandIn::checkIssued(const QString& value, const QString& kind, const QString& service) {
    if (value.trimmed().isEmpty())
        return false;
    const QVariant expires = db().scalar(
        "SELECT MAX(Expires) FROM StandInIssued WHERE Hash = ? AND Kind = ? AND Service = ?",
        {sha256(value.trimmed()), kind, service.toUpper()});
    return expires.isValid() && !expires.isNull() && expires.toLongLong() > nowSecs();
}

bool HostStandIn::checkToken(const QString& token) {
    Lock lock(HostStore::stateMutex());
    return checkIssued(token, "TOKEN", QString("-"));
}

bool HostStandIn::checkTicket(const QString& ticket, const QString& serviceName) {
    Lock lock(HostStore::stateMutex());
    return checkIssued(ticket, "TICKET", serviceName);
}

QString HostStandIn::GetToken(const QString& cmf, const QString& appCredential, const QString& userId) {
    Lock lock(HostStore::stateMutex());
    throwIfGetterFault();
    if (authUser_.isEmpty() || cmf.trimmed().compare(authCmf_, Qt::CaseInsensitive) != 0 ||
        userId.trimmed().compare(authUser_, Qt::CaseInsensitive) != 0) {
        log("Token refused: no authenticated user for the request");
        return QString();
    }
    const QString token = issue("TOKEN", "-", stateValue("TokenLifetime", "1800").toInt());
    log(QStringLiteral("Token issued for %1/%2 (%3)").arg(authCmf_, authUser_, kMasked));
    return token;
}

QString HostStandIn::GetTicket(const QString& serviceName) {
    Lock lock(HostStore::stateMutex());
    throwIfGetterFault();
    if (authUser_.isEmpty())
        return QString();
    const QString ticket = issue("TICKET", serviceName.trimmed().toUpper(), stateValue("TicketLifetime", "3600").toInt());
    log(QStringLiteral("Ticket %1 issued for %2/%3 (%4)").arg(serviceName, authCmf_, authUser_, kMasked));
    return ticket;
}

void HostStandIn::ClearToken() {
    Lock lock(HostStore::stateMutex());
    db().execSql("DELETE FROM StandInIssued WHERE Kind = 'TOKEN' AND UserID = ?", {authUser_});
    log("Token cleared");
}

// ---- authentication and identity -------------------------------------------------

bool HostStandIn::PreAuthenticate(const QString& cmf, const QString& userId, const QString& password,
                                  const QString& appCredential, const QString& registryKey, const QString&,
                                  const QString&, const QString&) {
    Lock lock(HostStore::stateMutex());
    const QString c = cmf.trimmed(), u = userId.trimmed();
    registryKey_ = registryKey;
    readUsersFile();
    bool ok = false;
    const bool companyKnown =
        db().scalar("SELECT COUNT(*) FROM StandInUsers WHERE UPPER(CMF) = ?", {c.toUpper()}).toInt() > 0;
    // Only users set up explicitly exist: an empty host refuses everyone.
    if (!c.isEmpty() && !u.isEmpty() && !password.isEmpty()) {
        db::Query q(db());
        q.setSql("SELECT Salt, PasswordHash FROM StandInUsers WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?");
        q.setParam(0, c.toUpper());
        q.setParam(1, u.toUpper());
        q.open();
        if (!q.isEmpty())
            ok = sha256(q.field(0).asString() + password) == q.field(1).asString();
        q.close();
    }
    if (!sessionToken_.isEmpty())
        db().execSql("DELETE FROM StandInIssued WHERE Hash = ? AND Kind = 'SESSION'", {sha256(sessionToken_)});
    sessionToken_.clear();
    if (ok) {
        authCmf_ = c;
        authUser_ = u;
        authPassword_ = password;
        sessionToken_ = issue("SESSION", "-", stateValue("SessionLifetime", "28800").toInt());
        lastRefusal_.clear();
    } else {
        authCmf_.clear();
        authUser_.clear();
        authPassword_.clear();
        lastRefusal_ = companyKnown ? QStringLiteral("The user ID or the password is not correct.")
                                    : QStringLiteral("This company has no users set up with the host.");
    }
    log(QStringLiteral("Authentication of %1/%2 (application %3): %4")
            .arg(c, u, appCredential.isEmpty() ? QStringLiteral("none") : QStringLiteral("given"),
                 ok ? QStringLiteral("accepted") : QStringLiteral("refused")));
    return ok;
}

QString HostStandIn::userValue(const char* column) {
    throwIfGetterFault();
    if (authUser_.isEmpty())
        return QString();
    const QVariant v = db().scalar(
        QStringLiteral("SELECT %1 FROM StandInUsers WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?").arg(column),
        {authCmf_.toUpper(), authUser_.toUpper()});
    return v.isValid() ? v.toString() : QString();
}

QString HostStandIn::GetLastPassword() {
    Lock lock(HostStore::stateMutex());
    throwIfGetterFault();
    return authPassword_;
}
void HostStandIn::ensureCompanyClerks(const QString& cmf) {
    ensureUser(cmf, QStringLiteral("CLERK"), QStringLiteral("DEMO123"), QStringLiteral("Demo Clerk"),
               QStringLiteral("YY"));
    ensureUser(cmf, QStringLiteral("TEMPTAG"), QStringLiteral("DEMO123"), QStringLiteral("Demo Temp Tag Clerk"),
               QStringLiteral("YN"));
}

void HostStandIn::loadDemonstrationRecords(const QString& cmf, const QString& appDir) {
    // The state records the demonstration's inquiries are answered from.
    InquiryStateRecords::LoadFileIfEmpty(*store_, appDir + QLatin1String(InquiryStateRecords::DemoFileName));
    // Its fees, plates and flags for the demonstration's deals.
    StandInDealAnswers::LoadFileIfEmpty(*store_, cmf, appDir + QLatin1String(StandInDealAnswers::DemoFileName));
}

QList<StandInControl::InventoryChange> HostStandIn::inventoryChanges(const QString& account, const QDate& from,
                                                                     const QDate& to) {
    return InventoryStateRecords::Changes(*store_, account, from, to);
}

void HostStandIn::recordReceivedStock(const QString& account, const QString& tagCode, const QString& first,
                                      int count, const QString& terminal) {
    store_->transaction([&] {
        InventoryStateRecords::RecordReceived(*store_, account.trimmed().toUpper(), tagCode, first, count, terminal);
    });
}

QString HostStandIn::GetLastRefusal() {
    Lock lock(HostStore::stateMutex());
    return lastRefusal_;
}
QString HostStandIn::GetCMF() {
    Lock lock(HostStore::stateMutex());
    return userValue("CMF");
}
QString HostStandIn::GetJurisdiction() {
    Lock lock(HostStore::stateMutex());
    return userValue("Jurisdiction");
}
QString HostStandIn::GetRegion() {
    Lock lock(HostStore::stateMutex());
    return userValue("Region");
}
QString HostStandIn::GetRole() {
    Lock lock(HostStore::stateMutex());
    return userValue("Role");
}
QString HostStandIn::GetUserName() {
    Lock lock(HostStore::stateMutex());
    return userValue("UserName");
}
QString HostStandIn::GetCode3() {
    Lock lock(HostStore::stateMutex());
    return userValue("Code3");
}
QString HostStandIn::GetCode4() {
    Lock lock(HostStore::stateMutex());
    throwIfGetterFault();
    return QString();
}

QString HostStandIn::PCID() {
    Lock lock(HostStore::stateMutex());
    throwIfGetterFault();
    const QString seed = terminalId_.isEmpty() ? QFileInfo(folder_).absoluteFilePath() : terminalId_;
    return sha256("PCID:" + seed).left(12).toUpper();
}

bool HostStandIn::IsAuthPrefExist() {
    Lock lock(HostStore::stateMutex());
    return userValue("AuthPref").toInt() != 0;
}

void HostStandIn::QelAuthPref() {
    std::unique_lock lock(HostStore::stateMutex());
    if (authUser_.isEmpty()) {
        lock.unlock();
        plat::ui().showMessage(QStringLiteral("Log on first."), plat::MsgIcon::Information);
        return;
    }
    db().execSql("UPDATE StandInUsers SET AuthPref = 1 WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?",
                 {authCmf_.toUpper(), authUser_.toUpper()});
    log("Verification method registered");
}

bool HostStandIn::GetUseProxyServer() {
    Lock lock(HostStore::stateMutex());
    return stateValue("UseProxy", "0").toInt() != 0;
}
int HostStandIn::GetProxyPort() {
    Lock lock(HostStore::stateMutex());
    return stateValue("ProxyPort", "0").toInt();
}
QString HostStandIn::GetProxyServer() {
    Lock lock(HostStore::stateMutex());
    return stateValue("ProxyServer");
}
QString HostStandIn::GetProxyUser() {
    Lock lock(HostStore::stateMutex());
    return stateValue("ProxyUser");
}
QString HostStandIn::GetProxyPassword() {
    Lock lock(HostStore::stateMutex());
    return stateValue("ProxyPassword");
}

quint8 HostStandIn::QelHostUpdatePw(const QString& companyCode, const QString&, const QString& userId) {
    Lock lock(HostStore::stateMutex());
    if (authUser_.isEmpty() || userId.trimmed().compare(authUser_, Qt::CaseInsensitive) != 0)
        return 4;
    const QString scripted = fault(QLatin1String(standin_fault::PasswordDialog)).trimmed();
    if (!scripted.isEmpty()) {
        const int result = scripted.compare("cancel", Qt::CaseInsensitive) == 0 ? 3
                           : scripted.compare("fail", Qt::CaseInsensitive) == 0 ? 4
                                                                                 : scripted.toInt();
        log(QStringLiteral("Password update for %1/%2: scripted result %3").arg(authCmf_, authUser_).arg(result));
        return quint8(result);
    }
    // What the user types into the dialog: the password set in code, else the
    // one the rules file names.
    QString typed = pendingPassword_;
    if (typed.isEmpty() && pendingFromFile_)
        typed = *pendingFromFile_;
    if (typed.isEmpty()) {
        log("Password update aborted by the user");
        return 3;
    }
    const QString salt = randomHex(8);
    db().execSql("UPDATE StandInUsers SET Salt = ?, PasswordHash = ? WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?",
                 {salt, sha256(salt + typed), authCmf_.toUpper(), authUser_.toUpper()});
    authPassword_ = typed;
    pendingPassword_.clear();
    log(QStringLiteral("Password updated for %1/%2").arg(authCmf_, authUser_));
    return 0;
}

void HostStandIn::Initialize(const QString& registryKey, const QString&, const QString&) {
    Lock lock(HostStore::stateMutex());
    registryKey_ = registryKey;
}

bool HostStandIn::QelResetPassword(const QString& mode, const QString&, const QString& userId, const QString&,
                                   const QString&, const QString&, const QString&, const QString&, const QString&,
                                   QString& message) {
    Lock lock(HostStore::stateMutex());
    message = QStringLiteral("Password reset is handled by QEL Support.");
    log(QStringLiteral("Password reset (%1) asked for %2").arg(mode, userId));
    return false;
}

// ---- messages, log, configuration ----------------------------------------------------

bool HostStandIn::MessagePending() {
    Lock lock(HostStore::stateMutex());
    return db().scalar("SELECT COUNT(*) FROM StandInMessages WHERE Seen = 0").toInt() > 0;
}

// The dialogs are shown without the lock, so a worker thread is not held
// while the user reads them.
void HostStandIn::ViewMsg() {
    QStringList texts;
    {
        Lock lock(HostStore::stateMutex());
        db::Query q(db());
        q.setSql("SELECT Text FROM StandInMessages WHERE Seen = 0 ORDER BY rowid");
        q.open();
        for (q.first(); !q.eof(); q.next())
            texts << q.field(0).asString();
        q.close();
        db().execSql("UPDATE StandInMessages SET Seen = 1");
    }
    plat::ui().showMessage(texts.isEmpty() ? QStringLiteral("No messages.") : texts.join("\n\n"),
                           plat::MsgIcon::Information, QStringLiteral("Host Messages"));
}

void HostStandIn::ViewLog() {
    QFile f(communicationLogPath());
    QString text = QStringLiteral("The communication log is empty.");
    if (f.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        text = lines.mid(std::max<qsizetype>(0, lines.size() - 40)).join('\n');
    }
    plat::ui().showMessage(text, plat::MsgIcon::Information, QStringLiteral("Communications Log"));
}

void HostStandIn::Configuration() {
    QString scripted;
    {
        Lock lock(HostStore::stateMutex());
        scripted = fault(QLatin1String(standin_fault::ConfigurationError)).trimmed();
    }
    if (!scripted.isEmpty())
        throw HostLinkError(scripted);
    plat::ui().showMessage(QStringLiteral("Host communication runs through the stand-in host kept in %1.").arg(folder_),
                           plat::MsgIcon::Information, QStringLiteral("Setup Communication"));
}

// ---- files and updates ----------------------------------------------------------------

int HostStandIn::GetRemoteFile(const QString& companyCode, const QString& remoteName, const QString& localPath) {
    Lock lock(HostStore::stateMutex());
    const int forced = faultNumber(standin_fault::RemoteFileResult);
    if (forced != 0) {
        log(QStringLiteral("Remote file %1 of %2: scripted result %3").arg(remoteName, companyCode).arg(forced));
        return forced;
    }
    db::Query q(db());
    q.setSql("SELECT Content FROM StandInFiles WHERE IFNULL(Company, '') = IFNULL(?, '') AND Name = ?");
    q.setParam(0, companyCode.trimmed());
    q.setParam(1, remoteName.trimmed());
    q.open();
    QByteArray content;
    if (q.isEmpty()) {
        q.close();
        // A registration card the default deal answers issued for a control.
        const QString name = remoteName.trimmed();
        const QString control = name.endsWith(".pdf", Qt::CaseInsensitive) ? name.chopped(4) : QString();
        const std::optional<QByteArray> list = InventoryStateRecords::ReconcileFile(*store_, companyCode, name);
        if (list) {
            content = *list;
        } else if (control.isEmpty() || !StandInDealAnswers::HasCard(*store_, companyCode, control)) {
            log(QStringLiteral("Remote file %1 of %2: not found").arg(remoteName, companyCode));
            return 404;
        } else {
            content = StandInDealAnswers::CardPdf(control);
        }
    } else {
        content = q.field(0).asBytes();
        q.close();
    }
    if (faultNumber(standin_fault::RemoteFilePartial) != 0)
        content.truncate(content.size() / 2);
    QDir().mkpath(QFileInfo(localPath).absolutePath());
    QSaveFile out(localPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        return 500;
    log(QStringLiteral("Remote file %1 of %2 written").arg(remoteName, companyCode));
    return 200;
}

namespace {

// The password columns of the settings tables by their place in a row of the
// one-line format (ADP: LoginPassword, ProductServerPassword; R&R:
// LoginPassword). The host keeps them sealed, as the stations do.
QList<int> acctSecretPlaces(const QString& tag) {
    if (tag == QLatin1String("ADP")) return {6, 12};
    if (tag == QLatin1String("RR")) return {7};
    return {};
}

QString mapAcctSecrets(const QString& tag, const QString& text, bool seal, const QByteArray& givenKey) {
    const QList<int> places = acctSecretPlaces(tag);
    if (places.isEmpty() || text.isEmpty()) return text;
    const QByteArray key = givenKey.isEmpty() ? SecretCipher::Key() : givenKey;
    QStringList rows = text.split(QLatin1Char('^'));
    for (QString& row : rows) {
        if (row.isEmpty()) continue;
        QStringList parts = row.split(QLatin1Char('@'));
        for (int i : places)
            if (i < parts.size())
                if (parts[i].isEmpty()) continue;
                else if (seal && !SecretCipher::IsSealed(parts[i])) parts[i] = SecretCipher::SealWith(key, parts[i]);
                else if (!seal && SecretCipher::IsSealed(parts[i])) parts[i] = SecretCipher::OpenWith(key, parts[i]);
        row = parts.join(QLatin1Char('@'));
    }
    return rows.join(QLatin1Char('^'));
}

} // namespace

int HostStandIn::SendAcctTable(const QString& companyCode, const QString& tag, const QString& file,
                               QString& errorText) {
    Lock lock(HostStore::stateMutex());
    const int forced = fault(QLatin1String(standin_fault::AcctTableResult) + tag).toInt();
    if (forced != 0) {
        errorText = fault(QLatin1String(standin_fault::AcctTableError) + tag);
        log(QStringLiteral("Accounting table %1 of %2: scripted result %3").arg(tag, companyCode).arg(forced));
        return forced;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        errorText = QStringLiteral("The table file could not be read.");
        return 1;
    }
    QString kept;
    try {
        kept = mapAcctSecrets(tag, QString::fromLatin1(in.readAll()), true, secretKey_);
    } catch (const std::exception&) {
        errorText = QStringLiteral("The table's passwords could not be kept.");
        return 1;
    }
    store_->setRecord(companyCode.trimmed(), kStandInAcctTables, tag, kept);
    log(QStringLiteral("Accounting table %1 of %2 kept").arg(tag, companyCode));
    return 0;
}

int HostStandIn::GetAcctTable(const QString& companyCode, const QString& tag, const QString& file,
                              QString& errorText) {
    Lock lock(HostStore::stateMutex());
    const int forced = fault(QLatin1String(standin_fault::AcctTableResult) + tag).toInt();
    if (forced != 0) {
        errorText = fault(QLatin1String(standin_fault::AcctTableError) + tag);
        return forced;
    }
    const std::optional<QString> text = store_->record(companyCode.trimmed(), kStandInAcctTables, tag);
    if (!text) {
        errorText = QStringLiteral("No %1 table is on file for %2.").arg(tag, companyCode);
        return 2;
    }
    QString sent;
    try {
        sent = mapAcctSecrets(tag, *text, false, secretKey_);
    } catch (const std::exception&) {
        errorText = QStringLiteral("The table's passwords could not be read.");
        return 1;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(sent.toLatin1()) < 0 || !out.commit()) {
        errorText = QStringLiteral("The table file could not be written.");
        return 1;
    }
    return 0;
}

int HostStandIn::GeneratePosting(const QString& companyCode, const QString& date, const QString& system,
                                 const QString& userValidationFile, const QString& headerFile,
                                 const QString& detailFile, const QString& documentFile, const QString& commitFile,
                                 const QString& errorFile, QString& errorText) {
    Lock lock(HostStore::stateMutex());
    const int forced = faultNumber(standin_fault::GeneratePostingResult);
    if (forced != 0) {
        errorText = fault(QLatin1String(standin_fault::GeneratePostingError));
        log(QStringLiteral("Posting of %1 for %2: scripted result %3").arg(companyCode, date).arg(forced));
        return forced;
    }
    const QDate day = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    if (!day.isValid()) {
        errorText = QStringLiteral("The posting date %1 is not a date.").arg(date);
        return 3;
    }
    const int result = PostingGenerator::Generate(*store_, companyCode, day, system,
                                                  {userValidationFile, headerFile, detailFile, documentFile,
                                                   commitFile, errorFile},
                                                  errorText, secretKey_);
    log(QStringLiteral("Posting of %1 for %2 (%3): result %4").arg(companyCode, date, system).arg(result));
    return result;
}

bool HostStandIn::SocketOpen(const QString& ipAddress, const QString& port) {
    if (!dms_) dms_ = std::make_unique<DmsSocket>();
    return dms_->Open(ipAddress, port);
}

bool HostStandIn::SocketWriteFromFileDelim(const QString& file, const QString& delimiter) {
    return dms_ && dms_->WriteFromFileDelim(file, delimiter);
}

bool HostStandIn::SocketReadUntilToFileDelim(const QString& file, const QString& delimiter, int timeoutSeconds,
                                             const QString&) {
    return dms_ && dms_->ReadUntilToFileDelim(file, delimiter, timeoutSeconds);
}

void HostStandIn::SocketClose() {
    if (dms_) dms_->Close();
}

QString HostStandIn::HttpDate(const QDateTime& moment) {
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime utc = moment.toUTC();
    return QStringLiteral("%1, %2 %3 %4 %5 GMT")
        .arg(QLatin1String(days[utc.date().dayOfWeek() - 1]))
        .arg(utc.date().day(), 2, 10, QChar('0'))
        .arg(QLatin1String(months[utc.date().month() - 1]))
        .arg(utc.date().year(), 4, 10, QChar('0'))
        .arg(utc.time().toString(QStringLiteral("HH:mm:ss")));
}

void HostStandIn::publishFile(const QString& address, const QByteArray& content, const QDateTime& stamp) {
    putRemoteFile(QString(), address.trimmed(), content, HttpDate(stamp));
}

QString HostStandIn::publishedFile(const QString& remoteAddress) const {
    static const QString prefix = QStringLiteral("standin://updates/");
    const QString address = remoteAddress.trimmed();
    if (!address.startsWith(prefix))
        return {};
    const QString name = address.mid(address.lastIndexOf('/') + 1);
    if (name.isEmpty() || name == QLatin1String("..") || name.contains('\\'))
        return {};
    const QFileInfo file(publishedFolder() + name);
    return file.isFile() && !file.isSymLink() ? file.absoluteFilePath() : QString();
}

QString HostStandIn::GetFile(const QString& remoteAddress, const QString& localFile) {
    Lock lock(HostStore::stateMutex());
    const QVariant known =
        db().scalar("SELECT 1 FROM StandInFiles WHERE IFNULL(Company, '') = '' AND Name = ?", {remoteAddress.trimmed()});
    if (!known.isValid()) {
        const QString file = publishedFile(remoteAddress);
        if (!file.isEmpty()) {
            QFile::remove(localFile);
            if (QFile::copy(file, localFile)) {
                log(QStringLiteral("Published file %1 sent").arg(remoteAddress.trimmed()));
                return localFile;
            }
        }
    }
    return GetRemoteFile(QString(), remoteAddress, localFile) == 200 ? localFile : QString();
}

QString HostStandIn::GetFileDateTimeString(const QString& remoteAddress) {
    Lock lock(HostStore::stateMutex());
    const QVariant v =
        db().scalar("SELECT Stamp FROM StandInFiles WHERE IFNULL(Company, '') = '' AND Name = ?", {remoteAddress.trimmed()});
    if (v.isValid())
        return v.toString();
    const QString file = publishedFile(remoteAddress);
    return file.isEmpty() ? QString() : HttpDate(QFileInfo(file).lastModified());
}

QString HostStandIn::UpdatePending() {
    Lock lock(HostStore::stateMutex());
    return stateValue("UpdatePending");
}
QString HostStandIn::UpdateMessage() {
    Lock lock(HostStore::stateMutex());
    return stateValue("UpdateMessage");
}
void HostStandIn::UpdateComplete() {
    Lock lock(HostStore::stateMutex());
    setStateValue("UpdatePending", QString());
    log("Program update acknowledged");
}

// ---- the host session and the remote side ------------------------------------------------

bool HostStandIn::sessionValid() {
    if (sessionToken_.isEmpty() || !checkIssued(sessionToken_, "SESSION", "-"))
        return false;
    // Every use renews the token's lifetime.
    db().execSql("UPDATE StandInIssued SET Expires = ? WHERE Hash = ? AND Kind = 'SESSION'",
                 {nowSecs() + stateValue("SessionLifetime", "28800").toInt(), sha256(sessionToken_)});
    return true;
}

quint8 HostStandIn::QelHostOpen(quint8 mode, const QString& userId, const QString& appCredential) {
    Lock lock(HostStore::stateMutex());
    const int forced = faultNumber(standin_fault::OpenResult);
    if (forced != 0) {
        log(QStringLiteral("Session open for %1 (mode %2) failed: %3").arg(userId).arg(mode).arg(forced));
        return quint8(forced);
    }
    readRulesFile();
    quint8 result = 0;
    if (appCredential != this->appCredential()) {
        result = standin_open::BadCredential;
        log(QStringLiteral("Session open for %1 (mode %2) refused: unknown application credential").arg(userId).arg(mode));
    } else if (authUser_.isEmpty() || userId.trimmed().compare(authUser_, Qt::CaseInsensitive) != 0) {
        result = standin_open::NotAuthenticated;
        log(QStringLiteral("Session open for %1 (mode %2) refused: not authenticated").arg(userId).arg(mode));
    } else if (!sessionValid()) {
        result = standin_open::SessionExpired;
        log(QStringLiteral("Session open for %1 (mode %2) refused: session token expired or unknown").arg(userId).arg(mode));
    }
    if (result != 0) {
        open_ = false;
        return result;
    }
    endSession(); // a session opened again without a close ends the earlier one
    open_ = true;
    sessionId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    log(QStringLiteral("Session open for %1 (mode %2)").arg(userId).arg(mode));
    return 0;
}

void HostStandIn::QelHostClose() {
    Lock lock(HostStore::stateMutex());
    if (open_)
        log("Session closed");
    open_ = false;
    endSession();
}

int HostStandIn::KindOfRequest(const QString& request) {
    const QStringList h = headerValues(request);
    const QString state = h.value(0).trimmed().toUpper();
    if (state == "MD01")
        return hmkTransaction;
    if (state == "MD02")
        return h.value(5).trimmed().compare("NINQ", Qt::CaseInsensitive) == 0 ? hmkCustomerInquiry : hmkInquiry;
    if (state == "MD04")
        return hmkRecoveryList;
    if (state == "MD07")
        return hmkInventory;
    return -1;
}

namespace {

// "rule ..." line of the rules file into a rule; false when it cannot be read.
bool parseRuleLine(const QString& line, StandInRule& rule, QString& problem) {
    QString rest = line.mid(4).trimmed();
    QString payload;
    const qsizetype p = rest.indexOf(QLatin1String("payload="));
    if (p >= 0) {
        const QString raw = rest.mid(p + 8);
        rest = rest.left(p);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == u'\\' && i + 1 < raw.size()) {
                ++i;
                payload += raw[i] == u'n' ? QChar(u'\n') : raw[i];
            } else {
                payload += raw[i];
            }
        }
    }
    rule.payload = payload;
    static const QStringList actions{"RawText", "Overlay", "ErrorText", "ResultCode", "Silence"};
    for (const QString& token : rest.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = token.section(u'=', 0, 0).trimmed().toLower();
        const QString value = token.section(u'=', 1).trimmed();
        bool ok = true;
        if (key == "kind")
            rule.kind = value.toInt(&ok);
        else if (key == "trans")
            rule.transType = value;
        else if (key == "control")
            rule.control = value;
        else if (key == "nth")
            rule.nth = value.toInt(&ok);
        else if (key == "result")
            rule.result = value.toInt(&ok);
        else if (key == "action") {
            const qsizetype a = actions.indexOf(value);
            ok = a >= 0;
            if (ok)
                rule.action = StandInRule::Action(a);
        } else
            ok = false;
        if (!ok) {
            problem = token;
            return false;
        }
    }
    return true;
}

} // namespace

void HostStandIn::readRulesFile() {
    QFile file(folder_ + "/" + RulesFileName);
    // A file that is gone takes its rules and faults with it: its "hash" is
    // empty, so the rules read from its last version are removed below.
    const bool present = file.open(QIODevice::ReadOnly);
    const QByteArray content = present ? file.readAll() : QByteArray();
    file.close();
    const QStringList lines = present ? QString::fromUtf8(content).split(u'\n') : QStringList();
    // The password-change dialog is this process's library: read every time.
    pendingFromFile_.reset();
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("password-dialog"), Qt::CaseInsensitive)) {
            const QString what = line.mid(15).trimmed();
            if (what.startsWith(QLatin1String("set "), Qt::CaseInsensitive))
                pendingFromFile_ = what.mid(4).trimmed();
            else
                pendingFromFile_ = QString(); // cancel
        }
    }
    const QString hash =
        present ? QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()) : QString();
    if (stateValue("RulesFileHash") == hash)
        return;
    db::Transaction t(db());
    db().execSql("DELETE FROM StandInRules WHERE FromFile = 1");
    for (const QString& name : stateValue("RulesFileFaults").split(u',', Qt::SkipEmptyParts))
        db().execSql("DELETE FROM StandInState WHERE Name = ?", {"Fault:" + name});
    QStringList faults;
    int lineNo = 0;
    for (const QString& raw : lines) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(QLatin1String("password-dialog")))
            continue;
        if (line.startsWith(QLatin1String("rule "))) {
            StandInRule r;
            QString problem;
            if (!parseRuleLine(line, r, problem)) {
                log(QStringLiteral("%1 line %2: \"%3\" not understood; the rule is skipped")
                        .arg(RulesFileName).arg(lineNo).arg(problem));
                continue;
            }
            db().execSql("INSERT INTO StandInRules (Kind, TransType, Control, Nth, Hits, Action, Payload, Result, "
                         "FromFile) VALUES (?, ?, ?, ?, 0, ?, ?, ?, 1)",
                         {r.kind, r.transType, r.control, r.nth, int(r.action), r.payload, r.result});
        } else if (line.startsWith(QLatin1String("fault "))) {
            const QString setting = line.mid(6).trimmed();
            const QString name = setting.section(u'=', 0, 0).trimmed();
            if (name.isEmpty() || name.contains(u',')) {
                log(QStringLiteral("%1 line %2 not understood").arg(RulesFileName).arg(lineNo));
                continue;
            }
            setStateValue("Fault:" + name, setting.section(u'=', 1).trimmed());
            faults << name;
        } else {
            log(QStringLiteral("%1 line %2 not understood").arg(RulesFileName).arg(lineNo));
        }
    }
    setStateValue("RulesFileFaults", faults.join(u','));
    setStateValue("RulesFileHash", hash);
    t.commit();
    log(present ? QStringLiteral("Rules read from %1").arg(RulesFileName)
                : QStringLiteral("%1 is gone: its rules and faults were removed").arg(RulesFileName));
}

void HostStandIn::readUsersFile() {
    const QString path = folder_ + "/" + UsersFileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    file.close();
    QStringList kept;
    bool changed = false;
    for (const QString& raw : lines) {
        QStringList f = raw.trimmed().split(u';');
        if (raw.trimmed().isEmpty() || raw.trimmed().startsWith(u'#') || f.size() < 3 || f[2] == "*" ||
            f[0].trimmed().isEmpty() || f[1].trimmed().isEmpty() || f[2].isEmpty()) {
            kept << raw;
            continue;
        }
        addUser(f[0].trimmed(), f[1].trimmed(), f[2], f.value(3).trimmed(),
                f.value(4).trimmed().isEmpty() ? QStringLiteral("YN") : f.value(4).trimmed(), f.value(5).trimmed(),
                f.value(6).trimmed().isEmpty() ? QStringLiteral("TEST") : f.value(6).trimmed(),
                f.value(7).trimmed().isEmpty() ? QStringLiteral("MD") : f.value(7).trimmed());
        log(QStringLiteral("User %1/%2 set up from %3").arg(f[0].trimmed(), f[1].trimmed(), UsersFileName));
        f[2] = "*";
        kept << f.join(u';');
        changed = true;
    }
    if (!changed)
        return;
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(kept.join(u'\n').toUtf8());
        if (!out.commit())
            log(QStringLiteral("%1 could not be rewritten").arg(UsersFileName));
    }
}

int HostStandIn::answer(StandInExchange& ex, QString& reply) {
    const int kind = ex.kind;
    host::MemoryRow& row = ex.row;
    const QString transType = kind == hmkInquiry || kind == hmkCustomerInquiry ? row.value("TranType")
                                                                                : row.value("TransType");
    QString control;
    if (kind == hmkTransaction)
        control = row.value("Control");
    else if (kind == hmkInquiry || kind == hmkCustomerInquiry)
        control = row.value("Reference");

    const QString statusField = kind == hmkInquiry || kind == hmkCustomerInquiry ? "Status" : "TransStat";
    auto accept = [&](host::MemoryRow& r) {
        if (r.hasField(statusField))
            r.setFieldText(statusField, kind == hmkTransaction ? "0R" : "0");
    };
    auto render = [&](const host::MemoryRow& r) {
        QString text;
        TParse().Build(r, text, quint8(kind));
        return text;
    };
    auto acceptance = [&](host::MemoryRow& r) {
        accept(r);
        return render(r);
    };

    // Scripted rules first.
    db::Query q(db());
    q.setSql("SELECT rowid, Kind, TransType, Control, Nth, Hits, Action, Payload, Result FROM StandInRules "
             "ORDER BY rowid");
    q.open();
    struct Hit {
        qint64 id;
        int nth, hits, action, result;
        QString payload;
    };
    std::optional<Hit> chosen;
    QList<qint64> counted;
    for (q.first(); !q.eof(); q.next()) {
        const int rk = q.field(1).isNull() ? -1 : q.field(1).asInteger();
        if (rk >= 0 && rk != kind)
            continue;
        if (!q.field(2).asString().isEmpty() && q.field(2).asString().compare(transType, Qt::CaseInsensitive) != 0)
            continue;
        if (!q.field(3).asString().isEmpty() && q.field(3).asString().compare(control, Qt::CaseInsensitive) != 0)
            continue;
        const Hit h{q.field(0).asLargeInt(), q.field(4).asInteger(), q.field(5).asInteger() + 1,
                    q.field(6).asInteger(), q.field(8).asInteger(), q.field(7).asString()};
        counted << h.id;
        if (!chosen && (h.nth <= 0 || h.nth == h.hits))
            chosen = h;
    }
    q.close();
    for (qint64 id : counted)
        db().execSql("UPDATE StandInRules SET Hits = Hits + 1 WHERE rowid = ?", {id});

    int result = 1;
    if (chosen) {
        switch (StandInRule::Action(chosen->action)) {
        case StandInRule::RawText:
            reply = chosen->payload;
            break;
        case StandInRule::Overlay: {
            accept(row);
            for (const QString& line : chosen->payload.split('\n', Qt::SkipEmptyParts)) {
                const QString name = line.section('=', 0, 0).trimmed();
                if (row.hasField(name) && !TParse::IsPasswordField(name))
                    row.setFieldText(name, line.section('=', 1).trimmed());
            }
            reply = render(row);
            break;
        }
        case StandInRule::ErrorText:
            reply = chosen->payload;
            result = 2;
            break;
        case StandInRule::ResultCode:
            if (chosen->result == 1)
                reply = acceptance(row);
            else if (chosen->result == 2)
                reply = chosen->payload;
            else
                reply.clear();
            result = chosen->result;
            break;
        case StandInRule::Silence:
            reply.clear();
            result = chosen->result == 0 ? 3 : chosen->result;
            break;
        }
    } else if (kind == hmkTransaction && transType.trimmed().compare("DOCU", Qt::CaseInsensitive) == 0) {
        // A document notice: accepted with the number of images the host holds
        // for the deal in the form the entry form reads ("count: 3 successfull").
        const QString count =
            store_->record(ex.account, DocumentImageCountCollection, control.trimmed()).value_or(QStringLiteral("0"));
        row.setFieldText(statusField, "0");
        row.setFieldText("Msg2", QStringLiteral("count: %1 successfull").arg(count.trimmed()));
        reply = render(row);
    } else {
        const auto it = answerers().find(kind);
        if (it != answerers().end()) {
            StandInAnswerer answerer = it->second;
            if (const std::optional<int> r = answerer(ex, *store_, reply))
                return *r;
        }
        reply = acceptance(row);
    }
    if (result == 1 && kind == hmkTransaction)
        recordDeal(ex, reply);
    return result;
}

const QStringList& HostStandIn::DealFeeFields() {
    static const QStringList fields{"Fee3", "RegFee",   "TransferFee", "LienFee",  "Fee2",
                                    "Fee4", "Fee5",     "Fee6",        "LocalTax", "EFTAmount"};
    return fields;
}

void HostStandIn::KeepDealFees(HostDealRecord& deal, const host::MemoryRow& answer) {
    deal.fees.clear();
    for (const QString& field : DealFeeFields()) {
        const QString value = answer.value(field).trimmed();
        if (value.isEmpty())
            continue;
        // The deal holds whole cents; a value already written as money stays.
        bool whole = false;
        const qint64 cents = value.toLongLong(&whole);
        deal.fees.insert(field, whole ? QStringLiteral("%1%2.%3")
                                            .arg(cents < 0 ? QStringLiteral("-") : QString())
                                            .arg(qAbs(cents) / 100)
                                            .arg(qAbs(cents) % 100, 2, 10, QChar('0'))
                                      : value);
    }
}

void HostStandIn::recordDeal(const StandInExchange& ex, const QString& reply) {
    const QString transType = ex.row.value("TransType").trimmed().toUpper();
    const QString control = ex.row.value("Control").trimmed();
    if (control.isEmpty() || ex.account.isEmpty() || transType == "RCVR" || transType == "DOCU")
        return;
    host::MemoryRow accepted = rowForKind(hmkTransaction);
    try {
        TParse().Parse(accepted, reply, hmkTransaction);
    } catch (const db::Error&) {
    }
    const QString status = accepted.value("TransStat").trimmed();
    if (!status.startsWith(u'0'))
        return; // not accepted: the host keeps nothing
    HostDealRecord d;
    if (const auto known = store_->deal(ex.account, control))
        d = *known;
    d.account = ex.account;
    d.control = control;
    d.state = status.mid(1, 1);
    d.transType = transType;
    if (!accepted.value("QELRef").isEmpty())
        d.reference = accepted.value("QELRef");
    KeepDealFees(d, accepted);
    // The deal's sticker number is its Lien1FirstName.
    for (const auto& [field, item] : {std::pair{"Plate", "Plate"}, std::pair{"Lien1FirstName", "Sticker"},
                                      std::pair{"RepPlate", "RepPlate"}, std::pair{"RepDecal", "RepDecal"}})
        if (!accepted.value(field).trimmed().isEmpty())
            d.inventory.insert(item, accepted.value(field).trimmed());
    d.lastRequest = ex.request;
    d.lastAnswer = reply;
    d.date = plat::clock().now().toUTC();
    store_->putDeal(d);
}

quint8 HostStandIn::QelHostSendRcv(QByteArray& buffer, quint16& length, const QString& hostCode,
                                   const QString& messageType) {
    Lock lock(HostStore::stateMutex());
    if (buffer.size() < HostBufferSize)
        buffer.resize(HostBufferSize, '\0');
    const int sent = std::min<int>(length, HostBufferSize);
    qsizetype end = buffer.indexOf('\0');
    if (end < 0 || end > sent)
        end = sent;
    const QString request = QString::fromLatin1(buffer.constData(), end);
    const QStringList header = headerValues(request);

    StandInExchange ex;
    ex.kind = KindOfRequest(request);
    ex.account = hostCode.trimmed().toUpper();
    ex.messageType = messageType;
    ex.request = request;
    ex.session = sessionId_;
    if (open_ && !ex.account.isEmpty() && !sessionAccounts_.contains(ex.account)) sessionAccounts_ << ex.account;
    QString control;
    if (ex.kind >= 0) {
        ex.row = rowForKind(ex.kind);
        try {
            TParse().Parse(ex.row, request, quint8(ex.kind));
        } catch (const db::Error&) {
            // every field of the table is there; nothing to do
        }
        control = ex.kind == hmkTransaction ? ex.row.value("Control")
                  : (ex.kind == hmkInquiry || ex.kind == hmkCustomerInquiry) ? ex.row.value("Reference")
                                                                             : QString();
    }

    QString reply;
    int result = 0;
    if (!open_) {
        result = standin_send::NoSession;
        log("Request refused: no session is open");
    } else if (!sessionValid()) {
        result = standin_send::SessionExpired;
        log("Request refused: the session token expired or is unknown");
    } else if (ex.account.isEmpty()) {
        result = 2;
        reply = QStringLiteral("NO HOST ACCOUNT CODE - REQUEST REFUSED");
    } else if (messageType != QLatin1String(kMessageType)) {
        result = 2;
        reply = QStringLiteral("UNKNOWN MESSAGE TYPE %1 - REQUEST REFUSED").arg(messageType.left(8));
    } else if (ex.kind < 0) {
        result = 2;
        reply = QStringLiteral("UNKNOWN STATE CODE %1 - REQUEST REFUSED").arg(header.value(0).left(8));
    } else {
        try {
            // A rules file changed or removed during the session counts from
            // its next request on.
            readRulesFile();
            result = answer(ex, reply);
        } catch (const std::exception& e) {
            log(QStringLiteral("The stand-in could not answer: %1").arg(QString::fromLocal8Bit(e.what())));
            reply.clear();
            result = standin_send::Unanswerable;
        }
    }
    const QString forced = fault(QLatin1String(standin_fault::SendResult)).trimmed();
    if (!forced.isEmpty()) {
        result = forced.toInt();
        if (result != 1 && result != 2)
            reply.clear();
    }
    if (!reply.isEmpty() && faultNumber(standin_fault::NoPercent) != 0)
        reply = reply.section(u'%', 0, 0);

    // Into the buffer: the reply as NUL-terminated text of at most 4095 characters.
    QByteArray bytes = reply.toLatin1().left(HostBufferSize - 1);
    buffer.fill('\0', HostBufferSize);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    int replyLength = int(bytes.size());
    if (faultNumber(standin_fault::Overlong) != 0) {
        QByteArray filler = bytes.isEmpty() ? QByteArray("X") : bytes;
        for (int i = 0; i < HostBufferSize; ++i)
            buffer[i] = filler.at(i % filler.size());
        replyLength = 5000;
    }
    replyLength += faultNumber(standin_fault::LengthDelta);
    length = quint16(std::clamp(replyLength, 0, 65535));

    // Record the exchange, any password masked.
    const QString masked = maskPassword(request);
    db().execSql("INSERT INTO StandInRequests (At, Kind, TransType, Control, HostCode, MessageType, Request, Reply, "
                 "Result) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {nowSecs(), ex.kind, header.value(5), control, hostCode, messageType, masked, maskPassword(reply),
                  result});
    log(QStringLiteral("Sent %1 %2 kind %3: %4").arg(messageType, hostCode).arg(ex.kind).arg(masked));
    log(QStringLiteral("Received result %1: %2").arg(result).arg(maskPassword(reply)));
    return quint8(result);
}
