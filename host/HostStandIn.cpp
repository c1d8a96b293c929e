#include "host/HostStandIn.h"

#include "core/TLogFile.h"
#include "host/TParse.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <optional>

namespace {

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

HostStandIn::HostStandIn(const QString& folder) : folder_(QDir::cleanPath(folder)) {
    QDir().mkpath(folder_);
    log_ = std::make_unique<TLogFile>(folder_ + "/", QStringLiteral("Communication.log"),
                                      QStringLiteral("Host communication log"));
    createTables();
}

HostStandIn::~HostStandIn() = default;

db::Database& HostStandIn::db() {
    if (!db_)
        db_ = &db::Database::atPath(folder_);
    return *db_;
}

void HostStandIn::createTables() {
    db::Database& d = db();
    // The stand-in's own bookkeeping needs no flush to disk on every write.
    d.execSql("PRAGMA synchronous=OFF");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInUsers (CMF TEXT, UserID TEXT, Salt TEXT, PasswordHash TEXT, "
              "UserName TEXT, Role TEXT, Code3 TEXT, Region TEXT, Jurisdiction TEXT, AuthPref INTEGER)");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInIssued (Hash TEXT, Kind TEXT, Service TEXT, UserID TEXT, "
              "Expires INTEGER)");
    d.execSql("CREATE TABLE IF NOT EXISTS StandInRules (Kind INTEGER, TransType TEXT, Control TEXT, Nth INTEGER, "
              "Hits INTEGER, Action INTEGER, Payload TEXT, Result INTEGER)");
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
    db().execSql("DELETE FROM StandInState WHERE Name = ?", {name});
    db().execSql("INSERT INTO StandInState (Name, Value) VALUES (?, ?)", {name, value});
}

// ---- set-up -------------------------------------------------------------------

void HostStandIn::addUser(const QString& cmf, const QString& userId, const QString& password,
                          const QString& userName, const QString& role, const QString& code3,
                          const QString& region, const QString& jurisdiction) {
    const QString salt = randomHex(8);
    db().execSql("DELETE FROM StandInUsers WHERE CMF = ? AND UserID = ?", {cmf, userId});
    db().execSql("INSERT INTO StandInUsers (CMF, UserID, Salt, PasswordHash, UserName, Role, Code3, Region, "
                 "Jurisdiction, AuthPref) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
                 {cmf, userId, salt, sha256(salt + password), userName.isEmpty() ? userId : userName, role, code3,
                  region, jurisdiction});
}

void HostStandIn::addRule(const StandInRule& r) {
    db().execSql("INSERT INTO StandInRules (Kind, TransType, Control, Nth, Hits, Action, Payload, Result) "
                 "VALUES (?, ?, ?, ?, 0, ?, ?, ?)",
                 {r.kind, r.transType, r.control, r.nth, int(r.action), r.payload, r.result});
}

void HostStandIn::clearRules() { db().execSql("DELETE FROM StandInRules"); }

void HostStandIn::setFault(const QString& name, const QString& value) { setStateValue("Fault:" + name, value); }

void HostStandIn::clearFaults() { db().execSql("DELETE FROM StandInState WHERE Name LIKE 'Fault:%'"); }

QString HostStandIn::fault(const QString& name) { return stateValue("Fault:" + name); }

int HostStandIn::faultNumber(const char* name) { return fault(QLatin1String(name)).toInt(); }

void HostStandIn::throwIfGetterFault() {
    if (faultNumber(standin_fault::GetterError) != 0)
        throw HostLinkError(QStringLiteral("The host library could not read the value."));
}

void HostStandIn::putRemoteFile(const QString& company, const QString& name, const QByteArray& content,
                                const QString& stamp) {
    db().execSql("DELETE FROM StandInFiles WHERE IFNULL(Company, '') = IFNULL(?, '') AND Name = ?", {company, name});
    db().execSql("INSERT INTO StandInFiles (Company, Name, Content, Stamp) VALUES (?, ?, ?, ?)",
                 {company, name, content, stamp});
}

void HostStandIn::addHostMessage(const QString& text) {
    db().execSql("INSERT INTO StandInMessages (Text, Seen) VALUES (?, 0)", {text});
}

void HostStandIn::setTokenLifetime(int seconds) { setStateValue("TokenLifetime", QString::number(seconds)); }
void HostStandIn::setTicketLifetime(int seconds) { setStateValue("TicketLifetime", QString::number(seconds)); }

void HostStandIn::setUpdatePending(const QString& text, const QString& message) {
    setStateValue("UpdatePending", text);
    setStateValue("UpdateMessage", message);
}

QList<StandInRequest> HostStandIn::requests() {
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

void HostStandIn::clearRequests() { db().execSql("DELETE FROM StandInRequests"); }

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
    const qint64 expires = faultNumber(standin_fault::TokenExpired) != 0 ? nowSecs() - 1 : nowSecs() + lifetime;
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

bool HostStandIn::checkToken(const QString& token) { return checkIssued(token, "TOKEN", QString("-")); }

bool HostStandIn::checkTicket(const QString& ticket, const QString& serviceName) {
    return checkIssued(ticket, "TICKET", serviceName);
}

QString HostStandIn::GetToken(const QString& cmf, const QString& appCredential, const QString& userId) {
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
    throwIfGetterFault();
    if (authUser_.isEmpty())
        return QString();
    const QString ticket = issue("TICKET", serviceName.trimmed().toUpper(), stateValue("TicketLifetime", "3600").toInt());
    log(QStringLiteral("Ticket %1 issued for %2/%3 (%4)").arg(serviceName, authCmf_, authUser_, kMasked));
    return ticket;
}

void HostStandIn::ClearToken() {
    db().execSql("DELETE FROM StandInIssued WHERE Kind = 'TOKEN' AND UserID = ?", {authUser_});
    log("Token cleared");
}

// ---- authentication and identity -------------------------------------------------

bool HostStandIn::PreAuthenticate(const QString& cmf, const QString& userId, const QString& password,
                                  const QString& appCredential, const QString& registryKey, const QString&,
                                  const QString&, const QString&) {
    const QString c = cmf.trimmed(), u = userId.trimmed();
    registryKey_ = registryKey;
    bool ok = false;
    if (!c.isEmpty() && !u.isEmpty() && !password.isEmpty()) {
        const QVariant users = db().scalar("SELECT COUNT(*) FROM StandInUsers");
        if (users.toInt() == 0) {
            // A fresh host knows nobody: the first log-on enrols its user.
            addUser(c, u, password);
            ok = true;
        } else {
            db::Query q(db());
            q.setSql("SELECT Salt, PasswordHash FROM StandInUsers WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?");
            q.setParam(0, c.toUpper());
            q.setParam(1, u.toUpper());
            q.open();
            if (!q.isEmpty())
                ok = sha256(q.field(0).asString() + password) == q.field(1).asString();
            q.close();
        }
    }
    if (ok) {
        authCmf_ = c;
        authUser_ = u;
        authPassword_ = password;
    } else {
        authCmf_.clear();
        authUser_.clear();
        authPassword_.clear();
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
    throwIfGetterFault();
    return authPassword_;
}
QString HostStandIn::GetCMF() { return userValue("CMF"); }
QString HostStandIn::GetJurisdiction() { return userValue("Jurisdiction"); }
QString HostStandIn::GetRegion() { return userValue("Region"); }
QString HostStandIn::GetRole() { return userValue("Role"); }
QString HostStandIn::GetUserName() { return userValue("UserName"); }
QString HostStandIn::GetCode3() { return userValue("Code3"); }
QString HostStandIn::GetCode4() {
    throwIfGetterFault();
    return QString();
}

QString HostStandIn::PCID() {
    throwIfGetterFault();
    const QString seed = terminalId_.isEmpty() ? QFileInfo(folder_).absoluteFilePath() : terminalId_;
    return sha256("PCID:" + seed).left(12).toUpper();
}

bool HostStandIn::IsAuthPrefExist() { return userValue("AuthPref").toInt() != 0; }

void HostStandIn::QelAuthPref() {
    if (authUser_.isEmpty()) {
        plat::ui().showMessage(QStringLiteral("Log on first."), plat::MsgIcon::Information);
        return;
    }
    db().execSql("UPDATE StandInUsers SET AuthPref = 1 WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?",
                 {authCmf_.toUpper(), authUser_.toUpper()});
    log("Verification method registered");
}

bool HostStandIn::GetUseProxyServer() { return stateValue("UseProxy", "0").toInt() != 0; }
int HostStandIn::GetProxyPort() { return stateValue("ProxyPort", "0").toInt(); }
QString HostStandIn::GetProxyServer() { return stateValue("ProxyServer"); }
QString HostStandIn::GetProxyUser() { return stateValue("ProxyUser"); }
QString HostStandIn::GetProxyPassword() { return stateValue("ProxyPassword"); }

quint8 HostStandIn::QelHostUpdatePw(const QString& companyCode, const QString&, const QString& userId) {
    if (authUser_.isEmpty() || userId.trimmed().compare(authUser_, Qt::CaseInsensitive) != 0)
        return 4;
    if (pendingPassword_.isEmpty()) {
        log("Password update aborted by the user");
        return 3;
    }
    const QString salt = randomHex(8);
    db().execSql("UPDATE StandInUsers SET Salt = ?, PasswordHash = ? WHERE UPPER(CMF) = ? AND UPPER(UserID) = ?",
                 {salt, sha256(salt + pendingPassword_), authCmf_.toUpper(), authUser_.toUpper()});
    authPassword_ = pendingPassword_;
    pendingPassword_.clear();
    log(QStringLiteral("Password updated for %1/%2").arg(authCmf_, authUser_));
    return 0;
}

void HostStandIn::Initialize(const QString& registryKey, const QString&, const QString&) { registryKey_ = registryKey; }

bool HostStandIn::QelResetPassword(const QString& mode, const QString&, const QString& userId, const QString&,
                                   const QString&, const QString&, const QString&, const QString&, const QString&,
                                   QString& message) {
    message = QStringLiteral("Password reset is handled by QEL Support.");
    log(QStringLiteral("Password reset (%1) asked for %2").arg(mode, userId));
    return false;
}

// ---- messages, log, configuration ----------------------------------------------------

bool HostStandIn::MessagePending() {
    return db().scalar("SELECT COUNT(*) FROM StandInMessages WHERE Seen = 0").toInt() > 0;
}

void HostStandIn::ViewMsg() {
    QStringList texts;
    db::Query q(db());
    q.setSql("SELECT Text FROM StandInMessages WHERE Seen = 0 ORDER BY rowid");
    q.open();
    for (q.first(); !q.eof(); q.next())
        texts << q.field(0).asString();
    q.close();
    db().execSql("UPDATE StandInMessages SET Seen = 1");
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
    plat::ui().showMessage(QStringLiteral("Host communication runs through the stand-in host kept in %1.").arg(folder_),
                           plat::MsgIcon::Information, QStringLiteral("Setup Communication"));
}

// ---- files and updates ----------------------------------------------------------------

int HostStandIn::GetRemoteFile(const QString& companyCode, const QString& remoteName, const QString& localPath) {
    db::Query q(db());
    q.setSql("SELECT Content FROM StandInFiles WHERE IFNULL(Company, '') = IFNULL(?, '') AND Name = ?");
    q.setParam(0, companyCode.trimmed());
    q.setParam(1, remoteName.trimmed());
    q.open();
    if (q.isEmpty()) {
        q.close();
        log(QStringLiteral("Remote file %1 of %2: not found").arg(remoteName, companyCode));
        return 404;
    }
    const QByteArray content = q.field(0).asBytes();
    q.close();
    QDir().mkpath(QFileInfo(localPath).absolutePath());
    QSaveFile out(localPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit())
        return 500;
    log(QStringLiteral("Remote file %1 of %2 written").arg(remoteName, companyCode));
    return 200;
}

QString HostStandIn::GetFile(const QString& remoteAddress, const QString& localFile) {
    return GetRemoteFile(QString(), remoteAddress, localFile) == 200 ? localFile : QString();
}

QString HostStandIn::GetFileDateTimeString(const QString& remoteAddress) {
    const QVariant v =
        db().scalar("SELECT Stamp FROM StandInFiles WHERE IFNULL(Company, '') = '' AND Name = ?", {remoteAddress.trimmed()});
    return v.isValid() ? v.toString() : QString();
}

QString HostStandIn::UpdatePending() { return stateValue("UpdatePending"); }
QString HostStandIn::UpdateMessage() { return stateValue("UpdateMessage"); }
void HostStandIn::UpdateComplete() {
    setStateValue("UpdatePending", QString());
    log("Program update acknowledged");
}

// ---- the host session and the remote side ------------------------------------------------

quint8 HostStandIn::QelHostOpen(quint8 mode, const QString& userId, const QString& appCredential) {
    const int forced = faultNumber(standin_fault::OpenResult);
    if (forced != 0) {
        log(QStringLiteral("Session open for %1 (mode %2) failed: %3").arg(userId).arg(mode).arg(forced));
        return quint8(forced);
    }
    open_ = true;
    log(QStringLiteral("Session open for %1 (mode %2)").arg(userId).arg(mode));
    return 0;
}

void HostStandIn::QelHostClose() {
    if (open_)
        log("Session closed");
    open_ = false;
}

int HostStandIn::KindOfRequest(const QString& request) {
    const QStringList h = headerValues(request);
    const QString state = h.value(0).trimmed().toUpper();
    const QString type = h.value(5).trimmed().toUpper();
    if (type == "RLST")
        return hmkRecoveryList;
    if (type == "NINQ")
        return hmkCustomerInquiry;
    if (state == "MD02" || type.endsWith("INQ"))
        return hmkInquiry;
    if (type.startsWith("INV"))
        return hmkInventory;
    return hmkTransaction;
}

int HostStandIn::answer(const QString& request, int kind, QString& reply) {
    host::MemoryRow row = rowForKind(kind);
    try {
        TParse().Parse(row, request, quint8(kind));
    } catch (const db::Error&) {
        // every field of the table is there; nothing to do
    }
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

    if (chosen) {
        switch (StandInRule::Action(chosen->action)) {
        case StandInRule::RawText:
            reply = chosen->payload;
            return 1;
        case StandInRule::Overlay: {
            accept(row);
            for (const QString& line : chosen->payload.split('\n', Qt::SkipEmptyParts)) {
                const QString name = line.section('=', 0, 0).trimmed();
                if (row.hasField(name) && !TParse::IsPasswordField(name))
                    row.setFieldText(name, line.section('=', 1).trimmed());
            }
            reply = render(row);
            return 1;
        }
        case StandInRule::ErrorText:
            reply = chosen->payload;
            return 2;
        case StandInRule::ResultCode:
            if (chosen->result == 1)
                reply = acceptance(row);
            else if (chosen->result == 2)
                reply = chosen->payload;
            else
                reply.clear();
            return chosen->result;
        case StandInRule::Silence:
            reply.clear();
            return chosen->result == 0 ? 3 : chosen->result;
        }
    }
    reply = acceptance(row);
    return 1;
}

quint8 HostStandIn::QelHostSendRcv(QByteArray& buffer, quint16& length, const QString& hostCode,
                                   const QString& messageType) {
    if (buffer.size() < HostBufferSize)
        buffer.resize(HostBufferSize, '\0');
    const int sent = std::min<int>(length, HostBufferSize);
    qsizetype end = buffer.indexOf('\0');
    if (end < 0 || end > sent)
        end = sent;
    const QString request = QString::fromLatin1(buffer.constData(), end);
    const int kind = KindOfRequest(request);
    const QStringList header = headerValues(request);

    QString reply;
    int result = 0;
    try {
        result = answer(request, kind, reply);
    } catch (const std::exception& e) {
        log(QStringLiteral("The stand-in could not answer: %1").arg(QString::fromLocal8Bit(e.what())));
        reply.clear();
        result = 5;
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

    // Record the exchange, its password masked.
    QString control;
    {
        host::MemoryRow row = rowForKind(kind);
        try {
            TParse().Parse(row, request, quint8(kind));
        } catch (const db::Error&) {
        }
        control = kind == hmkTransaction ? row.value("Control")
                  : (kind == hmkInquiry || kind == hmkCustomerInquiry) ? row.value("Reference")
                                                                       : QString();
    }
    const QString masked = maskPassword(request);
    db().execSql("INSERT INTO StandInRequests (At, Kind, TransType, Control, HostCode, MessageType, Request, Reply, "
                 "Result) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {nowSecs(), kind, header.value(5), control, hostCode, messageType, masked, maskPassword(reply),
                  result});
    log(QStringLiteral("Sent %1 %2 kind %3: %4").arg(messageType, hostCode).arg(kind).arg(masked));
    log(QStringLiteral("Received result %1: %2").arg(result).arg(maskPassword(reply)));
    return quint8(result);
}
