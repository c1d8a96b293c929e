/*
 * Answers the calls of a host-communication library from local state instead of a remote host.
 * Most methods take the one recursive state mutex and pass the work to a helper for identity,
 * files, posting, rules, faults or recording. A request runs through QelHostSendRcv: it is parsed
 * by its kind, checked by refusal, answered by answer, altered by faults and then recorded. That
 * needs a session from QelHostOpen, which in turn needs an authenticated user. The accounts used
 * in a session are collected and handed to the session-end handler when it closes, is reopened or
 * the object goes away.
 */
#include "host/standin/HostStandIn.h"

#include "host/exchange/TParse.h"
#include "host/standin/DmsSocket.h"
#include "host/standin/InquiryStateRecords.h"
#include "host/standin/InventoryStateRecords.h"
#include "host/standin/StandInDealAnswers.h"
#include "host/standin/StandInFileService.h"
#include "host/standin/StandInState.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QUuid>
#include <map>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The only message type refusal lets through; the comparison is exact, including case and blanks.
const char* const kMessageType = "T01";

std::map<int, StandInAnswerer>& answerers() {
    static std::map<int, StandInAnswerer> m;
    return m;
}

// Shared by all objects like the answerers. It starts empty, and endSession tests for that before
// calling it.
StandInSessionEnd& sessionEndHandler() {
    static StandInSessionEnd handler;
    return handler;
}

// Group 1 of a message split into its values.
QStringList headerValues(const QString& message) {
    // Everything from the first "^" or "%" on is cut off before splitting. "MD02$A$^B$%" becomes
    // "MD02$A$" and then the values "MD02", "A" and an empty one, because each value is followed
    // by "$". Callers use value(i), which gives an empty string for a missing index.
    QString g1 = message.section(u'^', 0, 0);
    g1 = g1.section(u'%', 0, 0);
    return g1.split(u'$');
}

bool isInquiry(int kind) { return kind == hmkInquiry || kind == hmkCustomerInquiry; }

// The control a request of `kind` names: a deal's control, an inquiry's
// reference.
QString controlOf(int kind, const host::MemoryRow& row) {
    if (kind == hmkTransaction)
        return row.value("Control");
    // Recovery and inventory requests have no control, so rules are matched for them with an empty
    // one.
    return isInquiry(kind) ? row.value("Reference") : QString();
}

// The request's status field set to the plain acceptance.
void accept(int kind, host::MemoryRow& row) {
    const QString statusField = isInquiry(kind) ? "Status" : "TransStat";
    // A row without the status field is left as it is. A transaction gets "0R", every other kind
    // plain "0".
    if (row.hasField(statusField))
        row.setFieldText(statusField, kind == hmkTransaction ? "0R" : "0");
}

QString render(int kind, const host::MemoryRow& row) {
    QString text;
    // A fresh codec has no password source, so a password field goes out empty in the reply. Build
    // throws when a value cannot be carried; QelHostSendRcv catches that.
    TParse().Build(row, text, quint8(kind));
    return text;
}

// Changes the row as well as returning the text, so the row keeps the status afterwards.
QString acceptance(int kind, host::MemoryRow& row) {
    accept(kind, row);
    return render(kind, row);
}

} // namespace

HostStandIn::HostStandIn(const QString& folder, const QByteArray& secretKey) {
    // The state comes first because the other helpers hold references to it, and the store needs
    // its folder. Identity, files and posting also take the faults, so those must exist before
    // them.
    Lock lock(HostStore::stateMutex());
    state_ = std::make_unique<StandInState>(folder);
    store_ = std::make_unique<HostStore>(state_->folder());
    faults_ = std::make_unique<StandInFaults>(*state_);
    rules_ = std::make_unique<StandInRules>(*state_);
    identity_ = std::make_unique<StandInIdentity>(*state_, *faults_);
    files_ = std::make_unique<StandInFileService>(*state_, *faults_, *store_);
    posting_ = std::make_unique<StandInPosting>(*state_, *faults_, *store_, secretKey);
    recorder_ = std::make_unique<StandInRecorder>(*state_, *store_);
    dms_ = std::make_unique<DmsSocket>();
}

void HostStandIn::setDefaultAnswerer(int kind, StandInAnswerer answerer) {
    Lock lock(HostStore::stateMutex());
    // An empty answerer removes the entry, and requests of that kind then get the plain
    // acceptance.
    if (answerer)
        answerers()[kind] = std::move(answerer);
    else
        answerers().erase(kind);
}

void HostStandIn::setSessionEndHandler(StandInSessionEnd handler) {
    Lock lock(HostStore::stateMutex());
    // An empty handler is allowed; sessions then end without anyone being told.
    sessionEndHandler() = std::move(handler);
}

HostStandIn::~HostStandIn() {
    Lock lock(HostStore::stateMutex());
    // An exception leaving a destructor would end the program, so a failing handler is only
    // logged. The helpers still exist at this point, as members are destroyed after this body.
    try {
        endSession();
    } catch (const std::exception& e) {
        state_->log(QStringLiteral("The session's end could not be handled: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

void HostStandIn::endSession() {
    // The list and the identifier are copied and cleared before the handler runs. If the handler
    // throws or ends the session again, the session is already over and no account is reported
    // twice. With accounts "A1" and "B2" the handler is called two times, with the same session
    // identifier; without a session it is not called.
    const QStringList accounts = sessionAccounts_;
    const QString session = sessionId_;
    sessionAccounts_.clear();
    sessionId_.clear();
    if (session.isEmpty() || !sessionEndHandler()) return;
    for (const QString& account : accounts) sessionEndHandler()(*store_, account, session);
}

QString HostStandIn::folder() const { return state_->folder(); }

QString HostStandIn::communicationLogPath() const { return state_->logPath(); }

// ---- set-up -------------------------------------------------------------------

void HostStandIn::addUser(const QString& cmf, const QString& userId, const QString& password,
                          const QString& userName, const QString& role, const QString& code3,
                          const QString& region, const QString& jurisdiction) {
    Lock lock(HostStore::stateMutex());
    identity_->addUser(cmf, userId, password, userName, role, code3, region, jurisdiction);
}

void HostStandIn::ensureUser(const QString& cmf, const QString& userId, const QString& password,
                             const QString& userName, const QString& role) {
    Lock lock(HostStore::stateMutex());
    identity_->ensureUser(cmf, userId, password, userName, role);
}

bool HostStandIn::hasUser(const QString& cmf, const QString& userId) {
    Lock lock(HostStore::stateMutex());
    return identity_->hasUser(cmf, userId);
}

void HostStandIn::ensureCompanyClerks(const QString& cmf) {
    // Each call locks on its own, so the lock is not held across the pair. The two users differ in
    // name and role.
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

void HostStandIn::setSessionLifetime(int seconds) {
    Lock lock(HostStore::stateMutex());
    identity_->setSessionLifetime(seconds);
}

void HostStandIn::setTokenLifetime(int seconds) {
    Lock lock(HostStore::stateMutex());
    identity_->setTokenLifetime(seconds);
}

void HostStandIn::endSessions() {
    Lock lock(HostStore::stateMutex());
    identity_->endSessions();
}

void HostStandIn::setPendingPasswordChange(const QString& newPassword) {
    Lock lock(HostStore::stateMutex());
    identity_->setPendingPasswordChange(newPassword);
}

void HostStandIn::addRule(const StandInRule& rule) {
    Lock lock(HostStore::stateMutex());
    // Rules are looked at before any other way of answering, so one that matches overrides
    // document notices and answerers too.
    rules_->add(rule);
}

void HostStandIn::clearRules() {
    Lock lock(HostStore::stateMutex());
    rules_->clear();
}

void HostStandIn::setFault(const QString& name, const QString& value) {
    Lock lock(HostStore::stateMutex());
    faults_->set(name, value);
}

void HostStandIn::clearFaults() {
    Lock lock(HostStore::stateMutex());
    faults_->clear();
}

void HostStandIn::putRemoteFile(const QString& company, const QString& name, const QByteArray& content,
                                const QString& stamp) {
    Lock lock(HostStore::stateMutex());
    files_->put(company, name, content, stamp);
}

void HostStandIn::publishFile(const QString& address, const QByteArray& content, const QDateTime& stamp) {
    Lock lock(HostStore::stateMutex());
    files_->publish(address, content, stamp);
}

QString HostStandIn::publishedFolder() const { return files_->publishedFolder(); }

QString HostStandIn::HttpDate(const QDateTime& moment) { return StandInFileService::HttpDate(moment); }

void HostStandIn::addHostMessage(const QString& text) {
    Lock lock(HostStore::stateMutex());
    // Stored as not seen, which is what MessagePending counts and ViewMsg collects.
    state_->db().execSql("INSERT INTO StandInMessages (Text, Seen) VALUES (?, 0)", {text});
}

void HostStandIn::setUpdatePending(const QString& text, const QString& message) {
    Lock lock(HostStore::stateMutex());
    // Both values are set under one lock, so a reader on another thread does not meet the new
    // notice between the two writes.
    state_->setValue("UpdatePending", text);
    state_->setValue("UpdateMessage", message);
}

QList<StandInRequest> HostStandIn::requests() {
    Lock lock(HostStore::stateMutex());
    return recorder_->requests();
}

void HostStandIn::clearRequests() {
    Lock lock(HostStore::stateMutex());
    recorder_->clearRequests();
}

bool HostStandIn::sessionOpen() const {
    Lock lock(HostStore::stateMutex());
    return open_;
}

QList<StandInControl::InventoryChange> HostStandIn::inventoryChanges(const QString& account, const QDate& from,
                                                                     const QDate& to) {
    return InventoryStateRecords::Changes(*store_, account, from, to);
}

void HostStandIn::recordReceivedStock(const QString& account, const QString& tagCode, const QString& first,
                                      int count, const QString& terminal) {
    // The account is trimmed and upper-cased as QelHostSendRcv does with the host code, so stock
    // recorded here and requests sent later use the same spelling.
    store_->transaction([&] {
        InventoryStateRecords::RecordReceived(*store_, account.trimmed().toUpper(), tagCode, first, count, terminal);
    });
}

// ---- identity, tokens and tickets ----------------------------------------------------

bool HostStandIn::checkToken(const QString& token) {
    Lock lock(HostStore::stateMutex());
    return identity_->checkToken(token);
}

bool HostStandIn::checkTicket(const QString& ticket, const QString& serviceName) {
    Lock lock(HostStore::stateMutex());
    return identity_->checkTicket(ticket, serviceName);
}

QString HostStandIn::GetToken(const QString& cmf, const QString&, const QString& userId) {
    Lock lock(HostStore::stateMutex());
    // The application credential is not used here; it is checked in PreAuthenticate's helper call
    // and again at QelHostOpen.
    return identity_->token(cmf, userId);
}

QString HostStandIn::GetTicket(const QString& serviceName) {
    Lock lock(HostStore::stateMutex());
    return identity_->ticket(serviceName);
}

void HostStandIn::ClearToken() {
    Lock lock(HostStore::stateMutex());
    identity_->clearToken();
}

bool HostStandIn::PreAuthenticate(const QString& cmf, const QString& userId, const QString& password,
                                  const QString& appCredential, const QString&, const QString&, const QString&,
                                  const QString&) {
    Lock lock(HostStore::stateMutex());
    // The registry key and the extra values play no part in the answer.
    return identity_->authenticate(cmf, userId, password, appCredential);
}

QString HostStandIn::GetLastPassword() {
    Lock lock(HostStore::stateMutex());
    return identity_->lastPassword();
}
QString HostStandIn::GetLastRefusal() {
    Lock lock(HostStore::stateMutex());
    return identity_->lastRefusal();
}
QString HostStandIn::GetCMF() {
    Lock lock(HostStore::stateMutex());
    // This and the getters after it read one named value through the identity helper; no copy is
    // kept here.
    return identity_->userValue("CMF");
}
QString HostStandIn::GetJurisdiction() {
    Lock lock(HostStore::stateMutex());
    return identity_->userValue("Jurisdiction");
}
QString HostStandIn::GetRegion() {
    Lock lock(HostStore::stateMutex());
    return identity_->userValue("Region");
}
QString HostStandIn::GetRole() {
    Lock lock(HostStore::stateMutex());
    return identity_->userValue("Role");
}
QString HostStandIn::GetUserName() {
    Lock lock(HostStore::stateMutex());
    return identity_->userValue("UserName");
}
QString HostStandIn::GetCode3() {
    Lock lock(HostStore::stateMutex());
    return identity_->userValue("Code3");
}
QString HostStandIn::GetCode4() {
    Lock lock(HostStore::stateMutex());
    // There is no stored value for this one. The fault check is still made, so a fault set for
    // getters can show here as well.
    faults_->throwIfGetterFault();
    return QString();
}

QString HostStandIn::PCID() {
    Lock lock(HostStore::stateMutex());
    return identity_->pcid(state_->folder());
}

void HostStandIn::SetTerminalID(const QString& terminalId) {
    Lock lock(HostStore::stateMutex());
    identity_->setTerminalId(terminalId);
}

bool HostStandIn::IsAuthPrefExist() {
    Lock lock(HostStore::stateMutex());
    // The stored text is read as a number: empty or non-numeric text gives 0 and so counts as not
    // registered.
    return identity_->userValue("AuthPref").toInt() != 0;
}

void HostStandIn::QelAuthPref() {
    // The result is carried out of the locked block so that the dialog opens after the lock is
    // released.
    bool registered = false;
    {
        Lock lock(HostStore::stateMutex());
        registered = identity_->registerAuthPref();
    }
    if (!registered)
        plat::ui().showMessage(QStringLiteral("Log on first."), plat::MsgIcon::Information);
}

quint8 HostStandIn::QelHostUpdatePw(const QString&, const QString&, const QString& userId) {
    Lock lock(HostStore::stateMutex());
    // Only the user counts; company and credential are ignored.
    return identity_->updatePassword(userId);
}

// The stand-in keeps no registry of its own.
void HostStandIn::Initialize(const QString&, const QString&, const QString&) {}

bool HostStandIn::QelResetPassword(const QString& mode, const QString&, const QString& userId, const QString&,
                                   const QString&, const QString&, const QString&, const QString&, const QString&,
                                   QString& message) {
    Lock lock(HostStore::stateMutex());
    // No password is changed for any input. The caller gets the text and false, and the log keeps
    // the mode and the user.
    message = QStringLiteral("Password reset is handled by QEL Support.");
    state_->log(QStringLiteral("Password reset (%1) asked for %2").arg(mode, userId));
    return false;
}

bool HostStandIn::GetUseProxyServer() {
    Lock lock(HostStore::stateMutex());
    // A missing setting falls back to "0", and text that is not a number also reads as 0, so both
    // mean no proxy.
    return state_->value("UseProxy", "0").toInt() != 0;
}
int HostStandIn::GetProxyPort() {
    Lock lock(HostStore::stateMutex());
    return state_->value("ProxyPort", "0").toInt();
}
QString HostStandIn::GetProxyServer() {
    Lock lock(HostStore::stateMutex());
    return state_->value("ProxyServer");
}
QString HostStandIn::GetProxyUser() {
    Lock lock(HostStore::stateMutex());
    return state_->value("ProxyUser");
}
QString HostStandIn::GetProxyPassword() {
    Lock lock(HostStore::stateMutex());
    return state_->value("ProxyPassword");
}

// ---- messages, log, configuration ----------------------------------------------------

bool HostStandIn::MessagePending() {
    Lock lock(HostStore::stateMutex());
    // Looks without marking anything as seen, so it can be asked repeatedly until ViewMsg has run.
    return state_->db().scalar("SELECT COUNT(*) FROM StandInMessages WHERE Seen = 0").toInt() > 0;
}

// The dialogs are shown without the lock, so a worker thread is not held
// while the user reads them.
void HostStandIn::ViewMsg() {
    QStringList texts;
    {
        // Reading the texts and marking them seen happen under one hold of the lock. Released in
        // between, a message added by another thread could be marked without having been
        // collected. They count as seen before the dialog opens.
        Lock lock(HostStore::stateMutex());
        db::Query q(state_->db());
        q.setSql("SELECT Text FROM StandInMessages WHERE Seen = 0 ORDER BY rowid");
        q.open();
        for (q.first(); !q.eof(); q.next())
            texts << q.field(0).asString();
        q.close();
        state_->db().execSql("UPDATE StandInMessages SET Seen = 1");
    }
    plat::ui().showMessage(texts.isEmpty() ? QStringLiteral("No messages.") : texts.join("\n\n"),
                           plat::MsgIcon::Information, QStringLiteral("Host Messages"));
}

void HostStandIn::ViewLog() {
    // A file that cannot be opened leaves the default text in place.
    QFile f(communicationLogPath());
    QString text = QStringLiteral("The communication log is empty.");
    if (f.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        // Shows the last 40 lines: of 100 lines it skips 60, and with 10 lines the negative start
        // becomes 0, so all are shown.
        text = lines.mid(std::max<qsizetype>(0, lines.size() - 40)).join('\n');
    }
    plat::ui().showMessage(text, plat::MsgIcon::Information, QStringLiteral("Communications Log"));
}

void HostStandIn::Configuration() {
    // The scripted text is copied under the lock and acted on after it. A text of blanks only
    // counts as no fault, and the normal dialog appears.
    QString scripted;
    {
        Lock lock(HostStore::stateMutex());
        scripted = faults_->value(standin_fault::ConfigurationError).trimmed();
    }
    if (!scripted.isEmpty())
        throw HostLinkError(scripted);
    plat::ui().showMessage(
        QStringLiteral("Host communication runs through the stand-in host kept in %1.").arg(state_->folder()),
        plat::MsgIcon::Information, QStringLiteral("Setup Communication"));
}

// ---- files, accounting, dealer system, updates ------------------------------------------

int HostStandIn::GetRemoteFile(const QString& companyCode, const QString& remoteName, const QString& localPath) {
    Lock lock(HostStore::stateMutex());
    return files_->getRemoteFile(companyCode, remoteName, localPath);
}

QString HostStandIn::GetFile(const QString& remoteAddress, const QString& localFile) {
    Lock lock(HostStore::stateMutex());
    return files_->getFile(remoteAddress, localFile);
}

QString HostStandIn::GetFileDateTimeString(const QString& remoteAddress) {
    Lock lock(HostStore::stateMutex());
    return files_->fileStamp(remoteAddress);
}

int HostStandIn::SendAcctTable(const QString& companyCode, const QString& tag, const QString& file,
                               QString& errorText) {
    Lock lock(HostStore::stateMutex());
    // The helper fills errorText and its number is passed on unchanged, here and in the two calls
    // below.
    return posting_->sendTable(companyCode, tag, file, errorText);
}

int HostStandIn::GetAcctTable(const QString& companyCode, const QString& tag, const QString& file,
                              QString& errorText) {
    Lock lock(HostStore::stateMutex());
    return posting_->getTable(companyCode, tag, file, errorText);
}

int HostStandIn::GeneratePosting(const QString& companyCode, const QString& date, const QString& system,
                                 const QString& userValidationFile, const QString& headerFile,
                                 const QString& detailFile, const QString& documentFile, const QString& commitFile,
                                 const QString& errorFile, QString& errorText) {
    Lock lock(HostStore::stateMutex());
    // The six file names are packed by position, so their order in the braces must follow the
    // members of the helper's parameter type.
    return posting_->generate(companyCode, date, system,
                              {userValidationFile, headerFile, detailFile, documentFile, commitFile, errorFile},
                              errorText);
}

bool HostStandIn::SocketOpen(const QString& ipAddress, const QString& port) {
    return dms_->Open(ipAddress, port);
}

bool HostStandIn::SocketWriteFromFileDelim(const QString& file, const QString& delimiter) {
    return dms_->WriteFromFileDelim(file, delimiter);
}

bool HostStandIn::SocketReadUntilToFileDelim(const QString& file, const QString& delimiter, int timeoutSeconds,
                                             const QString&) {
    // The second delimiter is ignored; a reply ends at the first byte of `delimiter` only.
    return dms_->ReadUntilToFileDelim(file, delimiter, timeoutSeconds);
}

void HostStandIn::SocketClose() {
    dms_->Close();
}

void HostStandIn::SocketAbort() {
    // Meant for another thread while one of the calls above is waiting. Afterwards the connection
    // refuses work until SocketClose resets it.
    dms_->Abort();
}

QString HostStandIn::UpdatePending() {
    Lock lock(HostStore::stateMutex());
    return state_->value("UpdatePending");
}
QString HostStandIn::UpdateMessage() {
    Lock lock(HostStore::stateMutex());
    return state_->value("UpdateMessage");
}
void HostStandIn::UpdateComplete() {
    Lock lock(HostStore::stateMutex());
    // Only the pending text is emptied; the message text stays stored until setUpdatePending
    // replaces it.
    state_->setValue("UpdatePending", QString());
    state_->log("Program update acknowledged");
}

// ---- the host session and the remote side ------------------------------------------------

quint8 HostStandIn::QelHostOpen(quint8 mode, const QString& userId, const QString& appCredential) {
    Lock lock(HostStore::stateMutex());
    // A forced result is returned before any check and changes nothing else: the open flag, the
    // session identifier and its accounts stay as they were.
    const int forced = faults_->number(standin_fault::OpenResult);
    if (forced != 0) {
        state_->log(QStringLiteral("Session open for %1 (mode %2) failed: %3").arg(userId).arg(mode).arg(forced));
        return quint8(forced);
    }
    // The rules file is read before the checks, so what it sets already counts for this open.
    identity_->setPasswordFromFile(StandInRulesFile::Read(*state_, *rules_, *faults_));
    quint8 result = 0;
    QString why;
    // The first failing check gives the result. The session is renewed only when credential and
    // user are both accepted, so a refused user does not extend it.
    if (appCredential != identity_->appCredential()) {
        result = standin_open::BadCredential;
        why = QStringLiteral("unknown application credential");
    } else if (!identity_->isAuthenticatedUser(userId)) {
        result = standin_open::NotAuthenticated;
        why = QStringLiteral("not authenticated");
    } else if (!identity_->renewSession()) {
        result = standin_open::SessionExpired;
        why = QStringLiteral("session token expired or unknown");
    }
    if (result != 0) {
        state_->log(QStringLiteral("Session open for %1 (mode %2) refused: %3").arg(userId).arg(mode).arg(why));
        // A refused open also shuts a session that was open. Its identifier and accounts remain,
        // and are reported at the next successful open, close or destruction.
        open_ = false;
        return result;
    }
    endSession(); // a session opened again without a close ends the earlier one
    open_ = true;
    // Must come after endSession, which clears the identifier; set earlier, the new session would
    // be reported as ended and left without one.
    sessionId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    state_->log(QStringLiteral("Session open for %1 (mode %2)").arg(userId).arg(mode));
    return 0;
}

void HostStandIn::QelHostClose() {
    Lock lock(HostStore::stateMutex());
    if (open_)
        state_->log("Session closed");
    open_ = false;
    // Runs even when the flag is already down, so a session whose reopening was refused is still
    // reported. A second close finds no identifier and does nothing.
    endSession();
}

int HostStandIn::KindOfRequest(const QString& request) {
    // The first header value selects the kind, ignoring case and blanks around it. "MD02" covers
    // both inquiries: a sixth value of "NINQ" makes it a customer inquiry, anything else or a
    // missing value a record inquiry. Every other code gives -1, which refusal turns into an error
    // text.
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

int HostStandIn::ruleAnswer(const StandInRule& rule, StandInExchange& ex, QString& reply) {
    // The returned number tells the caller how to read the reply: 1 goes with a message text and 2
    // with an error text.
    switch (rule.action) {
    case StandInRule::RawText:
        reply = rule.payload;
        return 1;
    case StandInRule::Overlay:
        // The acceptance is set first so that a payload line can still replace the status.
        accept(ex.kind, ex.row);
        for (const QString& line : rule.payload.split('\n', Qt::SkipEmptyParts)) {
            // Each payload line is "Field=value", split at the first "=" only: "Msg2=a=b" puts
            // "a=b" into Msg2. Names the row lacks are skipped, and so is the password field,
            // which never goes into a row.
            const QString name = line.section('=', 0, 0).trimmed();
            if (ex.row.hasField(name) && !TParse::IsPasswordField(name))
                ex.row.setFieldText(name, line.section('=', 1).trimmed());
        }
        reply = render(ex.kind, ex.row);
        return 1;
    case StandInRule::ErrorText:
        reply = rule.payload;
        return 2;
    case StandInRule::ResultCode:
        // Result 1 gets a regular acceptance and 2 the payload as error text. With any other
        // number the reply is empty and the number alone tells the outcome.
        if (rule.result == 1)
            reply = acceptance(ex.kind, ex.row);
        else if (rule.result == 2)
            reply = rule.payload;
        else
            reply.clear();
        return rule.result;
    case StandInRule::Silence:
        reply.clear();
        // A rule without a result of its own gives 3; a rule with result 7 gives 7.
        return rule.result == 0 ? 3 : rule.result;
    }
    return 1;
}

int HostStandIn::answer(StandInExchange& ex, QString& reply) {
    const int kind = ex.kind;
    host::MemoryRow& row = ex.row;
    // Inquiries keep their type in a field of another name than the other kinds do.
    const QString transType = isInquiry(kind) ? row.value("TranType") : row.value("TransType");
    const QString control = controlOf(kind, row);

    int result = 1;
    // The order decides: a matching rule, then a document notice, then the answerer of the kind,
    // then the plain acceptance.
    if (const std::optional<StandInRule> rule = rules_->match(kind, transType, control)) {
        result = ruleAnswer(*rule, ex, reply);
    } else if (kind == hmkTransaction && transType.trimmed().compare("DOCU", Qt::CaseInsensitive) == 0) {
        // A document notice: accepted with the number of images the host holds
        // for the deal in the form the entry form reads ("count: 3 successfull").
        const QString count =
            store_->record(ex.account, DocumentImageCountCollection, control.trimmed()).value_or(QStringLiteral("0"));
        // The count comes from the store as text, "0" when nothing is recorded for the deal. The
        // wording of Msg2, spelling included, is what the entry form reads, so it must not be
        // changed here alone.
        row.setFieldText("TransStat", "0");
        row.setFieldText("Msg2", QStringLiteral("count: %1 successfull").arg(count.trimmed()));
        reply = render(kind, row);
    } else {
        const auto it = answerers().find(kind);
        if (it != answerers().end()) {
            // The answerer is copied before the call. The mutex is recursive, so an answerer may
            // itself call setDefaultAnswerer, which would otherwise replace or erase the function
            // while it runs.
            StandInAnswerer answerer = it->second;
            // An answerer that returns no number declines, and the plain acceptance follows. One
            // that returns a number ends the method here, so recordDeal below is not reached for
            // it.
            if (const std::optional<int> r = answerer(ex, *store_, reply))
                return *r;
        }
        reply = acceptance(kind, row);
    }
    // Reached by rules, document notices and plain acceptances; only a transaction answered with 1
    // is recorded as a deal.
    if (result == 1 && kind == hmkTransaction)
        recorder_->recordDeal(ex, reply);
    return result;
}

int HostStandIn::refusal(const StandInExchange& ex, const QString& stateCode, QString& reply) {
    // Returns 0 when the request may go on. The session checks come first and give only a number,
    // with the reply left empty; the checks on the request itself give a text and the result 2.
    if (!open_) {
        state_->log("Request refused: no session is open");
        return standin_send::NoSession;
    }
    // Every request renews the session here, so this test has an effect beyond its answer and must
    // not run twice per request.
    if (!identity_->renewSession()) {
        state_->log("Request refused: the session token expired or is unknown");
        return standin_send::SessionExpired;
    }
    if (ex.account.isEmpty())
        reply = QStringLiteral("NO HOST ACCOUNT CODE - REQUEST REFUSED");
    else if (ex.messageType != QLatin1String(kMessageType))
        reply = QStringLiteral("UNKNOWN MESSAGE TYPE %1 - REQUEST REFUSED").arg(ex.messageType.left(8));
    else if (ex.kind < 0)
        reply = QStringLiteral("UNKNOWN STATE CODE %1 - REQUEST REFUSED").arg(stateCode.left(8));
    // The texts above quote at most eight characters of what was sent, and an empty reply means
    // that none of the checks objected.
    return reply.isEmpty() ? 0 : 2;
}

quint8 HostStandIn::QelHostSendRcv(QByteArray& buffer, quint16& length, const QString& hostCode,
                                   const QString& messageType) {
    Lock lock(HostStore::stateMutex());
    // The reply is written into the same buffer, so it is brought to full size first; the added
    // bytes are zero and do not extend the request.
    if (buffer.size() < HostBufferSize)
        buffer.resize(HostBufferSize, '\0');
    // The request ends at the first zero byte or at the given length, whichever comes first, and
    // never beyond the buffer size. With a length of 500 and a zero at 120 it has 120 bytes;
    // without a zero it has 500.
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
    // Each account is noted once per open session, and before the request is judged, so an account
    // whose request is refused is also reported at the session's end.
    if (open_ && !ex.account.isEmpty() && !sessionAccounts_.contains(ex.account)) sessionAccounts_ << ex.account;
    // For an unknown kind no row is built and the control stays empty; refusal then stops the
    // request before anything uses the row.
    if (ex.kind >= 0) {
        ex.row = StandInRecorder::RowForKind(ex.kind);
        try {
            TParse().Parse(ex.row, request, quint8(ex.kind));
        } catch (const db::Error&) {
            // every field of the table is there; nothing to do
        }
    }
    const QString control = ex.kind >= 0 ? controlOf(ex.kind, ex.row) : QString();

    QString reply;
    int result = refusal(ex, header.value(0), reply);
    if (result == 0) {
        // A failure while answering, such as a value the message cannot carry, must not reach the
        // caller as an exception. It is logged and becomes a result number with an empty reply,
        // dropping any partly built text.
        try {
            // A rules file changed or removed during the session counts from
            // its next request on.
            identity_->setPasswordFromFile(StandInRulesFile::Read(*state_, *rules_, *faults_));
            result = answer(ex, reply);
        } catch (const std::exception& e) {
            state_->log(QStringLiteral("The stand-in could not answer: %1").arg(QString::fromLocal8Bit(e.what())));
            reply.clear();
            result = standin_send::Unanswerable;
        }
    }
    // Faults are applied after the answer, so a deal recorded in answer() stays recorded even if
    // the caller is given a failure.
    faults_->applyToReply(result, reply);
    length = faults_->putReply(buffer, reply);
    // Recorded last, with the reply and result as they stand after the faults, and for refused
    // requests too.
    recorder_->recordExchange({ex.kind, header.value(5), control, hostCode, messageType, request, reply, result});
    return quint8(result);
}
