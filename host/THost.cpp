#include "host/THost.h"

#include "core/config/TGlobal.h"
#include "host/ArrowCursor.h"
#include "core/data/TRegDataModule.h"
#include "host/DealPreparation.h"
#include "host/HostSession.h"
#include "host/HostShell.h"
#include "host/ReplyHandling.h"
#include "host/TransmitDecisions.h"
#include "host/TransmitRunLock.h"
#include "core/data/TRecUtils.h"
#include "core/data/TRegRecord.h"
#include "platform/db/Query.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QThread>

namespace {

QString fieldText(const db::DataSet& ds, const char* name) {
    return ds[name].asString();
}

// Pending deals without an answer are reserved: N -> V, O -> W.
void reservePending(db::DataSet& deal) {
    const QString status = fieldText(deal, "TransactionStatus").left(1);
    if (status != "N" && status != "O") return;
    deal.edit();
    deal["TransactionStatus"].setAsString(status == "N" ? "V" : "W");
    deal.post();
}

void openIfClosed(db::DataSet& ds) {
    if (!ds.active()) ds.open();
}

// Runs `work` with the busy cursor; the cursor comes back also on an error.
struct BusyCursor {
    BusyCursor() { plat::ui().setBusy(true); }
    ~BusyCursor() { plat::ui().setBusy(false); }
};

bool sameText(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QString joinedAddress(const QStringList& parts) {
    QStringList trimmed;
    for (const QString& p : parts) trimmed << p.trimmed();
    return trimmed.join(' ');
}

// Compares lien `n` (1 or 2) of the current deal with the lienholder list.
bool lienMatches(int n, QString& entered, QString& dmvRecord) {
    const db::Table& deal = RegDataModule->RegTbl;
    const QString p = QString("Lien%1").arg(n);
    entered = joinedAddress({deal[p + "Address"].asString(), deal[p + "ZIP"].asString(),
                             deal[p + "City"].asString(), deal[p + "State"].asString()});
    TNameAddressRec rec;
    rec.Id = deal[p + "Code"].asString();
    dmvRecord.clear();
    if (!rec.Id.trimmed().isEmpty()) {
        RegDataModule->LookupNameAddress(NameAddressKind::LienByCode, rec);
        if (!rec.Id.isEmpty()) dmvRecord = joinedAddress({rec.Address, rec.Zip, rec.City, rec.State});
    }
    return dmvRecord.compare(entered, Qt::CaseInsensitive) == 0 && !dmvRecord.isEmpty();
}

// Removes every reply row of `control` from RegtComm.
void removeReplies(const QString& control) {
    db::Table& reply = RegDataModule->RegCommTbl;
    while (reply.locate("Control", control)) reply.deleteRecord();
}

// The FINQ rename of the current deal: "T" + the control number, at most 8
// characters. False (and an error shown) when another deal holds that number.
bool renameFinalInquiry(QString& control) {
    db::Table& deal = RegDataModule->RegTbl;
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
    db::Query details(deal.database());
    details.setSql("update Regt2 set Control = :n where Control = :o");
    details.setParam("n", renamed);
    details.setParam("o", control);
    details.execSql();
    deal.edit();
    deal["Plate"].clear();
    deal["Control"].setAsString(renamed);
    deal.post();
    deal.locate("Control", renamed);
    control = renamed;
    return true;
}

} // namespace

bool THost::LienAddressMatches(QString& entered, QString& dmvRecord) {
    const QString names = RegDataModule->RegTbl["LienNames"].asString().trimmed().toUpper();
    if (names == "N") return true;
    if (!lienMatches(1, entered, dmvRecord)) return false;
    if (names == "1") return true;
    return lienMatches(2, entered, dmvRecord);
}

QString THost::LienWarningText(const QString& control, const QString& entered, const QString& dmvRecord) {
    return control + " - Transaction lien address does not match with the latest DMV record.\n\n"
                     "Transaction lien address:" +
           entered + "\nDMV record lien address :" + dmvRecord +
           "\n\nClick 'OK' to stop transmitting the transaction or 'Ignore' to \nproceed.";
}

bool THost::NeedsAdminFeeDecision() {
    const db::Table& deal = RegDataModule->RegTbl;
    db::Table& reply = RegDataModule->RegCommTbl;
    if (Settings && Settings->StationType() == 1) return false;
    if (!(fieldText(deal, "TransactionStatus") < "P")) return false;
    if (!reply.active() || reply.isEmpty() || !reply["Lease1Character"].isNull()) return false;
    if (fieldText(reply, "PlateTagCode") == "AF") return false;
    return TGlobal::IsPositiveNumber(fieldText(reply, "DisabledCode"));
}

bool THost::ForceNewPrlm() {
    const db::Table& deal = RegDataModule->RegTbl;
    return fieldText(deal, "PlateTagCode") == "X" && fieldText(deal, "LeaseCheck") == "2" &&
           !fieldText(deal, "LienA1MiddleName").isEmpty() && fieldText(deal, "TransType") != "BACK";
}

void THost::ClearPrlmFees() {
    db::Table& deal = RegDataModule->RegTbl;
    deal.edit();
    for (const char* f : {"LienA1MiddleName", "Fee3", "LienFee", "TransferFee", "Fee2", "Fee5", "RegFee", "Fee4"})
        deal[f].clear();
    deal.post();
}

void THost::CreateAdminFeeRegistration(const QString& newControl) {
    const db::Table& reply = RegDataModule->RegCommTbl;
    db::Table& deal = RegDataModule->RegTbl;
    const QString flagged = fieldText(reply, "Control");
    const QString plate = fieldText(reply, "TradeMake").trimmed().isEmpty() ? fieldText(reply, "Plate") : fieldText(reply, "TradeMake");
    const QString plateType =
        fieldText(reply, "TradePlateType").trimmed().isEmpty() ? fieldText(reply, "PlateType") : fieldText(reply, "TradePlateType");
    TRegRecord::NewRegistration(deal, newControl, true);
    deal.locate("Control", newControl);
    deal.edit();
    deal["Plate"].setAsString(plate);
    deal["PlateType"].setAsString(plateType);
    deal["Lease1Character"].setAsString(flagged);
    deal["PlateTagCode"].setAsString("AF");
    deal["TransType"].setAsString("REGT");
    deal["TransactionStatus"].setAsString("O");
    deal.post();
}

bool THost::Transmit(QStringList& controls) {
    db::Table& deal = RegDataModule->RegTbl;
    db::Table& reply = RegDataModule->RegCommTbl;
    // Another station's run of this company would lose its replies when the
    // table is emptied below: the run holds the company's run lock throughout.
    const TransmitRunLock runLock(reply.database().path());
    if (!runLock.ownsOrTellBusy()) return false;
    BusyCursor busy;
    openIfClosed(deal);
    openIfClosed(reply);
    RegDataModule->EmptyRegtComm();
    TransmitList accepted;
    TransmitList voids;
    QString afSection9;
    bool opened = false;

    const auto addAccepted = [&](const QString& control) {
        for (const TransmitListEntry& e : accepted)
            if (e.control == control) return;
        accepted.append({control, 0});
    };

    // One entry of the run.
    const auto handleDeal = [&](QString control) {
        if (!deal.locate("Control", control)) return;
        const QString status = fieldText(deal, "TransactionStatus").left(1);
        if (status == "P" || status == "R") {
            QString entered, dmv;
            if (!LienAddressMatches(entered, dmv)) {
                ArrowCursor arrow;
                const plat::UiButton b = plat::ui().ask(LienWarningText(control, entered, dmv), plat::MsgIcon::Warning,
                                                        plat::BtnOk | plat::BtnIgnore, plat::BtnOk);
                if (b != plat::BtnIgnore) return;
            }
        }
        if (fieldText(deal, "TransactionStatus") == "T" && fieldText(deal, "TransType") == "FINQ") {
            if (!renameFinalInquiry(control)) return;
        }
        QString savedType;
        deal.edit();
        if (fieldText(deal, "RepPlateType").isEmpty()) deal["RepPlateType"].setAsString("YN");
        if (fieldText(deal, "LienCheck").isEmpty()) deal["LienCheck"].setAsString("N");
        const QString kind = fieldText(deal, "PlateTagCode");
        if (kind == "NR") deal["EmisStationNum"].setValue(deal["OutOfStateTitle"].value());
        if (fieldText(deal, "LienA1MiddleName").isEmpty() && kind != "SI" && kind != "AF" && kind != "CP" &&
            fieldText(deal, "TransType") != "BACK" &&
            ((kind != "X" && kind != "XI") || fieldText(deal, "OwnA2Suffix").isEmpty())) {
            savedType = fieldText(deal, "TransType");
            deal["TransType"].setAsString("PRLM");
        }
        if (ForceNewPrlm()) {
            deal["LienA1MiddleName"].clear();
            savedType = fieldText(deal, "TransType");
            deal["TransType"].setAsString("PRLM");
        }
        deal.post();
        if (kind == "AF") afSection9 = fieldText(deal, "Section9");
        RegDataModule->DocumentListOfDeal(control, deal, RegDataModule->Regt2Tbl);

        const auto restoreType = [&] {
            if (fieldText(deal, "TransType") == "PRLM") {
                deal.edit();
                deal["TransType"].setAsString(savedType);
                deal.post();
            }
        };

        if (Settings && Settings->StationType() == 1 && fieldText(deal, "TransactionStatus") == "P" && kind != "X" &&
            kind != "XI") {
            // Not sent: the current reply belongs to another deal, so no messages.
            restoreType();
            return;
        }
        bool clearFeesAfter = false;
        bool result = SendDeal();
        const bool firstAccepted = result;
        if (result && fieldText(deal, "TransType") == "PRLM") {
            bool commit = false;
            bool estimate = false;
            if (sameText(kind, "MA")) {
                commit = true;
            } else {
                estimate = sameText(fieldText(deal, "Own1TimeState"), "FE");
                ArrowCursor arrow;
                commit = transmitDecisions().CommitPreliminary(control, estimate) && !estimate;
            }
            if (!commit) {
                if (fieldText(deal, "TransType") == "PRLM") {
                    deal.edit();
                    deal["TransType"].setAsString(savedType);
                    deal["LienA1MiddleName"].clear();
                    deal.post();
                }
                // A fee estimate keeps the host's answer: its message lines
                // (the fee breakdown) go into the deal. An abandoned commit
                // copies nothing.
                if (estimate && reply.locate("Control", control)) CopyMessages();
                return;
            }
            reply.edit();
            for (const char* f :
                 {"Version", "PlateId", "StickerId", "UnstickerId", "TradeTitle", "QEL1", "QEL2", "QEL3"})
                reply[f].setValue(deal[f].value());
            if ((kind == "X" || kind == "XI") && fieldText(reply, "LienA1MiddleName").isEmpty()) {
                reply["OwnA2Suffix"].clear();
                reply["Plate"].clear();
            }
            reply["TransType"].setAsString(savedType);
            reply.post();
            try {
                TRecUtils::CopyRecord(reply, deal);
            } catch (const std::exception& e) {
                if (deal.state() != db::DataSetState::Browse) deal.cancel();
                ArrowCursor arrow;
                plat::ui().showMessage(QString("Exception in CopyRecord: %1").arg(QString::fromUtf8(e.what())),
                                       plat::MsgIcon::Error);
            }
            removeReplies(control);
            deal.locate("Control", control);
            result = SendDeal();
        }
        if (firstAccepted) {
            if (fieldText(deal, "TransactionStatus") == "X") {
                voids.append({control, 0});
            } else if (result) {
                if (!savedType.isEmpty() && savedType != fieldText(deal, "TransType")) {
                    deal.edit();
                    deal["TransType"].setAsString(savedType);
                    deal.post();
                    if (reply.locate("Control", control)) {
                        reply.edit();
                        reply["TransType"].setAsString(savedType);
                        reply.post();
                    }
                }
                addAccepted(control);
            } else if (!savedType.isEmpty()) {
                clearFeesAfter = true;
            }
        }
        if (!result && NeedsAdminFeeDecision()) {
            QString newControl;
            ArrowCursor arrow;
            const int choice = transmitDecisions().AdminFees(fieldText(reply, "Fee2"), fieldText(reply, "DisabledCode"), newControl);
            if ((choice == 1 || choice == 2) && !newControl.trimmed().isEmpty()) {
                newControl = newControl.trimmed();
                CreateAdminFeeRegistration(newControl);
                controls.append(newControl);
                if (SendDeal()) {
                    addAccepted(newControl);
                    if (deal.locate("Control", control)) {
                        deal.edit();
                        deal["Fee2"].clear();
                        deal["DisabledCode"].clear();
                        deal["Lease1Character"].setAsString(newControl);
                        deal.post();
                        if (choice == 2) {
                            removeReplies(control);
                            deal.locate("Control", control);
                            if (SendDeal()) {
                                addAccepted(control);
                                clearFeesAfter = false;
                            }
                        }
                    }
                }
                deal.locate("Control", control);
                // The messages below are those of the last reply: the
                // admin-flags deal's, or the flagged deal's second answer.
                reply.last();
            }
        }
        // A committed deal the host refused loses its preliminary reference
        // and fees; with choice 2 only when its second send failed too.
        if (clearFeesAfter && deal.locate("Control", control)) ClearPrlmFees();
        restoreType();
        if (reply.active() && !reply.isEmpty()) CopyMessages();
    };

    try {
        opened = HostOpen(ActiveCompanyHostCode(), 0) == 0;
        if (opened && !deal.isEmpty()) {
            const int count = controls.size();
            for (int i = 0; i < count; ++i) handleDeal(controls.at(i));
        }
    } catch (...) {
        HostClose();
        if (reply.active()) reply.close();
        throw;
    }
    HostClose();

    // Document sections of every deal with a reply, the current deal last.
    const QString current = fieldText(deal, "Control");
    QStringList replied;
    for (reply.first(); !reply.eof(); reply.next())
        if (!replied.contains(fieldText(reply, "Control"))) replied << fieldText(reply, "Control");
    replied.removeAll(current);
    if (reply.locate("Control", current)) replied << current;
    for (const QString& control : replied) {
        if (!deal.locate("Control", control) || !reply.locate("Control", control)) continue;
        RegDataModule->DocumentSectionsOfDeal(control, reply, RegDataModule->Regt2Tbl);
    }
    if (!current.isEmpty()) deal.locate("Control", current);

    if (opened && !accepted.isEmpty()) ProcessAcceptedDeals(accepted);
    if (!voids.isEmpty()) ProcessVoidDeals(voids);
    if (!current.isEmpty()) deal.locate("Control", current);
    if (fieldText(deal, "PlateTagCode") == "AF") {
        deal.edit();
        deal["Section9"].setAsString(afSection9);
        deal.post();
    }
    reply.close();
    return opened;
}

void ProcessPendingEventsDuringSend() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool THost::SendDeal() {
    db::Table& deal = RegDataModule->RegTbl;
    db::Table& reply = RegDataModule->RegCommTbl;
    openIfClosed(reply);
    PrepareDealForSend(deal);

    QString errorText;
    const quint8 result = HostSendRcv(errorText, deal, reply, 0, 0);
    bool accepted = false;
    if (result == 1) {
        const QString transStat = fieldText(reply, "TransStat");
        const QString dealStatus = fieldText(deal, "TransactionStatus").left(1);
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
        if (transStat.startsWith('0')) {
            accepted = true;
        } else if (Settings && Settings->RegCardRequest && transStat.startsWith('1')) {
            plat::ui().showMessage("Reg card not available");
            if (fieldText(reply, "TransType") == "UPDT") {
                deal.edit();
                deal["TransType"].setAsString("REGT");
                deal["TransactionStatus"].setAsString(fieldText(reply, "TransactionStatus") == "R" ? "R" : "T");
                deal.post();
            }
        } else if (transStat.startsWith('2') && transStat.mid(1, 1) == "R") {
            reservePending(deal);
        }
    } else if (result == 2) {
        deal.edit();
        deal["Msg1"].setAsString(errorText);
        deal["Msg2"].clear();
        deal.post();
    } else if (result >= 3 && result <= 5) {
        // the host did not take the request: nothing changes
    } else {
        reservePending(deal);
    }
    ProcessPendingEventsDuringSend();
    return accepted;
}

void THost::SendCorrections() {
    db::Table& reply = RegDataModule->RegCommTbl;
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
                openIfClosed(reply);
                QString errorText;
                HostSendRcv(errorText, corrections, reply, 0, 0);
                reply.close();
                ProcessPendingEventsDuringSend();
            }
            corrections.close();
        }
    } catch (...) {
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
        reply.close();
    } catch (...) {
        if (reply.active()) {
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
            const quint8 result = HostSendRcv(errorText, reply, reply, 0, 0);
            if (result == 1) {
                const QString status = fieldText(reply, "TransStat");
                if (status.startsWith('0')) {
                    resultText = "Pass";
                } else if (status.startsWith('1')) {
                    resultText = "Failed";
                    for (int i = 1; i <= 10; ++i) {
                        const QString line = reply[QString("Msg%1").arg(i)].asString();
                        if (!line.isEmpty()) resultText += "\r\n" + line;
                    }
                } else if (status.startsWith('2')) {
                    resultText = "DMV is down";
                } else {
                    resultText.clear();
                }
            } else if (result == 2) {
                resultText = errorText;
            } else if (result >= 3 && result <= 5) {
                resultText.clear();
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
    if (reply.active()) reply.close();
    HostClose();
}
