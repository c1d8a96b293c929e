/*
 * Runs the entry form's New, Remove, Delete, Print, Exit, Correction and forms commands on the
 * deal held by the session. A command that keeps the clerk's work saves the shown deal first and
 * stops when the save is refused, then changes the row, the inventory or the host, and finally
 * reloads the form from the row. Delete is the longest path: a sent deal is backed out through the
 * host, and only a status that reads as unsent afterwards leads on to deleting the row. The
 * session's snapshot, the stored Regt row and the form model hold the same deal side by side, so a
 * step that changes one has to bring the others along. Signals ask the window to move the focus,
 * refresh or close.
 */
#include "entry/model/actions/EntryActions.h"

#include "core/data/DealColumns.h"
#include "core/MainWindowServices.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TempTagColumns.h"
#include "core/forms/validation/TValGroup.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/fields/EntryHooks.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/InventoryChange.h"
#include "entry/model/rules/CodeSet.h"
#include "entry/model/rules/DealBackout.h"
#include "entry/model/rules/DealPredicates.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <initializer_list>

using F = FieldId;
using Choice = EntryActionServices::BackoutChoice;

namespace {

using CodeSet::in;

// Compares the whole type code, and decides both whether a reprint can be offered and whether
// Correction merely toggles a flag.
bool isTempTagType(const QString& type) { return in(type, {"X", "XI"}); }

// Clears the flag on construction and sets it again when the scope is left,
// also by an exception.
class EnableOnExit {
public:
    // The earlier state is not remembered: the control ends up enabled even if it was disabled
    // before the scope began.
    EnableOnExit(FieldModel& model, FieldId id) : model_(model), id_(id) { model_.setEnabled(id_, false); }
    ~EnableOnExit() { model_.setEnabled(id_, true); }
    EnableOnExit(const EnableOnExit&) = delete;
    EnableOnExit& operator=(const EnableOnExit&) = delete;

private:
    FieldModel& model_;
    FieldId id_;
};

} // namespace

EntryActions::EntryActions(DealSession& session, RegEntryController& controller, TRegDataModule& dataModule,
                           EntryActionServices& services, QObject* parent)
    : QObject(parent), session_(session), controller_(controller), dm_(dataModule), services_(services) {}

// The flag lives in the engine's screen context, not here, so the screen rules and these actions
// see one value.
bool EntryActions::tempTagCorrection() const { return session_.engine().context().tempTagCorrection; }
void EntryActions::setTempTagCorrection(bool on) { session_.engine().context().tempTagCorrection = on; }

// Reads one column of the stored row, so edits still in the form or the snapshot are not seen
// until they are saved. The column name goes into the SQL text because a name cannot be a bound
// value; pass only fixed column names, never input. The deal number is bound.
QString EntryActions::regt(const QString& control, const QString& field) const {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select %1 from Regt where Control = ?").arg(field), {control})
        .toString();
}

// Decided from four stored columns, of which a backout rewrites three: TransactionStatus when it
// is marked, Own1Sex and PlateIssueDate in disposePreCutover. Callers therefore take the answer
// before the backout starts and keep it.
bool EntryActions::preCutover(const QString& control) const {
    return DealPredicates::InventoryFromHost(regt(control, QStringLiteral("Own1Sex")), regt(control, QStringLiteral("PlateIssueDate")),
                             regt(control, QStringLiteral("TransactionStatus")).left(1),
                             regt(control, QStringLiteral("LienA1MiddleName")));
}

// A hook, when installed, replaces the snapshot test entirely; the two are not combined.
bool EntryActions::inventoryHeld() const {
    const EntryHooks& h = session_.hooks();
    if (h.inventoryHeld)
        return h.inventoryHeld();
    return InventoryChange::Held(session_.snapshot());
}

// With a hook installed the snapshot's item fields are the hook's business; without one
// ReleaseDealItems empties them.
void EntryActions::releaseDealInventory() {
    if (session_.hooks().releaseDealInventory)
        session_.hooks().releaseDealInventory();
    else
        ReleaseDealItems();
}

// Ends a delete that left the deal in the list: the screen state is applied before the status
// group is validated, and listeners are told last.
void EntryActions::afterDealChange() {
    session_.engine().ApplyDealStateToScreen();
    session_.groups().status()->Validate();
    emit stateChanged();
}

// Shows the row again as stored. skipSave has to be set first, or changing the deal would save the
// form's now outdated values over the row just written.
void EntryActions::reloadShownDeal() {
    session_.skipSave = true;
    session_.ControlComboChange();
}

// ---- New ------------------------------------------------------------------------------------

void EntryActions::actNewExecute() {
    DealSession& s = session_;
    FieldModel& m = s.model();
    controller_.documentLoadTag = 0;
    // Exit stays disabled while the dialog and the saves run; the guard below enables it again.
    m.setEnabled(F::ExitBtn, false);
    PreloadFailed = false;
    NewKeptTheClerkInTheBox = false;
    int result = 2;
    struct ExitAgain {
        EntryActions& a;
        ~ExitAgain() {
            // Runs on each way out of actNewExecute, early returns and exceptions included, so
            // Exit cannot stay disabled.
            a.session_.model().setEnabled(F::ExitBtn, true);
            emit a.stateChanged();
        }
    } exitAgain{*this};

    // A date the box being typed in cannot read keeps the clerk there (the
    // box would give back its old date as the focus leaves it).
    if (!s.list().isEmpty() && s.refuseUnkeptValue()) {
        NewKeptTheClerkInTheBox = true;
        return;
    }
    // The field being left runs its exit (a reservation among them) while
    // its deal is shown and before it is saved: what that exit tells the
    // clerk comes over this deal, never over the next one.
    if (!s.list().isEmpty() && m.enabled(F::ControlCombo))
        emit focusRequested(F::ControlCombo);
    // A refused save keeps the clerk on the deal, shown again as stored.
    if (!s.list().isEmpty() && s.saveShownDeal() == DealSession::SaveResult::Refused)
        return;
    const EntryActionServices::NewDeal made = services_.newRegistration();
    result = made.result;
    if (result == 1)
        PreloadFailed = made.preloadFailed;
    // The number is cut to eight characters before it serves as the key for the row lookup and the
    // list.
    const QString control = made.control.left(8);
    if (result == 1 || result == 5) {
        // A deal whose row cannot be found is treated like a cancelled dialog: with other deals in
        // the list the current one is shown again, with an empty list the form closes.
        if (!s.LocateDeal(control)) {
            result = 2;
        } else {
            const QString status = regt(control, QStringLiteral("TransactionStatus"));
            int index = s.list().indexOf(control);
            if (index < 0)
                index = s.list().insert(control, status.isEmpty() ? QChar(u'I') : status.at(0));
            // The deal shown until now was saved before the dialog opened, and the snapshot still
            // holds it while the index already points to the new deal. Saving again at this point
            // would be wrong, hence the flag before the index moves.
            s.skipSave = true;
            s.setCurrentIndex(index);
            s.RefreshListState();
        }
    }
    if (result == 2 && s.list().isEmpty()) {
        // The guard would enable Exit only after this function returns, which is too late for
        // whoever handles the close request during the emit.
        m.setEnabled(F::ExitBtn, true);
        emit closeRequested();
        return;
    }
    // Also reached after a cancel with deals in the list, which simply brings the current deal
    // back on its pages.
    s.ShowDealPages();
    s.pageHooks().call(DealHook::ShowFirstOpenPage);
    controller_.PageBtnClick(EntryPage::Owner);
    s.ControlComboChange();
    s.groups().status()->Validate();
    if (result == 1 || result == 5) {
        // The Owner page again where the deal shows it: a hidden page never
        // becomes the active one.
        controller_.ShowFirstVisiblePage();
        if (m.visible(F::OwnerSheet) && m.enabled(F::OwnerSheet))
            m.setActivePage(EntryPage::Owner);
    }
    // The deal New made is stored as the form shows it, with the defaults a
    // new deal takes: from its first picture on it shows what it holds.
    if (result == 1)
        s.StoreNewDeal();
}

// ---- Remove ---------------------------------------------------------------------------------

void EntryActions::actRemoveExecute() {
    // Takes the deal out of the list without deleting its row. Up to two saves are made: the first
    // stores the clerk's work, the second stores the emptied item fields and the changed status.
    DealSession& s = session_;
    if (s.currentIndex() < 0)
        return;
    DealSnapshot& snap = s.snapshot();
    // The clerk's work is saved before the inventory goes back: a save
    // refused then keeps the deal, shown again, with its items still held.
    const DealSession::SaveResult saved = s.saveShownDeal();
    if (saved == DealSession::SaveResult::Refused)
        return;
    // Copied before the status is changed below, so both tests look at the status as saved.
    const QString status = snap.TransactionStatus;
    // When the save reports neither Saved nor Refused, no inventory goes back and the status
    // stays, but the deal still leaves the list.
    if (saved == DealSession::SaveResult::Saved) {
        // Items go back only for the four unsent statuses. During a correction they stay, since
        // the deal is then being changed and not given up.
        if (in(status, {"I", "J", "N", "O"}) && inventoryHeld() && !controller_.inCorrection())
            releaseDealInventory();
        if (status == QLatin1String("N"))
            snap.TransactionStatus = QStringLiteral("I");
        else if (status == QLatin1String("O"))
            snap.TransactionStatus = QStringLiteral("J");
        // Writes the released items and the new status to the row. Without it the row would still
        // name items that are back in stock.
        if (s.saveShownDeal() == DealSession::SaveResult::Refused)
            return;
    }
    dropShownDeal();
}

void EntryActions::dropShownDeal() {
    // Touches the list and the form only; a caller that wants the row gone deletes it beforehand.
    // Needs a valid current index.
    DealSession& s = session_;
    s.list().removeAt(s.currentIndex());
    s.RefreshListState();
    if (s.list().isEmpty()) {
        // The index is cleared before the signals go out, so that listeners do not find it
        // pointing into an empty list.
        s.setCurrentIndex(-1);
        emit stateChanged();
        emit closeRequested();
        return;
    }
    // The deal that left was saved (or deleted) already.
    s.skipSave = true;
    // The first deal in the list becomes the shown one, whichever position the dropped deal had.
    s.setCurrentIndex(0);
    s.ControlComboChange();
    s.RefreshListState();
    emit stateChanged();
}

// ---- inventory given back -------------------------------------------------------------------

void EntryActions::ReleaseDealItems() {
    // Works on the snapshot, so it concerns the shown deal alone, and the row still names the
    // items until the deal is saved or deleted. The inventory is called first: if it throws, the
    // snapshot keeps its numbers and ids.
    DealSnapshot& s = session_.snapshot();
    services_.releaseDealItems(s.PlateId, s.StickerId, s.UnstickerId, s.SalvageCertId, s.Control);
    s.Plate = QString();
    s.PlateId = 0;
    s.Unsticker = QString();
    s.UnstickerId = 0;
    s.Sticker = QString();
    s.StickerId = 0;
    s.SalvageCertNumber = QString();
    s.SalvageCertId = 0;
}

// ---- Delete and the back-out ----------------------------------------------------------------

void EntryActions::actDeleteExecute() {
    // Two stages. A deal with status P, R or T is backed out through the host first. Then the
    // status is read again from the reloaded deal, and only I, J, N or O leads to deletion, so a
    // refused backout ends with the deal still there.
    DealSession& s = session_;
    if (s.currentIndex() < 0 || s.snapshot().Control.isEmpty())
        return;
    // Kept as copies, because the reload after the backout rewrites the snapshot they come from.
    const QString control = s.snapshot().Control;
    const QString status = s.snapshot().TransactionStatus;
    // Must be read before the backout, which rewrites the columns this answer depends on; the
    // deletion stage below relies on the same value.
    const bool pre = preCutover(control);
    Choice choice;
    // Disposition 3 takes the default branch of disposeInventory, which voids nothing by reason
    // code and leaves plate and sticker in the deal.
    choice.disposition = 3;
    bool questionAnswered = false;
    bool marked = false;

    if (in(status, {"P", "R", "T"})) {
        const QString type = regt(control, QStringLiteral("PlateTagCode"));
        const QString linked = regt(control, QStringLiteral("Lease1Character")).trimmed();
        switch (DealBackout::DialogOf(type, linked, pre)) {
        // No dialog does not mean no backout: the deal is sent with an empty reason and
        // disposition 3.
        case DealBackout::Dialog::None:
            break;
        case DealBackout::Dialog::BackoutWithoutDisposition:
            choice = services_.registrationBackout(false, pre);
            if (!choice.ok)
                return;
            // The dialog's answer replaced the whole choice, so the disposition is set again here.
            choice.disposition = 3;
            break;
        case DealBackout::Dialog::SalvageCertificate:
            if (!services_.salvageCertificateBackout())
                return;
            // Disposition 2 is the branch of disposeInventory that also handles the certificate.
            choice.disposition = 2;
            break;
        case DealBackout::Dialog::PreCutoverQuestion:
            // The answer is carried as a reason code: Yes gives Y, No gives X. Neither answer
            // cancels the backout.
            choice.reasonCode = plat::ui().ask(DealBackout::PreCutoverQuestionText(), plat::MsgIcon::Confirmation,
                                               plat::BtnYes | plat::BtnNo, plat::BtnYes) == plat::BtnYes
                                    ? QStringLiteral("Y")
                                    : QStringLiteral("X");
            questionAnswered = true;
            break;
        case DealBackout::Dialog::BackoutWithDisposition:
            choice = services_.registrationBackout(true, pre);
            if (!choice.ok)
                return;
            break;
        }

        // Busy lasts until the end of this block, so the reload is covered too; the guard ends it
        // on an exception as well.
        plat::ui().setBusy(true);
        struct Idle {
            ~Idle() { plat::ui().setBusy(false); }
        } idle;
        if (linked.isEmpty()) {
            BackOutDeal(control, choice, marked);
        } else if (type != QLatin1String("AF")) {
            // A base deal with its admin-flags deal: the base first, then the
            // flags deal when it was sent too.
            if (BackOutDeal(control, choice, marked)
                && in(regt(linked, QStringLiteral("TransactionStatus")).left(1), {"P", "R", "T"})) {
                // Whether the linked deal was marked for deletion is dropped on purpose of the
                // flag: `marked` speaks only for the shown deal, the one deleted below.
                bool ignored = false;
                BackOutDeal(linked, choice, ignored);
            }
        } else {
            // The admin-flags deal of a base deal: the base goes first; the
            // flags deal is not backed out while its base stays on the host.
            bool baseOut = true;
            // A base that is not P, R or T needs no backout; baseOut then stays true and the flags
            // deal goes ahead alone.
            if (in(regt(linked, QStringLiteral("TransactionStatus")).left(1), {"P", "R", "T"})) {
                bool ignored = false;
                baseOut = BackOutDeal(linked, choice, ignored);
            }
            if (baseOut)
                BackOutDeal(control, choice, marked);
        }
        // Needed after a refusal as well as after success, since the backout wrote to the row
        // behind the form. The status tested next comes from this reload.
        reloadShownDeal();
        controller_.ShowMessages();
    }

    const QString now = s.snapshot().TransactionStatus;
    if (in(now, {"I", "J", "N", "O"})) {
        if (!pre) {
            // The default button is No, so pressing Enter at once deletes nothing.
            if (plat::ui().ask(QString::fromLatin1(DealBackout::DeleteQuestion), plat::MsgIcon::Confirmation,
                               plat::BtnYes | plat::BtnNo, plat::BtnNo)
                == plat::BtnYes) {
                if (deleteDealRow(control)) {
                    dropShownDeal();
                    return;
                }
            }
        } else {
            // A pre-cutover deal is deleted without the question above, and only when the backout
            // in this same run marked it. One that was already unsent on entry has `marked` false
            // and keeps its row.
            bool gone = false;
            if (marked)
                gone = deleteDealRow(control);
            const QString text = DealBackout::PreCutoverDeletedText(choice.reasonCode, questionAnswered);
            if (!text.isEmpty())
                plat::ui().showMessage(text);
            if (choice.reasonCode == QLatin1String("Y") && !gone)
                s.model().setStorage(F::dePlateIssueDate, s.snapshot().PlateIssueDate);
            if (gone) {
                dropShownDeal();
                return;
            }
        }
    }
    afterDealChange();
}

// Call it for the shown deal only, because ReleaseDealItems gives back what the snapshot holds,
// whatever number is passed. False means the row was kept and the clerk has been told.
bool EntryActions::deleteDealRow(const QString& control) {
    DealSession& s = session_;
    // The linked admin-flags deal goes with the deal, unless it was sent:
    // then nothing is deleted and no inventory is given back.
    if (const QString kept = dm_.AdminFlagsKeepDeal(regt(control, QStringLiteral("Lease1Character")));
        !kept.isEmpty()) {
        plat::ui().showMessage(kept, plat::MsgIcon::Error);
        return false;
    }
    // The give-back and the deletion belong together: leaving before the commit must not return
    // items to stock while the deal still names them.
    db::Transaction tx(ShownDeal::Table(dm_).database());
    try {
        ReleaseDealItems();
        // And whatever else is reserved for this deal number (an edit of
        // another station that never reached the row).
        if (s.hooks().giveBackOrphans)
            s.hooks().giveBackOrphans(control, {});
        if (!ShownDeal::Detail(dm_).active())
            ShownDeal::Detail(dm_).open();
        // A row that is already gone is no failure; the give-back is still committed and the
        // result is true.
        if (s.LocateDeal(control))
            ShownDeal::Table(dm_).deleteRecord();
        tx.commit();
    } catch (const db::Abort&) {
        // The data module refused (its message was shown); everything stays.
        reloadShownDeal();
        // ReleaseDealItems had already emptied the snapshot's items, so the reload above is what
        // brings them back on the form. Errors other than Abort go on to the caller.
        return false;
    }
    return true;
}

// Marks the row, sends it, then either puts the row back or stores the outcome and settles the
// inventory. True only when the host accepted. It also runs for a linked deal that is not on the
// screen, so the snapshot and form are changed only where the number matches.
bool EntryActions::BackOutDeal(const QString& control, const Choice& choice, bool& markedForDeletion) {
    DealSession& s = session_;
    db::Table& t = backout_.Deal();
    if (!backout_.Find(control))
        return false;
    // Read before markBackout overwrites the row: TransType and TransactionStatus are needed to
    // undo a refused backout, Section9 for outcomes that restore it, and the pre-cutover answer
    // depends on the status.
    const QString type = t[QStringLiteral("PlateTagCode")].asString();
    const QString section9 = t[QStringLiteral("Section9")].asString();
    const QString transType = t[QStringLiteral("TransType")].asString();
    const QString status = t[QStringLiteral("TransactionStatus")].asString();
    const bool pre = preCutover(control);

    markBackout(choice, type, pre);
    // An accepted backout leaves the deal's row current.
    if (!sendBackout(control)) {
        // With the row gone there is nothing to restore, and no failure message is shown either.
        if (backout_.Find(control))
            putBackRefusedBackout(control, transType, status);
        return false;
    }

    // Accepted: the deal's new state first, so it matches the host whatever follows.
    const DealBackout::Outcome o = DealBackout::OutcomeOf(type, status, pre);
    // The outcome follows from the status before the mark; the row itself holds X or the host's
    // answer by now.
    t.edit();
    t[QStringLiteral("TransType")].setAsString(o.transType);
    t[QStringLiteral("TransactionStatus")].setAsString(o.status);
    if (o.restoreSection9)
        t[QStringLiteral("Section9")].setAsString(section9);
    t.post();
    // Keeps the snapshot in step with the row for the shown deal; a linked deal leaves it
    // untouched.
    if (control == s.snapshot().Control.str()) {
        s.snapshot().TransType = o.transType;
        s.snapshot().TransactionStatus = o.status;
        s.snapshot().setTransTypeKind(o.transType);
    }
    if (DealBackout::OtherType(type) && pre)
        disposePreCutover(control, choice, type, markedForDeletion);
    // False is passed in place of `pre`, so this clearing depends on the type alone, unlike the
    // choice of the reason column in markBackout.
    if (DealBackout::ReasonInRetiredCode(type, false))
        clearTempTagReissue(control);
    if (o.inventoryHandled) {
        disposeInventory(choice.disposition, control, choice.reasonCode);
        if (control == s.snapshot().Control.str() && s.hooks().showIssuedInventory)
            s.hooks().showIssuedInventory();
    }

    // The helpers above position and edit the same shared table, so the row is looked up anew
    // before the last edit.
    backout_.Find(control);
    t.edit();
    t[QStringLiteral("TitleNum")].clear();
    if (!pre)
        t[QStringLiteral("VehTransmissionType")].setAsString(QStringLiteral("Y"));
    t.post();
    const int i = s.list().indexOf(control);
    // Takes the first letter of the outcome's status, which therefore must not be empty.
    if (i >= 0)
        s.list().setStatus(i, o.status.at(0));
    s.RefreshListState();
    return true;
}

// The deal row is what carries the request to the host, so it must be posted before sendBackout.
// Expects the backout table to stand on the deal already.
void EntryActions::markBackout(const Choice& choice, const QString& type, bool pre) {
    db::Table& t = backout_.Deal();
    t.edit();
    t[QStringLiteral("TransType")].setAsString(DealBackout::BackoutTransType(choice.disposition));
    t[QStringLiteral("TransactionStatus")].setAsString(QStringLiteral("X"));
    // The reason goes into one of two columns, depending on type and cutover; the cleanup after an
    // accepted backout empties them again in clearTempTagReissue or disposeInventory.
    t[DealBackout::ReasonInRetiredCode(type, pre) ? QStringLiteral("RetiredCode") : QStringLiteral("TradeCond")]
        .setAsString(choice.reasonCode);
    t[QStringLiteral("LeaseMailAddress")].setAsString(choice.reasonText);
    t.post();
}

bool EntryActions::sendBackout(const QString& control) {
    // The host's answer writes the deal's message lines anew.
    controller_.ClearMessages();
    // Switched off again after the try block; since both handlers swallow the exception, that line
    // is reached on failure too.
    controller_.setHostBusy(true);
    bool sent = false;
    bool threw = false;
    try {
        // transmit takes its list by non-const reference, hence a named list for the single deal.
        QStringList controls{control};
        sent = services_.transmit(controls);
    } catch (const std::exception& e) {
        threw = true;
        MainWindow().LogError(
            QStringLiteral("Backout of %1 failed: %2").arg(control, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        threw = true;
        MainWindow().LogError(QStringLiteral("Backout of %1 failed: unknown error").arg(control));
    }
    controller_.setHostBusy(false);
    // Looked up again because the run may have changed the row; the verdict below needs the host's
    // answer, not the values from before sending.
    if (!backout_.Find(control))
        return false; // the deal is gone: nothing to put back
    // A true result from transmit says only that the session opened. Acceptance is judged from the
    // status and second message line in the row, together with the station type and whether
    // anything was thrown.
    const db::Table& t = backout_.Deal();
    return DealBackout::Succeeded(sent, threw, t[QStringLiteral("TransStat")].asString(),
                                  session_.engine().context().settings.stationType, t[QStringLiteral("Msg2")].asString());
}

void EntryActions::putBackRefusedBackout(const QString& control, const QString& transType, const QString& status) {
    DealSession& s = session_;
    db::Table& t = backout_.Deal();
    // Ends the busy state before the message box; the guard in actDeleteExecute would do so only
    // after the clerk had answered it.
    plat::ui().setBusy(false);
    t.edit();
    // Takes back the X set by markBackout. Left in place, X would fit neither of the status lists
    // in actDeleteExecute, and the deal could not be backed out again.
    t[QStringLiteral("TransType")].setAsString(transType);
    t[QStringLiteral("TransactionStatus")].setAsString(status);
    t.post();
    // Columns count from 1 and the array from 0: i = 0 reads Msg1, i = 9 reads Msg10. The copy is
    // made before ShowMessages is called.
    if (control == s.snapshot().Control.str())
        for (int i = 0; i < 10; ++i)
            s.snapshot().Msg[size_t(i)] = t[QStringLiteral("Msg%1").arg(i + 1)].asString();
    plat::ui().showMessage(QString::fromLatin1(DealBackout::FailedText), plat::MsgIcon::Error);
    controller_.ShowMessages();
}

void EntryActions::disposePreCutover(const QString& control, const Choice& choice, const QString& type,
                                     bool& markedForDeletion) {
    db::Table& t = backout_.Deal();
    t.edit();
    // Both columns are inputs of preCutover, so a later call for this deal may answer differently.
    t[QStringLiteral("Own1Sex")].setAsString(QStringLiteral("1"));
    t[QStringLiteral("PlateIssueDate")].setAsString(plat::clock().today().toString(QStringLiteral("yyyyMMdd")));
    t.post();
    // Only noted here: the row is still needed for the rest of the backout, and actDeleteExecute
    // deletes it after the reload.
    if (DealBackout::MarksForDeletion(type, choice.reasonCode))
        markedForDeletion = true;
    if (type != QLatin1String("N"))
        return;
    const QDateTime when = plat::clock().now();
    // A local copy, since the inventory call takes the id by reference. An empty or unreadable
    // column gives 0.
    int plateId = t[QStringLiteral("PlateId")].asString().toInt();
    const QString plate = t[QStringLiteral("Plate")].asString();
    const QString plateType =
        db::Database::dbCompany()
            .scalar(QStringLiteral("select PlateType from Regt2 where Control = ?"), {control})
            .toString();
    // Y sets the plate to V. Z sets the plate to A and both stickers to R. With another code, such
    // as the X for a No, the inventory is left as it is.
    if (choice.reasonCode == QLatin1String("Y")) {
        services_.setItemStatusQuiet(u'V', plateId, plate, plateType, QStringLiteral("PRE"), control, when);
    } else if (choice.reasonCode == QLatin1String("Z")) {
        int stickerId = t[QStringLiteral("StickerId")].asString().toInt();
        int unstickerId = t[QStringLiteral("UnstickerId")].asString().toInt();
        services_.setItemStatusQuiet(u'A', plateId, plate, plateType, QStringLiteral("PRE"), control, when);
        services_.setItemStatusQuiet(u'R', stickerId, QString(), QString(), QString(), control, when);
        services_.setItemStatusQuiet(u'R', unstickerId, QString(), QString(), choice.reasonCode, control, when);
    }
}

void EntryActions::clearTempTagReissue(const QString& control) {
    DealSession& s = session_;
    db::Table& t = backout_.Deal();
    // Looked up again because disposePreCutover may have run in between on the same table.
    backout_.Find(control);
    t.edit();
    // RetiredCode may hold the reason markBackout wrote for the host, no longer needed after
    // acceptance. Lease2Sex is the reprint count; empty is read as 0, so counting starts over.
    for (const char* f : {"Plate", TempTagColumns::CurrentStatus, "LeaseCheck", "RetiredCode", "Lease2Sex",
                          TempTagColumns::PoliceReport, TempTagColumns::PoliceJurisdiction})
        t[QString::fromLatin1(f)].clear();
    t.post();
    // The form is cleared along with the row, but not when the deal backed out is a linked one.
    if (control == s.snapshot().Control.str()) {
        for (F id : {F::ed60dayTempTag, F::mcb60dayCurrentStatus, F::mcb60dayNewStatus, F::mcb60dayReasonCode,
                     F::ed60dayNumberOfReprints, F::ed60dayPoliceReportNumber, F::ed60dayPoliceJurisdiction})
            s.model().clear(id);
        // The tag is backed out: a correction of it begun ends with it (else
        // Transmit would send the unfinished deal as a correction).
        if (tempTagCorrection()) {
            setTempTagCorrection(false);
            emit stateChanged();
        }
    }
}

// Settles the items by disposition. 1 sets plate and sticker to A; 2 sets them, and the
// certificate, to R with the reason; other values set plate and sticker to V and keep them in the
// deal. The removed sticker goes to R in all three.
void EntryActions::disposeInventory(int disposition, const QString& control, const QString& reasonCode) {
    DealSession& s = session_;
    db::Table& t = backout_.Deal();
    backout_.Find(control);
    const QString type = t[QStringLiteral("PlateTagCode")].asString();
    int plateId = t[QStringLiteral("PlateId")].asString().toInt();
    const QString plate = t[QStringLiteral("Plate")].asString();
    int stickerId = t[QStringLiteral("StickerId")].asString().toInt();
    int unstickerId = t[QStringLiteral("UnstickerId")].asString().toInt();
    // The certificate's id is kept as text in TradeTitle; blank or non-numeric text gives 0, which
    // means no certificate.
    int certId = t[QStringLiteral("TradeTitle")].asString().trimmed().toInt();
    const QString plateType =
        db::Database::dbCompany()
            .scalar(QStringLiteral("select PlateType from Regt2 where Control = ?"), {control})
            .toString();
    const QDateTime when = plat::clock().now();
    // A plate may be known by its number alone: id 0 with a plate number still counts, while the
    // stickers need an id above 0.
    const bool hasPlate = plateId > 0 || !plate.trimmed().isEmpty();

    // Each item is written to the deal as soon as the inventory took it, so
    // a failing call leaves the items not yet handled in the deal.
    const auto clear = [&](std::initializer_list<const char*> fields) {
        // Positions the row anew for each write, as an inventory call has run since the last one.
        backout_.Find(control);
        t.edit();
        for (const char* f : fields)
            t[QString::fromLatin1(f)].clear();
        t.post();
    };
    const QStringList plateFields{"PlateId", "Plate", "PlateReserved", "PlateIssueDate"};
    const auto clearPlate = [&] {
        backout_.Find(control);
        t.edit();
        for (const QString& f : plateFields)
            t[f].clear();
        // For type ST the expiry date stays, while the other plate columns are emptied.
        if (type != QLatin1String("ST"))
            t[QStringLiteral("PlateExpDate")].clear();
        // Uses the type read at the start, so the tests here and below agree although the column
        // is emptied in between.
        if (!DealBackout::KeepsDealType(type))
            t[QStringLiteral("PlateTagCode")].clear();
        t.post();
        // The emptied type must vanish from the snapshot and the form too, or they would go on
        // showing a type the row no longer has.
        if (!DealBackout::KeepsDealType(type) && control == s.snapshot().Control.str()) {
            s.snapshot().PlateTagCode = QString();
            s.model().clear(F::mcbPlateTagCode);
        }
    };

    switch (disposition) {
    case 1:
        if (hasPlate)
            services_.setItemStatusQuiet(u'A', plateId, plate, plateType, QString(), control, when);
        clearPlate();
        if (stickerId > 0)
            services_.setItemStatusQuiet(u'A', stickerId, QString(), QString(), QString(), control, when);
        clear({"StickerId", DealColumns::Sticker});
        if (unstickerId > 0)
            services_.setItemStatusQuiet(u'R', unstickerId, QString(), QString(), reasonCode, control, when);
        clear({"UnstickerId", "Unsticker"});
        break;
    case 2:
        if (hasPlate)
            services_.setItemStatusQuiet(u'R', plateId, plate, plateType, reasonCode, control, when);
        // Runs only after the inventory call returned. If that call throws, the plate stays named
        // in the deal.
        clearPlate();
        if (stickerId > 0)
            services_.setItemStatusQuiet(u'R', stickerId, QString(), QString(), reasonCode, control, when);
        clear({"StickerId", DealColumns::Sticker});
        if (unstickerId > 0)
            services_.setItemStatusQuiet(u'R', unstickerId, QString(), QString(), reasonCode, control, when);
        clear({"UnstickerId", "Unsticker"});
        if (certId > 0)
            services_.setItemStatusQuiet(u'R', certId, QString(), QString(), reasonCode, control, when);
        clear({"TitleNum", "TradeTitle"});
        break;
    default:
        if (hasPlate)
            services_.setItemStatusQuiet(u'V', plateId, plate, plateType, QString(), control, when);
        if (stickerId > 0)
            services_.setItemStatusQuiet(u'V', stickerId, QString(), QString(), QString(), control, when);
        if (unstickerId > 0)
            services_.setItemStatusQuiet(u'R', unstickerId, QString(), QString(), reasonCode, control, when);
        backout_.Find(control);
        t.edit();
        // The inventory calls take the ids by reference and can change them, so the values after
        // the calls are stored. An item the deal does not have is stored as 0.
        t[QStringLiteral("PlateId")].setAsString(QString::number(plateId));
        t[QStringLiteral("StickerId")].setAsString(QString::number(stickerId));
        t.post();
        break;
    }
    // Left until the items are done: TradeCond may hold the reason sent to the host, which is
    // passed on here as a parameter and so is not lost.
    clear({"TradeCond", "EFTAmount", "TitleFee", "RegFee", "LienFee", "TransferFee", "LocalTax", "EFTDate",
           "DMVDate"});
}

// ---- Print ----------------------------------------------------------------------------------

bool EntryActions::PrintDropDown() const {
    // An installed hook decides alone; the stored columns below are then not read.
    if (session_.hooks().printDropDown)
        return session_.hooks().printDropDown();
    const QString control = session_.currentControl();
    if (control.isEmpty())
        return false;
    bool number = false;
    // An empty or non-numeric count is taken as 0, so a tag never reprinted qualifies.
    int reprints = regt(control, QStringLiteral("Lease2Sex")).trimmed().toInt(&number);
    if (!number)
        reprints = 0;
    // Only a sent tag in status T qualifies. With 4 reprints one more is offered, with 5 none, the
    // same limit as the test for more than 4 in actPrintExecute.
    return isTempTagType(regt(control, QStringLiteral("PlateTagCode")))
           && regt(control, QStringLiteral("TransactionStatus")).startsWith(u'T') && reprints < 5
           && regt(control, QString::fromLatin1(TempTagColumns::CurrentStatus)) != QLatin1String("5");
}

bool EntryActions::ReprintOffered() const {
    // A filled LienA1MiddleName sends the reprint through the host, so such a deal is offered only
    // when the hook for that is installed; with the column empty the tag prints locally.
    const QString control = session_.currentControl();
    // Only a tag the drop-down offers: not one reported stolen, nor one
    // reprinted five times.
    return !control.isEmpty() && PrintDropDown()
           && (session_.hooks().reprintThroughHost
               || regt(control, QStringLiteral("LienA1MiddleName")).trimmed().isEmpty());
}

void EntryActions::actPrintExecute(PrintSender sender) {
    DealSession& s = session_;
    // Declared first so that the button comes back on each of the early returns below.
    const EnableOnExit printBtn(s.model(), F::PrintBtn);
    const QString control = s.currentControl();
    if (control.isEmpty())
        return;
    // A deal not saved (gone, or refused and shown again) is not printed.
    if (!s.skipSave && sender != PrintSender::EstimateFees && !s.SaveCurrentDeal())
        return;
    // Read after the save, from the row: a status text beginning with 0 counts as accepted, so an
    // empty one does not.
    const bool accepted = regt(control, QStringLiteral("TransStat")).startsWith(u'0');

    if (sender == PrintSender::ReprintTempTag) {
        bool number = false;
        int reprints = regt(control, QStringLiteral("Lease2Sex")).trimmed().toInt(&number);
        if (!number)
            reprints = 0;
        // Tested again although PrintDropDown has the same limit, because this action can be
        // called without asking it first.
        if (reprints > 4) {
            plat::ui().showMessage(QStringLiteral("Maximum number of reprints has been exceeded"),
                                   plat::MsgIcon::Error);
            return;
        }
        if (regt(control, QString::fromLatin1(TempTagColumns::CurrentStatus)).trimmed() == QLatin1String("5")) {
            plat::ui().showMessage(QStringLiteral("This temporary tag was reported stolen and cannot be reprinted."),
                                   plat::MsgIcon::Error);
            return;
        }
        // Switched on before the hook is called, so the host run already finds the correction mode
        // set.
        setTempTagCorrection(true);
        if (!regt(control, QStringLiteral("LienA1MiddleName")).trimmed().isEmpty()) {
            // Through the host; the mode stays on until that run ends it.
            if (s.hooks().reprintThroughHost && s.hooks().reprintThroughHost(control))
                return;
            // The hook is missing or declined: the mode is taken back and nothing is printed
            // locally in its place.
            setTempTagCorrection(false);
            return;
        }
        // Vehicle class D prints with kind 28, the others with 27. The class comes from the form,
        // not from the row.
        const int kind = s.model().code(F::mcbVehicleClass) == QLatin1String("D") ? 28 : 27;
        setTempTagCorrection(false);
        if (accepted)
            services_.printDeal(control, kind, 0);
        return;
    }
    // The full transaction report; nothing for a deal the host has not accepted.
    if (accepted)
        services_.printDeal(control, 0, sender == PrintSender::EstimateFees ? 0 : 1);
}

// True tells the caller to open the drop-down, with nothing printed yet; false means the print has
// already been carried out.
bool EntryActions::actOptionPrintExecute() {
    if (PrintDropDown())
        return true;
    actPrintExecute(PrintSender::Form);
    return false;
}

// ---- Exit -----------------------------------------------------------------------------------

void EntryActions::actExitExecute() {
    // Exit leaves the box being typed in: a date it cannot read keeps the
    // clerk in it, as typed, and the window open.
    if (session_.refuseUnkeptValue())
        return;
    if (session_.model().enabled(F::ControlCombo)) {
        const EntryHooks& h = session_.hooks();
        // Counted before the focus moves, because leaving the box can trigger a reservation. The
        // hook below gets the earlier count and can tell whether one was tried just now.
        const int tried = h.reservationsTried ? h.reservationsTried() : 0;
        emit focusRequested(F::ControlCombo);
        // The field left has run its exit (a reservation among them): a deal
        // that cannot take the sticker its period asks for stays.
        if (h.keepOpenForMissingSticker && h.keepOpenForMissingSticker(tried))
            return;
        // The combo is disabled during a correction, so that case takes the branch below. Disabled
        // without a correction, Exit does nothing.
        emit closeRequested();
    } else if (controller_.inCorrection()) {
        // The close query refuses while the correction runs.
        emit closeRequested();
    }
}

// ---- Correction -----------------------------------------------------------------------------

bool EntryActions::CorrectionDown() const { return controller_.inCorrection() || tempTagCorrection(); }

bool EntryActions::CorrectionOffered() const {
    if (session_.currentIndex() < 0 || session_.snapshot().Control.isEmpty())
        return false;
    // A running correction is offered whatever the button's state, since the same action also ends
    // it.
    return CorrectionDown() || session_.model().enabled(F::CorrectionBtn);
}

bool EntryActions::CorrectionShown() const { return CorrectionDown() || session_.model().visible(F::CorrectionBtn); }

void EntryActions::SetCorrectionMode(bool on) {
    controller_.setInCorrection(on);
    if (!on) {
        // Empties the stored copy, so CancelCorrection must have restored the row from it before
        // the mode is switched off.
        dm_.EmptyCorrection();
        session_.hooks().correctionSwapMark = false;
    }
    FieldModel& m = session_.model();
    // Keeps the clerk on this deal while the correction runs. Switching off enables all five
    // without regard to their earlier state.
    for (F id : {F::NewBtn, F::RemoveBtn, F::DeleteBtn, F::ExitBtn, F::ControlCombo})
        m.setEnabled(id, !on);
    emit stateChanged();
}

// Needs the correction copy and the original sticker ids recorded when the correction began; the
// caller switches the mode off afterwards.
void EntryActions::CancelCorrection() {
    DealSession& s = session_;
    DealSnapshot& snap = s.snapshot();
    const ScreenContext& ctx = s.engine().context();
    // Stickers chosen during the correction go back to stock.
    const int stickerBack = snap.StickerId != ctx.origStickerId ? snap.StickerId : 0;
    const int unstickerBack = snap.UnstickerId != ctx.origUnstickerId ? snap.UnstickerId : 0;
    services_.releaseDealItems(0, stickerBack, unstickerBack, 0, snap.Control);
    s.hooks().correctionSwapMark = false;
    if (s.LocateDeal(snap.Control))
        dm_.RestoreFromCorrection();
    // Saved before the reload, which fills the same snapshot from the restored row. The text
    // "Unassigned" would be lost there and is put back afterwards.
    const QString unsticker = snap.Unsticker;
    reloadShownDeal();
    if (unsticker == QLatin1String("Unassigned"))
        snap.Unsticker = unsticker;
    if (s.hooks().showIssuedInventory)
        s.hooks().showIssuedInventory();
}

void EntryActions::actCorrectionExecute() {
    DealSession& s = session_;
    DealSnapshot& snap = s.snapshot();
    // Only a deal the correction rule allows for its status becomes a
    // correction, whatever key or click asked for it.
    if (!CorrectionOffered())
        return;
    FieldModel& m = s.model();
    // Temporary tags only toggle the flag: on preselects new status 8, off removes the selection.
    // No copy is made, so nothing has to be restored.
    if (isTempTagType(snap.PlateTagCode)) {
        const bool on = !tempTagCorrection();
        setTempTagCorrection(on);
        if (on)
            m.selectCode(F::mcb60dayNewStatus, QStringLiteral("8"));
        else
            m.setIndex(F::mcb60dayNewStatus, -1);
    } else if (controller_.inCorrection()) {
        // This order matters: restoring uses the copy that switching the mode off empties.
        CancelCorrection();
        SetCorrectionMode(false);
    } else {
        // The correction starts from the deal as the clerk sees it, saved;
        // a deal not saved (gone, or refused and shown again) stays as it is.
        if (!s.SaveLoadersDirectly())
            return;
        SetCorrectionMode(true);
        ScreenContext& ctx = s.engine().context();
        // Recorded before the clerk can pick other stickers; CancelCorrection compares against
        // these ids to know what to give back.
        ctx.origStickerId = snap.StickerId;
        ctx.origUnstickerId = snap.UnstickerId;
        origSticker_ = snap.Sticker;
        origUnsticker_ = snap.Unsticker;
        if (s.LocateDeal(snap.Control))
            dm_.BeginCorrection();
        s.hooks().correctionSwapMark = false;
    }
    emit stateChanged();
    // Skipped while a temporary tag correction is on, because the reload would overwrite the
    // status just preselected. Switching it off does reload.
    if (!tempTagCorrection())
        reloadShownDeal();
    s.groups().status()->Validate();
    s.engine().ApplyDealStateToScreen();
    s.engine().UpdateLesseePage();
    if (controller_.inCorrection())
        m.setEnabled(F::DeleteBtn, false); // the reload and the screen state enabled it

    switch (m.activePage()) {
    case EntryPage::Owner:
        emit focusRequested(F::mcbOwnType);
        break;
    case EntryPage::Lessee:
        // The lessee page is left when the deal shown after the reload is not a lease.
        if (!s.engine().IsLeaseDeal())
            m.setActivePage(EntryPage::Owner);
        break;
    case EntryPage::Vehicle:
        // The delivery date gets the focus when it can be edited, otherwise the vehicle type; with
        // both disabled the focus stays where it is.
        for (F id : {F::deDeliveryDate, F::mcbVehType})
            if (m.effectivelyEnabled(id)) {
                emit focusRequested(id);
                break;
            }
        break;
    case EntryPage::TagSticker:
        emit focusRequested(F::cbCorrectionInv);
        break;
    case EntryPage::Renewal:
        emit focusRequested(F::cbRenCorrectionInv);
        break;
    default:
        break;
    }
    // Sent a second time because the reload, the screen state and the page change all came after
    // the first signal.
    emit stateChanged();
}

// ---- DMV Forms ------------------------------------------------------------------------------

bool EntryActions::DmvFormsShown() const { return services_.stateFormsInstalled(); }

void EntryActions::actDMVFormsExecute() {
    DealSession& s = session_;
    // The forms are printed by deal number from the tables, so the clerk's edits must be stored
    // first; a refused save prints nothing. With an empty list there is nothing to save.
    if (!s.list().isEmpty() && !s.SaveLoadersDirectly())
        return;
    services_.printForms(QStringLiteral("Company.db"), QStringLiteral("Regt.db"), 1, s.currentControl());
}
