#include "dealer/accounting/TAcctPosting.h"

#include "core/config/TLogFile.h"
#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "dealer/accounting/TTemplateTransfer.h"
#include "dealer/accounting/TdmdAI.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QFile>
#include <QSaveFile>
#include <QTime>
#include <QXmlStreamReader>

namespace {

const QString kUserName = QStringLiteral("AI_VALID_USER");
const QString kStartName = QStringLiteral("AI_PST_START");
const QString kDetailName = QStringLiteral("AI_PST_DETAIL");
const QString kCommitName = QStringLiteral("AI_PST_COMMIT");
const QString kErrorName = QStringLiteral("AI_PST_ERROR");
const QString kScannerFailed = QStringLiteral("XML Scanner could not initialized ");
const QString kInvalidGroup = QStringLiteral("Invalid Accounting Interface Group or IP Address");
const QString kNoReply = QStringLiteral("Timeout while waiting for XML reply.");
const QString kCancelled = QStringLiteral("Cancelled by the clerk.");
const QString kFailedStatus = QStringLiteral("Failed - Journal Entry ");
const QString kRemovedStatus = QStringLiteral("Removed from the DMS");

QString path(const QString& name)
{
    return TdmdAI::WSXMLPath() + name;
}

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void saveReply(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile out(path(fileName));
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) out.commit();
}

QString field(const QString& text, int n)
{
    return text.section(QLatin1Char('*'), n - 1, n - 1);
}

// The beginning of the note a failed attempt puts in front of the error
// message of a day on the DMS.
const QString kAgainPrefix = QStringLiteral("Posting again on ");

// The error message of a day on the DMS with `note` in front of it (an
// earlier attempt's note replaced).
QString withAttemptNote(const QString& message, const QString& note)
{
    QString kept = message;
    if (kept.startsWith(kAgainPrefix)) {
        const qsizetype end = kept.indexOf(QStringLiteral("\r\r"));
        kept = end < 0 ? QString() : kept.mid(end + 2);
    }
    return kept.isEmpty() ? note : note + QStringLiteral("\r\r") + kept;
}

// The debit and credit totals (cents) of a detail request: the sums of the
// positive and of the negative "Amount" attributes of its lines.
std::pair<qint64, qint64> detailRequestTotals(const QByteArray& request)
{
    qint64 debit = 0, credit = 0;
    QXmlStreamReader xml(request);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            bool ok = false;
            const qint64 amount = xml.attributes().value(QLatin1String("Amount")).toLongLong(&ok);
            if (ok) (amount < 0 ? credit : debit) += amount;
        }
    return {debit, credit};
}

QString settingsValue(const QString& table, const QString& field)
{
    db::Database& d = db::Database::dbCompany();
    if (d.path().isEmpty() || !d.tableExists(table)) return {};
    return d.scalar("select " + field + " from " + table + " order by rowid limit 1").toString();
}

} // namespace

TAcctPosting::TAcctPosting(TLogFile* errorLog, PostingLink link)
    : log_(errorLog), link_(std::move(link)), dms_([this] {
          if (link_.socketAbort) link_.socketAbort();
      })
{
}

const QStringList& TAcctPosting::ExchangeFiles()
{
    static const QStringList files{
        "AI_VALID_USER_Request.xml", "AI_VALID_USER_Reply.xml", "AI_PST_START_Request.xml",
        "AI_PST_START_Reply.xml",    "AI_PST_DETAIL_Request.xml", "AI_PST_DETAIL_Reply.xml",
        "AI_PST_COMMIT_Request.xml", "AI_PST_COMMIT_Reply.xml", "AI_PST_ERROR_Request.xml",
        "AI_PST_ERROR_Reply.xml",    "AI_PST_QELDOC_Request.txt", "AI_PST_QELDOC_Reply.txt"};
    return files;
}

// ---- view helpers ----------------------------------------------------------------

void TAcctPosting::label(const QString& text)
{
    if (onLabel) onLabel(text);
}
void TAcctPosting::panel(const QString& text)
{
    if (onPanel) onPanel(text);
}
void TAcctPosting::okEnabled(bool on)
{
    if (onOkEnabled) onOkEnabled(on);
}
void TAcctPosting::pending()
{
    if (onPendingEvents) onPendingEvents();
}
void TAcctPosting::errorBox(const QString& text)
{
    if (interactive() && !dms_.Cancelled()) plat::ui().showMessage(text, plat::MsgIcon::Error);
}
void TAcctPosting::logE(const QString& text)
{
    if (firstError_.isEmpty()) firstError_ = text;
    if (log_) log_->WriteEntry(text, TLogLevel::Error);
}
QString TAcctPosting::adpValue(const QString& f) const
{
    return settingsValue(TdmdAI::TableName(TdmdAI::Tbl::Adp), f);
}
QString TAcctPosting::rrValue(const QString& f) const
{
    return settingsValue(TdmdAI::TableName(TdmdAI::Tbl::Rr), f);
}
bool TAcctPosting::socketOpen(const QString& ip, const QString& port)
{
    return dms_.Run([&] { return link_.socketOpen(ip, port); });
}
void TAcctPosting::socketClose()
{
    dms_.Close([this] { link_.socketClose(); });
}

// ---- small rules ----------------------------------------------------------------------

QString TAcctPosting::MoneyText(const QString& cents)
{
    QString t = cents.trimmed();
    if (t.isEmpty()) return {};
    const bool negative = t.startsWith('-');
    if (negative) t.remove(0, 1);
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok) return cents.trimmed();
    return (negative ? QStringLiteral("-") : QString()) + QString::number(v / 100) + '.' +
           QStringLiteral("%1").arg(v % 100, 2, 10, QChar('0'));
}

QString TAcctPosting::SeqDate(const QString& d)
{
    return d.mid(6, 4) + d.mid(0, 2) + d.mid(3, 2);
}

bool TAcctPosting::EntryOnDms(const QString& status)
{
    static const QStringList booked{"Posted to WIP", "Posted to G/L", "Posted to WIP with Error(s)", "Posted to DMS",
                                    "Posted to DMS with Error(s)"};
    return booked.contains(status.trimmed());
}

bool TAcctPosting::RemovalConfirmed(const QString& removalReply)
{
    if (removalReply.trimmed().isEmpty()) return false;
    ReplyValueList values;
    if (!XmlReplyScanner::Scan(removalReply.toUtf8(), QStringLiteral("PostWIP_"), false, values)) return false;
    const QString rtnCode = values.Value(QStringLiteral("PostWIP_RtnCode")).trimmed();
    return (rtnCode.isEmpty() || rtnCode == QLatin1String("0")) &&
           values.Value(QStringLiteral("PostWIP_ErrorMessage")).trimmed().isEmpty();
}

TAcctPosting::RowEntry TAcctPosting::EntryOfRow(const QString& status, const QString& transactionId,
                                                const QString& detailReply, const QString& removalReply)
{
    const QString s = status.trimmed();
    const bool named = !transactionId.trimmed().isEmpty();
    if (EntryOnDms(s)) {
        const bool adp = s.startsWith(QLatin1String("Posted to WIP")) || s == QLatin1String("Posted to G/L");
        return adp && named && detailReply.trimmed().isEmpty() ? RowEntry::LeftOpen : RowEntry::OnDms;
    }
    if (!named || s == QLatin1String("Validation Successful") || s == QLatin1String("Validated with Error(s)"))
        return RowEntry::None;
    return RemovalConfirmed(removalReply) ? RowEntry::None : RowEntry::LeftOpen;
}

namespace {

// The day's row when the dealer system holds (or may hold) the entry it
// names as `wanted` says.
std::optional<TAcctPosting::DayEntry> dayEntryOf(const QString& postingDate, TAcctPosting::RowEntry wanted)
{
    db::Database& d = db::Database::dbCompany();
    if (d.path().isEmpty() || !d.tableExists("AIPostStatus")) return std::nullopt;
    db::Query q(d);
    q.setSql("select Status, SourceCo, Reference, TransactionID, DebitAmount, CreditAmount, TransWIPRequest, "
             "TransWIPReply, PostWIPReply from AIPostStatus where VoucherDate = :d");
    q.setParam("d", postingDate);
    q.open();
    if (q.isEmpty() || TAcctPosting::EntryOfRow(q["Status"].asString(), q["TransactionID"].asString(),
                                                q["TransWIPReply"].asString(), q["PostWIPReply"].asString()) != wanted)
        return std::nullopt;
    return TAcctPosting::DayEntry{q["Status"].asString().trimmed(), q["SourceCo"].asString(),
                                  q["Reference"].asString(),      q["TransactionID"].asString().trimmed(),
                                  q["DebitAmount"].asString(),    q["CreditAmount"].asString(),
                                  q["TransWIPRequest"].asString()};
}

} // namespace

std::optional<TAcctPosting::DayEntry> TAcctPosting::EntryOfDay(const QString& postingDate)
{
    return dayEntryOf(postingDate, RowEntry::OnDms);
}

std::optional<TAcctPosting::DayEntry> TAcctPosting::EntryLeftOpen(const QString& postingDate)
{
    return dayEntryOf(postingDate, RowEntry::LeftOpen);
}

QString TAcctPosting::AttemptNote(const QString& status, const QString& message)
{
    QString note = kAgainPrefix + QDate::currentDate().toString("MM/dd/yyyy") + QStringLiteral(" failed");
    if (!status.trimmed().isEmpty()) note += QStringLiteral(" (%1)").arg(status.trimmed());
    if (!message.trimmed().isEmpty()) note += QStringLiteral(": ") + message.trimmed();
    return note;
}

bool TAcctPosting::PostedStatus(const QString& status)
{
    static const QStringList posted{"Posted to WIP", "Posted to G/L", "Validation Successful", "Posted to DMS"};
    return posted.contains(status.trimmed());
}

PostingOutcome TAcctPosting::dayOutcome(const QString& postingDate) const
{
    if (ResultCode == 3 && !generationError_.isEmpty())
        return {PostingOutcome::NothingToPost, generationError_};
    QString status, message;
    db::Database& d = db::Database::dbCompany();
    if (!d.path().isEmpty() && d.tableExists("AIPostStatus")) {
        db::Query q(d);
        q.setSql("select Status, ErrorMessage from AIPostStatus where VoucherDate = :d");
        q.setParam("d", postingDate);
        q.open();
        if (!q.isEmpty()) {
            status = q["Status"].asString().trimmed();
            message = q["ErrorMessage"].asString().trimmed();
        }
    }
    if (PostedStatus(status)) return {PostingOutcome::Posted, status};
    QStringList reason;
    if (!status.isEmpty()) reason << status;
    if (!message.isEmpty()) reason << message;
    else if (!firstError_.isEmpty()) reason << firstError_;
    if (reason.isEmpty()) reason << QStringLiteral("The day was not posted to the dealer system.");
    return {PostingOutcome::Failed, reason.join(QStringLiteral(": "))};
}

bool TAcctPosting::DayPosted(const QString& postingDate)
{
    if (EntryOfDay(postingDate)) return true;
    db::Database& d = db::Database::dbCompany();
    if (d.path().isEmpty() || !d.tableExists("AIPostStatus")) return false;
    const QString status =
        d.scalar("select Status from AIPostStatus where VoucherDate = ?", {postingDate}).toString().trimmed();
    return status == QLatin1String("Validation Successful") || status == QLatin1String("Validated with Error(s)");
}

// ---- the run ----------------------------------------------------------------------------

void TAcctPosting::PostDay(TTemplateTransfer* transfer, bool sendAll, const QString& postingDate, bool unattended)
{
    Unattended = unattended;
    PostingDate = postingDate;
    const QString system = TdmdAI::AccountingSystem();
    if (system == "ADP") {
        PostingOption = adpValue("PostingOption").trimmed();
        PostingOptionText = PostingOption == "V"   ? QStringLiteral("Validating")
                            : PostingOption == "P" ? QStringLiteral("Posting")
                            : PostingOption == "S" ? QStringLiteral("Saving")
                                                   : QString();
    } else {
        PostingOption = QStringLiteral("S");
        PostingOptionText = QStringLiteral("Saving");
    }
    ValidateOnly = PostingOption == "V";
    firstError_.clear();
    generationError_.clear();
    dayOnDms_.reset();
    dms_.Reset();
    ResultCode = 0;
    if (unattended && DayPosted(postingDate)) {
        const QString text =
            QStringLiteral("Accounting Interface posting %1 was done before; not posted again.").arg(postingDate);
        if (log_) log_->WriteEntry(text, TLogLevel::I);
        outcome_ = {PostingOutcome::Posted, text};
        return;
    }
    // One posting run at a time over the shared data root.
    if (transfer && !transfer->Acquire()) {
        okEnabled(true);
        outcome_ = {PostingOutcome::Failed,
                    QStringLiteral("Another station is posting or sending the accounting templates; post %1 "
                                   "again from the Accounting List.")
                        .arg(postingDate)};
        return;
    }
    struct Unlock {
        TTemplateTransfer* t;
        ~Unlock()
        {
            if (t) t->Release();
        }
    } unlock{transfer};
    label(QStringLiteral("Posting Template:"));
    panel(QStringLiteral("Now inspecting posting templates"));
    pending();
    if (transfer) transfer->SendTemplates(sendAll);
    okEnabled(false);
    outcome_ = {PostingOutcome::Failed, QStringLiteral("The posting stopped before it was made.")};
    GenerateAndExchange(postingDate, path("AI_PST_START_Request.xml"), unattended);
    outcome_ = dayOnDms_ ? *dayOnDms_ : dayOutcome(postingDate);
    if (dms_.Cancelled() && interactive() && !EntryOfDay(postingDate)) {
        const QString status = db::Database::dbCompany()
                                   .scalar("select Status from AIPostStatus where VoucherDate = ?", {postingDate})
                                   .toString()
                                   .trimmed();
        panel(QStringLiteral("The posting of %1 was cancelled; the day is not posted%2. Post it again with New or "
                             "Transmit.")
                  .arg(postingDate, status.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(status)));
    }
}

void TAcctPosting::GenerateAndExchange(const QString& postingDate, const QString& requestFile, bool unattended)
{
    PostingDate = postingDate;
    bool failed = false;
    GeneratePosting(postingDate, failed, unattended);
    const bool exists = QFile::exists(requestFile);
    if (!failed && exists) {
        if (TdmdAI::AccountingSystem() == "ADP") {
            if (link_.beforeConnect) link_.beforeConnect();
            if (ValidateAdpUser()) PostToAdp(postingDate, unattended);
        } else {
            PostToRr(postingDate, unattended);
        }
    } else if (!unattended && !exists) {
        okEnabled(true);
    }
}

void TAcctPosting::GeneratePosting(const QString& postingDate, bool& failed, bool unattended)
{
    Unattended = unattended;
    failed = false;
    ConnectionFailed = false;
    HeaderRejected = false;
    failedStep_.clear();
    if (postingDate.isEmpty()) return;
    try {
        const QString date = SeqDate(postingDate);
        const QString system = TdmdAI::AccountingSystem() == "ADP" ? QStringLiteral("ADP") : QStringLiteral("RR");
        for (const QString& f : ExchangeFiles()) QFile::remove(path(f));
        label(QStringLiteral("Accounting Interface:"));
        panel(QStringLiteral("Generating posting request for %1").arg(postingDate));
        QString errorText;
        const QStringList requests{path("AI_VALID_USER_Request.xml"), path("AI_PST_START_Request.xml"),
                                   path("AI_PST_DETAIL_Request.xml"), path("AI_PST_QELDOC_Request.txt"),
                                   path("AI_PST_COMMIT_Request.xml"), path("AI_PST_ERROR_Request.xml")};
        ResultCode = link_.generate(ActiveCompany ? ActiveCompany->QELCode : QString(), date, system, requests,
                                    errorText);
        if (ResultCode > 3) ResultCode = 1; // unknown results read as processing errors
        if (ResultCode > 0) {
            const QString line = QStringLiteral("Unable to generate posting transaction for Company %1")
                                     .arg(ActiveCompany ? ActiveCompany->Name1 : QString());
            QString message;
            if (ResultCode == 1)
                message = "Processing Error Encountered\r" + errorText + "\r\r" + line;
            else if (ResultCode == 2)
                message = "Application Error Encountered\r" + errorText + "\r\r" + line;
            else
                message = errorText + "\r\r" + line;
            // The posting window holds the whole message above its OK: the
            // one box the clerk reads and closes.
            if (!unattended) {
                panel(message);
                okEnabled(true);
            }
            logE(errorText + QLatin1Char(' ') + line);
            generationError_ = errorText;
            failed = true;
            if (system == "ADP")
                UpdateAdpPostingStatus(postingDate, QString(), false, errorText);
            else
                UpdateRrPostingStatus(postingDate, QString(), QString(), errorText, false);
        }
    } catch (const std::exception& e) {
        logE(QStringLiteral("Accounting Interface: the posting request could not be generated: ") +
             QString::fromUtf8(e.what()));
    } catch (...) {
        logE(QStringLiteral("Accounting Interface: the posting request could not be generated."));
    }
}

std::optional<QByteArray> TAcctPosting::ExchangeXml(const QString& requestName, const QString& delimiter,
                                                     bool& failed, const QString& name)
{
    failed = false;
    const QString system = TdmdAI::AccountingSystem();
    int timeout = system == "ADP" ? adpValue("TimeOut").toInt() : system == "RR" ? rrValue("TimeOut").toInt() : 30;
    if (timeout <= 0) timeout = 30; // a missing time-out would fail every read
    if (requestName.isEmpty()) return std::nullopt;
    const QString request = path(name + "_Request.xml");
    const QString reply = path(name + "_Reply.xml");
    exchangeError_.clear();
    try {
        if (!dms_.Run([&] { return link_.socketWrite(request, delimiter); })) {
            failed = true;
            exchangeError_ = dms_.Cancelled() ? kCancelled : "VorcomSocketWriteFromFileDelim failed " + request;
            errorBox(exchangeError_);
            logE(exchangeError_);
            return std::nullopt;
        }
        if (!dms_.Run([&] { return link_.socketRead(reply, delimiter, timeout); })) {
            failed = true;
            exchangeError_ = dms_.Cancelled() ? kCancelled : kNoReply;
            logE(exchangeError_);
            return std::nullopt;
        }
        return readAll(reply);
    } catch (const std::exception& e) {
        failed = true;
        exchangeError_ = QStringLiteral("Accounting Interface exchange %1 failed: ").arg(name) + QString::fromUtf8(e.what());
        logE(exchangeError_);
    } catch (...) {
        failed = true;
        exchangeError_ = QStringLiteral("Accounting Interface exchange %1 failed.").arg(name);
        logE(exchangeError_);
    }
    return std::nullopt;
}

bool TAcctPosting::ScanXmlReply(const QByteArray& text, const QString& prefix)
{
    ReplyValues.Clear();
    return ScanXml(text, prefix);
}

bool TAcctPosting::ScanXml(const QByteArray& text, const QString& prefix)
{
    try {
        const bool ok = XmlReplyScanner::Scan(text, prefix, TdmdAI::AccountingSystem() == "RR", ReplyValues);
        if (!ok) logE(QStringLiteral("Accounting Interface: a reply could not be read as XML."));
        return ok;
    } catch (...) {
        logE(QStringLiteral("Accounting Interface: a reply could not be read as XML."));
        return false;
    }
}

bool TAcctPosting::ReplyValue(const QString& name, QString& value)
{
    if (ReplyValues.IsEmpty()) {
        errorBox(QStringLiteral("No XML Values Loaded"));
        logE(QStringLiteral("No XML Values Loaded"));
        return false;
    }
    value = ReplyValues.Value(name);
    return true;
}

void TAcctPosting::ReplaceInRequest(const QString& search, const QString& replacement, const QString& fileName)
{
    const QString file = path(fileName);
    if (search.isEmpty() || !QFile::exists(file)) return;
    QByteArray bytes = readAll(file);
    QList<QByteArray> lines = bytes.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        QString line = QString::fromUtf8(lines[i]);
        line.replace(search, replacement, Qt::CaseInsensitive);
        lines[i] = line.toUtf8();
    }
    QSaveFile out(file);
    const QByteArray text = lines.join('\n');
    if (out.open(QIODevice::WriteOnly) && out.write(text) == text.size()) out.commit();
}

QByteArray TAcctPosting::StripLinesContaining(const QString& fileName, const QString& marker)
{
    const QString file = path(fileName);
    QList<QByteArray> kept;
    for (const QByteArray& line : readAll(file).split('\n'))
        if (!line.contains(marker.toUtf8())) kept << line;
    const QByteArray text = kept.join('\n');
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly) && out.write(text) == text.size()) out.commit();
    return text;
}

// ---- ADP ---------------------------------------------------------------------------------

bool TAcctPosting::ValidateAdpUser()
{
    okEnabled(false);
    const QString ip = adpValue("HostDmsIpAddress").trimmed();
    const QString port = adpValue("PortNumber").trimmed();
    label(QStringLiteral("Accounting Interface:"));
    if (interactive()) panel(QStringLiteral("Connecting to Host DMS IP Address %1").arg(ip));
    pending();
    QString errorText, userName;
    bool result = false;
    if (!socketOpen(ip, port)) {
        socketClose();
        errorText = dms_.Cancelled() ? kCancelled : kInvalidGroup;
        if (interactive()) panel(errorText);
        errorBox(errorText);
        logE(errorText);
        ConnectionFailed = true;
    } else {
        if (interactive()) panel(QStringLiteral("Authenticating User Credentials"));
        bool failed = false;
        const auto reply = ExchangeXml(kUserName, AdpDelimiter(), failed, kUserName);
        if (failed || !reply) {
            if (interactive()) panel(QStringLiteral("Faliure - Sending User Credentials"));
            // The row says why (the validation's error text stays empty).
            errorText = exchangeError_;
        } else if (!ScanXmlReply(*reply, "UserID_")) {
            errorBox(kScannerFailed);
        } else {
            QString retVal;
            ReplyValue("UserID_RetVal", retVal);
            ReplyValue("UserID_ErrorText", errorText);
            ReplyValue("UserID_UserName", userName);
            result = true;
            if (!errorText.isEmpty()) {
                if (interactive()) panel(QStringLiteral("Invalid User ID and or Password"));
                errorBox(errorText);
                ResultCode = 3;
                result = false;
            }
        }
    }
    socketClose();
    // The request carries the DMS password: it does not outlive the validation.
    QFile::remove(path("AI_VALID_USER_Request.xml"));
    // A day whose row is kept (its entry on the DMS or left open there)
    // keeps it; a validation that failed notes itself there, one that
    // succeeded leaves the rest to PostToAdp.
    if (!result || !(EntryOfDay(PostingDate) || EntryLeftOpen(PostingDate)))
        UpdateAdpPostingStatus(PostingDate, QString(), false, errorText);
    if (interactive() && !result) okEnabled(true);
    if (result && !userName.isEmpty()) {
        const QString login = userName + "*QEL";
        db::Database& d = db::Database::dbCompany();
        if (adpValue("LoginName") != login) {
            d.execSql("update AdpAcctgIntrfc set LoginName = ? where rowid = (select rowid from AdpAcctgIntrfc "
                      "order by rowid limit 1)",
                      {login});
            if (dmdAI) dmdAI->StampVersion(TdmdAI::Tbl::Adp);
        }
    }
    return result;
}

TAcctPosting::RunScope::~RunScope()
{
    if (posting_ && posting_->interactive()) posting_->okEnabled(true);
}

TAcctPosting::RunScope TAcctPosting::beginExchange(const QString& postingDate, bool unattended)
{
    Unattended = unattended;
    PostingDate = postingDate;
    if (postingDate.isEmpty()) return RunScope(nullptr);
    okEnabled(false);
    RemovedFromDms = false;
    ValidatedWithErrors = false;
    failedStep_.clear();
    detailErrors_ = false;
    return RunScope(this);
}

void TAcctPosting::PostToAdp(const QString& postingDate, bool unattended)
{
    const RunScope run = beginExchange(postingDate, unattended);
    if (!run) return;
    if (const std::optional<DayEntry> entry = EntryOfDay(postingDate)) {
        // The day's detail as the host wrote it now, against the one of the
        // entry on the DMS (its transaction id put back as the placeholder).
        QString booked = entry->detailRequest;
        if (!entry->transactionId.isEmpty())
            booked.replace(entry->transactionId, QStringLiteral("sTransIDs"), Qt::CaseInsensitive);
        const QString now = QString::fromUtf8(readAll(path("AI_PST_DETAIL_Request.xml")));
        leaveDayOnDms(*entry, postingDate, !booked.isEmpty() && booked == now);
        return;
    }
    if (const std::optional<DayEntry> open = EntryLeftOpen(postingDate))
        if (!removeEntryLeftOpen(*open, postingDate)) return;
    bool skip = false;
    const QString ip = adpValue("HostDmsIpAddress").trimmed();
    const QString port = adpValue("PortNumber").trimmed();
    label(QStringLiteral("Accounting Interface:"));
    if (interactive()) panel(QStringLiteral("Connecting to Host DMS IP Address %1").arg(ip));
    pending();
    if (!socketOpen(ip, port)) {
        const QString text = QStringLiteral("Could not connect to Host DMS IP Address %1").arg(ip);
        if (interactive()) panel(text);
        errorBox(text);
        logE("Accounting Interface " + text);
        return;
    }
    if (interactive()) panel(QStringLiteral("Sending Journal Entry Header"));
    bool failed = false;
    QString transId, reference, errorMessage;
    bool ok = false;
    const auto header = ExchangeXml(kStartName, AdpDelimiter(), failed, kStartName);
    const bool headerUnanswered = failed || !header;
    if (headerUnanswered) {
        if (interactive()) panel(QStringLiteral("Failure - Sending Journal Entry Header"));
    } else {
        saveReply("AI_PST_START_Reply.xml", *header);
        if (!ScanXmlReply(*header, "StartWIP_")) {
            transId.clear();
            errorBox(kScannerFailed);
        } else {
            QString rtnCode, sendline, errorCode;
            ReplyValue("StartWIP_RtnCode", rtnCode);
            ReplyValue("StartWIP_Sendline", sendline);
            ReplyValue("StartWIP_ErrorCode", errorCode);
            ReplyValue("StartWIP_ErrorMessage", errorMessage);
            ReplyValue("StartWIP_TransID", transId);
            reference = field(transId, 3);
            ok = rtnCode == "0" && errorCode == "0" && errorMessage.isEmpty() && !transId.isEmpty();
            if (!sendline.isEmpty() && interactive()) {
                panel(QStringLiteral("Fatal posting error encountered - Transaction not posted"));
                errorBox(sendline);
                errorMessage = sendline;
            }
        }
    }
    if (ok) {
        ReplaceInRequest("sTransIDs", transId, "AI_PST_DETAIL_Request.xml");
        if (interactive()) panel(QStringLiteral("Sending Journal Entry Detail"));
        const auto detail = ExchangeXml(kDetailName, AdpDelimiter(), failed, kDetailName);
        if (failed || !detail) {
            ReplaceInRequest(transId, "sTransIDs", "AI_PST_DETAIL_Request.xml");
            // The entry stays named in the row: the next attempt removes it
            // from the DMS before it sends the day again.
            if (interactive()) panel(QStringLiteral("Failure - Sending Journal Entry Detail"));
            errorMessage = exchangeError_;
            exchangeStepFailed(QStringLiteral("Detail"), reference, errorMessage);
        } else {
            ScanXml(*detail, "TransWIP_");
            saveReply("AI_PST_DETAIL_Reply.xml", *detail);
            QString transRtn;
            ReplyValue("TransWIP_RtnCode", transRtn);
            if (transRtn == "0") {
                if (interactive())
                    panel(ValidateOnly ? "Journal Entry " + reference + " Validated with no errors"
                                       : "Journal Entry " + reference + " Updated on the DMS");
            } else {
                detailErrors_ = true;
                FetchDmsErrors(transId);
                if (interactive())
                    panel(QStringLiteral("Detail - error(s) were encountered while %1 this transaction")
                              .arg(PostingOptionText));
                socketClose();
                // After Cancel the entry is kept as the DMS holds it, as in
                // an unattended run.
                bool keep = true;
                if (!Unattended && !ValidateOnly && !dms_.Cancelled())
                    keep = plat::ui().ask(QStringLiteral("Error(s) were encountered while posting this "
                                                         "transaction\rRetain the transaction on the DMS ?"),
                                          plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo,
                                          plat::BtnYes) == plat::BtnYes;
                if (!keep) {
                    const QString notRemoved = RemoveFromDms(transId, Unattended);
                    RemovedFromDms = true;
                    if (!notRemoved.isEmpty()) {
                        const QString text =
                            QStringLiteral("Journal Entry %1 could not be removed from the DMS: %2\rIt is removed "
                                           "before %3 is posted again, so nothing is booked twice.")
                                .arg(reference, notRemoved, postingDate);
                        if (interactive()) panel(text);
                        errorBox(text);
                        logE("Accounting Interface " + text);
                    }
                } else if (ValidateOnly) {
                    ValidatedWithErrors = true;
                    if (interactive()) panel("Journal Entry " + reference + " validated with error(s)");
                } else if (interactive()) {
                    panel("Journal Entry " + reference + " saved on the DMS with error(s)");
                }
            }
        }
    } else if (headerUnanswered) {
        // Nothing is booked without a detail, and no transaction id came
        // back to remove.
        socketClose();
        errorMessage = exchangeError_;
        exchangeStepFailed(QStringLiteral("Header"), QString(), errorMessage);
    } else {
        socketClose();
        if (!ValidateOnly && !transId.isEmpty()) RemoveFromDms(transId, Unattended);
        if (interactive()) panel(kInvalidGroup);
        errorBox(kInvalidGroup);
        logE(kInvalidGroup);
        HeaderRejected = true;
        skip = true;
        db::Database& d = db::Database::dbCompany();
        db::Query q(d);
        q.setSql("select Status from AIPostStatus where VoucherDate = :d");
        q.setParam("d", postingDate);
        q.open();
        if (!q.isEmpty()) skip = q["Status"].asString().isEmpty();
        transId.clear();
    }
    socketClose();
    UpdateAdpPostingStatus(postingDate, transId, skip, errorMessage);
}

void TAcctPosting::exchangeStepFailed(const QString& step, const QString& reference, const QString& reason)
{
    failedStep_ = step;
    if (dms_.Cancelled()) return; // the clerk ended it: the window says so
    QString text = QStringLiteral("The Journal Entry %1 of %2 was not confirmed by the DMS: %3\rThe day is not "
                                  "posted. Post it again with New or Transmit once the DMS answers")
                       .arg(step, PostingDate, reason);
    text += reference.isEmpty()
                ? QStringLiteral(".")
                : QStringLiteral("; Journal Entry %1 is removed from the DMS first, so nothing is booked twice.")
                      .arg(reference);
    errorBox(text);
    logE("Accounting Interface " + text);
}

bool TAcctPosting::removeEntryLeftOpen(const DayEntry& entry, const QString& postingDate)
{
    const QString reference = entry.reference.trimmed();
    label(QStringLiteral("Accounting Interface:"));
    const QString notRemoved = RemoveFromDms(entry.transactionId, Unattended);
    socketClose();
    // The removal request is the day's again for this run; the reply stays
    // the removal's own, in the row it cleared.
    ReplaceInRequest(entry.transactionId, QStringLiteral("sTransIDs"), "AI_PST_COMMIT_Request.xml");
    const QString reply = QString::fromUtf8(readAll(path("AI_PST_COMMIT_Reply.xml")));
    QFile::remove(path("AI_PST_COMMIT_Reply.xml"));
    if (notRemoved.isEmpty()) {
        const QString note = QStringLiteral("Journal Entry %1 of an earlier attempt was removed from the DMS on %2 "
                                            "before the day was posted again.")
                                 .arg(reference, QDate::currentDate().toString("MM/dd/yyyy"));
        db::Database& d = db::Database::dbCompany();
        db::Transaction tx(d);
        d.execSql("update AIPostStatus set Status = ?, PostWIPReply = ?, ErrorMessage = ? where VoucherDate = ?",
                  {kRemovedStatus, reply, note, postingDate});
        tx.commit();
        if (log_) log_->WriteEntry("Accounting Interface " + note, TLogLevel::I);
        return true;
    }
    const QString text = QStringLiteral("Journal Entry %1 of an earlier attempt for %2 could not be removed from the "
                                        "DMS: %3\rNothing was sent, so nothing is booked twice. Post the day again "
                                        "once the DMS answers.")
                             .arg(reference, postingDate, notRemoved);
    if (interactive()) panel(text);
    errorBox(text);
    logE("Accounting Interface " + text);
    noteAttempt(postingDate, QString(),
                QStringLiteral("Journal Entry %1 could not be removed from the DMS (%2); nothing was sent")
                    .arg(reference, notRemoved));
    return false;
}

void TAcctPosting::FetchDmsErrors(const QString& transId)
{
    ReplaceInRequest("sTransIDs", transId, "AI_PST_ERROR_Request.xml");
    if (interactive()) panel(QStringLiteral("Retrieving Journal Entry Error Messages from the DMS"));
    bool failed = false;
    const auto reply = ExchangeXml(kErrorName, AdpDelimiter(), failed, kErrorName);
    if (!failed && reply) {
        ScanXml(*reply, "ErrWIP_");
        saveReply("AI_PST_ERROR_Reply.xml", *reply);
    }
}

QString TAcctPosting::RemoveFromDms(const QString& transId, bool unattended)
{
    const QString reference = field(transId, 3);
    const QString ip = adpValue("HostDmsIpAddress").trimmed();
    if (!socketOpen(ip, adpValue("PortNumber").trimmed()))
        return dms_.Cancelled() ? kCancelled : QStringLiteral("Could not connect to Host DMS IP Address %1").arg(ip);
    if (!unattended) panel("Journal Entry " + reference + " being removed from the DMS");
    ReplaceInRequest("sTransIDs", transId, "AI_PST_COMMIT_Request.xml");
    bool failed = false;
    const auto reply = ExchangeXml(kCommitName, AdpDelimiter(), failed, kCommitName);
    if (failed || !reply) return exchangeError_.isEmpty() ? kNoReply : exchangeError_;
    saveReply("AI_PST_COMMIT_Reply.xml", *reply);
    ScanXml(*reply, "PostWIP_");
    if (!RemovalConfirmed(QString::fromUtf8(*reply))) {
        const QString message = ReplyValues.Value("PostWIP_ErrorMessage").trimmed();
        return message.isEmpty() ? QStringLiteral("the DMS answered return code %1")
                                       .arg(ReplyValues.Value("PostWIP_RtnCode").trimmed())
                                 : message;
    }
    if (!unattended) panel("Journal Entry " + reference + " removed from the DMS");
    return {};
}

void TAcctPosting::leaveDayOnDms(const DayEntry& entry, const QString& postingDate, bool same)
{
    const QString entryName = (TdmdAI::AccountingSystem() == "RR" ? QStringLiteral("Journal Voucher ")
                                                                  : QStringLiteral("Journal Entry ")) +
                              entry.reference.trimmed();
    if (same) {
        const QString text =
            QStringLiteral("%1 of %2 is already on the DMS; nothing was sent again.").arg(entryName, postingDate);
        if (interactive()) panel(text);
        if (log_) log_->WriteEntry("Accounting Interface " + text, TLogLevel::I);
        dayOnDms_ = PostingOutcome{PostingOutcome::Posted, text};
        return;
    }
    const QString text =
        QStringLiteral("The postings of %1 changed since %2 was booked on the DMS (debit %3). Nothing was sent, "
                       "so %2 is not booked a second time. To post the day anew, remove %2 on the DMS, delete its "
                       "row from this work station and post the day again.")
            .arg(postingDate, entryName, entry.debit.trimmed());
    if (interactive()) panel(text);
    errorBox(text);
    logE("Accounting Interface " + text);
    noteAttempt(postingDate, QString(),
                QStringLiteral("the postings of the day changed since %1 was booked; nothing was sent").arg(entryName));
}

void TAcctPosting::noteAttempt(const QString& postingDate, const QString& status, const QString& message)
{
    const QString note = AttemptNote(status, message);
    db::Database& d = db::Database::dbCompany();
    db::Transaction tx(d);
    const QVariant kept = d.scalar("select ErrorMessage from AIPostStatus where VoucherDate = ?", {postingDate});
    d.execSql("update AIPostStatus set ErrorMessage = ? where VoucherDate = ?",
              {withAttemptNote(kept.toString(), note), postingDate});
    tx.commit();
    dayOnDms_ = PostingOutcome{PostingOutcome::Failed, note};
}

QString TAcctPosting::ErrorMessagesOfReply(const QString& errorMsgReply) const
{
    return TdmdAI::ExtractTaggedValues(errorMsgReply, QStringLiteral("</ErrMsg>"), QStringLiteral("<ErrMsg>"))
        .join(QStringLiteral("\r\r"));
}

void TAcctPosting::writeStatusRow(const QString& postingDate, bool skip,
                                  const std::function<void(QList<std::pair<QString, QVariant>>&)>& fill)
{
    db::Database& d = db::Database::dbCompany();
    db::Transaction tx(d);
    // The row of a day on the DMS is the only record of its entry there,
    // and so is the row of an entry left open there (until its removal is
    // confirmed): only a new entry on the DMS replaces it, any other outcome
    // of a later attempt is noted in it.
    const bool dayOnDms = EntryOfDay(postingDate).has_value() || EntryLeftOpen(postingDate).has_value();
    if (dayOnDms && skip) {
        tx.commit();
        return;
    }
    if (!dayOnDms) d.execSql("delete from AIPostStatus where VoucherDate = ?", {postingDate});
    if (!skip) {
        QList<std::pair<QString, QVariant>> row;
        row.append({"VoucherSeqDate", SeqDate(postingDate)});
        static const char* const pairs[][2] = {{"StartWIP", "AI_PST_START_"},
                                               {"TransWIP", "AI_PST_DETAIL_"},
                                               {"PostWIP", "AI_PST_COMMIT_"},
                                               {"ErrorMsg", "AI_PST_ERROR_"},
                                               {"QELDoc", "AI_PST_QELDOC_"}};
        lastStatusErrorReply_.clear();
        for (const auto& p : pairs) {
            const QString request = path(QString::fromLatin1(p[1]) + "Request.xml");
            const QString reply = path(QString::fromLatin1(p[1]) + "Reply.xml");
            if (QFile::exists(request))
                row.append({QString::fromLatin1(p[0]) + "Request", QString::fromUtf8(readAll(request))});
            if (QFile::exists(reply)) {
                const QString text = QString::fromUtf8(readAll(reply));
                row.append({QString::fromLatin1(p[0]) + "Reply", text});
                if (qstrcmp(p[0], "ErrorMsg") == 0) lastStatusErrorReply_ = text;
            }
        }
        row.append({"VoucherDate", postingDate});
        row.append({"TransactionDate", QDate::currentDate().toString("MM/dd/yyyy")});
        fill(row);
        if (dayOnDms) {
            QString status, message;
            for (const auto& [n, v] : row) {
                if (n == QLatin1String("Status")) status = v.toString();
                if (n == QLatin1String("ErrorMessage")) message = v.toString();
            }
            if (!EntryOnDms(status)) {
                tx.commit();
                noteAttempt(postingDate, status, message);
                return;
            }
            d.execSql("delete from AIPostStatus where VoucherDate = ?", {postingDate});
        }
        QStringList names, marks;
        QVariantList values;
        for (const auto& [n, v] : row) {
            names << n;
            marks << "?";
            values << v;
        }
        d.execSql("insert into AIPostStatus (" + names.join(", ") + ") values (" + marks.join(", ") + ")", values);
    }
    tx.commit();
}

void TAcctPosting::UpdateAdpPostingStatus(const QString& postingDate, const QString& transId, bool skip,
                                          const QString& errorMessage)
{
    writeStatusRow(postingDate, skip, [&](QList<std::pair<QString, QVariant>>& row) {
        row.append({"SourceCo", field(transId, 1)});
        row.append({"Reference", field(transId, 3)});
        row.append({"TransactionID", transId});
        // A day the DMS did not confirm shows the amounts it was to post.
        const auto requestAmounts = [&row] {
            const auto [debit, credit] = detailRequestTotals(readAll(path("AI_PST_DETAIL_Request.xml")));
            if (debit == 0 && credit == 0) return;
            row.append({"CreditAmount", MoneyText(QString::number(credit))});
            row.append({"DebitAmount", MoneyText(QString::number(debit))});
        };
        QString errorCount;
        if (!failedStep_.isEmpty()) {
            requestAmounts();
        } else if (!transId.isEmpty()) {
            row.append({"CreditAmount", MoneyText(ReplyValues.Value("TransWIP_CreditAmt"))});
            row.append({"DebitAmount", MoneyText(ReplyValues.Value("TransWIP_DebitAmt"))});
            errorCount = ReplyValues.Value("ErrWIP_ErrCnt");
            if (errorCount.isEmpty()) errorCount = "0";
            row.append({"ErrorCount", errorCount.toInt()});
        } else if (HeaderRejected) {
            requestAmounts();
        }
        QString status, message;
        if (!failedStep_.isEmpty()) {
            status = kFailedStatus + failedStep_;
            message = errorMessage;
        } else if (transId.isEmpty() || RemovedFromDms || ValidateOnly) {
            message = !errorMessage.isEmpty() ? errorMessage : ErrorMessagesOfReply(lastStatusErrorReply_);
            if (ResultCode == 1) status = "Processing Error Encountered";
            else if (ResultCode == 2) status = "Application Error Encountered";
            else if (ResultCode == 3) status.clear();
            else if (ConnectionFailed) status = "QEL Connection Failure";
            else if (ValidateOnly) status = ValidatedWithErrors ? "Validated with Error(s)" : "Validation Successful";
            else if (HeaderRejected) status = "Invalid Group or IP Address";
            else status = "Rejected with Error(s)";
        } else if (errorCount != "0" || detailErrors_) {
            // A detail answered with errors is booked with errors, also when
            // the error messages could not be fetched.
            status = "Posted to WIP with Error(s)";
            message = ErrorMessagesOfReply(lastStatusErrorReply_);
        } else {
            status = PostingOption == "P" ? "Posted to G/L" : "Posted to WIP";
        }
        row.append({"Status", status});
        row.append({"ErrorMessage", message});
    });
}

// ---- R&R ----------------------------------------------------------------------------------

bool TAcctPosting::PostKux(const QString& requestFile, const QString& replyFile)
{
    return link_.postKux(requestFile, replyFile);
}

void TAcctPosting::PostToRr(const QString& postingDate, bool unattended)
{
    const RunScope run = beginExchange(postingDate, unattended);
    if (!run) return;
    const QString ip = rrValue("HostDmsIpAddress").trimmed();
    const QString requestName = QStringLiteral("AI_PST_START_Request.xml");
    ReplaceInRequest("sTimeStampDates", QDate::currentDate().toString("MM/dd/yyyy"), requestName);
    ReplaceInRequest("sTimeStampTimes", QTime::currentTime().toString("hh:mm:ss"), requestName);
    const bool ok = ScanXmlReply(readAll(path(requestName)), "RequestData_");
    StripLinesContaining(requestName, "<Echo>");
    if (!ok) {
        errorBox(kScannerFailed);
        return;
    }
    if (const std::optional<DayEntry> entry = EntryOfDay(postingDate)) {
        // The voucher the host wrote now, against the one on the DMS: its
        // record key and amounts.
        const bool same = ReplyValues.Value("RequestData_DMSRecKey") == entry->reference.trimmed() &&
                          MoneyText(ReplyValues.Value("RequestData_DebitAmt")) == entry->debit.trimmed() &&
                          MoneyText(ReplyValues.Value("RequestData_CreditAmt")) == entry->credit.trimmed();
        leaveDayOnDms(*entry, postingDate, same);
        return;
    }
    label(QStringLiteral("Accounting Interface:"));
    if (interactive()) {
        panel(QStringLiteral("Connecting to Host DMS IP Address %1").arg(ip));
        pending();
        panel(QStringLiteral("Sending Journal Voucher to DMS"));
    }
    QString status, statusCode, message;
    if (!PostKux(path(requestName), path("AI_PST_START_Reply.xml"))) {
        message = QStringLiteral("Failure - Sending Journal Voucher");
        if (interactive()) panel(message);
        errorBox(message);
        status = QStringLiteral("Failure");
        ResultCode = 1;
    } else {
        const QByteArray reply = StripLinesContaining("AI_PST_START_Reply.xml", "<!DOCTYPE");
        ScanXml(reply, "ResponseData_");
        statusCode = ReplyValues.Value("ResponseData_StatusCode");
        status = ReplyValues.Value("ResponseData_Status");
        if (status.isEmpty()) status = QStringLiteral("Failure");
        if (statusCode == "700") status = QStringLiteral("Success");
        const QString genTransStatus = ReplyValues.Value("ResponseData_GenTransStatus");
        const QString recKey = ReplyValues.Value("RequestData_DMSRecKey");
        if (status != "Success") {
            message = statusCode + ' ' + genTransStatus;
            if (interactive()) {
                panel(QStringLiteral("Fatal posting error encountered - Transaction not posted"));
                if (message == " ") {
                    message = ReplyValues.Value("ResponseData_Error");
                    if (ResultCode == 0 && ReplyValues.Value("ResponseData_Severity") == "Fatal") ResultCode = 1;
                }
                errorBox(message);
            }
        } else if (!statusCode.isEmpty()) {
            panel("Journal Voucher " + recKey + " saved on the DMS with error(s)");
            message = genTransStatus;
        } else {
            panel("Journal Voucher " + recKey + " Updated on the DMS");
        }
    }
    logE(("Accounting Interface R&R posting " + postingDate + ": " + status + ' ' + statusCode + ' ' + message)
             .simplified());
    UpdateRrPostingStatus(postingDate, status, statusCode, message, false);
}

void TAcctPosting::UpdateRrPostingStatus(const QString& postingDate, const QString& status,
                                         const QString& statusCode, const QString& errorMessage, bool skip)
{
    QString storeNo, reference;
    if (!status.isEmpty()) {
        storeNo = ReplyValues.Value("RequestData_StoreNo");
        reference = ReplyValues.Value("RequestData_DMSRecKey");
    }
    writeStatusRow(postingDate, skip, [&](QList<std::pair<QString, QVariant>>& row) {
        row.append({"SourceCo", storeNo});
        row.append({"Reference", reference});
        int errorCount = 0;
        if (!status.isEmpty()) {
            row.append({"CreditAmount", MoneyText(ReplyValues.Value("RequestData_CreditAmt"))});
            row.append({"DebitAmount", MoneyText(ReplyValues.Value("RequestData_DebitAmt"))});
            errorCount = statusCode.isEmpty() ? 0 : 1;
            row.append({"ErrorCount", errorCount});
        }
        QString rowStatus, message;
        if (status != "Success") {
            message = !errorMessage.isEmpty() ? errorMessage : ErrorMessagesOfReply(lastStatusErrorReply_);
            if (ResultCode == 1) rowStatus = "Processing Error Encountered";
            else if (ResultCode == 2) rowStatus = "Application Error Encountered";
            else if (ResultCode == 3) rowStatus.clear();
            else if (ConnectionFailed) rowStatus = "QEL Connection Failure";
            else rowStatus = "Processing Error Encountered";
        } else if (errorCount != 0) {
            rowStatus = "Posted to DMS with Error(s)";
            message = errorMessage;
        } else {
            rowStatus = "Posted to DMS";
        }
        row.append({"Status", rowStatus});
        row.append({"ErrorMessage", message});
    });
}
