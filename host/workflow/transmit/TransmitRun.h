#pragma once

#include "core/data/RunDealCursor.h"
#include "host/workflow/transmit/ReplyHandling.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// One run of THost::Transmit: the deals of a list sent in one host session,
// each in a step of its own, then the replies handled together.
//
// The run reads and writes its deals through a cursor of its own
// (RunDealCursor), found by key, and hands that cursor to every step, send
// and reply handling: the questions to the clerk (the lien warning, the
// commit, the name and address decisions, the admin flags) and the pump
// between two host exchanges run the windows' events, which move the
// windows' deal cursor but never this one.
//
// A deal ends a run holding only what the host gave it for that deal. When
// the real transaction after the clerk's commit is refused, gets no answer or
// fails in any way, the deal is put back exactly as it was before the run
// (every field: plate, sticker, unsticker, fees, reference, status, type) and
// its replies of the run are gone; a refusal (a refusing reply or the host's
// error text) leaves only the host's words in its message lines. A commit
// the clerk cancels takes the preliminary answer out of the run's replies,
// so nothing is printed for that deal; the summary box names it as
// cancelled when the run held other deals. The run takes nothing from the dealer's
// stock before the host accepted a deal (the final state of an accepted
// deal moves its items on), so the stock items the deal held before the run
// stay reserved to it and nothing else of the stock changed. Only the link
// to an admin-flags deal the host accepted for it stays, with that deal's
// messages.
// A step that fails before the host answered (the codec refuses the request,
// the library raises an error, a dialog or a table write throws) is put back
// the same way, with an admin-flags deal made for it removed. A deal the
// host took nothing of otherwise (its preliminary request refused or
// unanswered, the commit cancelled, a fee estimate) gets back every field
// its preparation for the send emptied (a duplicate registration's customer
// ID and VIN, a renewal's vehicle): what the clerk entered is never lost to
// an attempt the host did not take. A failure after the host accepted the deal's real transaction keeps the deal with the
// host's answer (the host has recorded it) and finishes it with the others.
//
// Before anything is sent, every deal is read for characters the host
// message cannot carry; such a deal is named to the clerk with the character
// and its plain twin ("’ in the owner name cannot be sent; use '") and not
// sent. A deal whose transaction type is still "PRLM" (a run that ended
// without putting it back) is refused too: its own type is unknown. A fee
// estimate, which asks for the preliminary answer on purpose, is not. A
// temporary tag not yet issued whose expiration is not after today (a deal
// brought in long after its delivery) is refused with what to correct
// (TempTagExpiry), so no expired tag is sent or printed.
//
// Only the reply of a deal's own sends reaches the deal: its message lines
// come from its last reply row (or, after the admin-flags dialog, from the
// admin-flags deal's reply), and a deal whose sends brought no reply row keeps
// its own messages (the host's error text). A deal enters the accepted list,
// which makes it complete, only when the host accepted its real transaction;
// an accepted preliminary answer never does.
//
// At the end the run's summary counts the deals the host accepted (sent), the
// deals it refused (a refusing reply or an error text) and the deals that
// failed, and names the refused and failed ones with the reason: always in the status line ("Transmit: 2 sent,
// 1 refused (A0000003: TITLE ON HOLD), 1 failed (A0000002: the host did not
// answer)"), and, when a deal was refused or failed, in one message box for
// the whole run that says which deals are as they were before Transmit. The
// status line names a deal the host keeps pending for a second send ("2 sent
// (W0000001 sent; send again to complete)"), and a run of a fee estimate
// says so ("Fee estimate of X0000001 received: ...").
class TransmitRun {
public:
    // `controls` is the caller's list; admin-flags deals created during the
    // run are appended to it.
    explicit TransmitRun(QStringList& controls);

    // The whole run; true when the host session opened. Errors outside the
    // deals' steps (the session, the reply handling) end the run after the
    // session and the reply table were closed, and reach the caller.
    bool Execute();

    // A deal the host refused or that failed, with the reason; `putBack`:
    // it is as it was before the run.
    struct Unsent {
        QString control;
        QString reason;
        bool putBack = false;
    };

    // What the status line says beyond the counts: the accepted deals the
    // host keeps pending until they are sent again (the first step of a
    // two-step deal), and the fee estimates the host answered; a run of fee
    // estimates alone is named an estimate, not a Transmit.
    struct RunNotes {
        QStringList toSendAgain;
        QStringList estimated;
        QStringList cancelled;
        bool estimatesOnly = false;
    };

    // The summary's texts.
    static QString StatusText(int sent, const QList<Unsent>& refused, const QList<Unsent>& failed,
                              const RunNotes& notes);
    static QString StatusText(int sent, const QList<Unsent>& refused, const QList<Unsent>& failed) {
        return StatusText(sent, refused, failed, RunNotes());
    }
    static QString SummaryText(int sent, const QList<Unsent>& refused, const QList<Unsent>& failed,
                               const QStringList& notes = {}, const QList<Unsent>& cancelled = {});

private:
    struct DealStep;

    // Before anything is sent: the deals that cannot go out (a temporary
    // tag that would be issued expired among them), each named in the
    // summary with what to do; they are left untouched and counted as failed.
    QStringList RefuseUnsendableDeals();
    // One entry of the list: its step, a failure put back, the outcome
    // counted.
    void SendOneDeal(const QString& control);
    // The step of one deal (throws on a failure).
    void RunDealStep(DealStep& step);
    // One send of the current deal row, remembering which deal got a reply
    // and how the send ended.
    bool Send(DealStep& step, const QString& control);
    // The clerk's commit of an accepted preliminary answer; false when it was
    // abandoned (the deal is then finished for this run).
    bool CommitPreliminary(DealStep& step);
    // The admin-flags dialog after a refusal for open flags.
    void SettleAdminFlags(DealStep& step);
    // The deal's message lines from its own reply (step 13).
    void CopyItsReply(const DealStep& step);
    // Puts a deal back as it was before the run.
    void PutBack(const DealStep& step);
    // The host's refusal in the put-back deal's message lines.
    void KeepRefusalMessages(const DealStep& step);
    // A deal the host took nothing of, not put back: the fields its
    // preparation for the send emptied get their values of before the run
    // again (the send's own fields, the reply's and the preliminary
    // reference and fees the abandon clears, excepted).
    void GiveBackClearedFields(const DealStep& step);
    // After the session: document sections, accepted and void deals, the AF
    // deal's Section9.
    void ApplyFinalState();
    void Summary();

    // The run's own deal cursor (deals_), on which every step finds its
    // deal, and the deal's detail row following it.
    db::Table& runDeal();
    db::Table& runDetail();

    void addAccepted(const QString& control);
    bool isAccepted(const QString& control) const;
    bool isVoid(const QString& control) const;

    QStringList& controls_;
    // The run's own cursor on the deals: every deal of the run is found and
    // written here.
    RunDealCursor deals_;
    TransmitList accepted_;
    TransmitList voids_;
    QString afSection9_;
    bool opened_ = false;
    int sent_ = 0;
    QList<Unsent> refused_;
    QList<Unsent> failed_;
    // Deals whose commit the clerk cancelled (nothing registered or printed).
    QList<Unsent> cancelled_;
    int entries_ = 0; // the entries of the list when the run began
    // Lines of the summary box beyond the refused and failed deals.
    QStringList notes_;
    QStringList unsendable_;
    // Fee estimates of the run: every one, and those the host answered.
    QStringList estimates_;
    QStringList estimated_;
    // The accepted deals whose status after the run is pending: the host
    // waits for their second send.
    QStringList PendingAfterRun();
};
