#pragma once

#include "host/workflow/ReplyHandling.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// One run of THost::Transmit: the deals of a list sent in one host session,
// each in a step of its own, then the replies handled together.
//
// A deal's step can fail before the host answered it: the codec refuses the
// request, the library raises an error, a dialog or a table write throws.
// Such a deal is put back exactly as it was before the run (every field, its
// control number, its replies of the run gone, an admin-flags deal made for it
// removed), the clerk is told in a message box which deal failed and why, and
// the run goes on with the next deal. A failure after the host answered the
// deal's real transaction keeps the deal with the host's answer (the host has
// recorded it) and is told the same way.
//
// Before anything is sent, every deal is read for characters the host
// message cannot carry; such a deal is named to the clerk with the character
// and its plain twin ("’ in the owner name cannot be sent; use '") and not
// sent. A deal whose transaction type is still "PRLM" (a run that ended
// without putting it back) is refused too: its own type is unknown. A fee
// estimate, which asks for the preliminary answer on purpose, is not.
//
// Only the reply of a deal's own sends reaches the deal: its message lines
// come from its last reply row (or, after the admin-flags dialog, from the
// admin-flags deal's reply), and a deal whose sends brought no reply row keeps
// its own messages (the host's error text). A deal enters the accepted list,
// which makes it complete, only when the host accepted its real transaction;
// an accepted preliminary answer never does.
//
// At the end the run's summary: the status line always ("Transmit: 2 sent, 1
// failed"), and a message box when a deal failed.
class TransmitRun {
public:
    // `controls` is the caller's list; admin-flags deals created during the
    // run are appended to it.
    explicit TransmitRun(QStringList& controls);

    // The whole run; true when the host session opened. Errors outside the
    // deals' steps (the session, the reply handling) end the run after the
    // session and the reply table were closed, and reach the caller.
    bool Execute();

    // What the run did, for the summary.
    int sentCount() const { return sent_; }
    const QStringList& failedDeals() const { return failed_; }

    // The summary's texts.
    static QString StatusText(int sent, int failed);
    static QString SummaryText(int sent, const QStringList& failed);

private:
    struct DealStep;

    // Before anything is sent: the deals that cannot go out, each told to the
    // clerk; they are left untouched and counted as failed.
    QStringList RefuseUnsendableDeals();
    // One entry of the list: its step, a failure put back and told.
    void SendOneDeal(const QString& control);
    // The step of one deal (throws on a failure); true when the deal went to
    // the host.
    bool RunDealStep(DealStep& step);
    // One send of the current deal row, remembering which deal got a reply.
    bool Send(DealStep& step, const QString& control);
    // The clerk's commit of an accepted preliminary answer; false when it was
    // abandoned (the deal is then finished for this run).
    bool CommitPreliminary(DealStep& step);
    // The admin-flags dialog after a refusal for open flags.
    void SettleAdminFlags(DealStep& step);
    // The deal's message lines from its own reply (step 13).
    void CopyItsReply(const DealStep& step);
    // Puts a failed deal back as it was before the run.
    void PutBack(const DealStep& step);
    // After the session: document sections, accepted and void deals, the AF
    // deal's Section9.
    void ApplyFinalState();
    void Summary();

    void addAccepted(const QString& control);
    bool isAccepted(const QString& control) const;

    QStringList& controls_;
    TransmitList accepted_;
    TransmitList voids_;
    QString afSection9_;
    bool opened_ = false;
    int sent_ = 0;
    QStringList failed_;
    QStringList refused_;
};
