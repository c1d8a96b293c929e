/*
 * Takes one posting date from the generation of its requests to its row in the status journal.
 * PostDay holds the lock while GenerateAndExchange has the host write the request files and then
 * sends them, to ADP as user check, header and detail, or to the R&R service in one call. The
 * steps share ReplyValues, the exchange files and flags such as ResultCode, failedStep_ and
 * HeaderRejected. The row is derived from these, so they must be set before it is written. The
 * outcome is then read back from the row, unless dayOnDms_ overrides it.
 */
#include "dealer/accounting/TAcctPosting.h"

#include "core/config/TLogFile.h"
#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "dealer/accounting/PostingFiles.h"
#include "dealer/accounting/TTemplateTransfer.h"
#include "dealer/accounting/TdmdAI.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>

namespace {

const QString kScannerFailed = QStringLiteral("XML Scanner could not initialized ");
const QString kNoValues = QStringLiteral("No XML Values Loaded");
const QString kInvalidGroup = QStringLiteral("Invalid Accounting Interface Group or IP Address");
// The step's name, "Header" or "Detail", is appended to this text and the next, hence the blank at
// the end: "Failed - Journal Entry Detail".
const QString kFailedStatus = QStringLiteral("Failed - Journal Entry ");
const QString kSendingStatus = QStringLiteral("Sending - Journal Entry ");

// The debit and credit totals (cents) of a detail request: the sums of the
// positive and of the negative "Amount" attributes of its lines.
std::pair<qint64, qint64> detailRequestTotals(const QByteArray& request)
{
    // Lines of 1500, 250 and -1750 cents give a debit of 1750 and a credit of -1750: the credit
    // keeps its sign. An element without an "Amount", or with one that is not a whole number, adds
    // nothing. Malformed XML ends the loop, and the totals are then those read up to that point.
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

// The day's amounts as its detail request has them (none when it has none).
void appendRequestAmounts(PostingDayRecord::Fields& row)
{
    const auto [debit, credit] =
        detailRequestTotals(PostingFiles::Read(PostingFiles::Path("AI_PST_DETAIL_Request.xml")));
    // A missing request file totals zero as well. The row then gets no amount columns at all,
    // rather than "0.00".
    if (debit == 0 && credit == 0) return;
    row.append({"CreditAmount", TAcctPosting::MoneyText(QString::number(credit))});
    row.append({"DebitAmount", TAcctPosting::MoneyText(QString::number(debit))});
}

QString adpSetting(const QString& field)
{
    return TdmdAI::SettingOf(TdmdAI::Tbl::Adp, field);
}

QString rrSetting(const QString& field)
{
    return TdmdAI::SettingOf(TdmdAI::Tbl::Rr, field);
}

} // namespace

// The parameter `link` is moved from when link_ is set, so exchange_ has to be built from link_.
// Members are initialized in the order of their declaration, so link_ must stay declared before
// exchange_.
TAcctPosting::TAcctPosting(TLogFile* errorLog, PostingLink link)
    : log_(errorLog), link_(std::move(link)), exchange_(link_, ReplyValues)
{
}

// GeneratePosting deletes each file named here before it has new requests written. A new kind of
// exchange file belongs in this list, or the one left by an earlier day could be taken for this
// day's.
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
    // The window is optional: with no callback set, these helpers do nothing, so a run can be made
    // without a view.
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
    // A modal box would hold up a run the clerk has just cancelled, so after Cancel the error is
    // left to the log and the row.
    if (interactive() && !Cancelled()) plat::ui().showMessage(text, plat::MsgIcon::Error);
}
void TAcctPosting::logE(const QString& text)
{
    // The first error of the run is kept even without a log file: dayOutcome gives it as the
    // reason when the day's row has no message of its own. Later errors are often only
    // consequences, so they do not replace it.
    if (firstError_.isEmpty()) firstError_ = text;
    if (log_) log_->WriteEntry(text, TLogLevel::Error);
}

void TAcctPosting::takeAdpAddress()
{
    // The settings are read anew for each exchange, because beforeConnect may have changed the
    // address just before. A "TimeOut" that is empty or no number becomes 0.
    exchange_.address = {adpSetting("HostDmsIpAddress").trimmed(), adpSetting("PortNumber").trimmed(),
                         adpSetting("TimeOut").toInt()};
    exchange_.clerkCancel = clerkCancel;
}

// ---- small rules ----------------------------------------------------------------------

QString TAcctPosting::MoneyText(const QString& cents)
{
    // "123456" gives "1234.56" and "-5" gives "-0.05". The sign is taken off first, because -5 /
    // 100 is 0 in whole numbers and the minus would be lost. An empty amount stays empty, so a
    // value the reply did not have never shows as "0.00", and text that is no whole number comes
    // back trimmed but otherwise unchanged.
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
    // The parts are cut out by position, so the date needs its leading zeros: "03/15/2024" gives
    // "20240315", while "3/15/2024" would give a wrong key.
    return d.mid(6, 4) + d.mid(0, 2) + d.mid(3, 2);
}

// Judges the day by what its row says after the run, not by how the calls went, so every path that
// wrote a row is reported in the same way. It must run after the last write of the row.
PostingOutcome TAcctPosting::dayOutcome(const QString& postingDate) const
{
    // Code 3 has two sources: the generation found nothing to post, or userAccepted saw the login
    // refused. Only the first sets generationError_, so a refused login goes on below and is
    // reported as a failure.
    if (ResultCode == 3 && !generationError_.isEmpty())
        return {PostingOutcome::NothingToPost, generationError_};
    const std::optional<PostingDayRecord::Row> row = PostingDayRecord::Read(postingDate);
    const QString status = row ? row->status : QString();
    const QString message = row ? row->errorMessage.trimmed() : QString();
    if (PostingDayRecord::DayDone(postingDate, PostingOption)) return {PostingOutcome::Posted, status};
    QStringList reason;
    if (!status.isEmpty()) reason << status;
    // The row's message comes before the run's first error, as it is what the accounting list
    // shows too. With the status "Failed - Journal Entry Header" and the message "time-out", the
    // reason reads "Failed - Journal Entry Header: time-out".
    if (!message.isEmpty()) reason << message;
    else if (!firstError_.isEmpty()) reason << firstError_;
    if (reason.isEmpty()) reason << QStringLiteral("The day was not posted to the dealer system.");
    return {PostingOutcome::Failed, reason.join(QStringLiteral(": "))};
}

// ---- the run ----------------------------------------------------------------------------

void TAcctPosting::takePostingOption()
{
    // Only ADP has a choice of posting option. Every other system saves, so ValidateOnly is never
    // set for R&R.
    if (TdmdAI::AccountingSystem() == "ADP") {
        PostingOption = adpSetting("PostingOption").trimmed();
        PostingOptionText = PostingOption == "V"   ? QStringLiteral("Validating")
                            : PostingOption == "P" ? QStringLiteral("Posting")
                            : PostingOption == "S" ? QStringLiteral("Saving")
                                                   : QString();
    } else {
        PostingOption = QStringLiteral("S");
        PostingOptionText = QStringLiteral("Saving");
    }
    // ValidateOnly decides whether a run may leave an entry on the dealer system. The statuses,
    // the removal after a rejected header and the question to the clerk all depend on it.
    ValidateOnly = PostingOption == "V";
}

void TAcctPosting::PostDay(TTemplateTransfer* transfer, bool sendAll, const QString& postingDate, bool unattended)
{
    Unattended = unattended;
    PostingDate = postingDate;
    takePostingOption();
    // The object can post several days one after another, so what an earlier day left behind is
    // cleared before the first return. Otherwise its error or its dayOnDms_ would be reported as
    // this day's outcome.
    firstError_.clear();
    generationError_.clear();
    unnamedEntryNotes_.clear();
    dayOnDms_.reset();
    exchange_.Reset();
    ResultCode = 0;
    // Only an unattended run stops here, before it takes the lock or generates anything. A clerk's
    // run goes on to the exchange, where the new request can be compared with the entry already
    // booked.
    if (unattended && PostingDayRecord::DayDone(postingDate, PostingOption)) {
        const QString text =
            QStringLiteral("Accounting Interface posting %1 was done before; not posted again.").arg(postingDate);
        if (log_) log_->WriteEntry(text, TLogLevel::I);
        outcome_ = {PostingOutcome::Posted, text};
        return;
    }
    // One posting run at a time over the shared data root.
    if (transfer && !transfer->Acquire()) {
        // Nothing has been generated or written yet, so the day's row stays as it is and only the
        // outcome tells of the attempt.
        okEnabled(true);
        outcome_ = {PostingOutcome::Failed,
                    QStringLiteral("Another station is posting or sending the accounting templates; post %1 "
                                   "again from the Accounting List.")
                        .arg(postingDate)};
        return;
    }
    // Releases the lock on every way out of PostDay, also when a step throws, so a failed run does
    // not keep other stations from posting. It is declared after Acquire succeeded, so a lock that
    // was not obtained is not released. A null transfer means the run was made without a lock.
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
    // Set before the exchange, so that an exception passing through PostDay leaves a failure
    // behind and not the outcome of the day before.
    outcome_ = {PostingOutcome::Failed, QStringLiteral("The posting stopped before it was made.")};
    GenerateAndExchange(postingDate, PostingFiles::Path("AI_PST_START_Request.xml"), unattended);
    // dayOnDms_ is set when this attempt left a kept row in place. dayOutcome would read that row
    // as posted, although what the attempt wanted to send was not sent.
    outcome_ = dayOnDms_ ? *dayOnDms_ : dayOutcome(postingDate);
    outcome_.notes = unnamedEntryNotes_;
    // The panel may still show the step that was cut off, so it is overwritten with the day's
    // final state. An entry the dealer system did confirm is left out: the Cancel came too late to
    // stop it.
    if (Cancelled() && interactive() && !PostingDayRecord::DayWith(postingDate, PostingDayRecord::Entry::OnDms)) {
        const std::optional<PostingDayRecord::Row> row = PostingDayRecord::Read(postingDate);
        const QString status = row ? row->status : QString();
        panel(QStringLiteral("The posting of %1 was cancelled; the day is not posted%2. Post it again with New or "
                             "Transmit.")
                  .arg(postingDate, status.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(status)));
    }
}

void TAcctPosting::GenerateAndExchange(const QString& postingDate, const QString& requestFile, bool unattended)
{
    PostingDate = postingDate;
    // Before this attempt writes the day's row: an earlier header that got
    // no answer is kept as the note of the entry it may have left open.
    if (!postingDate.isEmpty()) PostingDayRecord::NoteUnnamedEntries(postingDate);
    bool failed = false;
    GeneratePosting(postingDate, failed, unattended);
    // The host's result code alone is not enough to go on: the start request must also be there.
    // GeneratePosting deleted the old one, so a file found now comes from this generation.
    const bool exists = QFile::exists(requestFile);
    if (!failed && exists) {
        if (TdmdAI::AccountingSystem() == "ADP") {
            // This has to come before ValidateAdpUser, which reads the address from the settings
            // the hook may change.
            if (link_.beforeConnect) link_.beforeConnect();
            if (ValidateAdpUser()) PostToAdp(postingDate, unattended);
        } else {
            PostToRr(postingDate, unattended);
        }
    } else if (!unattended && !exists) {
        // A generation that reported an error has already enabled OK. This covers the clerk's run
        // that ended without a request and without such a report, where the window could not be
        // closed otherwise.
        okEnabled(true);
    }
}

void TAcctPosting::GeneratePosting(const QString& postingDate, bool& failed, bool unattended)
{
    Unattended = unattended;
    failed = false;
    // These flags pick the status text in the row. GeneratePosting may write a row itself, long
    // before beginExchange resets the rest, so they are cleared here.
    ConnectionFailed = false;
    HeaderRejected = false;
    failedStep_.clear();
    if (postingDate.isEmpty()) return;
    try {
        const QString date = SeqDate(postingDate);
        const QString system = TdmdAI::AccountingSystem() == "ADP" ? QStringLiteral("ADP") : QStringLiteral("RR");
        // exchangeFields copies whatever exchange files it finds into the day's row. A reply left
        // from another day would be stored as this day's answer, and a removal reply among them
        // could make an open entry look removed.
        for (const QString& f : ExchangeFiles()) QFile::remove(PostingFiles::Path(f));
        label(QStringLiteral("Accounting Interface:"));
        panel(QStringLiteral("Generating posting request for %1").arg(postingDate));
        QString errorText;
        const QStringList requests{
            PostingFiles::Path("AI_VALID_USER_Request.xml"), PostingFiles::Path("AI_PST_START_Request.xml"),
            PostingFiles::Path("AI_PST_DETAIL_Request.xml"), PostingFiles::Path("AI_PST_QELDOC_Request.txt"),
            PostingFiles::Path("AI_PST_COMMIT_Request.xml"), PostingFiles::Path("AI_PST_ERROR_Request.xml")};
        // The order of `requests` is the one PostingLink::Default passes on by position, so the
        // two must be changed together.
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
            // Kept apart from firstError_, because dayOutcome shows it alone, without the company
            // line, when there was nothing to post.
            generationError_ = errorText;
            failed = true;
            // No transaction id and no voucher status are passed, since nothing was sent.
            // ResultCode then chooses the text: 1 gives "Processing Error Encountered", 2
            // "Application Error Encountered" and 3 an empty status with only the message.
            if (system == "ADP")
                UpdateAdpPostingStatus(postingDate, QString(), false, errorText);
            else
                UpdateRrPostingStatus(postingDate, QString(), QString(), errorText, false);
        }
    } catch (const std::exception& e) {
        // No row is written here. logE keeps the text as the run's first error, which dayOutcome
        // can then give as the reason.
        logE(QStringLiteral("Accounting Interface: the posting request could not be generated: ") +
             QString::fromUtf8(e.what()));
    } catch (...) {
        logE(QStringLiteral("Accounting Interface: the posting request could not be generated."));
    }
}

// ---- ADP ---------------------------------------------------------------------------------

bool TAcctPosting::ValidateAdpUser()
{
    // OK stays disabled while the user is checked. A refusal enables it again in userAccepted;
    // after a success PostToAdp takes over and its RunScope does so.
    okEnabled(false);
    takeAdpAddress();
    label(QStringLiteral("Accounting Interface:"));
    if (interactive()) panel(QStringLiteral("Connecting to Host DMS IP Address %1").arg(exchange_.address.ip));
    pending();
    const AdpExchange::UserAnswer answer = exchange_.ValidateUser([this] {
        if (interactive()) panel(QStringLiteral("Authenticating User Credentials"));
    });
    if (!userAccepted(answer)) return false;
    // Stored only once the user was accepted, so a refused login does not replace the name kept
    // from before.
    TdmdAI::StoreAdpLoginName(answer.userName);
    return true;
}

bool TAcctPosting::userAccepted(const AdpExchange::UserAnswer& answer)
{
    // Sorts the answer into four cases, in an order that matters: each test relies on the ones
    // before it. No connection, no reply, a reply without readable values, and a refusal by the
    // dealer system come first; what is left is an accepted user.
    QString errorText;
    bool valid = false;
    if (!answer.connected) {
        errorText = Cancelled() ? AdpExchange::CancelledText() : kInvalidGroup;
        if (interactive()) panel(errorText);
        errorBox(errorText);
        logE(errorText);
        // Makes the row read "QEL Connection Failure", unless a result code of the generation
        // takes precedence.
        ConnectionFailed = true;
    } else if (!answer.reply.bytes) {
        replyUnreadable(answer.reply, false);
        if (interactive()) panel(QStringLiteral("Faliure - Sending User Credentials"));
        // The row says why (the validation's error text stays empty).
        errorText = answer.reply.error;
    } else if (!answer.scanned || ReplyValues.IsEmpty()) {
        replyUnreadable(answer.reply, answer.scanned);
        // A reply that reads as no values at all refuses no one.
        valid = answer.scanned;
    } else if (!answer.errorText.isEmpty()) {
        errorText = answer.errorText;
        if (interactive()) panel(QStringLiteral("Invalid User ID and or Password"));
        errorBox(errorText);
        // Code 3 gives the row an empty status, so the refusal shows only as its message. As
        // generationError_ is empty, the outcome is still a failure.
        ResultCode = 3;
    } else {
        valid = true;
    }
    // A validation that failed notes itself in the day's row (a kept row
    // keeps it); one that succeeded leaves the row to PostToAdp.
    if (!valid) {
        UpdateAdpPostingStatus(PostingDate, QString(), false, errorText);
        // PostToAdp is not called after a failed validation, so no RunScope will enable OK for the
        // clerk.
        if (interactive()) okEnabled(true);
    }
    return valid;
}

void TAcctPosting::replyUnreadable(const AdpExchange::Reply& reply, bool scanned)
{
    // Three different failures: no reply came, the reply is no readable XML, or it is readable but
    // holds no values. `scanned` matters only when there is a reply, so callers without one pass
    // false.
    if (!reply.bytes) {
        // A reply that merely did not come gets no box here, because the caller tells the clerk
        // which step failed. Only a request that could not be written is shown at once.
        if (reply.notWritten) errorBox(reply.error);
        logE(reply.error);
    } else if (!scanned) {
        logE(AdpExchange::UnreadableText());
        errorBox(kScannerFailed);
    } else {
        errorBox(kNoValues);
        logE(kNoValues);
    }
}

TAcctPosting::RunScope::~RunScope()
{
    // Enables OK again on each way out of PostToAdp and PostToRr, including an exception. For an
    // empty date posting_ is null, as OK was never disabled.
    if (posting_ && posting_->interactive()) posting_->okEnabled(true);
}

// The caller must keep the result in a named variable: a discarded one would be destroyed at once
// and enable OK while the exchange is still running. The result tests false for an empty date, and
// the caller then returns.
TAcctPosting::RunScope TAcctPosting::beginExchange(const QString& postingDate, bool unattended)
{
    Unattended = unattended;
    PostingDate = postingDate;
    if (postingDate.isEmpty()) return RunScope(nullptr);
    okEnabled(false);
    // These flags belong to one exchange. A RemovedFromDms left from an earlier day would give an
    // entry that was booked now the status "Rejected with Error(s)".
    RemovedFromDms = false;
    ValidatedWithErrors = false;
    failedStep_.clear();
    detailErrors_ = false;
    return RunScope(this);
}

// Nothing may be sent before the day's row has been looked at. A confirmed entry ends the run, an
// entry left open is removed first, and the clerk is told of headers that got no answer. Only then
// are the connection opened and the header sent, whose answer decides between detail, failure and
// rejection.
void TAcctPosting::PostToAdp(const QString& postingDate, bool unattended)
{
    const RunScope run = beginExchange(postingDate, unattended);
    if (!run) return;
    takeAdpAddress();
    using Entry = PostingDayRecord::Entry;
    if (const std::optional<PostingDayRecord::Row> entry = PostingDayRecord::DayWith(postingDate, Entry::OnDms)) {
        // The day's detail as the host wrote it now, against the one of the
        // entry on the DMS (its transaction id put back as the placeholder).
        QString booked = entry->detailRequest;
        // The stored request carries the entry's own transaction id, while the new one still has
        // the placeholder, so without this step the two would differ on every day. An empty id is
        // left out, because replacing an empty text would insert the placeholder between the
        // characters.
        if (!entry->transactionId.isEmpty())
            booked.replace(entry->transactionId, QStringLiteral("sTransIDs"), Qt::CaseInsensitive);
        const QString now =
            QString::fromUtf8(PostingFiles::Read(PostingFiles::Path("AI_PST_DETAIL_Request.xml")));
        // A row without a stored detail request cannot show that nothing changed, so it is treated
        // as changed and the clerk is told.
        leaveDayOnDms(*entry, postingDate, !booked.isEmpty() && booked == now);
        return;
    }
    // A removal that fails ends the run: sending the day now could book it a second time beside
    // the entry still open.
    if (const std::optional<PostingDayRecord::Row> open = PostingDayRecord::DayWith(postingDate, Entry::LeftOpen))
        if (!removeEntryLeftOpen(*open, postingDate)) return;
    tellUnnamedEntries(postingDate);
    // A row with an empty status (a day the generation found nothing in)
    // goes when its header is rejected, as the header's row never came.
    const std::optional<PostingDayRecord::Row> before = PostingDayRecord::Read(postingDate);
    // Read before sendHeader, which replaces the row with its "Sending" status. Afterwards the
    // empty status could no longer be seen.
    const bool emptyRowBefore = before && before->status.isEmpty();
    if (!connectForPosting()) return;
    const AdpExchange::HeaderAnswer header = sendHeader();
    // The order matters: a header without any reply may have opened an entry and must leave a
    // record of that, while one that was answered but not accepted is a plain rejection.
    if (header.Accepted())
        postDetail(header.transId);
    else if (!header.reply.bytes)
        headerUnanswered(header.reply);
    else
        headerRejected(header, emptyRowBefore);
}

bool TAcctPosting::connectForPosting()
{
    label(QStringLiteral("Accounting Interface:"));
    if (interactive()) panel(QStringLiteral("Connecting to Host DMS IP Address %1").arg(exchange_.address.ip));
    pending();
    // On failure the text goes through logE, so dayOutcome can still name the reason, although the
    // row says nothing of this attempt.
    if (exchange_.Open()) return true;
    // No row is written: nothing reached the dealer system.
    const QString text = QStringLiteral("Could not connect to Host DMS IP Address %1").arg(exchange_.address.ip);
    if (interactive()) panel(text);
    errorBox(text);
    logE("Accounting Interface " + text);
    return false;
}

AdpExchange::HeaderAnswer TAcctPosting::sendHeader()
{
    if (interactive()) panel(QStringLiteral("Sending Journal Entry Header"));
    // The row is written before the header goes out. If the program ends while it waits, the row
    // still tells of a header without an answer, and the next attempt turns that into a note.
    recordSending(QStringLiteral("Header"), QString());
    AdpExchange::HeaderAnswer header = exchange_.SendHeader();
    // The header is handed back even when its reply cannot be used. PostToAdp tells the cases
    // apart by Accepted() and by whether a reply came.
    if (!header.reply.bytes || !header.scanned || ReplyValues.IsEmpty()) {
        replyUnreadable(header.reply, header.scanned);
        if (!header.reply.bytes && interactive()) panel(QStringLiteral("Failure - Sending Journal Entry Header"));
        return header;
    }
    if (!header.sendline.isEmpty() && interactive()) {
        panel(QStringLiteral("Fatal posting error encountered - Transaction not posted"));
        errorBox(header.sendline);
        header.errorMessage = header.sendline;
    }
    return header;
}

void TAcctPosting::headerUnanswered(const AdpExchange::Reply& reply)
{
    // Nothing is booked without a detail, and no transaction id came back
    // to remove; a header that reached the dealer system may have opened an
    // entry all the same, which the row keeps in mind.
    exchange_.Close();
    // Sets failedStep_, so it has to come before the row is written: the status becomes "Failed -
    // Journal Entry Header" and the amounts are taken from the request.
    exchangeStepFailed(QStringLiteral("Header"), QString(), reply.error);
    // A request that could not be written opened nothing, so the row gets the error alone. In the
    // other cases the text of the sent header is added, with the time recordSending kept in
    // headerSentAt_, so that NoteUnnamedEntries can find it at the next attempt.
    UpdateAdpPostingStatus(PostingDate, QString(), false,
                           reply.notWritten ? reply.error
                                            : reply.error + QStringLiteral("\r\r") +
                                                  PostingDayRecord::HeaderSentText(headerSentAt_));
}

void TAcctPosting::headerRejected(const AdpExchange::HeaderAnswer& header, bool emptyRowBefore)
{
    exchange_.Close();
    // A rejected header can still have been given a transaction id, and its entry is then removed.
    // A validation run leaves this out, and without an id there is nothing to name in a removal.
    if (!ValidateOnly && !header.transId.isEmpty()) RemoveFromDms(header.transId);
    exchange_.Close();
    if (interactive()) panel(kInvalidGroup);
    errorBox(kInvalidGroup);
    logE(kInvalidGroup);
    // Set before the row is written, so that the row gets the amounts of the detail request: no
    // reply holds any for a header that was turned down.
    HeaderRejected = true;
    // With emptyRowBefore the row that sendHeader wrote is deleted instead of being replaced,
    // unless Store's rule keeps it.
    UpdateAdpPostingStatus(PostingDate, QString(), emptyRowBefore, header.errorMessage);
}

// Needs the connection sendHeader left open and the id it was answered with. Three ends are
// possible: no answer, which leaves the entry to be removed later; a return code other than "0",
// which is booked with errors; and "0", which confirms the entry.
void TAcctPosting::postDetail(const QString& transId)
{
    const QString reference = AdpExchange::ReferenceOf(transId);
    // The entry is named the moment the dealer system gives it.
    recordSending(QStringLiteral("Detail"), transId);
    if (interactive()) panel(QStringLiteral("Sending Journal Entry Detail"));
    const AdpExchange::DetailAnswer detail = exchange_.SendDetail(transId);
    if (!detail.reply.bytes) {
        detailUnanswered(detail.reply, transId);
        return;
    }
    if (detail.rtnCode != QLatin1String("0")) {
        detailWithErrors(transId);
        return;
    }
    // The connection is closed before the row is written, so the dealer system's line is not held
    // while the journal is updated. failedStep_ and detailErrors_ are both still unset, which is
    // what gives the row its plain "Validation Successful" or "Posted to ..." status, provided the
    // reply counts no errors.
    exchange_.Close();
    if (interactive())
        panel(ValidateOnly ? "Journal Entry " + reference + " Validated with no errors"
                           : "Journal Entry " + reference + " Updated on the DMS");
    UpdateAdpPostingStatus(PostingDate, transId, false, QString());
}

void TAcctPosting::detailUnanswered(const AdpExchange::Reply& reply, const QString& transId)
{
    replyUnreadable(reply, false);
    exchange_.Close();
    // The entry stays named in the row: the next attempt removes it from the
    // DMS before it sends the day again.
    if (interactive()) panel(QStringLiteral("Failure - Sending Journal Entry Detail"));
    // Must precede the row's update, as it sets failedStep_. The reference it is given makes the
    // message promise the removal that removeEntryLeftOpen carries out at the next attempt.
    exchangeStepFailed(QStringLiteral("Detail"), AdpExchange::ReferenceOf(transId), reply.error);
    UpdateAdpPostingStatus(PostingDate, transId, false, reply.error);
}

void TAcctPosting::detailWithErrors(const QString& transId)
{
    const QString reference = AdpExchange::ReferenceOf(transId);
    // Remembered apart from the error count, because the count comes from the fetched messages. If
    // that fetch fails the count reads "0", and the row would otherwise show an entry without
    // errors.
    detailErrors_ = true;
    if (interactive()) panel(QStringLiteral("Retrieving Journal Entry Error Messages from the DMS"));
    // The errors are fetched before Close, while the connection of the detail is still there. A
    // fetch that fails is logged and does not stop the run, since the entry is there with or
    // without its messages.
    if (const QString missing = exchange_.FetchErrors(transId); !missing.isEmpty()) logE(missing);
    if (interactive())
        panel(QStringLiteral("Detail - error(s) were encountered while %1 this transaction").arg(PostingOptionText));
    exchange_.Close();
    if (ValidateOnly) {
        ValidatedWithErrors = true;
        if (interactive()) panel("Journal Entry " + reference + " validated with error(s)");
    } else if (interactive()) {
        panel("Journal Entry " + reference + " saved on the DMS with error(s)");
    }
    // The entry is on the DMS as it stands, with its errors, until the
    // clerk has it removed.
    UpdateAdpPostingStatus(PostingDate, transId, false, QString());
    // After Cancel the entry is kept as the DMS holds it, as in an
    // unattended run.
    if (!Unattended && !ValidateOnly && !Cancelled()) askToKeepEntry(transId);
}

void TAcctPosting::askToKeepEntry(const QString& transId)
{
    // Only a Yes keeps the entry; any other answer goes on to the removal.
    if (plat::ui().ask(QStringLiteral("Error(s) were encountered while posting this transaction\rRetain the "
                                      "transaction on the DMS ?"),
                       plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnYes) == plat::BtnYes)
        return;
    const QString notRemoved = RemoveFromDms(transId);
    exchange_.Close();
    // Set even when the removal was not confirmed. The row then reads "Rejected with Error(s)" but
    // still names the transaction, and its removal reply shows whether the entry is gone. That is
    // how the next attempt knows it must remove the entry first.
    RemovedFromDms = true;
    if (!notRemoved.isEmpty()) {
        const QString text = QStringLiteral("Journal Entry %1 could not be removed from the DMS: %2\rIt is removed "
                                            "before %3 is posted again, so nothing is booked twice.")
                                 .arg(AdpExchange::ReferenceOf(transId), notRemoved, PostingDate);
        if (interactive()) panel(text);
        errorBox(text);
        logE("Accounting Interface " + text);
    }
    // Writes the row a second time for the same entry. Store allows this because both rows carry
    // the same transaction id, so "Posted to WIP with Error(s)" can give way to the rejection.
    UpdateAdpPostingStatus(PostingDate, transId, false, QString());
}

void TAcctPosting::tellUnnamedEntries(const QString& postingDate)
{
    const QStringList notes = PostingDayRecord::UnnamedEntryNotes(postingDate);
    if (notes.isEmpty()) return;
    // PostDay copies these notes into the outcome, so the caller of an unattended run gets them
    // although no window shows them.
    unnamedEntryNotes_ = notes;
    const QString text = notes.join(QStringLiteral("\r\r"));
    if (interactive()) panel(text);
    if (interactive() && !Cancelled()) plat::ui().showMessage(text, plat::MsgIcon::Warning);
    logE("Accounting Interface " + text);
}

void TAcctPosting::exchangeStepFailed(const QString& step, const QString& reference, const QString& reason)
{
    // Set before the test for Cancel, because a cancelled step must still give the row its
    // "Failed" status and keep the entry from reading as posted.
    failedStep_ = step;
    if (Cancelled()) return; // the clerk ended it: the window says so
    QString text = QStringLiteral("The Journal Entry %1 of %2 was not confirmed by the DMS: %3\rThe day is not "
                                  "posted. Post it again with New or Transmit once the DMS answers")
                       .arg(step, PostingDate, reason);
    // Without a reference, as after a header, no entry can be named, so the text makes no promise
    // of a removal.
    text += reference.isEmpty()
                ? QStringLiteral(".")
                : QStringLiteral("; Journal Entry %1 is removed from the DMS first, so nothing is booked twice.")
                      .arg(reference);
    errorBox(text);
    logE("Accounting Interface " + text);
}

bool TAcctPosting::removeEntryLeftOpen(const PostingDayRecord::Row& entry, const QString& postingDate)
{
    const QString reference = entry.reference.trimmed();
    label(QStringLiteral("Accounting Interface:"));
    // An empty answer means the dealer system confirmed the removal; any other text is the reason
    // it did not.
    const QString notRemoved = RemoveFromDms(entry.transactionId);
    exchange_.Close();
    // The removal request is the day's again for this run; the reply stays
    // the removal's own, in the row it cleared.
    AdpExchange::ReplaceInRequest(entry.transactionId, QStringLiteral("sTransIDs"), "AI_PST_COMMIT_Request.xml");
    const QString reply =
        QString::fromUtf8(PostingFiles::Read(PostingFiles::Path("AI_PST_COMMIT_Reply.xml")));
    // The reply was read just above and is deleted before the day goes out again. exchangeFields
    // would otherwise store it with the new entry, and an entry left open later could pass for one
    // already removed.
    QFile::remove(PostingFiles::Path("AI_PST_COMMIT_Reply.xml"));
    if (notRemoved.isEmpty()) {
        const QString note = QStringLiteral("Journal Entry %1 of an earlier attempt was removed from the DMS on %2 "
                                            "before the day was posted again.")
                                 .arg(reference, plat::clock().today().toString("MM/dd/yyyy"));
        // From here on the row names no entry to be kept, so the rows of the new attempt can
        // replace it.
        PostingDayRecord::MarkRemoved(postingDate, reply, note);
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
    // The row is only noted, not replaced: it must go on naming the entry, so that the next
    // attempt tries the removal again.
    noteAttempt(postingDate, QStringLiteral("Journal Entry %1 could not be removed from the DMS (%2); nothing was sent")
                                 .arg(reference, notRemoved));
    return false;
}

// Returns an empty text once the entry is gone, otherwise why it is not. It writes no row and
// leaves the exchange open; the callers close it and record the result.
QString TAcctPosting::RemoveFromDms(const QString& transId)
{
    const QString reference = AdpExchange::ReferenceOf(transId);
    if (interactive()) panel("Journal Entry " + reference + " being removed from the DMS");
    const QString notRemoved = exchange_.Remove(transId);
    if (notRemoved.isEmpty() && interactive()) panel("Journal Entry " + reference + " removed from the DMS");
    return notRemoved;
}

void TAcctPosting::leaveDayOnDms(const PostingDayRecord::Row& entry, const QString& postingDate, bool same)
{
    const QString entryName = (TdmdAI::AccountingSystem() == "RR" ? QStringLiteral("Journal Voucher ")
                                                                  : QStringLiteral("Journal Entry ")) +
                              entry.reference.trimmed();
    if (same) {
        // Posting an unchanged day again counts as posted. The row is not touched, as it already
        // says everything about the entry.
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
    // The attempt has to be reported as failed although the row says posted: the changed amounts
    // are not on the dealer system.
    noteAttempt(postingDate,
                QStringLiteral("the postings of the day changed since %1 was booked; nothing was sent").arg(entryName));
}

void TAcctPosting::noteAttempt(const QString& postingDate, const QString& message)
{
    // Setting dayOnDms_ makes PostDay report this note instead of judging the kept row, whose
    // status may well read as posted.
    dayOnDms_ = PostingOutcome{PostingOutcome::Failed, PostingDayRecord::NoteAttempt(postingDate, QString(), message)};
}

QString TAcctPosting::ErrorMessagesOfReply(const QString& errorMsgReply) const
{
    return TdmdAI::ExtractTaggedValues(errorMsgReply, QStringLiteral("</ErrMsg>"), QStringLiteral("<ErrMsg>"))
        .join(QStringLiteral("\r\r"));
}

// ---- the day's row -------------------------------------------------------------------------

PostingDayRecord::Fields TAcctPosting::exchangeFields(const QString& postingDate, const QString& transId)
{
    // Gathers what both systems' rows have in common. It reads the files as they are at this
    // moment, so it has to run after the step whose reply the row is to hold.
    PostingDayRecord::Fields row;
    row.append({"VoucherSeqDate", SeqDate(postingDate)});
    static const char* const pairs[][2] = {{"StartWIP", "AI_PST_START_"},
                                           {"TransWIP", "AI_PST_DETAIL_"},
                                           {"PostWIP", "AI_PST_COMMIT_"},
                                           {"ErrorMsg", "AI_PST_ERROR_"},
                                           {"QELDoc", "AI_PST_QELDOC_"}};
    // Cleared for each row, so a run without an error reply does not show the messages of an
    // earlier one. The status methods read it after this call for the row's message.
    lastStatusErrorReply_.clear();
    for (const auto& p : pairs) {
        const QString request = PostingFiles::Path(QString::fromLatin1(p[1]) + "Request.xml");
        const QString reply = PostingFiles::Path(QString::fromLatin1(p[1]) + "Reply.xml");
        // A file that does not exist leaves its column out of the row. "StartWIP" takes
        // AI_PST_START_Request.xml into StartWIPRequest and the reply into StartWIPReply. The
        // files of the user check have no column here.
        if (QFile::exists(request))
            row.append(
                {QString::fromLatin1(p[0]) + "Request", QString::fromUtf8(PostingFiles::Read(request))});
        if (QFile::exists(reply)) {
            const QString text = QString::fromUtf8(PostingFiles::Read(reply));
            row.append({QString::fromLatin1(p[0]) + "Reply", text});
            if (qstrcmp(p[0], "ErrorMsg") == 0) lastStatusErrorReply_ = text;
        }
    }
    row.append({"VoucherDate", postingDate});
    row.append({"TransactionDate", plat::clock().today().toString("MM/dd/yyyy")});
    // The id's parts are separated by "*": "12*345" gives the source company "12". An empty id
    // gives an empty company.
    row.append({"SourceCo", transId.section(QLatin1Char('*'), 0, 0)});
    row.append({"Reference", AdpExchange::ReferenceOf(transId)});
    row.append({"TransactionID", transId});
    return row;
}

void TAcctPosting::store(const QString& postingDate, const PostingDayRecord::Fields& fields, bool skip)
{
    QString note;
    // Noted means a kept row stayed in place and this attempt was only written into its message.
    // Reading that row back could report the day as posted, so the failure is fixed here.
    if (PostingDayRecord::Store(postingDate, fields, skip, &note) == PostingDayRecord::Stored::Noted)
        dayOnDms_ = PostingOutcome{PostingOutcome::Failed, note};
}

void TAcctPosting::recordSending(const QString& step, const QString& transId)
{
    PostingDayRecord::Fields row = exchangeFields(PostingDate, transId);
    // No reply has amounts yet at this point, so the row shows those the day is about to post.
    appendRequestAmounts(row);
    const QDateTime now = plat::clock().now();
    const QString when = now.toString("MM/dd/yyyy") + QStringLiteral(" at ") + now.toString("hh:mm:ss");
    // Only the header's time is kept, for headerUnanswered, which has to repeat the same text in
    // its own row.
    if (transId.isEmpty()) headerSentAt_ = now;
    const QString message =
        transId.isEmpty()
            ? PostingDayRecord::HeaderSentText(now)
            : QStringLiteral("Journal Entry %1 was opened on the DMS and its detail sent on %2; no answer is "
                             "recorded. The entry is removed from the DMS before the day is sent again.")
                  .arg(AdpExchange::ReferenceOf(transId), when);
    // With a transaction id but no detail reply, this row counts as an entry left open. That is
    // what makes the next attempt remove it if the program ends before the answer is stored.
    row.append({"Status", kSendingStatus + step});
    row.append({"ErrorMessage", message});
    store(PostingDate, row, false);
}

void TAcctPosting::UpdateAdpPostingStatus(const QString& postingDate, const QString& transId, bool skip,
                                          const QString& errorMessage)
{
    PostingDayRecord::Fields row = exchangeFields(postingDate, transId);
    QString errorCount;
    // Amounts come from the request when the dealer system confirmed none, and from its reply when
    // an entry is named. A day that failed earlier, in the generation or the user check, has
    // neither and gets no amount columns.
    if (!failedStep_.isEmpty() || (transId.isEmpty() && HeaderRejected)) {
        // A day the DMS did not confirm shows the amounts it was to post.
        appendRequestAmounts(row);
    } else if (!transId.isEmpty()) {
        row.append({"CreditAmount", MoneyText(ReplyValues.Value("TransWIP_CreditAmt"))});
        row.append({"DebitAmount", MoneyText(ReplyValues.Value("TransWIP_DebitAmt"))});
        errorCount = ReplyValues.Value("ErrWIP_ErrCnt");
        // The count is missing when no errors were reported, and "0" lets the comparison below
        // treat that as none.
        if (errorCount.isEmpty()) errorCount = "0";
        row.append({"ErrorCount", errorCount.toInt()});
    }
    QString status, message;
    // The first match wins, so the order is part of the rule. A step without an answer comes
    // before everything else, also in a validation; then days with no entry to keep; then entries
    // booked with errors; and last the entries booked as asked.
    if (!failedStep_.isEmpty()) {
        status = kFailedStatus + failedStep_;
        message = errorMessage;
    } else if (transId.isEmpty() || RemovedFromDms || ValidateOnly) {
        message = !errorMessage.isEmpty() ? errorMessage : ErrorMessagesOfReply(lastStatusErrorReply_);
        // The codes of the generation and the login come before the flags of the exchange, because
        // a run that failed there never reached the later steps.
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
        // Option "P" gives "Posted to G/L" and "S" gives "Posted to WIP". With errors the branch
        // above says WIP for both.
        status = PostingOption == "P" ? "Posted to G/L" : "Posted to WIP";
    }
    row.append({"Status", status});
    row.append({"ErrorMessage", message});
    store(postingDate, row, skip);
}

// ---- R&R ----------------------------------------------------------------------------------

QByteArray TAcctPosting::StripLinesContaining(const QString& fileName, const QString& marker)
{
    // Drops whole lines, so the marker must not share its line with text that is still needed. The
    // file is rewritten and the remaining text returned, so that the caller scans the same bytes
    // the file now holds.
    const QString file = PostingFiles::Path(fileName);
    QList<QByteArray> kept;
    for (const QByteArray& line : PostingFiles::Read(file).split('\n'))
        if (!line.contains(marker.toUtf8())) kept << line;
    const QByteArray text = kept.join('\n');
    PostingFiles::Write(file, text);
    return text;
}

bool TAcctPosting::PostKux(const QString& requestFile, const QString& replyFile)
{
    // The service answers when it does: the windows paint meanwhile and the
    // clerk's keys and clicks wait for its answer (a web call cannot be cut
    // short, so there is no Cancel to take). Its exception reaches the caller.
    bool posted = false;
    // `posted` is captured by reference and read right after, which relies on runOffThread
    // returning only when the call has ended.
    plat::runOffThread([&] { posted = link_.postKux(requestFile, replyFile); });
    return posted;
}

// R&R takes the whole voucher in one call, without header, detail or transaction id. The request
// is scanned before it is sent, because the comparison with a booked voucher and the row itself
// both use its values. An exception of the service passes through; the RunScope still enables OK.
void TAcctPosting::PostToRr(const QString& postingDate, bool unattended)
{
    const RunScope run = beginExchange(postingDate, unattended);
    if (!run) return;
    const QString ip = rrSetting("HostDmsIpAddress").trimmed();
    const QString requestName = QStringLiteral("AI_PST_START_Request.xml");
    const QDateTime now = plat::clock().now();
    // The placeholders are filled before the scan and the sending, both from one reading of the
    // clock, so that date and time belong together also around midnight.
    AdpExchange::ReplaceInRequest("sTimeStampDates", now.toString("MM/dd/yyyy"), requestName);
    AdpExchange::ReplaceInRequest("sTimeStampTimes", now.toString("hh:mm:ss"), requestName);
    ReplyValues.Clear();
    const bool ok = scanRr(PostingFiles::Read(PostingFiles::Path(requestName)), "RequestData_");
    // Done after the scan, so ReplyValues still has what these lines held, while the service gets
    // the request without them.
    StripLinesContaining(requestName, "<Echo>");
    if (!ok) {
        errorBox(kScannerFailed);
        return;
    }
    if (const std::optional<PostingDayRecord::Row> entry =
            PostingDayRecord::DayWith(postingDate, PostingDayRecord::Entry::OnDms)) {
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
    if (!PostKux(PostingFiles::Path(requestName), PostingFiles::Path("AI_PST_START_Reply.xml"))) {
        message = QStringLiteral("Failure - Sending Journal Voucher");
        if (interactive()) panel(message);
        errorBox(message);
        status = QStringLiteral("Failure");
        ResultCode = 1;
    } else {
        // ReplyValues is not cleared before the reply is scanned. The prefixes keep the two apart,
        // and the row needs the request's key and amounts as well as the reply's status.
        const QByteArray reply = StripLinesContaining("AI_PST_START_Reply.xml", "<!DOCTYPE");
        scanRr(reply, "ResponseData_");
        statusCode = ReplyValues.Value("ResponseData_StatusCode");
        status = ReplyValues.Value("ResponseData_Status");
        if (status.isEmpty()) status = QStringLiteral("Failure");
        // Code 700 counts as booked whatever the reply's status text says. As the code is not
        // empty, the voucher goes on below as one saved with errors.
        if (statusCode == "700") status = QStringLiteral("Success");
        const QString genTransStatus = ReplyValues.Value("ResponseData_GenTransStatus");
        const QString recKey = ReplyValues.Value("RequestData_DMSRecKey");
        if (status != "Success") {
            message = statusCode + ' ' + genTransStatus;
            if (interactive()) {
                panel(QStringLiteral("Fatal posting error encountered - Transaction not posted"));
                // With neither a code nor a transaction status, only the blank between them is
                // left, and the reply's error text is used instead.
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
    // simplified() closes the gaps that an empty code or message leaves in the line.
    logE(("Accounting Interface R&R posting " + postingDate + ": " + status + ' ' + statusCode + ' ' + message)
             .simplified());
    UpdateRrPostingStatus(postingDate, status, statusCode, message, false);
}

void TAcctPosting::UpdateRrPostingStatus(const QString& postingDate, const QString& status,
                                         const QString& statusCode, const QString& errorMessage, bool skip)
{
    QString storeNo, reference;
    // An empty status means the generation failed and nothing was scanned from a request, so there
    // is no store, key or amount to record.
    if (!status.isEmpty()) {
        storeNo = ReplyValues.Value("RequestData_StoreNo");
        reference = ReplyValues.Value("RequestData_DMSRecKey");
    }
    PostingDayRecord::Fields row = exchangeFields(postingDate, QString());
    // exchangeFields set both columns from an empty transaction id. They are taken out so that
    // each column stands only once in the row, with the voucher's own values.
    row.removeIf([](const auto& field) { return field.first == "SourceCo" || field.first == "Reference"; });
    {
        row.append({"SourceCo", storeNo});
        row.append({"Reference", reference});
        int errorCount = 0;
        if (!status.isEmpty()) {
            row.append({"CreditAmount", MoneyText(ReplyValues.Value("RequestData_CreditAmt"))});
            row.append({"DebitAmount", MoneyText(ReplyValues.Value("RequestData_DebitAmt"))});
            // The service gives no count, so a status code of any kind counts as one error:
            // success with code 700 becomes "Posted to DMS with Error(s)", success without a code
            // "Posted to DMS".
            errorCount = statusCode.isEmpty() ? 0 : 1;
            row.append({"ErrorCount", errorCount});
        }
        QString rowStatus, message;
        if (status != "Success") {
            message = !errorMessage.isEmpty() ? errorMessage : ErrorMessagesOfReply(lastStatusErrorReply_);
            // Follows the same precedence as the ADP row, without the validation and header cases,
            // which R&R does not have.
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
    }
    store(postingDate, row, skip);
}

bool TAcctPosting::scanRr(const QByteArray& text, const QString& prefix)
{
    // The prefix goes in front of each value's name, as in "RequestData_StoreNo". A failed scan is
    // logged here, and the caller decides whether the run can go on.
    const bool ok = XmlReplyScanner::Scan(text, prefix, true, ReplyValues);
    if (!ok) logE(AdpExchange::UnreadableText());
    return ok;
}
