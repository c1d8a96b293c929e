/*
 * Carries registration deals, corrections and document notices to the host one request at a time,
 * and turns the answers into field changes, an outcome or a text for the caller. The steps meet in
 * the shared reply table RegCommTbl: an exchange gets it as its destination, and the code that
 * follows reads its current row. SendDeal works inside a session its caller has opened, whereas
 * SendCorrections and SendDocumentNotice take the run lock, open a session of their own and close
 * it on the normal and the exception path. The small predicates decide from the current deal and
 * reply rows, so both cursors must be positioned before a call.
 */
#include "host/workflow/transmit/THost.h"

#include "core/config/TGlobal.h"
#include "host/workflow/transmit/ArrowCursor.h"
#include "core/data/TRegDataModule.h"
#include "host/workflow/transmit/DealPreparation.h"
#include "host/exchange/HostSession.h"
#include "host/exchange/HostShell.h"
#include "host/exchange/TempTagSlots.h"
#include "host/workflow/transmit/ReplyHandling.h"
#include "host/workflow/transmit/TransmitDecisions.h"
#include "host/workflow/transmit/TransmitRun.h"
#include "host/workflow/transmit/TransmitRunLock.h"
#include "core/data/TRecUtils.h"
#include "core/data/TRegRecord.h"
#include "platform/db/Query.h"
#include "platform/OffThread.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"

namespace {

QString fieldText(const db::DataSet& ds, const char* name) {
    return ds[name].asString();
}

// Pending deals without an answer are reserved: N -> V, O -> W.
void reservePending(db::DataSet& deal) {
    // The first letter decides, but the whole field is replaced: "N1" becomes "V". A status
    // already at V or W returns before the edit, so a second call changes nothing.
    const QString status = fieldText(deal, "TransactionStatus").left(1);
    if (status != "N" && status != "O") return;
    deal.edit();
    deal["TransactionStatus"].setAsString(status == "N" ? "V" : "W");
    deal.post();
}

void openIfClosed(db::DataSet& ds) {
    if (!ds.active()) ds.open();
}

QString joinedAddress(const QStringList& parts) {
    QStringList trimmed;
    for (const QString& p : parts) trimmed << p.trimmed();
    // Empty parts are kept, so a missing city leaves two blanks in a row. Both sides of a
    // comparison must therefore pass their parts in the same order: address, ZIP, city, state.
    return trimmed.join(' ');
}

// Compares lien `n` (1 or 2) of the deal `deal` stands on with the lienholder list.
bool lienMatches(const db::Table& deal, int n, QString& entered, QString& dmvRecord) {
    const QString p = QString("Lien%1").arg(n);
    entered = joinedAddress({deal[p + "Address"].asString(), deal[p + "ZIP"].asString(),
                             deal[p + "City"].asString(), deal[p + "State"].asString()});
    TNameAddressRec rec;
    rec.Id = deal[p + "Code"].asString();
    // Cleared before the lookup so that a lien without a code, or one not found, cannot show the
    // address left by the previous lien. An Id that is empty after the lookup counts as not found.
    dmvRecord.clear();
    if (!rec.Id.trimmed().isEmpty()) {
        RegDataModule->LookupNameAddress(NameAddressKind::LienByCode, rec);
        if (!rec.Id.isEmpty()) dmvRecord = joinedAddress({rec.Address, rec.Zip, rec.City, rec.State});
    }
    // Two empty texts would compare as equal; the second test makes a missing list address a
    // mismatch.
    return dmvRecord.compare(entered, Qt::CaseInsensitive) == 0 && !dmvRecord.isEmpty();
}

} // namespace

bool THost::LienAddressMatches(const db::Table& deal, QString& entered, QString& dmvRecord) {
    // "N" returns with both output texts untouched and "1" checks the first lien alone. Other
    // values, an empty one included, need both liens to match. The second check overwrites the
    // texts of the first, so after a false result they hold the pair that failed.
    const QString names = deal["LienNames"].asString().trimmed().toUpper();
    if (names == "N") return true;
    if (!lienMatches(deal, 1, entered, dmvRecord)) return false;
    if (names == "1") return true;
    return lienMatches(deal, 2, entered, dmvRecord);
}

QString THost::LienWarningText(const QString& control, const QString& entered, const QString& dmvRecord) {
    return control + " - Transaction lien address does not match with the latest DMV record.\n\n"
                     "Transaction lien address:" +
           entered + "\nDMV record lien address :" + dmvRecord +
           "\n\nClick 'OK' to stop transmitting the transaction or 'Ignore' to \nproceed.";
}

bool THost::NeedsAdminFeeDecision(const db::Table& deal) {
    db::Table& reply = RegDataModule->RegCommTbl;
    if (Settings && Settings->StationType() == 1) return false;
    // This is a text comparison: "N", "O" and an empty status sort below "P" and go on, while "P",
    // "R", "V" and "W" end here.
    if (!(fieldText(deal, "TransactionStatus") < "P")) return false;
    if (!reply.active() || reply.isEmpty() || !reply["Lease1Character"].isNull()) return false;
    if (fieldText(reply, "PlateTagCode") == "AF") return false;
    return TGlobal::IsPositiveNumber(fieldText(reply, "DisabledCode"));
}

bool THost::ForceNewPrlm(const db::Table& deal) {
    return fieldText(deal, "PlateTagCode") == "X" && fieldText(deal, "LeaseCheck") == "2" &&
           !fieldText(deal, "LienA1MiddleName").isEmpty() && fieldText(deal, "TransType") != "BACK";
}

void THost::CreateAdminFeeRegistration(db::Table& deal, const QString& newControl) {
    const db::Table& reply = RegDataModule->RegCommTbl;
    // The values are copied out of the reply row before the new deal is created, so nothing below
    // depends on where the reply cursor stands afterwards. TradeMake and TradePlateType take
    // precedence; the trim serves to detect a blank one, and the text is stored untrimmed.
    const QString flagged = fieldText(reply, "Control");
    const QString plate = fieldText(reply, "TradeMake").trimmed().isEmpty() ? fieldText(reply, "Plate") : fieldText(reply, "TradeMake");
    const QString plateType =
        fieldText(reply, "TradePlateType").trimmed().isEmpty() ? fieldText(reply, "PlateType") : fieldText(reply, "TradePlateType");
    TRegRecord::NewRegistration(deal, newControl, true);
    // The edits below act on the current row, so the cursor must stand on the new control number
    // first.
    deal.locate("Control", newControl);
    deal.edit();
    deal["Plate"].setAsString(plate);
    deal["PlateType"].setAsString(plateType);
    // The link back to the flagged deal. A reply row with this field filled makes
    // NeedsAdminFeeDecision answer false, as does the "AF" tag code.
    deal["Lease1Character"].setAsString(flagged);
    deal["PlateTagCode"].setAsString("AF");
    deal["TransType"].setAsString("REGT");
    deal["TransactionStatus"].setAsString("O");
    deal.post();
}

bool THost::Transmit(QStringList& controls) {
    return TransmitRun(controls).Execute();
}

void ProcessPendingEventsDuringSend() {
    // Pump: the host exchanges of a run go one after another on the window
    // thread; between two of them, with no transaction open, the windows
    // show how far the run is.
    plat::pumpEventsHoldingInput();
}

// Meant for results other than 1, as SendDeal calls it: a 1 would fall through to "did not
// answer", together with 0 and anything above 5.
QString THost::NoReplyReason(quint8 result, const QString& errorText) {
    if (result == 2) return errorText.trimmed().isEmpty() ? QStringLiteral("the host answered with an error") : errorText.trimmed();
    if (result >= 3 && result <= 5)
        return QStringLiteral("the host did not take the request (result %1)").arg(result);
    return QStringLiteral("the host did not answer");
}

namespace {

// The message lines of the current reply row, joined.
QString replyReason(const db::DataSet& reply) {
    QStringList lines;
    for (int i = 1; i <= 10; ++i) {
        const QString line = reply[QString("Msg%1").arg(i)].asString().trimmed();
        if (!line.isEmpty()) lines << line;
    }
    // The fallback keeps the reason from being empty when Msg1 to Msg10 are all blank.
    if (lines.isEmpty())
        return QStringLiteral("refused without a reason (status %1)").arg(reply["TransStat"].asString());
    return lines.join(' ');
}

// The lines Msg1 to Msg10 of a document notice's reply that are not empty.
QStringList noticeReplyLines(const db::DataSet& reply) {
    // Unlike replyReason, this keeps the lines untrimmed and may return an empty list; the caller
    // chooses the replacement text.
    QStringList lines;
    for (int i = 1; i <= 10; ++i) {
        const QString line = reply[QString("Msg%1").arg(i)].asString();
        if (!line.isEmpty()) lines << line;
    }
    return lines;
}

} // namespace

bool THost::SendDeal(db::Table& deal, SendOutcome* outcome) {
    db::Table& reply = RegDataModule->RegCommTbl;
    openIfClosed(reply);
    PrepareDealForSend(deal);

    QString errorText;
    const quint8 result = HostSendRcv(errorText, deal, reply, 0, 0, TempTagSlots::Of(deal));
    bool accepted = false;
    if (result == 1) {
        const QString transStat = fieldText(reply, "TransStat");
        const QString dealStatus = fieldText(deal, "TransactionStatus").left(1);
        // Runs before the branches below because the registration-card branch reads the status
        // filled in here. With deal status "N", TransStat "0P" gives "N" and "2R" gives "R". A
        // lone "0" has no second character, so the deal's own letter is used, and a deal at "O"
        // stays "O" whatever the character.
        if (fieldText(reply, "TransactionStatus").isEmpty()) {
            const QChar second = transStat.size() > 1 ? transStat.at(1) : QChar();
            QString status;
            if (dealStatus == "O" || (second != 'P' && second != 'R' && second != 'X'))
                status = dealStatus;
            else
                status = second == 'P' ? "N" : QString(second);
            reply.edit();
            reply["TransactionStatus"].setAsString(status);
            reply.post();
        }
        if (outcome) {
            // With a reply in hand, anything not starting with "0" is a refusal, an empty
            // TransStat included.
            outcome->end = transStat.startsWith('0') ? SendOutcome::Accepted : SendOutcome::Refused;
            if (outcome->end == SendOutcome::Refused) outcome->reason = replyReason(reply);
        }
        if (transStat.startsWith('0')) {
            // Without a registration-card request, a "1..." reply leaves the deal row as it is.
            accepted = true;
        } else if (Settings && Settings->RegCardRequest && transStat.startsWith('1')) {
            plat::ui().showMessage("Reg card not available");
            if (fieldText(reply, "TransType") == "UPDT") {
                deal.edit();
                deal["TransType"].setAsString("REGT");
                // Uses the reply status, possibly derived just above. For a deal at "N" and an
                // empty reply status, "1R" was stored as "R" and the deal gets "R"; "1P" was
                // stored as "N" and the deal gets "T".
                deal["TransactionStatus"].setAsString(fieldText(reply, "TransactionStatus") == "R" ? "R" : "T");
                deal.post();
            }
        } else if (transStat.startsWith('2') && transStat.mid(1, 1) == "R") {
            reservePending(deal);
        }
    } else if (result == 2) {
        // The status is left alone, so a pending deal stays pending. Msg2 is cleared so that an
        // older second line does not stand beside the new error text.
        deal.edit();
        deal["Msg1"].setAsString(errorText);
        deal["Msg2"].clear();
        deal.post();
    } else if (result >= 3 && result <= 5) {
        // the host did not take the request: nothing changes
    } else {
        // Reached for 0 and for results above 5.
        reservePending(deal);
    }
    if (outcome) {
        outcome->result = result;
        if (result != 1) {
            // An error text is the host's answer: it refused the request.
            outcome->end = result == 2 ? SendOutcome::Refused : SendOutcome::Failed;
            outcome->reason = NoReplyReason(result, errorText);
        }
    }
    // Pumped last, when the edits above are posted and the result sits in a local, so events that
    // run here meet no half-edited row.
    ProcessPendingEventsDuringSend();
    return accepted;
}

void THost::SendCorrections() {
    db::Table& reply = RegDataModule->RegCommTbl;
    // The lock comes before the table is emptied: otherwise this call could wipe replies that
    // another run is still using. As an early local it also outlives the closing of the session.
    const TransmitRunLock runLock(reply.database().path());
    if (!runLock.ownsOrTellBusy()) return;
    BusyCursor busy;
    db::Table& corrections = RegDataModule->RegCorrTbl;
    openIfClosed(reply);
    RegDataModule->EmptyRegtComm();
    try {
        if (HostOpen(ActiveCompanyHostCode(), 0) == 0) {
            corrections.open();
            for (corrections.first(); !corrections.eof(); corrections.next()) {
                // The end of the loop body closes the reply table, so it has to be reopened for
                // the next correction.
                openIfClosed(reply);
                QString errorText;
                HostSendRcv(errorText, corrections, reply, 0, 0, TempTagSlots::Of(corrections));
                reply.close();
                ProcessPendingEventsDuringSend();
            }
            corrections.close();
        }
    } catch (...) {
        // The error may have come before the corrections were opened, hence the test. The rethrow
        // lets the caller see the original error once the session and tables are closed.
        if (corrections.active()) corrections.close();
        HostClose();
        reply.close();
        throw;
    }
    HostClose();
    reply.close();
}

void THost::SubmitDocuments(const QString& control, const QString& reference, QString& resultText) {
    SendDocumentNotice(control, reference, false, resultText);
}

void THost::MarkDocumentsProvided(const QString& control, const QString& reference, QString& resultText) {
    SendDocumentNotice(control, reference, true, resultText);
}

void THost::SendDocumentNotice(const QString& control, const QString& reference, bool provided,
                               QString& resultText) {
    db::Table& reply = RegDataModule->RegCommTbl;
    // The caller shows the result text: the busy text is the whole answer.
    const TransmitRunLock runLock(reply.database().path());
    if (!runLock.owns()) {
        resultText = runLock.busyText();
        return;
    }
    // 1. The notice row, alone in the reply table.
    try {
        openIfClosed(reply);
        RegDataModule->EmptyRegtComm();
        reply.close();
        reply.open();
        reply.append();
        reply["StateCode"].setAsString("MD01");
        reply["CompanyCode"].setAsString(ActiveCompanyHostCode());
        reply["TransType"].setAsString("DOCU");
        reply["UserID"].setAsString(Settings ? Settings->UserID() : QString());
        reply["LienA1MiddleName"].setAsString(reference);
        reply["Control"].setAsString(control);
        if (provided) reply["MsgInd"].setAsString("DOCM");
        reply.post();
        // The notice is posted and the table closed before the session is opened. It is reopened
        // only when HostOpen returns 0, so a failed open leaves the notice row stored.
        reply.close();
    } catch (...) {
        if (reply.active()) {
            // An append still in progress is cancelled first, so that closing does not meet a
            // half-filled row.
            if (reply.state() != db::DataSetState::Browse) reply.cancel();
            reply.close();
        }
        throw;
    }

    // 2.-5. The exchange.
    try {
        if (HostOpen(ActiveCompanyHostCode(), 0) != 0) {
            resultText = "Failed";
        } else {
            reply.open();
            reply.first();
            QString errorText;
            // The same table is request and destination, so the current row has to be the notice
            // before the call; afterwards the fields are read as the answer.
            const quint8 result = HostSendRcv(errorText, reply, reply, 0, 0);
            if (result == 1) {
                const QString status = fieldText(reply, "TransStat");
                if (status.startsWith('0')) {
                    resultText = "Pass";
                } else if (status.startsWith('1')) {
                    // With Msg1 "Bad reference" and Msg3 "Call back" this gives three lines:
                    // "Failed", "Bad reference", "Call back".
                    resultText = (QStringList(QStringLiteral("Failed")) + noticeReplyLines(reply)).join("\r\n");
                } else if (status.startsWith('2')) {
                    resultText = "DMV is down";
                } else {
                    // An answer without a status the notice knows: the
                    // host's own lines, if it gave any.
                    const QStringList lines = noticeReplyLines(reply);
                    resultText = lines.isEmpty() ? DocumentNoticeNotSentText() : lines.join("\r\n");
                }
            } else if (result == 2) {
                // The trim tests for a blank text; a real error text is passed on unchanged.
                resultText = errorText.trimmed().isEmpty() ? DocumentNoticeNotSentText() : errorText;
            } else if (result >= 3 && result <= 5) {
                resultText = DocumentNoticeNotSentText();
            } else {
                resultText = "Failed";
            }
        }
        ProcessPendingEventsDuringSend();
    } catch (...) {
        if (reply.active()) reply.close();
        HostClose();
        throw;
    }
    // When the session did not open, the table was not reopened and there is nothing to close.
    if (reply.active()) reply.close();
    HostClose();
}
