#include "host/workflow/transmit/TransmitRun.h"

#include "core/config/ErrorText.h"
#include "core/config/TGlobal.h"
#include "core/data/TRecUtils.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TempTagExpiry.h"
#include "host/exchange/DataSetRow.h"
#include "host/exchange/HostCharacterCheck.h"
#include "host/exchange/HostSession.h"
#include "host/exchange/HostShell.h"
#include "host/exchange/TParse.h"
#include "host/workflow/transmit/ArrowCursor.h"
#include "host/workflow/transmit/THost.h"
#include "host/workflow/transmit/TransmitDecisions.h"
#include "host/workflow/transmit/TransmitRunLock.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

namespace {

db::Table& replyTable() { return RegDataModule->RegCommTbl; }

QString runField(const db::DataSet& ds, const char* name) { return ds[name].asString(); }

void openRunTable(db::DataSet& ds) {
    if (!ds.active()) ds.open();
}

bool sameRunText(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

void toBrowse(db::DataSet& ds) {
    if (ds.active() && ds.state() != db::DataSetState::Browse) ds.cancel();
}

// Removes every reply row of `control` from RegtComm.
void removeReplies(const QString& control) {
    db::Table& reply = replyTable();
    while (reply.locate("Control", control)) reply.deleteRecord();
}

// Makes the last reply row of `control` current; false when it has none.
bool locateLastReply(const QString& control) {
    db::Table& reply = replyTable();
    if (!reply.active() || control.isEmpty()) return false;
    for (reply.last(); !reply.isEmpty(); reply.prior()) {
        if (runField(reply, "Control") == control) return true;
        if (reply.bof()) break;
    }
    return false;
}

// Whether the last reply of `control` charges anything.
bool answerCarriesFee(const QString& control) {
    if (!locateLastReply(control)) return false;
    for (const char* fee : {"EFTAmount", "Fee2", "Fee3", "Fee4", "Fee5", "Fee6", "RegFee", "TransferFee", "LienFee"})
        if (runField(replyTable(), fee).trimmed().toLongLong() > 0) return true;
    return false;
}

QList<QVariant> valuesOf(const db::DataSet& ds) {
    QList<QVariant> values;
    for (int i = 0; i < ds.fieldCount(); ++i) values << ds.field(i).value();
    return values;
}

// Points the deal's detail row (Regt2) at another control number.
void moveDetailRow(const QString& from, const QString& to) {
    db::Query details(db::Database::dbCompany());
    details.setSql("update Regt2 set Control = :n where Control = :o");
    details.setParam("n", to);
    details.setParam("o", from);
    details.execSql();
}

// The FINQ rename of the current deal: "T" + the control number, at most 8
// characters. False (and an error shown) when another deal holds that number.
bool renameFinalInquiry(db::Table& deal, QString& control) {
    const QString renamed = ("T" + control).left(8);
    db::Query other(deal.database());
    other.setSql("select Control from Regt where Control = :c");
    other.setParam("c", renamed);
    other.open();
    const bool taken = !other.isEmpty();
    other.close();
    if (taken) {
        plat::ui().showMessage(QString("Deal %1 cannot be renamed to %2 for its final transaction: "
                                       "another deal has that number.")
                                   .arg(control, renamed),
                               plat::MsgIcon::Error);
        return false;
    }
    // The deal's detail row first, so the deal finds it under its new number.
    moveDetailRow(control, renamed);
    deal.edit();
    deal["Plate"].clear();
    deal["Control"].setAsString(renamed);
    deal.post();
    deal.locate("Control", renamed);
    control = renamed;
    return true;
}

// Why a step failed, in the clerk's words where the codec named a character.
QString failureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const HostMessageError& e) {
        if (!e.field().isEmpty()) return HostCharacterCheck::Text({e.field(), e.character()});
        return e.message();
    } catch (...) {
        return ErrorText(std::current_exception());
    }
}

} // namespace

// The state of one deal's step.
struct TransmitRun::DealStep {
    QString control;        // its number now (a final inquiry is renamed)
    QString original;       // its number when the run began
    QList<QVariant> before; // every field as it was before the run
    QString savedType;      // TransType before the preliminary phase ("" without one)
    QString kind;           // PlateTagCode
    bool committed = false; // the clerk committed the host's preliminary answer
    bool realAccepted = false; // the host accepted the deal's real transaction
    QString messagesFrom;   // the deal whose last reply gives this deal its messages
    QString adminDeal;      // the admin-flags deal made in this step
    bool adminAccepted = false;
    bool sent = false;      // a request of the deal went to the host
    bool cancelled = false; // the clerk cancelled the commit of the host's preliminary answer
    THost::SendOutcome last; // how the deal's last send ended
    QStringList refusal;    // the host's text of its last refusal, line by line
};

TransmitRun::TransmitRun(QStringList& controls) : controls_(controls) {}

db::Table& TransmitRun::runDeal() { return deals_.Deal(); }
db::Table& TransmitRun::runDetail() { return deals_.Detail(); }

bool TransmitRun::Execute() {
    db::Table& deal = runDeal();
    db::Table& reply = replyTable();
    // Another station's run of this company would lose its replies when the
    // table is emptied below: the run holds the company's run lock throughout.
    const TransmitRunLock runLock(reply.database().path());
    if (!runLock.ownsOrTellBusy()) return false;
    BusyCursor busy;
    openRunTable(deal);
    openRunTable(reply);
    RegDataModule->EmptyRegtComm();
    try {
        unsendable_ = RefuseUnsendableDeals();
        opened_ = HostOpen(ActiveCompanyHostCode(), 0) == 0;
        if (opened_ && !deal.isEmpty()) {
            // The entries of the list as it was: admin-flags deals appended
            // during the run are sent within their flagged deal's step.
            const qsizetype count = controls_.size();
            entries_ = int(count);
            for (qsizetype i = 0; i < count; ++i)
                if (!unsendable_.contains(controls_.at(i))) SendOneDeal(controls_.at(i));
        }
    } catch (...) {
        HostClose();
        if (reply.active()) reply.close();
        throw;
    }
    HostClose();
    ApplyFinalState();
    Summary();
    return opened_;
}

QStringList TransmitRun::RefuseUnsendableDeals() {
    db::Table& deal = runDeal();
    QStringList refused;
    for (const QString& control : controls_) {
        if (refused.contains(control) || !deal.locate("Control", control)) continue;
        QStringList why;
        const QString transType = runField(deal, "TransType");
        const bool backOut = transType == "BACK" || transType == "BACR";
        // A fee estimate asks for its preliminary answer on purpose.
        const bool estimate = transType == "PRLM" && runField(deal, "Own1TimeState").startsWith("FE", Qt::CaseInsensitive);
        if (transType == "PRLM" && !estimate)
            why << "Its transaction type is still \"PRLM\" from a Transmit that did not finish, so its own type "
                   "is unknown. Choose its deal type again (Deal Type in the registration list) and send it.";
        // A deal without a type of registration has no transaction the host
        // could register (a back-out names the deal it undoes by its number).
        if (runField(deal, "PlateTagCode").trimmed().isEmpty() && !backOut)
            why << "It has no type of registration. Open it, choose its Type of Registration on the Tag/Sticker "
                   "page and send it again.";
        for (const UnsendableCharacter& found : HostCharacterCheck::InRow(host::DataSetRow(deal), hmkTransaction))
            why << HostCharacterCheck::Text(found);
        // A temporary tag would be printed expired (a deal brought in long
        // after its delivery); an estimate issues no tag, a back-out none.
        if (!estimate && !backOut) {
            const QString expired = TempTagExpiry::FirstIssueRefusal(
                runField(deal, "PlateTagCode"), runField(deal, "TransactionStatus"), runField(deal, "NotaryDate"),
                runField(deal, "PlateExpDate"), plat::clock().today());
            if (!expired.isEmpty()) why << expired;
        }
        if (why.isEmpty()) continue;
        refused << control;
        failed_.append({control, "not sent: " + why.join(' '), false});
    }
    return refused;
}

void TransmitRun::SendOneDeal(const QString& control) {
    db::Table& deal = runDeal();
    if (!deal.locate("Control", control)) return;
    DealStep step;
    step.control = step.original = control;
    step.before = valuesOf(deal);
    // A fee estimate asks for the host's preliminary answer on purpose.
    const bool estimate = runField(deal, "TransType") == "PRLM" &&
                          runField(deal, "Own1TimeState").startsWith("FE", Qt::CaseInsensitive);
    if (estimate) estimates_ << control;
    struct EstimateAnswered {
        TransmitRun& run;
        const DealStep& step;
        bool estimate;
        ~EstimateAnswered() {
            if (estimate && step.sent && step.last.end == THost::SendOutcome::Accepted) run.estimated_ << step.original;
        }
    } estimateAnswered{*this, step, estimate};
    QString why;
    bool silent = false;
    bool threw = false;
    try {
        RunDealStep(step);
    } catch (const db::Abort&) {
        threw = silent = true; // whoever raised it has told the clerk why
    } catch (...) {
        threw = true;
        why = failureText(std::current_exception());
    }
    if (threw) {
        toBrowse(deal);
        toBrowse(replyTable());
    }
    const QString& number = step.control;
    if (threw && step.realAccepted) {
        // The host has registered the deal: it keeps the host's answer and is
        // finished with the others.
        addAccepted(number);
        if (!silent) notes_ << QString("Deal %1 was accepted by the host, but then this failed: %2").arg(number, why);
    }
    if (isAccepted(number) || isVoid(number)) {
        ++sent_;
        if (step.adminAccepted && step.adminDeal != number) ++sent_;
        return;
    }
    if (!threw && step.cancelled) {
        GiveBackClearedFields(step);
        cancelled_.append({step.original, "its commit was cancelled: the host registered nothing and nothing was "
                                          "printed for it",
                           false});
        return;
    }
    if (step.adminAccepted) ++sent_; // the admin-flags deal the host took for it
    // Not accepted: after a commit, or after an error, the deal goes back to
    // what it was before the run.
    const bool putBack = threw || step.committed;
    if (!putBack) GiveBackClearedFields(step);
    // Not sent, or the preliminary answer was abandoned or a fee estimate:
    // nothing to count.
    if (!putBack && (!step.sent || step.last.end == THost::SendOutcome::Accepted)) return;
    QString notPutBack;
    const bool refusedByHost = !threw && step.last.end == THost::SendOutcome::Refused;
    if (putBack) {
        try {
            PutBack(step);
            // The host's reason stays with the deal, in its message lines.
            if (refusedByHost && !step.adminAccepted) KeepRefusalMessages(step);
        } catch (...) {
            notPutBack = ErrorText(std::current_exception());
        }
    }
    Unsent unsent;
    unsent.control = step.original;
    unsent.putBack = putBack && notPutBack.isEmpty();
    if (threw)
        unsent.reason = silent ? QStringLiteral("stopped") : why;
    else
        unsent.reason = step.last.reason;
    (refusedByHost ? refused_ : failed_).append(unsent);
    if (!notPutBack.isEmpty())
        notes_ << QString("Deal %1 could not be put back as it was: %2").arg(step.original, notPutBack);
}

void TransmitRun::RunDealStep(DealStep& step) {
    db::Table& deal = runDeal();
    db::Table& reply = replyTable();
    QString& control = step.control;
    const QString status = runField(deal, "TransactionStatus").left(1);
    if (status == "P" || status == "R") {
        QString entered, dmv;
        if (!THost::LienAddressMatches(deal, entered, dmv)) {
            ArrowCursor arrow;
            const plat::UiButton b = plat::ui().ask(THost::LienWarningText(control, entered, dmv),
                                                    plat::MsgIcon::Warning, plat::BtnOk | plat::BtnIgnore,
                                                    plat::BtnOk);
            if (b != plat::BtnIgnore) return;
        }
    }
    if (runField(deal, "TransactionStatus") == "T" && runField(deal, "TransType") == "FINQ") {
        if (!renameFinalInquiry(deal, control)) return;
    }
    deal.edit();
    if (runField(deal, "RepPlateType").isEmpty()) deal["RepPlateType"].setAsString("YN");
    if (runField(deal, "LienCheck").isEmpty()) deal["LienCheck"].setAsString("N");
    step.kind = runField(deal, "PlateTagCode");
    const QString& kind = step.kind;
    if (kind == "NR") deal["EmisStationNum"].setValue(deal["OutOfStateTitle"].value());
    if (runField(deal, "LienA1MiddleName").isEmpty() && kind != "SI" && kind != "AF" && kind != "CP" &&
        runField(deal, "TransType") != "BACK" &&
        ((kind != "X" && kind != "XI") || runField(deal, "OwnA2Suffix").isEmpty())) {
        step.savedType = runField(deal, "TransType");
        deal["TransType"].setAsString("PRLM");
    }
    if (THost::ForceNewPrlm(deal)) {
        deal["LienA1MiddleName"].clear();
        step.savedType = runField(deal, "TransType");
        deal["TransType"].setAsString("PRLM");
    }
    deal.post();
    if (kind == "AF") afSection9_ = runField(deal, "Section9");
    RegDataModule->DocumentListOfDeal(control, deal, runDetail());

    const auto restoreType = [&] {
        if (deal.locate("Control", control) && runField(deal, "TransType") == "PRLM") {
            deal.edit();
            deal["TransType"].setAsString(step.savedType);
            deal.post();
        }
    };

    if (Settings && Settings->StationType() == 1 && runField(deal, "TransactionStatus") == "P" && kind != "X" &&
        kind != "XI") {
        // Not sent: no reply of its own, so no messages.
        restoreType();
        return;
    }
    bool result = Send(step, control);
    const bool firstAccepted = result;
    if (result && runField(deal, "TransType") == "PRLM") {
        if (!CommitPreliminary(step)) return;
        step.committed = true;
        result = Send(step, control);
    }
    if (firstAccepted) {
        if (runField(deal, "TransactionStatus") == "X") {
            voids_.append({control, 0});
        } else if (result && runField(deal, "TransType") != "PRLM") {
            if (!step.savedType.isEmpty() && step.savedType != runField(deal, "TransType")) {
                deal.edit();
                deal["TransType"].setAsString(step.savedType);
                deal.post();
                if (locateLastReply(control)) {
                    reply.edit();
                    reply["TransType"].setAsString(step.savedType);
                    reply.post();
                }
            }
            addAccepted(control);
        }
    }
    if (!result && step.messagesFrom == control && locateLastReply(control) && deal.locate("Control", control) &&
        THost::NeedsAdminFeeDecision(deal))
        SettleAdminFlags(step);
    // A committed deal the host did not accept is put back by the caller.
    restoreType();
    CopyItsReply(step);
}

bool TransmitRun::Send(DealStep& step, const QString& control) {
    db::Table& deal = runDeal();
    db::Table& reply = replyTable();
    openRunTable(reply);
    const bool real = runField(deal, "TransType") != "PRLM";
    const int before = reply.recordCount();
    THost::SendOutcome outcome;
    if (control == step.control) step.sent = true;
    const bool accepted = THost::SendDeal(deal, &outcome);
    const bool replied = reply.active() && reply.recordCount() > before;
    if (replied) step.messagesFrom = control;
    if (control == step.control) {
        step.last = outcome;
        if (outcome.end == THost::SendOutcome::Refused) {
            // An error text is in the deal's first message line (cut to its
            // width); a refusing reply brings its own lines.
            step.refusal.clear();
            const bool errorText = outcome.result == 2 || !replied;
            const db::DataSet& from = errorText ? static_cast<const db::DataSet&>(deal) : reply;
            for (int i = 1; i <= (errorText ? 1 : 10); ++i) step.refusal << from[QString("Msg%1").arg(i)].asString();
        }
        // The host accepted the deal's real transaction: from here on the
        // deal keeps what the host said.
        if (real && accepted) step.realAccepted = true;
    }
    return accepted;
}

bool TransmitRun::CommitPreliminary(DealStep& step) {
    db::Table& deal = runDeal();
    db::Table& reply = replyTable();
    const QString& control = step.control;
    bool commit = false;
    bool estimate = false;
    // An address change commits without asking: the host charges it
    // nothing. One answered with a fee asks as every other deal does, so no
    // fee is booked unseen.
    if (sameRunText(step.kind, "MA") && !answerCarriesFee(control)) {
        commit = true;
    } else {
        estimate = sameRunText(runField(deal, "Own1TimeState"), "FE");
        ArrowCursor arrow;
        commit = transmitDecisions().CommitPreliminary(control, estimate) && !estimate;
    }
    if (!commit) {
        deal.locate("Control", control);
        if (runField(deal, "TransType") == "PRLM") {
            deal.edit();
            deal["TransType"].setAsString(step.savedType);
            deal["LienA1MiddleName"].clear();
            deal.post();
        }
        // A fee estimate keeps the host's answer: its message lines (the fee
        // breakdown) go into the deal. An abandoned commit copies nothing,
        // and its preliminary answer leaves the run's replies: the printing
        // after the run would take its plate and tag for registered ones.
        if (estimate && locateLastReply(control)) CopyMessages(deal);
        if (!estimate) {
            step.cancelled = true;
            removeReplies(control);
            deal.locate("Control", control);
        }
        return false;
    }
    if (!locateLastReply(control)) throw db::Error(QString("The host's preliminary answer for %1 is gone.").arg(control));
    reply.edit();
    for (const char* f : {"Version", "PlateId", "StickerId", "UnstickerId", "TradeTitle", "QEL1", "QEL2", "QEL3"})
        reply[f].setValue(deal[f].value());
    if ((step.kind == "X" || step.kind == "XI") && runField(reply, "LienA1MiddleName").isEmpty()) {
        reply["OwnA2Suffix"].clear();
        reply["Plate"].clear();
    }
    reply["TransType"].setAsString(step.savedType);
    reply.post();
    try {
        TRecUtils::CopyRecord(reply, deal);
    } catch (const std::exception& e) {
        toBrowse(deal);
        ArrowCursor arrow;
        plat::ui().showMessage(QString("Exception in CopyRecord: %1").arg(QString::fromUtf8(e.what())),
                               plat::MsgIcon::Error);
    }
    removeReplies(control);
    deal.locate("Control", control);
    return true;
}

void TransmitRun::SettleAdminFlags(DealStep& step) {
    db::Table& deal = runDeal();
    db::Table& reply = replyTable();
    const QString& control = step.control;
    QString newControl;
    int choice = 0;
    {
        ArrowCursor arrow;
        choice = transmitDecisions().AdminFees(runField(reply, "Fee2"), runField(reply, "DisabledCode"), newControl);
    }
    newControl = newControl.trimmed();
    if ((choice != 1 && choice != 2) || newControl.isEmpty()) return;
    THost::CreateAdminFeeRegistration(deal, newControl);
    step.adminDeal = newControl;
    controls_.append(newControl);
    if (Send(step, newControl)) {
        addAccepted(newControl);
        step.adminAccepted = true;
        if (deal.locate("Control", control)) {
            deal.edit();
            deal["Fee2"].clear();
            deal["DisabledCode"].clear();
            deal["Lease1Character"].setAsString(newControl);
            deal.post();
            if (choice == 2) {
                removeReplies(control);
                deal.locate("Control", control);
                if (Send(step, control)) addAccepted(control);
            }
        }
    }
    deal.locate("Control", control);
}

void TransmitRun::CopyItsReply(const DealStep& step) {
    // Only a reply of the deal's own sends (or of the admin-flags deal sent
    // for it) gives it messages; without one it keeps its own (an error
    // text the host gave instead of a reply).
    if (step.messagesFrom.isEmpty() || !locateLastReply(step.messagesFrom)) return;
    if (!runDeal().locate("Control", step.control)) return;
    CopyMessages(runDeal());
}

void TransmitRun::PutBack(const DealStep& step) {
    db::Table& deal = runDeal();
    db::Table& reply = replyTable();
    toBrowse(deal);
    toBrowse(reply);
    openRunTable(reply);
    removeReplies(step.control);
    if (step.original != step.control) removeReplies(step.original);
    if (!step.adminDeal.isEmpty() && !step.adminAccepted) {
        // The admin-flags deal did not exist before the run and the host has
        // not registered it.
        removeReplies(step.adminDeal);
        controls_.removeAll(step.adminDeal);
        if (deal.locate("Control", step.adminDeal)) deal.deleteRecord();
    }
    if (!deal.locate("Control", step.control))
        throw db::Error(QString("Deal %1 is no longer in the deal table.").arg(step.control));
    const int count = deal.fieldCount();
    deal.edit();
    for (int i = 0; i < count && i < step.before.size(); ++i) deal.field(i).setValue(step.before.at(i));
    if (step.adminAccepted) {
        // The admin-flags deal the host accepted for it stays linked, and the
        // deal shows that deal's answer.
        deal["Lease1Character"].setAsString(step.adminDeal);
    }
    deal.post();
    if (step.original != step.control) moveDetailRow(step.control, step.original);
    deal.locate("Control", step.original);
    if (step.adminAccepted && locateLastReply(step.adminDeal) && deal.locate("Control", step.original))
        CopyMessages(deal);
    deal.locate("Control", step.original);
}

void TransmitRun::GiveBackClearedFields(const DealStep& step) {
    // What a send writes of its own, and what an abandoned or refused
    // preliminary answer empties on purpose (its reference and its fees).
    static const QStringList sendOwn{"TransStat",  "DisabledCode", "Lien2Chg", "LienA1MiddleName", "Fee2",
                                     "Fee3",       "Fee4",         "Fee5",     "RegFee",           "LienFee",
                                     "TransferFee"};
    db::Table& deal = runDeal();
    if (!step.sent || step.original != step.control || !deal.locate("Control", step.control)) return;
    QList<int> emptied;
    for (int i = 0; i < deal.fieldCount() && i < step.before.size(); ++i) {
        const QString name = deal.field(i).def().name;
        if (sendOwn.contains(name, Qt::CaseInsensitive) || name.startsWith("Msg", Qt::CaseInsensitive)) continue;
        if (deal.field(i).isNull() && !step.before.at(i).toString().isEmpty()) emptied << i;
    }
    if (emptied.isEmpty()) return;
    deal.edit();
    for (int i : emptied) deal.field(i).setValue(step.before.at(i));
    deal.post();
}

void TransmitRun::KeepRefusalMessages(const DealStep& step) {
    db::Table& deal = runDeal();
    if (!deal.locate("Control", step.original)) return;
    deal.edit();
    for (int i = 1; i <= 10; ++i) {
        const QString name = QString("Msg%1").arg(i);
        const QString line = step.refusal.value(i - 1);
        if (line.isEmpty())
            deal[name].clear();
        else
            deal[name].setAsString(line);
    }
    deal.post();
}

void TransmitRun::ApplyFinalState() {
    db::Table& deal = runDeal();
    db::Table& reply = replyTable();
    // Document sections of every deal with a reply, the current deal last.
    const QString current = runField(deal, "Control");
    QStringList replied;
    for (reply.first(); !reply.eof(); reply.next())
        if (!replied.contains(runField(reply, "Control"))) replied << runField(reply, "Control");
    replied.removeAll(current);
    if (reply.locate("Control", current)) replied << current;
    for (const QString& control : replied) {
        if (!deal.locate("Control", control) || !reply.locate("Control", control)) continue;
        RegDataModule->DocumentSectionsOfDeal(control, reply, runDetail());
    }
    if (!current.isEmpty()) deal.locate("Control", current);

    if (opened_ && !accepted_.isEmpty()) ProcessAcceptedDeals(deal, accepted_);
    if (!voids_.isEmpty()) ProcessVoidDeals(deal, voids_);
    if (!current.isEmpty()) deal.locate("Control", current);
    if (runField(deal, "PlateTagCode") == "AF") {
        deal.edit();
        deal["Section9"].setAsString(afSection9_);
        deal.post();
    }
    reply.close();
}

namespace {

QString unsentList(const QList<TransmitRun::Unsent>& deals) {
    QStringList parts;
    for (const TransmitRun::Unsent& u : deals) parts << QString("%1: %2").arg(u.control, u.reason);
    return parts.join("; ");
}

} // namespace

QString TransmitRun::StatusText(int sent, const QList<Unsent>& refused, const QList<Unsent>& failed,
                                const RunNotes& notes) {
    if (notes.estimatesOnly) {
        if (refused.isEmpty() && failed.isEmpty())
            return QString("Fee estimate of %1 received: the host's fees are in the deal's messages.")
                .arg(notes.estimated.join(", "));
        QStringList why;
        if (!refused.isEmpty()) why << QString("refused (%1)").arg(unsentList(refused));
        if (!failed.isEmpty()) why << QString("failed (%1)").arg(unsentList(failed));
        return QString("Fee estimate: %1").arg(why.join(", "));
    }
    QString text = QString("Transmit: %1 sent").arg(sent);
    if (!notes.toSendAgain.isEmpty())
        text += QString(" (%1 sent; send again to complete)").arg(notes.toSendAgain.join(", "));
    text += QString(", %1 refused").arg(refused.size());
    if (!refused.isEmpty()) text += QString(" (%1)").arg(unsentList(refused));
    text += QString(", %1 failed").arg(failed.size());
    if (!failed.isEmpty()) text += QString(" (%1)").arg(unsentList(failed));
    if (!notes.cancelled.isEmpty())
        text += QString(", %1 cancelled (%2)").arg(notes.cancelled.size()).arg(notes.cancelled.join(", "));
    return text;
}

QStringList TransmitRun::PendingAfterRun() {
    db::Table& deal = runDeal();
    if (!deal.active()) return {};
    const QString current = runField(deal, "Control");
    QStringList pending;
    for (const TransmitListEntry& e : accepted_)
        if (deal.locate("Control", e.control) && runField(deal, "TransactionStatus") == "P") pending << e.control;
    if (!current.isEmpty()) deal.locate("Control", current);
    return pending;
}

QString TransmitRun::SummaryText(int sent, const QList<Unsent>& refused, const QList<Unsent>& failed,
                                 const QStringList& notes, const QList<Unsent>& cancelled) {
    QStringList lines;
    QString counts =
        QString("Transmit finished: %1 sent, %2 refused, %3 failed").arg(sent).arg(refused.size()).arg(failed.size());
    if (!cancelled.isEmpty()) counts += QString(", %1 cancelled").arg(cancelled.size());
    lines << counts + ".";
    QStringList putBack;
    if (!refused.isEmpty()) {
        lines << QString() << "Refused by the host:";
        for (const Unsent& u : refused) {
            lines << QString("%1: %2").arg(u.control, u.reason);
            if (u.putBack) putBack << u.control;
        }
    }
    if (!failed.isEmpty()) {
        lines << QString() << "Failed:";
        for (const Unsent& u : failed) {
            lines << QString("%1: %2").arg(u.control, u.reason);
            if (u.putBack) putBack << u.control;
        }
    }
    if (!cancelled.isEmpty()) {
        lines << QString() << "Cancelled:";
        for (const Unsent& u : cancelled) lines << QString("%1: %2").arg(u.control, u.reason);
    }
    if (!putBack.isEmpty())
        lines << QString()
              << QString("%1 %2 as %3 before Transmit (plate, sticker, fees, reference and status). Send %4 again "
                         "once the reason is mended.")
                     .arg(putBack.join(", "))
                     .arg(putBack.size() == 1 ? "is" : "are")
                     .arg(putBack.size() == 1 ? "it was" : "they were")
                     .arg(putBack.size() == 1 ? "it" : "them");
    if (!notes.isEmpty()) lines << QString() << notes;
    return lines.join('\n');
}

void TransmitRun::Summary() {
    RunNotes notes;
    notes.toSendAgain = PendingAfterRun();
    notes.estimated = estimated_;
    for (const Unsent& u : cancelled_) notes.cancelled << u.control;
    notes.estimatesOnly = !estimates_.isEmpty() && estimates_.size() == controls_.size();
    plat::ui().showStatus(StatusText(sent_, refused_, failed_, notes));
    // A commit cancelled in a run of one deal was the clerk's whole run: the
    // box tells it only beside other deals.
    const bool cancelledAmongOthers = !cancelled_.isEmpty() && entries_ > 1;
    if (refused_.isEmpty() && failed_.isEmpty() && notes_.isEmpty() && !cancelledAmongOthers) return;
    ArrowCursor arrow;
    plat::ui().showMessage(SummaryText(sent_, refused_, failed_, notes_, cancelled_),
                           failed_.isEmpty() && refused_.isEmpty() ? plat::MsgIcon::Information
                                                                   : plat::MsgIcon::Warning);
}

void TransmitRun::addAccepted(const QString& control) {
    if (!isAccepted(control)) accepted_.append({control, 0});
}

bool TransmitRun::isAccepted(const QString& control) const {
    for (const TransmitListEntry& e : accepted_)
        if (e.control == control) return true;
    return false;
}

bool TransmitRun::isVoid(const QString& control) const {
    for (const TransmitListEntry& e : voids_)
        if (e.control == control) return true;
    return false;
}
