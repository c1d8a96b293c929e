#pragma once

#include "core/data/RunDealCursor.h"
#include "entry/model/actions/EntryActionServices.h"
#include "entry/model/fields/ControlRegistry.h"

#include <QObject>
#include <QString>

class DealSession;
class RegEntryController;
class TRegDataModule;

// The entry form's toolbar actions without widgets: New, Remove, Delete with
// the back-out of a transmitted deal and its inventory disposition, Print
// (full report and temporary-tag reprint), Exit, Correction and DMV Forms.
// The window's action list binds it; inventory, host, reports and dialogs go
// through EntryActionServices, questions and messages through UiServices.
//
// Every path either completes or leaves deal, inventory and host as they
// were: a back-out the host refuses restores the deal, a refused local delete
// changes nothing, and a failing inventory call leaves the held id in place.
class EntryActions : public QObject {
    Q_OBJECT
public:
    EntryActions(DealSession& session, RegEntryController& controller, TRegDataModule& dataModule,
                 EntryActionServices& services, QObject* parent = nullptr);

    // The temporary-tag correction mode of X and XI deals.
    bool tempTagCorrection() const;
    void setTempTagCorrection(bool on);
    // Set by New from the dialog's preload result.
    bool PreloadFailed = false;
    // Set by New when it refused to leave the box being typed in (a date it
    // cannot read): the clerk stays there, on the deal shown.
    bool NewKeptTheClerkInTheBox = false;

    // ---- the actions ----
    void actNewExecute();
    void actRemoveExecute();
    void actDeleteExecute();
    enum class PrintSender { Form, FullReport, ReprintTempTag, EstimateFees };
    void actPrintExecute(PrintSender sender);
    // The print button: true when it drops its menu down (the caller pops it
    // up); otherwise the full report was printed.
    bool actOptionPrintExecute();
    void actExitExecute();
    void actCorrectionExecute();
    void actDMVFormsExecute();

    // ---- the pieces ----
    // Backs the deal `control` out of the host with the choices made.
    // True when the host accepted it. `markedForDeletion` is set when the
    // pre-cutover rules ask for the deal's deletion.
    bool BackOutDeal(const QString& control, const EntryActionServices::BackoutChoice& choice,
                     bool& markedForDeletion);
    // Gives the shown deal's plate, sticker, unsticker and salvage
    // certificate back to the stock through the inventory's one give-back
    // (EntryActionServices::releaseDealItems) and clears them in the snapshot.
    void ReleaseDealItems();
    void SetCorrectionMode(bool on);
    void CancelCorrection();

    // ---- state for the toolbar ----
    // Whether the print button drops down its menu for the shown deal.
    bool PrintDropDown() const;
    // Whether Reprint Temp Tag is offered for the shown deal.
    bool ReprintOffered() const;
    bool DmvFormsShown() const;
    // The Correction button is shown down.
    bool CorrectionDown() const;
    // Correction may run for the shown deal: the screen state's correction
    // rule for its status allows it, or a correction runs and may be ended.
    bool CorrectionOffered() const;
    // The Correction button is shown (the rule may hide it altogether).
    bool CorrectionShown() const;

signals:
    // The window closes itself (once the running handler has returned).
    void closeRequested();
    // The enabling, the Correction button's state or the list changed.
    void stateChanged();
    // The program moves the focus to a field.
    void focusRequested(FieldId id);

private:
    bool inventoryHeld() const;
    void releaseDealInventory();
    bool preCutover(const QString& control) const;
    QString regt(const QString& control, const QString& field) const;
    // Deletes the shown deal's row (the data module's delete rules run) in
    // one transaction; false after a refusal.
    bool deleteDealRow(const QString& control);
    void dropShownDeal();
    void reloadShownDeal();
    // The steps of BackOutDeal: the row marked as backed out (X) with the
    // reason; the send, true when the host accepted it (false also when
    // the deal is gone meanwhile); a refused backout's
    // row put back; a pre-cutover deal's stock and deletion mark; a
    // temporary tag's reissue fields cleared.
    void markBackout(const EntryActionServices::BackoutChoice& choice, const QString& type, bool pre);
    bool sendBackout(const QString& control);
    void putBackRefusedBackout(const QString& control, const QString& transType, const QString& status);
    void disposePreCutover(const QString& control, const EntryActionServices::BackoutChoice& choice,
                           const QString& type, bool& markedForDeletion);
    void clearTempTagReissue(const QString& control);
    void disposeInventory(int disposition, const QString& control, const QString& reasonCode);
    void afterDealChange();

    DealSession& session_;
    RegEntryController& controller_;
    TRegDataModule& dm_;
    EntryActionServices& services_;
    // The back-out's own cursor on the deals it backs out, each found by its
    // key: the host run and the stock's questions between its steps let the
    // windows move their deal cursor, never this one.
    RunDealCursor backout_;
    // The sticker and unsticker numbers held when the correction began.
    QString origSticker_;
    QString origUnsticker_;
};
