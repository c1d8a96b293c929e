#pragma once

#include "dealer/accounting/AdpExchange.h"
#include "dealer/accounting/PostingDayRecord.h"
#include "dealer/accounting/PostingLink.h"
#include "dealer/accounting/XmlReplyScanner.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TLogFile;
class TTemplateTransfer;

// What a day's posting came to: made (or made before), nothing to post (the
// generation's plain answer: no deal of the day gives the templates an
// amount), failed, or not run (no accounting system, interface switched
// off); with the reason in the clerk's words.
struct PostingOutcome {
    // NotSetUp: the company has no dealer-system settings to post with; the
    // reason says which are missing and where they are entered.
    enum Kind { NotRun, Posted, NothingToPost, Failed, NotSetUp };
    Kind kind = NotRun;
    QString reason;
    // What the run told besides, whatever it came to: each entry an earlier
    // attempt's header may have left open on the dealer system (the day and
    // time of that attempt), in the clerk's words.
    QStringList notes;
};

// Posting one day's title and registration money to the dealer system: the
// generation of the requests, the ADP journal entry (its exchange is
// AdpExchange's, step by step), the R&R exchange through the posting service
// and the one status row per posting date (PostingDayRecord, which holds the
// rule of a day posted once). Runs on the window thread; while the dealer
// system is waited for the windows paint and only the window's Cancel is
// taken (`clerkCancel`), which ends the exchange at once (Cancel); while the
// R&R posting service is waited for, every input waits (PostKux). Window
// updates go through the view callbacks, boxes and questions through
// UiServices (none when Unattended, none after Cancel), and never while the
// dealer system is waited for: the question whether to keep an entry booked
// with errors comes once the exchange is over.
//
// The row tells what is known at every step, so that a posting cut off
// anywhere (the program killed, the power gone) leaves the truth: before
// the header is sent the row says "Sending - Journal Entry Header" with the
// day's amounts; as soon as the dealer system names the entry, "Sending -
// Journal Entry Detail" with the entry's id, before the detail goes. An
// entry the dealer system may hold without having confirmed it is removed
// from it by the next attempt before anything is sent, so a day is booked
// once; one the dealer system never named (its header got no answer) cannot
// be removed from here, so the next attempt tells the clerk that it may be
// open, with the day and time of that header, and the day's rows keep the
// note (PostingDayRecord). A header or detail the dealer system did not
// answer (time-out, connection dropped, request not sent, Cancel) leaves the
// day failed: its row says "Failed - Journal Entry Header" or "... Detail"
// with the day's amounts and the reason, and the clerk is told at once.
//
// A day whose entry the dealer system confirmed is posted once: a later
// attempt runs up to the user validation and sends nothing, telling the
// clerk that the entry is on the DMS already, or, when the day's requests
// changed since, how to post the day anew (remove the entry on the DMS,
// delete its row here).
class TAcctPosting {
public:
    explicit TAcctPosting(TLogFile* errorLog = nullptr, PostingLink link = PostingLink::Default());
    // The log the run's errors and notes go to from now on (none: not logged).
    void SetErrorLog(TLogFile* errorLog) { log_ = errorLog; }

    // ---- view ---------------------------------------------------------------
    std::function<void(const QString& label)> onLabel;
    std::function<void(const QString& panel)> onPanel;
    std::function<void(bool enabled)> onOkEnabled;
    std::function<void()> onPendingEvents;
    // The window's Cancel: the one input taken while the dealer system is
    // waited for (none: every input waits).
    plat::ClerkCancel clerkCancel;

    // ---- run fields ---------------------------------------------------------------
    QString PostingOption;
    QString PostingOptionText;
    bool ConnectionFailed = false;
    bool HeaderRejected = false;
    bool ValidateOnly = false;
    bool RemovedFromDms = false;
    bool ValidatedWithErrors = false;
    int ResultCode = 0;
    bool Unattended = false;
    QString PostingDate; // "mm/dd/yyyy"
    ReplyValueList ReplyValues;

    // The window's Cancel (or its close): the socket call waiting ends at
    // once, nothing more is sent and no box or question comes; the run
    // records the day as it stands and returns.
    void Cancel() { exchange_.Cancel(); }
    bool Cancelled() const { return exchange_.Cancelled(); }

    // Action 2: templates to the host (through `transfer` when given), then
    // generation and exchange. The transfer lock is held for the whole run.
    // An unattended run skips a day that is done (PostingDayRecord::DayDone).
    void PostDay(TTemplateTransfer* transfer, bool sendAll, const QString& postingDate, bool unattended);
    void GenerateAndExchange(const QString& postingDate, const QString& requestFile, bool unattended);
    void GeneratePosting(const QString& postingDate, bool& failed, bool unattended);
    bool ValidateAdpUser();
    void PostToAdp(const QString& postingDate, bool unattended);
    // Empty when the dealer system confirmed the removal, else why not.
    QString RemoveFromDms(const QString& transId);
    void UpdateAdpPostingStatus(const QString& postingDate, const QString& transId, bool skip,
                                const QString& errorMessage);
    QString ErrorMessagesOfReply(const QString& errorMsgReply) const;

    // R&R.
    void PostToRr(const QString& postingDate, bool unattended);
    // The posting service's call, off the window thread (plat::runOffThread).
    bool PostKux(const QString& requestFile, const QString& replyFile);
    void UpdateRrPostingStatus(const QString& postingDate, const QString& status, const QString& statusCode,
                               const QString& errorMessage, bool skip);
    // Drops the lines of WSXMLPath + fileName that contain `marker`; the new text.
    static QByteArray StripLinesContaining(const QString& fileName, const QString& marker);

    // "1975" -> "19.75", "-5" -> "-0.05"; empty stays empty.
    static QString MoneyText(const QString& cents);
    // "mm/dd/yyyy" -> "yyyymmdd".
    static QString SeqDate(const QString& postingDate);
    // What the last PostDay came to.
    const PostingOutcome& Outcome() const { return outcome_; }

    static const QStringList& ExchangeFiles();

private:
    // The span of one ADP or R&R exchange: while it lives the window's OK
    // button stays off, at its end an interactive run turns it on again.
    // False when the run has no posting date (then nothing was changed).
    class RunScope {
    public:
        explicit RunScope(TAcctPosting* posting) : posting_(posting) {}
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;
        ~RunScope();
        explicit operator bool() const { return posting_ != nullptr; }

    private:
        TAcctPosting* posting_;
    };
    // Takes the run's date and mode, and for a dated run turns the OK
    // button off and clears the outcome flags of the last exchange.
    RunScope beginExchange(const QString& postingDate, bool unattended);
    // The run's option and mode, read from the settings.
    void takePostingOption();

    void label(const QString& text);
    void panel(const QString& text);
    void okEnabled(bool on);
    void pending();
    void errorBox(const QString& text);
    void logE(const QString& text);
    bool interactive() const { return !Unattended; }
    // The ADP settings' address and time-out, handed to the exchange.
    void takeAdpAddress();

    // ---- the ADP journal entry, step by step --------------------------------
    // The user validation's answer: true when valid, else told, logged and
    // recorded.
    bool userAccepted(const AdpExchange::UserAnswer& answer);
    bool connectForPosting();
    AdpExchange::HeaderAnswer sendHeader();
    void headerUnanswered(const AdpExchange::Reply& reply);
    void headerRejected(const AdpExchange::HeaderAnswer& header, bool emptyRowBefore);
    void postDetail(const QString& transId);
    void detailUnanswered(const AdpExchange::Reply& reply, const QString& transId);
    void detailWithErrors(const QString& transId);
    // After the exchange: the clerk keeps the entry booked with errors, or
    // it is removed.
    void askToKeepEntry(const QString& transId);
    // A reply that said nothing usable: told and logged.
    void replyUnreadable(const AdpExchange::Reply& reply, bool scanned);
    // The row of a step in flight: `step` sent (or about to be), for entry
    // `transId` (none for the header).
    void recordSending(const QString& step, const QString& transId);
    // Tells the clerk of the entries the dealer system may hold from earlier
    // headers that got no answer (PostingDayRecord::NoteUnnamedEntries);
    // logged.
    void tellUnnamedEntries(const QString& postingDate);
    // A header or detail exchange that got no answer: told and logged,
    // recorded by the status row as failed at `step` with `reason`.
    void exchangeStepFailed(const QString& step, const QString& reference, const QString& reason);
    // Removes the entry an earlier attempt left open before the day is sent
    // again; false (told, logged, noted in the row) when the dealer system
    // did not confirm it.
    bool removeEntryLeftOpen(const PostingDayRecord::Row& entry, const QString& postingDate);
    // The day's row as the files of the exchange and `transId` give it.
    PostingDayRecord::Fields exchangeFields(const QString& postingDate, const QString& transId);
    void store(const QString& postingDate, const PostingDayRecord::Fields& fields, bool skip);
    bool scanRr(const QByteArray& text, const QString& prefix);

    // The outcome of the day from its status row and the run's first error.
    PostingOutcome dayOutcome(const QString& postingDate) const;
    // A day already on the DMS met again by PostToAdp or PostToRr: nothing
    // is sent; `same` tells whether the day's requests are the entry's.
    void leaveDayOnDms(const PostingDayRecord::Row& entry, const QString& postingDate, bool same);
    // Notes a failed attempt in the row of a day on the DMS.
    void noteAttempt(const QString& postingDate, const QString& message);

    TLogFile* log_;
    PostingLink link_;
    AdpExchange exchange_;
    QString failedStep_;     // "Header" or "Detail": the exchange step not answered
    QDateTime headerSentAt_; // when the run's header was sent
    bool detailErrors_ = false; // the detail was answered with a return code other than "0"
    QString lastStatusErrorReply_;
    PostingOutcome outcome_;
    QString firstError_; // the first error the run logged
    QString generationError_;
    QStringList unnamedEntryNotes_; // what tellUnnamedEntries told in this run
    std::optional<PostingOutcome> dayOnDms_; // the run met its day's row kept (entry on the DMS or left open)
};
