#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Table;
}

// The host exchanges of the registration workflow. A class with class
// methods only: it holds no state between calls. The deal a method works on
// is the current row of the run's own deal cursor (`deal`, a RunDealCursor's
// table: never the windows' cursor, see core/data/RunDealCursor.h); replies
// go to the registration data module's RegCommTbl. GUI thread.
//
// While a request is with the host, pending events are processed with user
// input excluded: the screen repaints, but no second command can start in the
// middle of a send.
class THost {
public:
    // Sends the deals of `controls` (control numbers) in one host session,
    // with a preliminary request ("PRLM") and the clerk's commit or abandon
    // where the deal has no preliminary reference yet, the admin-flags deal
    // where the host reports open flags, and the reply handling of every
    // accepted and void deal at the end (TransmitRun holds the steps).
    // Admin-flags deals created during the run are appended to `controls`
    // (sent, not walked as entries). Multi-deal runs keep every deal's reply:
    // a commit removes only that deal's reply rows before its second send,
    // and the document sections are unpacked for every deal with a reply, the
    // current deal last.
    // A deal whose real transaction after the commit the host refuses or does
    // not answer, or whose step fails before the host accepted it, is put
    // back as it was before the run and the run goes on; the summary (status
    // line, and one box when a deal was refused or failed) names each with
    // the reason. Deals holding characters the host cannot receive are named
    // and not sent.
    // True when the session opened; False when it did not (nothing was sent).
    // An error outside the deals' steps ends the run after the session and
    // RegtComm were closed, and reaches the caller.
    // The run holds the company's TransmitRunLock from before RegtComm is
    // emptied to its end; while another station holds it the clerk is told
    // its busyText() (BusyText and the holder) and the result is False
    // (nothing touched).
    static bool Transmit(QStringList& controls);

    // The lien address check of the deal `deal` stands on: true when
    // LienNames is "N" or the entered lien address(es) equal those of the
    // lienholder list (Lien) without case; otherwise false with the first
    // differing pair (a code missing from the list has an empty DMV address).
    static bool LienAddressMatches(const db::Table& deal, QString& entered, QString& dmvRecord);
    // The text of the lien warning for `control`.
    static QString LienWarningText(const QString& control, const QString& entered, const QString& dmvRecord);
    // The current reply row reports open admin flags for the pending deal
    // `deal` stands on (never at a station of type 1, never for an AF deal or
    // a linked one).
    static bool NeedsAdminFeeDecision(const db::Table& deal);
    // A 60-day tag deal with a reference and LeaseCheck "2" asks again.
    static bool ForceNewPrlm(const db::Table& deal);
    // A new AF deal `newControl` for the flagged deal of the current reply
    // row, made through `deal`, which stands on it afterwards.
    static void CreateAdminFeeRegistration(db::Table& deal, const QString& newControl);

    // Sends the deal row `deal` stands on: prepares it (PrepareDealForSend), exchanges
    // it (HostSendRcv into RegtComm) and applies the first reply rules:
    // - a reply: an empty reply TransactionStatus is taken from the second
    //   character of TransStat (P -> N, R -> R, X -> X), or from the deal's
    //   first status letter when there is no such letter or the deal is "O";
    //   TransStat "0..." is accepted; "1..." during a registration-card
    //   request shows "Reg card not available" and turns an UPDT deal back to
    //   REGT (status R when the reply's is R, else T); "2R" makes a deal N -> V,
    //   O -> W;
    // - result 2: the deal's Msg1 := the error text, Msg2 cleared;
    // - results 3-5: nothing;
    // - anything else (no answer): N -> V, O -> W.
    // True when the reply's TransStat begins with "0". The session must be open.
    // `outcome`, when given, gets how the send ended and why (below).
    struct SendOutcome {
        enum End {
            Accepted, // a reply whose TransStat begins with "0"
            Refused,  // a reply refusing the deal, or the host's error text instead of a reply
            Failed,   // no reply: a request the host did not take, no answer
        };
        End end = Failed;
        quint8 result = 0;
        // The host's reason in its own words: the refusal's message lines
        // (Msg1.. joined), the error text, or what happened to the request.
        QString reason;
    };
    // The pump after the exchange may move the windows' cursor; `deal` still
    // stands on the deal sent when it returns.
    static bool SendDeal(db::Table& deal, SendOutcome* outcome = nullptr);
    // The reason of a send that brought no reply, by the library's result
    // (`errorText` for result 2).
    static QString NoReplyReason(quint8 result, const QString& errorText);

    // Sends every row of RegtCorr in a session of its own, after emptying
    // RegtComm; the replies are appended to RegtComm for the caller. The
    // session is closed also when an error ends the run. Under the company's
    // TransmitRunLock like Transmit (busy: told, nothing sent).
    static void SendCorrections();

    // The document notices: one DOCU row (StateCode "MD01", CompanyCode,
    // TransType "DOCU", UserID, LienA1MiddleName = `reference`, Control =
    // `control`; MsgInd "DOCM" for MarkDocumentsProvided) is written into the
    // emptied RegtComm and sent in place in a session of its own. The reply
    // replaces the notice row. `resultText`:
    //   session not opened "Failed" (the notice row stays); reply "0..."
    //   "Pass"; "1..." "Failed" and each non-empty Msg1..Msg10 after "\r\n";
    //   "2..." "DMV is down"; another or no status the non-empty Msg lines
    //   joined by "\r\n"; send result 2 the host's error text; any other
    //   "Failed". A notice the host did not take without a word of its own
    //   (no lines, no error text, send results 3-5) gives
    //   DocumentNoticeNotSentText(), never an empty text.
    // Nothing is shown: the caller shows every text but "Pass". Under the
    // company's TransmitRunLock; while another station holds it `resultText`
    // is the lock's busyText() and nothing is written or sent.
    static void SubmitDocuments(const QString& control, const QString& reference, QString& resultText);
    static void MarkDocumentsProvided(const QString& control, const QString& reference, QString& resultText);
    static QString DocumentNoticeNotSentText()
    {
        return QStringLiteral("The document notice was not sent: no answer from the host. Try again once the host "
                              "answers.");
    }

private:
    static void SendDocumentNotice(const QString& control, const QString& reference, bool provided,
                                   QString& resultText);
};

// Lets pending events run between two host exchanges, the clerk's input held
// (plat::pumpEventsHoldingInput; no-op off the GUI thread or without an
// application).
void ProcessPendingEventsDuringSend();
