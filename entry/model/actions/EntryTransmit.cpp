/*
 * Decides whether the shown deal or the ready deals of the edit list may go to the host, sends
 * them, and brings deal, list and window back in step afterwards. actTransmitExecute runs the
 * checks, then dispatch chooses a temporary-tag correction, a single send or a send of the list.
 * Both sends lock the window, save, hand control numbers to runTransmit and end in commonTail,
 * which unlocks it. One cursor, deals_, is shared throughout: row() reads whichever deal
 * findDeal() reached last, so each read depends on the find before it. Accepted deals that need an
 * address follow-up are collected after a run and sent later by SendFollowUp.
 */
#include "entry/model/actions/EntryTransmit.h"

#include "core/MainWindowServices.h"
#include "core/config/ErrorText.h"
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "core/data/TRecUtils.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TRegRecord.h"
#include "core/data/TempTagColumns.h"
#include "core/data/TempTagExpiry.h"
#include "core/forms/validation/TValGroup.h"
#include "core/forms/validation/TValMasterGroup.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/fields/ControlCaption.h"
#include "entry/model/pages/DealSession.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <algorithm>

using F = FieldId;

namespace {

// Pending deals issued before this day were migrated from the old host and
// cannot be transmitted (temporary tags excepted).
const QDate NewSystemStart(2020, 6, 16);

// Compares whole values with regard to case, so "XI" matches only where "XI" itself is listed, not
// through "X".
bool oneOf(const QString& value, std::initializer_list<const char*> values) {
    for (const char* v : values)
        if (value == QLatin1String(v))
            return true;
    return false;
}

// The null test keeps a deal without a status letter out of each set of letters; case counts here
// too.
bool letterIn(QChar letter, const char* letters) {
    return !letter.isNull() && QLatin1String(letters).contains(letter);
}

} // namespace

EntryTransmit::EntryTransmit(DealSession& session, RegEntryController& controller, TRegDataModule& dataModule,
                             QObject* parent)
    : QObject(parent), session_(session), controller_(controller), dm_(dataModule) {
    // The hook answers true once ReprintThroughHost returns, even when a check stopped the send;
    // only an exception gets past it.
    session_.hooks().reprintThroughHost = [this](const QString&) {
        ReprintThroughHost();
        return true;
    };
    // The missing fields named stay only while they are the shown deal's.
    connect(&session_, &DealSession::statusChanged, this, [this] {
        // An empty namedFor_ means the status line holds no missing fields of ours, so a text
        // shown by others is left alone.
        if (namedFor_.isEmpty())
            return;
        // The names go as soon as another deal is shown or the shown one has become valid.
        if (session_.currentControl() != namedFor_ || session_.groups().status()->Valid()) {
            namedFor_.clear();
            plat::ui().showStatus(QString());
        }
    });
}

bool EntryTransmit::tempTagCorrection() const { return session_.engine().context().tempTagCorrection; }
int EntryTransmit::stationType() const { return session_.engine().context().settings.stationType; }

// Reads the row the shared cursor stands on. Call findDeal first and copy out what is needed
// before the next find moves the cursor.
QString EntryTransmit::row(const QString& field) const { return deals_.Deal()[field].asString(); }

bool EntryTransmit::findDeal(const QString& control) { return deals_.Find(control); }

// Refuses only when all the conditions meet: station type 1, tag X or XI, new status code 2, and
// no setting that permits the extension. A null Settings counts as not permitting. With station
// type 2 the answer is true whatever the tag.
bool EntryTransmit::TempTagExtensionAllowed() const {
    const QString type = session_.snapshot().PlateTagCode.str();
    return !(stationType() == 1 && oneOf(type, {"X", "XI"}) && session_.model().code(F::mcb60dayNewStatus) == "2"
             && !(Settings && Settings->TempTagExtension()));
}

// A deal that is not in the edit list has index -1 and counts as not ready.
bool EntryTransmit::shownDealReady() const {
    const DealEditList& list = session_.list();
    const int at = list.indexOf(session_.snapshot().Control.str());
    return at >= 0 && list.checkMark(at, stationType());
}

// -1 is a marker, not a count: it sends dispatch to the temporary-tag route without looking at how
// many deals of the list are ready.
int EntryTransmit::dispatchCount() const {
    return tempTagCorrection() ? -1 : session_.list().readyCount(stationType(), false);
}

// ---- the action --------------------------------------------------------------------------------

void EntryTransmit::actTransmitExecute() {
    // The host's own dialogs run an event loop: no second action meanwhile.
    if (controller_.hostBusy())
        return;
    // The count is taken only after the checks have passed, so it describes the list as the checks
    // left it.
    if (!runChecks())
        return;
    dispatch(dispatchCount());
}

// Runs the checks in order and stops at the first that fails. Nothing is sent here, and the deal's
// row is written only in the last step, once the others have passed. A false answer ends the
// transmit; the reason has been shown, except where the clerk cancelled the question or the
// control box is disabled outside a correction.
bool EntryTransmit::runChecks() {
    DealSnapshot& snap = session_.snapshot();
    FieldModel& model = session_.model();
    controller_.documentLoadTag = 0;

    // A date the box being typed in cannot read whole keeps the clerk there:
    // the box would give back its old date as the focus leaves, and the deal
    // would go with that one.
    if (session_.refuseUnkeptValue()) {
        stopped();
        return false;
    }

    // Without a port, or with an empty answer, the type is taken as "Dealer" and the region stays
    // empty, which skips the comparison below.
    QString cmf = port.cmfType ? port.cmfType() : QString();
    if (cmf.isEmpty())
        cmf = QStringLiteral("Dealer");
    const QString region = port.region ? port.region() : QString();
    // Only the PROD region is held to the type. The comparison uses TypeName, while the message
    // shows the caption.
    if (region == QLatin1String("PROD") && ActiveCompany && cmf != ActiveCompany->TypeName()) {
        plat::ui().showMessage(
            QStringLiteral("Current CMF type '%1' is not valid. Please update CMF type to '%2' to perform transaction")
                .arg(ActiveCompany->TypeCaption(), cmf));
        return false;
    }

    const QString status = snap.TransactionStatus.str();
    // An empty or unreadable issue date gives an invalid QDate, and such a deal passes this check.
    // A P deal issued 20200615 is refused, one issued 20200616 goes on. Only tag X is excepted; an
    // XI deal is held to the day as well.
    const QDate issued = QDate::fromString(snap.PlateIssueDate.str(), QStringLiteral("yyyyMMdd"));
    if (issued.isValid() && oneOf(status, {"P", "R"}) && issued < NewSystemStart
        && snap.PlateTagCode.str() != QLatin1String("X")) {
        plat::ui().showMessage(QStringLiteral("Old Pend deals from migration can not be transmitted to new system"));
        return false;
    }

    // Moving the focus to the control box makes the box being typed in give up its value before
    // the deal is judged and saved. If that box does not let go, the send stops. When the control
    // box is disabled, only a running correction may go on; this also blocks a transmit while an
    // address follow-up is pending.
    if (model.enabled(F::ControlCombo)) {
        const bool left = model.focus(F::ControlCombo);
        emit focusRequested(F::ControlCombo);
        if (!left) {
            stopped();
            return false;
        }
    } else if (!controller_.inCorrection()) {
        return false;
    }

    // A temporary tag the send would issue expired (a deal brought in long
    // after its delivery) stops here, before anything is saved, sent or
    // printed, and the clerk is put where it is corrected.
    const QString expired =
        TempTagExpiry::FirstIssueRefusal(snap.PlateTagCode.str(), status, model.storage(F::deDeliveryDate),
                                         model.storage(F::de60dayPlateExpDate), session_.engine().today());
    if (!expired.isEmpty()) {
        plat::ui().showMessage(expired, plat::MsgIcon::Error);
        stopped();
        // The page is turned before the focus is asked for, so that the field is on the page
        // shown. A delivery date the clerk cannot edit leaves the page as it is.
        if (model.effectivelyEnabled(F::deDeliveryDate)) {
            controller_.PageBtnClick(EntryPage::Owner);
            emit focusRequested(F::deDeliveryDate);
        }
        return false;
    }

    // The certificate is confirmed by its number only when the deal goes with
    // this send: a deal not ready may have no number yet, and the ready
    // count below refuses it.
    if (snap.PlateTagCode.str() == QLatin1String("UN") && shownDealReady()
        && plat::ui().ask(QStringLiteral("Please confirm Salvage Certificate # %1").arg(snap.SalvageCertNumber.str()),
                          plat::MsgIcon::Warning, plat::BtnOk | plat::BtnCancel, plat::BtnOk)
               != plat::BtnOk)
        return false;

    if (session_.hooks().FeeEstimateRequired()) {
        plat::ui().showMessage(QStringLiteral("Fee Estimate must be completed before Transmit."),
                               plat::MsgIcon::Warning);
        return false;
    }
    if (!TempTagExtensionAllowed()) {
        plat::ui().showMessage(QStringLiteral("Temp Tag cannot be extended."), plat::MsgIcon::Warning);
        return false;
    }

    // Carries a newly entered expiration date into both the snapshot and the stored row, because
    // the host run works from control numbers and not from the form. XI deals are left out, and an
    // empty box changes nothing.
    if (snap.PlateTagCode.str() != QLatin1String("XI")) {
        const QString newExpiration = model.storage(F::deTagStickerNewExpirationDate).trimmed();
        if (!newExpiration.isEmpty()) {
            snap.NewExpirationDate = newExpiration;
            // The row is edited only when the stored date differs, which spares a write on each
            // repeated transmit.
            if (findDeal(snap.Control) && row(QStringLiteral("PlateExpDate")) != newExpiration) {
                db::Table& deal = deals_.Deal();
                deal.edit();
                deal["PlateExpDate"].setAsString(newExpiration);
                try {
                    deal.post();
                } catch (const std::exception& e) {
                    // A failed post is logged and does not stop the send. The cancel takes the
                    // shared cursor out of edit mode before another find moves it; the snapshot
                    // keeps the new date.
                    deal.cancel();
                    MainWindow().LogError(QStringLiteral("The new expiration date of %1 was not stored: %2")
                                              .arg(snap.Control.str(), QString::fromLocal8Bit(e.what())));
                }
            }
        }
    }
    return true;
}

void EntryTransmit::stopped() {
    // Cleared before the text is shown: with namedFor_ still set, the next statusChanged could
    // wipe the notice.
    namedFor_.clear();
    plat::ui().showStatus(QString::fromLatin1(NotSentText));
}

void EntryTransmit::dispatch(int count) {
    // Takes dispatchCount's answer: -1 is the temporary-tag route, 0 shows what is missing, 1
    // sends without asking. With two or more ready deals the clerk chooses, unless a correction is
    // running, which goes straight to SendAllClick.
    if (count == -1) {
        tempTagCorrectionSend();
    } else if (count == 0) {
        ShowNotReady();
    } else if (count == 1 || controller_.inCorrection()) {
        SendAllClick();
    } else {
        // Only the answers 1 and 6 send anything. Without a port the choice is 2, so nothing goes.
        const int choice = port.transmitOptions ? port.transmitOptions() : 2;
        if (choice == 1)
            SendSingleClick();
        else if (choice == 6)
            SendAllClick();
    }
}

QString EntryTransmit::MissingFieldsText() {
    if (session_.currentIndex() < 0)
        return {};
    // A fresh check, so the boxes show their status and the list is this deal's.
    session_.groups().status()->Validate();
    // Names at most the first five invalid fields, each with its page, as "caption (page)". With
    // eight invalid fields the last three are not mentioned, which keeps the text to one status
    // line.
    constexpr int kNamed = 5;
    QStringList named;
    const FieldModel& model = session_.model();
    for (FieldId id : session_.groups().invalidFields().mid(0, kNamed))
        named << QStringLiteral("%1 (%2)").arg(ControlCaption::Of(model, id),
                                               ControlRegistry::pageCaption(ControlRegistry::def(id).page));
    return named.isEmpty() ? QString() : QStringLiteral("Still needed: ") + named.join(QStringLiteral(", "));
}

void EntryTransmit::ShowNotReady() {
    // An empty text both clears namedFor_ and empties the status line, so names from an earlier
    // attempt do not linger.
    const QString missing = MissingFieldsText();
    namedFor_ = missing.isEmpty() ? QString() : session_.currentControl();
    plat::ui().showStatus(missing);
    plat::ui().showMessage(withUnsendable(QStringLiteral("No registrations are ready to send")),
                           plat::MsgIcon::Information);
}

// ---- the window around a send -------------------------------------------------------------------

void EntryTransmit::disableWindow(bool sheetBar) {
    // Each call must be matched by enableWindow. commonTail and SendFollowUp see to that, also
    // after a failure they have caught.
    if (port.setBarsEnabled)
        port.setBarsEnabled(false, sheetBar);
    MainWindow().SetNavigationEnabled(false);
}

void EntryTransmit::enableWindow() {
    if (port.setBarsEnabled)
        port.setBarsEnabled(true, true);
    MainWindow().SetNavigationEnabled(true);
}

QString EntryTransmit::withUnsendable(const QString& refusal) {
    // Puts each reason the groups give on a line of its own below the refusal; without reasons the
    // refusal stays unchanged.
    const QStringList unsendable = session_.groups().unsendableTexts();
    return unsendable.isEmpty() ? refusal : refusal + u'\n' + unsendable.join(u'\n');
}

// Runs the host for the given controls and answers whether it transmitted. A throwing run is
// logged, shown and answered as false, so the callers go on to their refresh and their tail.
bool EntryTransmit::runTransmit(QStringList& controls) {
    if (port.clearMessages)
        port.clearMessages();
    // Set before the host is called, since its dialogs run an event loop in which
    // actTransmitExecute could otherwise start a second send. The flag is cleared below on the
    // normal and on the failed way.
    controller_.setHostBusy(true);
    bool transmitted = false;
    try {
        transmitted = port.transmit ? port.transmit(controls) : false;
    } catch (...) {
        // A failed run: the deals keep what the host wrote so far; the clerk
        // is told as well as the log.
        const QString why = ErrorText(std::current_exception());
        MainWindow().LogError(QStringLiteral("Transmit failed: %1").arg(why));
        plat::ui().showMessage(QStringLiteral("Transmit failed: %1").arg(why), plat::MsgIcon::Error);
        transmitted = false;
    }
    // The host run may have reloaded the deal with checking off: the status
    // letter follows the form's validity again from here on.
    session_.setChecking(true);
    controller_.setHostBusy(false);
    // Collected even when the run answered false, because some deals may have been accepted before
    // it failed; each row's own TransStat decides. During a correction the follow-up list is left
    // alone.
    if (!controller_.inCorrection())
        CollectAddressFollowUp();
    if (transmitted)
        controller_.RefreshControlList();
    return transmitted;
}

// ---- Send Single ----------------------------------------------------------------------------------

void EntryTransmit::SendSingleClick() {
    disableWindow(true);
    bool sent = false;
    bool transmitted = false;
    // Read once and held, so that the save, the refusals and the put-back all go by the same mode
    // even if the flag changes during the host run.
    const bool tempTag = tempTagCorrection();
    // A temporary tag's correction goes to the host from the deal's row: the
    // tag as it was issued comes back unless the host takes the correction.
    const KeptDealRows issued = tempTag ? KeptDealRows::Of(session_.snapshot().Control.str()) : KeptDealRows();
    try {
        // A deal not saved (gone, or refused and shown again) is not sent.
        if (!(tempTag ? session_.SaveLoadersDirectly(DealSession::SaveReason::Send)
                     : session_.SaveCurrentDeal(DealSession::SaveReason::Send))) {
            // Nothing was sent, so the tail skips the refresh, but it must still run to unlock the
            // window.
            commonTail(false, false, false);
            return;
        }
        const DealSnapshot& snap = session_.snapshot();
        const QString status = snap.TransactionStatus.str();
        const QChar letter = status.isEmpty() ? QChar() : status.at(0);
        QString refusal;
        // On station type 1 a pending deal goes only with tag X or XI. The other two tests do not
        // apply to a temporary-tag correction. For an ordinary deal T is refused as complete, and
        // a letter outside NOPRVWZ, or no letter at all, as not ready.
        if (letter == u'P' && stationType() == 1 && !oneOf(snap.PlateTagCode.str(), {"X", "XI"}))
            refusal = QStringLiteral("Pending registrations may not be resent from F & I station");
        else if (!tempTag && letter == u'T')
            refusal = QStringLiteral("Complete registrations may not be resent");
        else if (!tempTag && !letterIn(letter, "NOPRVWZ"))
            refusal = withUnsendable(QStringLiteral("Transaction not ready to send"));
        if (!refusal.isEmpty()) {
            plat::ui().showMessage(refusal, plat::MsgIcon::Error);
        } else {
            QStringList controls{snap.Control.str()};
            // Set before the run: if anything throws from here on, the catch below knows that the
            // host may have changed the row and puts the tag back.
            sent = true;
            transmitted = runTransmit(controls);
            // Done before the refresh, so that the refresh meets the row in its final state,
            // corrected or put back.
            if (tempTag)
                keepIssuedUnlessAccepted(issued);
            session_.RefreshDealStatus();
        }
    } catch (...) {
        if (tempTag && sent)
            keepIssuedUnlessAccepted(issued);
        // sent is passed as false so that the tail does not refresh from a failed send; it still
        // unlocks the window before the exception goes on.
        commonTail(false, transmitted, false);
        throw;
    }
    commonTail(sent, transmitted, false);
}

bool EntryTransmit::AcceptedInRun(const QString& control) {
    // The run's reply table keeps the replies of the deals it did not put
    // back; the host's acceptance of a real transaction is one of them.
    return db::Database::dbCompany()
               .scalar(QStringLiteral("select count(*) from RegtComm where Control = ? and TransStat like '0%' "
                                      "and (TransType is null or TransType <> 'PRLM')"),
                       {control})
               .toInt()
           > 0;
}

void EntryTransmit::keepIssuedUnlessAccepted(const KeptDealRows& issued) {
    // An empty regt means no rows were kept, so there is nothing to restore.
    if (issued.regt.isEmpty() || AcceptedInRun(issued.control))
        return;
    try {
        issued.putBack();
    } catch (...) {
        // The failure is reported and not thrown on, so the status refresh and the window's
        // unlocking still follow.
        const QString why = ErrorText(std::current_exception());
        MainWindow().LogError(QStringLiteral("Temporary tag %1 was not put back as issued: %2").arg(issued.control, why));
        plat::ui().showMessage(QStringLiteral("The host did not take the correction of %1, and the tag could not be put "
                                              "back as it was issued: %2. Check its status and expiration before "
                                              "printing it.")
                                   .arg(issued.control, why),
                               plat::MsgIcon::Error);
    }
}

// ---- Send All ---------------------------------------------------------------------------------------

EntryTransmit::SendList EntryTransmit::OrderByPlate(const SendList& list, const QStringList& plates) {
    // One missing plate, or lists of unequal length, leaves the whole list in its order, since a
    // partly sorted list would have no clear place for the deals without a plate.
    if (plates.size() != list.size() || std::any_of(plates.begin(), plates.end(), [](const QString& p) {
            return p.isEmpty();
        }))
        return list;
    // Positions are sorted instead of entries because plates and list run side by side. Plates
    // "b2", "A1", "a1" give the order 1, 2, 0: case is ignored, and equal plates keep their order
    // in the list.
    QList<int> order;
    for (int i = 0; i < list.size(); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return plates.at(a).compare(plates.at(b), Qt::CaseInsensitive) < 0;
    });
    SendList sorted;
    for (int i : order)
        sorted << list.at(i);
    return sorted;
}

EntryTransmit::SendList EntryTransmit::WithLinkedDeals(const SendList& list) {
    // Adds the deals that listed deals name in Lease1Character, provided they are stored with
    // status O. Only the deals passed in are looked at, so a link of an added deal is not followed
    // further.
    SendList result = list;
    SendList atEnd, atFront;
    for (const auto& [control, letter] : list) {
        if (!findDeal(control))
            continue;
        const QString linked = row(QStringLiteral("Lease1Character")).trimmed();
        if (linked.isEmpty() || linked == control)
            continue;
        // Read before the next find, which moves the cursor to the linked deal. A deal linked from
        // an AF deal goes behind the list, any other in front of it.
        const bool throughAdminFlags = row(QStringLiteral("PlateTagCode")) == QLatin1String("AF");
        if (!findDeal(linked) || row(QStringLiteral("TransactionStatus")) != QLatin1String("O"))
            continue;
        (throughAdminFlags ? atEnd : atFront) << std::pair{linked, QChar(u'O')};
    }
    // Looks at result as it grows, so a deal that is already listed, or linked from two deals, is
    // sent once.
    const auto listed = [&result](const QString& control) {
        return std::any_of(result.begin(), result.end(), [&](const auto& e) { return e.first == control; });
    };
    for (const auto& entry : atEnd)
        if (!listed(entry.first))
            result.append(entry);
    // Each prepend goes to the very front, so linked deals L1 and L2 of a list A, B come out as
    // L2, L1, A, B.
    for (const auto& entry : atFront)
        if (!listed(entry.first))
            result.prepend(entry);
    return result;
}

EntryTransmit::SendList EntryTransmit::ReadyOnly(const SendList& list) {
    SendList ready;
    // Stricter on P than the single send: here a pending deal stays only on station type 1 with
    // tag X or XI, while a single send also takes it from other stations. The tag is read from the
    // row, as the list holds only control and letter.
    for (const auto& entry : list)
        if (letterIn(entry.second, "NORVWZ")
            || (entry.second == u'P' && stationType() == 1 && findDeal(entry.first)
                && oneOf(row(QStringLiteral("PlateTagCode")), {"X", "XI"})))
            ready << entry;
    return ready;
}

QString EntryTransmit::PriorLienText(db::Table& inquiry) {
    // Builds the text for the clerk; an empty result means there is nothing to confirm. A lien
    // whose first line is empty is skipped as a whole. With liens 1 and 3 filled the text is the
    // heading, three lines, a blank line and three lines.
    QStringList lines;
    const auto field = [&inquiry](const QString& name) { return inquiry[name].asString(); };
    for (int lien = 1; lien <= 3; ++lien) {
        const QString first = field(QStringLiteral("Lien%1Line1").arg(lien));
        if (first.isEmpty())
            continue;
        if (lines.isEmpty())
            lines << QStringLiteral("Prior Lien Information");
        else
            lines << QString();
        for (int line = 1; line <= 3; ++line)
            lines << field(QStringLiteral("Lien%1Line%2").arg(lien).arg(line));
    }
    // Lien4Status is shown as a number, so "02" appears as 2 and a text that is no number as 0.
    const QString count = field(QStringLiteral("Lien4Status")).trimmed();
    if (!count.isEmpty()) {
        lines << QString() << QStringLiteral("Duplicate Title Count") << QString::number(count.toInt());
    }
    return lines.join(u'\n');
}

// Asks the host for prior liens before a lone deal is sent. False means only that the clerk
// declined after reading the answer; a deal that needs no inquiry, an inquiry that was not opened
// and an empty answer all let the send go on.
bool EntryTransmit::priorLienInquiry() {
    const QString control = session_.snapshot().Control.str();
    if (!findDeal(control))
        return true;
    const QString status = row(QStringLiteral("TransactionStatus"));
    const QString transType = row(QStringLiteral("TransType"));
    // The inquiry is made only for tags N, T, W and L with vehicle status U, and only for O with
    // REGT or N with PEND. An O deal with PEND, for example, goes on without one.
    if (!oneOf(row(QStringLiteral("PlateTagCode")), {"N", "T", "W", "L"})
        || !((status == QLatin1String("O") && transType == QLatin1String("REGT"))
             || (status == QLatin1String("N") && transType == QLatin1String("PEND")))
        || row(QStringLiteral("VehicleStatus")) != QLatin1String("U"))
        return true;

    db::Table& inq = dm_.InqTbl;
    if (!inq.active())
        inq.open();
    const QString vin = row(QStringLiteral("VehVIN"));
    const QString make = row(QStringLiteral("VehMake"));
    TRegRecord::NewInquiry(inq, control, control);
    // The row is found again by its position, so an inquiry of the clerk's
    // with the same reference is neither sent nor deleted.
    const db::Bookmark mark = inq.bookmark();
    // Runs on the normal and on the failed way, so the temporary inquiry does not stay in the
    // table. Its own failure is only logged, which keeps it from replacing the exception being
    // passed on.
    const auto deleteRow = [&] {
        try {
            if (inq.gotoBookmark(mark) && inq["Reference"].asString() == control)
                inq.deleteRecord();
        } catch (const std::exception& e) {
            MainWindow().LogError(QStringLiteral("The prior lien inquiry of %1 was not removed: %2")
                                      .arg(control, QString::fromLocal8Bit(e.what())));
        }
    };
    bool carryOn = true;
    try {
        if (inq.gotoBookmark(mark)) {
            inq.edit();
            inq["VINReq"].setAsString(vin);
            inq["Request"].setAsString(vin);
            inq["MakeReq"].setAsString(make);
            inq["BatchSeq"].setAsString(QStringLiteral("M"));
            inq["QEL4"].setAsString(QStringLiteral("F"));
            inq["QEL5"].setAsString(QStringLiteral("F"));
            inq.post();
        }
        if (inq.gotoBookmark(mark) && inq["Reference"].asString() == control) {
            const bool opened = port.sendInquiry ? port.sendInquiry(inq) : false;
            // The bookmark is sought again because the send may have left the table on another
            // row.
            if (opened && inq.gotoBookmark(mark)) {
                const QString text = PriorLienText(inq);
                if (!text.isEmpty()
                    && plat::ui().ask(text, plat::MsgIcon::Information, plat::BtnOk | plat::BtnCancel, plat::BtnOk)
                           != plat::BtnOk)
                    carryOn = false;
            }
        }
    } catch (...) {
        deleteRow();
        throw;
    }
    deleteRow();
    return carryOn;
}

void EntryTransmit::SendAllClick() {
    disableWindow(false);
    bool sent = false;
    bool transmitted = false;
    try {
        // A refused save shows the deal again as stored: nothing is sent.
        if (session_.saveShownDeal(DealSession::SaveReason::Send) == DealSession::SaveResult::Refused) {
            commonTail(false, false, true);
            return;
        }
        // list and plates are filled in step, one entry per deal. A deal that is not found gets an
        // empty plate, which makes OrderByPlate keep the list's own order.
        SendList list;
        QStringList plates;
        for (int i = 0; i < session_.list().count(); ++i) {
            const DealEditList::Item& item = session_.list().at(i);
            list << std::pair{item.control, item.status};
            plates << (findDeal(item.control) ? row(QStringLiteral("Plate")).trimmed() : QString());
        }
        list = OrderByPlate(list, plates);
        // The inquiry runs only when the list holds exactly one deal, counted before linked deals
        // are added. If the clerk declines, nothing is sent and the tail unlocks the window.
        if (session_.list().count() != 1 || priorLienInquiry()) {
            // Linked deals are added before the filter, so they pass the same test of letters;
            // they come in as O and stay.
            list = ReadyOnly(WithLinkedDeals(list));
            if (list.isEmpty()) {
                ShowNotReady();
            } else {
                QStringList controls;
                for (const auto& entry : list)
                    controls << entry.first;
                // The deals go as the form found them ready.
                session_.StoreListLetters(list);
                sent = true;
                transmitted = runTransmit(controls);
            }
        }
    } catch (...) {
        commonTail(false, transmitted, true);
        throw;
    }
    commonTail(sent, transmitted, true);
}

// ---- the common tail ----------------------------------------------------------------------------------

void EntryTransmit::commonTail(bool sent, bool transmitted, bool sendAll) {
    // Closes each send, tried or not. The first failure is kept and thrown only at the end, so
    // that neither the refresh nor the correction's end can leave the window locked.
    DealSnapshot& snap = session_.snapshot();
    FieldModel& model = session_.model();
    std::exception_ptr failure;
    if (sent) {
        try {
            // Takes the focus out of the expiration year after a send of the list, if the VIN box
            // can receive it.
            if (sendAll && model.focused() == F::edRenNewExpirationYear && model.enabled(F::edRenVIN)) {
                model.focus(F::edRenVIN);
                emit focusRequested(F::edRenVIN);
            }
            if (!session_.list().isEmpty()) {
                if (transmitted)
                    controller_.RefreshControlList();
                if (findDeal(snap.Control)) {
                    // The snapshot counts its messages from 0 and the columns from 1: Msg[0] comes
                    // from Msg1.
                    for (int i = 0; i < int(snap.Msg.size()); ++i)
                        snap.Msg[size_t(i)] = row(QStringLiteral("Msg%1").arg(i + 1));
                    controller_.ShowMessages();
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Finally: the correction's end or the follow-up, and the window back.
    try {
        // A correction ends only when the run transmitted and the row's TransStat is exactly "0".
        // Otherwise it stays on, so the clerk can change the deal and send it again.
        if (controller_.inCorrection()) {
            if (transmitted && findDeal(snap.Control)
                && row(QStringLiteral("TransStat")) == QLatin1String("0")) {
                // Copied from the row before the correction is ended and set in the snapshot after
                // it, so the snapshot ends up with what the host run stored.
                const QString status = row(QStringLiteral("TransactionStatus"));
                const QString transType = row(QStringLiteral("TransType"));
                if (port.setCorrectionMode) {
                    port.setCorrectionMode(false);
                } else {
                    // Without a port the correction is ended here: the flag goes, the correction's
                    // rows are emptied, and the controls it had locked are enabled again.
                    controller_.setInCorrection(false);
                    dm_.EmptyCorrection();
                    for (F id : {F::NewBtn, F::RemoveBtn, F::DeleteBtn, F::ExitBtn, F::ControlCombo})
                        model.setEnabled(id, true);
                }
                snap.TransactionStatus = status;
                snap.TransType = transType;
                snap.setTransTypeKind(transType);
                // Comes after the snapshot has its new status and type, since the screen state
                // follows from them; the validation then judges the fields as they are now
                // enabled.
                session_.engine().ApplyDealStateToScreen();
                session_.groups().status()->Validate();
            }
        } else if (controller_.addressFollowUpPending) {
            // The rows are snapshotted before the follow-up is posted, so that they are ready when
            // SendFollowUp runs.
            dm_.SnapshotForCorrection(controller_.addressFollowUp);
            if (port.postFollowUp)
                port.postFollowUp();
        }
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    enableWindow();
    // Thrown only now that the window can be used again.
    if (failure)
        std::rethrow_exception(failure);
}

// ---- the address follow-up ---------------------------------------------------------------------------

void EntryTransmit::setFollowUpPending(bool pending) {
    // While a follow-up is pending the clerk cannot leave or remove a deal, and with the control
    // box disabled runChecks also turns down an ordinary transmit. Ending it enables the controls
    // and empties both the correction's rows and the list of controls.
    controller_.addressFollowUpPending = pending;
    for (F id : {F::NewBtn, F::RemoveBtn, F::DeleteBtn, F::ExitBtn, F::ControlCombo})
        session_.model().setEnabled(id, !pending);
    if (!pending) {
        dm_.EmptyCorrection();
        controller_.addressFollowUp.clear();
    }
}

void EntryTransmit::CollectAddressFollowUp() {
    // A reference to the controller's own list: clearing it drops what an earlier run collected.
    QStringList& followUp = controller_.addressFollowUp;
    followUp.clear();
    for (int i = 0; i < session_.list().count(); ++i) {
        const QString control = session_.list().at(i).control;
        // Only deals marked A in OwnCheck whose TransStat begins with 0 are followed up; a refused
        // deal has nothing to correct at the host yet.
        if (!findDeal(control) || row(QStringLiteral("OwnCheck")) != QLatin1String("A")
            || !row(QStringLiteral("TransStat")).startsWith(u'0'))
            continue;
        if (row(QStringLiteral("QELL1")) == QLatin1String("X")) {
            // The host has the new address already: only the mark goes.
            db::Table& deal = deals_.Deal();
            deal.edit();
            deal["QELL1"].setAsString(QString());
            deal.post();
            continue;
        }
        followUp << control;
    }
    // Also called with an empty list, which ends an earlier follow-up and enables the controls.
    setFollowUpPending(!followUp.isEmpty());
}

void EntryTransmit::SendFollowUp() {
    // A posted call may arrive after the follow-up has already ended; it then does nothing.
    if (!controller_.addressFollowUpPending)
        return;
    if (controller_.hostBusy()) {
        // Another host run is on: try again once it has returned.
        if (port.postFollowUp)
            port.postFollowUp();
        return;
    }
    disableWindow(false);
    controller_.setHostBusy(true);
    try {
        if (port.sendCorrections)
            port.sendCorrections();
    } catch (...) {
        // A failure is only logged: the follow-up is ended below all the same, so the controls do
        // not stay locked.
        MainWindow().LogError(
            QStringLiteral("Sending the address corrections failed: %1").arg(ErrorText(std::current_exception())));
    }
    controller_.setHostBusy(false);
    std::exception_ptr failure;
    try {
        // Ended before the list and the status are refreshed, so both are refreshed with the
        // controls enabled again.
        setFollowUpPending(false);
        controller_.RefreshControlList();
        session_.RefreshDealStatus();
    } catch (...) {
        failure = std::current_exception();
    }
    if (controller_.addressFollowUpPending) {
        // The follow-up ends also when its cleanup failed.
        controller_.addressFollowUpPending = false;
        controller_.addressFollowUp.clear();
        for (F id : {F::NewBtn, F::RemoveBtn, F::DeleteBtn, F::ExitBtn, F::ControlCombo})
            session_.model().setEnabled(id, true);
    }
    enableWindow();
    if (failure)
        std::rethrow_exception(failure);
}

// ---- the temporary tag ------------------------------------------------------------------------------------

void EntryTransmit::tempTagCorrectionSend() {
    // Only the plate group has to be valid for a temporary-tag correction; a form without that
    // group passes.
    TValGroup* plate = session_.groups().group(QStringLiteral("PlateValGroup"));
    if (plate && !plate->Valid()) {
        plat::ui().showMessage(QStringLiteral("Not ready to send"));
        return;
    }
    FieldModel& model = session_.model();
    // A new deal is made only for new status 5 with the box for a new tag checked; any other
    // correction is one send of the shown deal.
    if (model.code(F::mcb60dayNewStatus) != QLatin1String("5") || !model.checked(F::cbx60dayIssueNewTag)) {
        SendSingleClick();
        return;
    }
    const QString newControl = IssueNewTempTagDeal();
    // Empty after a refused number or a failed save: then the old deal is not sent either.
    if (newControl.isEmpty())
        return;
    // The letter J matches the status stored in the new row, so list and table agree.
    session_.list().insert(newControl, u'J');
    session_.RefreshListState();
    // The old deal goes first, still in correction mode. The mode is then ended, and the second
    // send goes out only if the new deal has become the shown one.
    SendSingleClick();
    if (port.correction) {
        port.correction();
    } else {
        session_.engine().context().tempTagCorrection = false;
        model.clear(F::mcb60dayNewStatus);
    }
    if (session_.currentControl() == newControl)
        SendSingleClick();
}

QString EntryTransmit::IssueNewTempTagDeal() {
    QString proposed;
    if (ActiveCompany && ActiveCompany->UseAutoControl) {
        // The number is taken before the clerk confirms: a cancel skips it.
        proposed = ActiveCompany->TakeControlNumber();
    }
    // A blank answer, which is also what a missing port gives, is refused below like a duplicate.
    const QString number = (port.askNewControl ? port.askNewControl(proposed) : QString()).trimmed();
    const QString old = session_.snapshot().Control.str();
    const auto refuse = [] {
        plat::ui().showMessage(QStringLiteral("Blank or duplicate control numbers not allowed"),
                               plat::MsgIcon::Error);
        return QString();
    };
    if (number.isEmpty() || findDeal(number))
        return refuse();
    // The new deal starts from what the clerk has entered.
    if (!session_.SaveLoadersDirectly(DealSession::SaveReason::Send) || !findDeal(old))
        return QString();

    db::Table& comm = dm_.RegCommTbl;
    if (!comm.active())
        comm.open();
    db::Table& deal = deals_.Deal();
    db::Transaction tx(deal.database());
    // Another station may have taken the number meanwhile.
    if (findDeal(number)) {
        tx.rollback();
        return refuse();
    }
    // Puts the cursor back on the old deal after the second search for the number; AppendRecord
    // copies the row it stands on.
    findDeal(old);
    dm_.EmptyRegtComm();
    // The copy goes through RegCommTbl as a work table: the old row is copied there, given its new
    // number and status, and appended to the deals. The old deal's row is not edited.
    TRecUtils::AppendRecord(deal, comm);
    comm.edit();
    comm["Control"].setAsString(number);
    comm["TransactionStatus"].setAsString(QStringLiteral("J"));
    comm["TransType"].setAsString(QStringLiteral("REGT"));
    comm[TempTagColumns::CurrentStatus].setAsString(QStringLiteral("5"));
    // These fields belong to the old deal's run. With TransStat carried over, for instance, the
    // new deal could pass for one the host had already accepted.
    for (const char* field : {"TransStat", "LeaseCheck", TempTagColumns::CoOwnerLicence,
                              TempTagColumns::PoliceJurisdiction, TempTagColumns::PoliceReport, "EFTDate",
                              "EFTAmount"})
        comm[QLatin1String(field)].clear();
    comm.post();
    TRecUtils::AppendRecord(comm, deal);
    dm_.EmptyRegtComm();
    tx.commit();
    return number;
}

// ---- the reprint ------------------------------------------------------------------------------------------

void EntryTransmit::ReprintThroughHost() {
    // Makes dispatchCount answer -1, so the reprint takes the temporary-tag route whatever the
    // list holds. The flag is not reset here, while reprinting_ is cleared both on the normal way
    // and after an exception.
    session_.engine().context().tempTagCorrection = true;
    reprinting_ = true;
    try {
        actTransmitExecute();
    } catch (...) {
        reprinting_ = false;
        throw;
    }
    reprinting_ = false;
}
