#pragma once

#include <QString>

// The host exchanges of the registration workflow. A class with class
// methods only: it holds no state between calls. Every method works on the
// registration data module's tables (the deal is the current row of RegTbl,
// replies go to RegCommTbl) and runs on the GUI thread.
//
// While a request is with the host, pending events are processed with user
// input excluded: the screen repaints, but no second command can start in the
// middle of a send.
class THost {
public:
    // Sends the current deal row: prepares it (PrepareDealForSend), exchanges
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
    static bool SendDeal();

    // Sends every row of RegtCorr in a session of its own, after emptying
    // RegtComm; the replies are appended to RegtComm for the caller. The
    // session is closed also when an error ends the run.
    static void SendCorrections();

    // The document notices: one DOCU row (StateCode "MD01", CompanyCode,
    // TransType "DOCU", UserID, LienA1MiddleName = `reference`, Control =
    // `control`; MsgInd "DOCM" for MarkDocumentsProvided) is written into the
    // emptied RegtComm and sent in place in a session of its own. The reply
    // replaces the notice row. `resultText`:
    //   session not opened "Failed" (the notice row stays); reply "0..."
    //   "Pass"; "1..." "Failed" and each non-empty Msg1..Msg10 after "\r\n";
    //   "2..." "DMV is down"; another or no status empty; send result 2 the
    //   host's error text; 3-5 empty; any other "Failed".
    // Nothing is shown: the caller shows every text but "Pass".
    static void SubmitDocuments(const QString& control, const QString& reference, QString& resultText);
    static void MarkDocumentsProvided(const QString& control, const QString& reference, QString& resultText);

private:
    static void SendDocumentNotice(const QString& control, const QString& reference, bool provided,
                                   QString& resultText);
};

// Lets pending events run without user input (no-op off the GUI thread or
// without an application).
void ProcessPendingEventsDuringSend();
