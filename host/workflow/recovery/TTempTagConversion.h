#pragma once

#include <QString>

// The table work of turning a completed 60-day temporary tag into a title and
// registration deal (conversion) or of correcting it: the deals (Regt) found
// and written by their keys through cursors of its own (RunDealCursor, never
// the windows' deal cursor), and the registration data module's RegCommTbl
// (host messages) and RegPurgeTbl (archive). Both ways bring the
// temporary-tag deal back from the host first. The dialogs stay with the
// registration list; this class asks nothing but shows its errors through
// UiServices.
class TTempTagConversion {
public:
    // One recovery request for `control`: an RCVR row in RegCommTbl, sent in
    // a session of its own, the deal brought back written into Regt. True
    // when the host accepted it; otherwise "Recovery Failed" with the host's
    // second message line is shown. Without a session nothing is sent.
    // Under the company's TransmitRunLock (re-entrant inside Run); while
    // another station holds it the clerk is told so and the result is false.
    static bool RecoverDeal(const QString& control);

    // After the number dialog: `control` the number typed (converting) or the
    // deal's own number (correcting, `old` == `control`); `confirmed` whether
    // the dialog closed with OK (ignored when correcting). Returns the number
    // of the deal to open afterwards (empty: none).
    //
    // Converting to a number Regt already holds, or to an empty one, shows
    // "Blank or duplicate control numbers not allowed" and changes nothing. A
    // correction of a deal Regt holds sends nothing. The recovery and the
    // emptying of RegtComm afterwards run under the company's TransmitRunLock
    // (another station transmitting: told, nothing changed, empty result).
    // A conversion checks the number again once the host brought the tag
    // back, before it marks anything: taken meanwhile by another station, or
    // the tag not written to this station, it is refused and the tag's rows
    // (Regt, Regt2) are put back as they were before the recovery; the tag
    // is marked converted (LeaseCheck 7, in the archive too) only together
    // with the new deal, in one piece of work.
    static QString Run(const QString& old, const QString& control, bool confirmed);

    static constexpr const char* DuplicateText = "Blank or duplicate control numbers not allowed";
};
