#pragma once

#include "dealer/accounting/DmsWorker.h"
#include "dealer/accounting/PostingLink.h"
#include "dealer/accounting/XmlReplyScanner.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class TLogFile;
class TTemplateTransfer;

// What a day's posting came to: made (or made before), nothing to post (the
// generation's plain answer: no deal of the day gives the templates an
// amount), failed, or not run (no accounting system, interface switched
// off); with the reason in the clerk's words.
struct PostingOutcome {
    enum Kind { NotRun, Posted, NothingToPost, Failed };
    Kind kind = NotRun;
    QString reason;
};

// Posting one day's title and registration money to the dealer system: the
// generation of the requests, the ADP exchange over a socket (user
// validation, journal entry header, detail, error messages, removal of a
// rejected entry), the R&R exchange through the posting service, the reading
// of requests and replies into name/value pairs and the one status row per
// posting date in AIPostStatus. Runs on the thread that made it, but for the
// ADP socket calls, which run on a worker thread (DmsWorker) while this one
// waits in an event loop: the window shows the steps and its Cancel ends the
// exchange at once (Cancel). Window updates go through the view callbacks,
// boxes and questions through UiServices (none when Unattended, none after
// Cancel).
//
// A day whose journal entry the dealer system confirmed (its row says
// "Posted to ...") is posted once. Its row is the station's only record of
// that entry, and a later attempt for the day never replaces it: the attempt
// runs up to the ADP user validation and then sends nothing, telling the
// clerk that the entry is on the DMS already, or, when the day's requests
// changed since the entry was booked, how to post the day anew (remove the
// entry on the DMS, delete its row here). A failure of such an attempt is
// recorded in front of the row's error message ("Posting again on
// mm/dd/yyyy failed ..."); its status, reference, amounts and requests stay.
//
// A header or detail the dealer system did not answer (time-out, connection
// dropped, request not sent, Cancel) leaves the day failed: its row says
// "Failed - Journal Entry Header" or "... Detail" with the day's amounts (from
// the detail request) and the reason, and the clerk is told at once. An entry
// the dealer system may hold without having confirmed it (a detail not
// answered, a removal not confirmed) is kept in the row in the same way as a
// posted one, and the next attempt removes it from the dealer system before
// it sends anything, so nothing is booked twice.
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

    // The delimiter of every ADP step: the single byte 3.
    static QString AdpDelimiter() { return QString(QChar(3)); }

    // The window's Cancel (or its close): the ADP socket call waiting ends
    // at once, nothing more is sent and no box or question comes; the run
    // records the day as it stands and returns.
    void Cancel() { dms_.Cancel(); }
    bool Cancelled() const { return dms_.Cancelled(); }

    // Action 2: templates to the host (through `transfer` when given), then
    // generation and exchange. The transfer lock is held for the whole run.
    void PostDay(TTemplateTransfer* transfer, bool sendAll, const QString& postingDate, bool unattended);
    void GenerateAndExchange(const QString& postingDate, const QString& requestFile, bool unattended);
    void GeneratePosting(const QString& postingDate, bool& failed, bool unattended);
    bool ValidateAdpUser();
    void PostToAdp(const QString& postingDate, bool unattended);
    void FetchDmsErrors(const QString& transId);
    // Empty when the dealer system confirmed the removal, else why not.
    QString RemoveFromDms(const QString& transId, bool unattended);
    // One exchange of WSXMLPath + name + "_Request.xml"; the reply's bytes on success.
    std::optional<QByteArray> ExchangeXml(const QString& requestName, const QString& delimiter, bool& failed,
                                          const QString& name);
    bool ScanXmlReply(const QByteArray& text, const QString& prefix);
    bool ScanXml(const QByteArray& text, const QString& prefix);
    bool ReplyValue(const QString& name, QString& value);
    static void ReplaceInRequest(const QString& search, const QString& replacement, const QString& fileName);
    void UpdateAdpPostingStatus(const QString& postingDate, const QString& transId, bool skip,
                                const QString& errorMessage);
    QString ErrorMessagesOfReply(const QString& errorMsgReply) const;

    // R&R.
    void PostToRr(const QString& postingDate, bool unattended);
    bool PostKux(const QString& requestFile, const QString& replyFile);
    void UpdateRrPostingStatus(const QString& postingDate, const QString& status, const QString& statusCode,
                               const QString& errorMessage, bool skip);
    // Drops the lines of WSXMLPath + fileName that contain `marker`; the new text.
    static QByteArray StripLinesContaining(const QString& fileName, const QString& marker);

    // "1975" -> "19.75", "-5" -> "-0.05"; empty stays empty.
    static QString MoneyText(const QString& cents);
    // "mm/dd/yyyy" -> "yyyymmdd".
    static QString SeqDate(const QString& postingDate);
    // The nightly run met a day done before: its entry is on the dealer
    // system, or it was validated.
    static bool DayPosted(const QString& postingDate);
    // A status of the day's row that says the entry reached the dealer system.
    static bool PostedStatus(const QString& status);
    // A status of a journal entry kept on the dealer system (booked, with
    // or without errors): "Posted to WIP", "Posted to G/L", "Posted to DMS"
    // and those "with Error(s)".
    static bool EntryOnDms(const QString& status);
    // What a status row says of the journal entry it names: none (or none
    // left), one the dealer system confirmed, or one it may hold unconfirmed
    // (a detail not answered, a rejected entry whose removal was not
    // confirmed; an ADP row "Posted to ..." without the detail's reply, as
    // earlier versions wrote for an unanswered detail).
    enum class RowEntry { None, OnDms, LeftOpen };
    static RowEntry EntryOfRow(const QString& status, const QString& transactionId, const QString& detailReply,
                               const QString& removalReply);
    // A removal reply that confirms the removal: neither a return code
    // other than "0" nor an error message.
    static bool RemovalConfirmed(const QString& removalReply);

    // The day's row when it records a journal entry on the dealer system.
    struct DayEntry {
        QString status, sourceCo, reference, transactionId, debit, credit, detailRequest;
    };
    static std::optional<DayEntry> EntryOfDay(const QString& postingDate);
    // The day's row when it names an entry the dealer system may hold
    // unconfirmed.
    static std::optional<DayEntry> EntryLeftOpen(const QString& postingDate);
    // The text put in front of a posted day's error message by a later
    // attempt that failed ("Posting again on mm/dd/yyyy failed ...").
    static QString AttemptNote(const QString& status, const QString& message);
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

    void label(const QString& text);
    void panel(const QString& text);
    void okEnabled(bool on);
    void pending();
    void errorBox(const QString& text);
    void logE(const QString& text);
    bool interactive() const { return !Unattended; }
    QString adpValue(const QString& field) const;
    // The link's socket calls, on the worker thread.
    bool socketOpen(const QString& ip, const QString& port);
    void socketClose();
    // A header or detail exchange that got no answer: told and logged,
    // recorded by the status row as failed at `step` with `reason`.
    void exchangeStepFailed(const QString& step, const QString& reference, const QString& reason);
    // Removes the entry an earlier attempt left open before the day is sent
    // again; false (told, logged, noted in the row) when the dealer system
    // did not confirm it.
    bool removeEntryLeftOpen(const DayEntry& entry, const QString& postingDate);
    QString rrValue(const QString& field) const;
    void writeStatusRow(const QString& postingDate, bool skip,
                        const std::function<void(QList<std::pair<QString, QVariant>>&)>& fill);

    // The outcome of the day from its status row and the run's first error.
    PostingOutcome dayOutcome(const QString& postingDate) const;
    // A day already on the DMS met again by PostToAdp or PostToRr: nothing
    // is sent; `same` tells whether the day's requests are the entry's.
    void leaveDayOnDms(const DayEntry& entry, const QString& postingDate, bool same);
    // Notes a failed attempt in the row of a day on the DMS.
    void noteAttempt(const QString& postingDate, const QString& status, const QString& message);

    TLogFile* log_;
    PostingLink link_;
    DmsWorker dms_;
    QString failedStep_;     // "Header" or "Detail": the exchange step not answered
    QString exchangeError_;  // why the last exchange failed
    bool detailErrors_ = false; // the detail was answered with a return code other than "0"
    QString lastStatusErrorReply_;
    PostingOutcome outcome_;
    QString firstError_; // the first error the run logged
    QString generationError_;
    std::optional<PostingOutcome> dayOnDms_; // the run met its day's row kept (entry on the DMS or left open)
};
