#pragma once

#include "core/data/RunDealCursor.h"
#include "entry/model/actions/KeptDealRows.h"
#include "entry/model/fields/ControlRegistry.h"

#include <QChar>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class DealSession;
class RegEntryController;
class TRegDataModule;

namespace db {
class Table;
}

// The entry form's Transmit without widgets: the checks before a send, the
// choice between sending the shown deal and sending every ready deal, the
// send lists (plate order, the prior-lien inquiry of a used vehicle, linked
// admin-flags deals, the status filter), the temporary-tag re-issue under a
// new control number, what the form does with its list afterwards, and the
// owners' address corrections sent in a second host run once the transmit
// handler has returned.
//
// Everything outside the model (the host, the dialogs, the window's toolbars
// and the deferred call) goes through Port; each member has a stated
// default. All of it runs on the GUI thread.
class EntryTransmit : public QObject {
    Q_OBJECT
public:
    struct Port {
        // The account's CMF type and the host region. Default: empty.
        std::function<QString()> cmfType;
        std::function<QString()> region;
        // Sends the control numbers in one host run (admin-flags deals made
        // during the run are appended); true when the run completed.
        // Default: false, nothing sent.
        std::function<bool(QStringList& controls)> transmit;
        // Sends every row of the correction table in its own host session.
        // Default: nothing.
        std::function<void()> sendCorrections;
        // Sends the current row of the inquiry table in a session of its
        // own; true when the session opened. Default: false.
        std::function<bool(db::Table& inquiry)> sendInquiry;
        // "Transmit Options": 1 send current, 6 send all, anything else
        // nothing. Default: 2.
        std::function<int()> transmitOptions;
        // Asks for the new temporary tag's control number with `proposed`
        // filled in; empty when cancelled. Default: empty.
        std::function<QString(const QString& proposed)> askNewControl;
        // TransmitBtn and RegEntryToolBar, with SheetToolBar when `sheetBar`.
        // Default: nothing.
        std::function<void(bool enabled, bool sheetBar)> setBarsEnabled;
        // Empties the message list box. Default: nothing.
        std::function<void()> clearMessages;
        // Runs SendFollowUp once the running handler has returned. Default:
        // nothing (the follow-up stays pending).
        std::function<void()> postFollowUp;
        // The form's Correction action. Default: on a temporary-tag deal the
        // temp-tag correction mode is switched off and the new status cleared.
        std::function<void()> correction;
        // Switches the correction mode. Default: the flag, the correction
        // table emptied when switched off, and New, Remove, Delete, Exit and
        // the control-number box enabled exactly when it is off.
        std::function<void(bool on)> setCorrectionMode;
    };

    EntryTransmit(DealSession& session, RegEntryController& controller, TRegDataModule& dataModule,
                  QObject* parent = nullptr);

    Port port;

    // ---- the action ----
    // The checks in order, then the dispatch by the ready count. The
    // checks move the focus off the clerk's box, which runs its exit rules:
    // one that refuses what the clerk left there, or a date the box cannot
    // read whole, stops the Transmit before anything is saved, sent or
    // printed, and the status line says so. So does a temporary tag the
    // send would issue expired (TempTagExpiry): the clerk is told and put
    // in the Delivery Date box.
    void actTransmitExecute();
    static constexpr const char* NotSentText = "Transmit stopped: the deal was not sent.";
    void SendSingleClick();
    void SendAllClick();
    // The second host run of the address corrections (the deferred call).
    void SendFollowUp();
    // The reprint of a temporary tag through the host: the temp-tag
    // correction mode on and Transmit with the reprint mark set around it.
    void ReprintThroughHost();
    // True while the reprint transmits (the send preparation reads it).
    bool reprintingTempTag() const { return reprinting_; }

    // False only at station type 1 for an X or XI deal whose new temporary
    // tag status is "2" (reissue) while "Allow Temp Tag Extension" is off.
    bool TempTagExtensionAllowed() const;
    // The ready count that decides the dispatch (-1 in temp-tag correction).
    int dispatchCount() const;

    // ---- the send lists (each entry a control number and its status letter) ----
    using SendList = QList<std::pair<QString, QChar>>;
    // Ascending by plate without regard to case, stable; any empty plate
    // keeps the list order.
    static SendList OrderByPlate(const SendList& list, const QStringList& plates);
    // Adds the deals in status O that listed deals name in Lease1Character:
    // through admin-flags deals at the end in the order found, through other
    // deals at the front (the last found first); none twice.
    SendList WithLinkedDeals(const SendList& list);
    // Only the entries whose status is N, O, R, V, W or Z, and at station
    // type 1 the P entries of X and XI deals (which the ready count counts).
    SendList ReadyOnly(const SendList& list);
    // The prior-lien text of an answered title inquiry row (empty: nothing to show).
    static QString PriorLienText(db::Table& inquiry);

    // Nothing is ready to send: says so, paints the shown deal's boxes by
    // their status and names its first missing fields in the status area
    // ("Still needed: Street (Owner), ...").
    void ShowNotReady();
    // The status area's text for the shown deal's missing fields (empty
    // when none is missing).
    QString MissingFieldsText();

    // ---- the address follow-up ----
    void CollectAddressFollowUp();
    // The temp-tag correction send of a stolen tag: the new control number
    // asked for and its deal row made; empty when none was given.
    QString IssueNewTempTagDeal();
    // Whether the last host run's replies hold the host's acceptance of the
    // deal's real transaction (a preliminary answer is none).
    static bool AcceptedInRun(const QString& control);

signals:
    // The program moves the focus to a field (the window moves its widget).
    void focusRequested(FieldId id);

private:
    bool runChecks();
    // A check refused what the clerk left in a box: the status line says the deal was not sent.
    void stopped();
    void dispatch(int count);
    void tempTagCorrectionSend();
    // A temporary tag's correction the host did not accept: the deal goes
    // back to `issued`, the row it had before the correction was saved (the
    // host's message lines stay); a failure of that is logged and told.
    void keepIssuedUnlessAccepted(const KeptDealRows& issued);
    bool priorLienInquiry();
    bool runTransmit(QStringList& controls);
    // A refusal of the deal on screen with what its fields hold that the host
    // cannot receive, one sentence a line.
    QString withUnsendable(const QString& refusal);
    void commonTail(bool sent, bool transmitted, bool sendAll);
    void setFollowUpPending(bool pending);
    void disableWindow(bool sheetBar);
    void enableWindow();
    bool tempTagCorrection() const;
    int stationType() const;
    // True when the deal on screen is ready to go with this send (its check
    // mark in the edit list).
    bool shownDealReady() const;
    // The deal `control` found by its key on the Transmit's own cursor,
    // and a field of the deal it stands on.
    bool findDeal(const QString& control);
    QString row(const QString& field) const;

    DealSession& session_;
    RegEntryController& controller_;
    TRegDataModule& dm_;
    // The deals the Transmit reads and writes, each found by its key: never
    // the windows' deal cursor, which a question or the host's pump lets the
    // windows move (core/data/RunDealCursor.h).
    RunDealCursor deals_;
    bool reprinting_ = false;
    QString namedFor_; // the deal whose missing fields the status area names
};
