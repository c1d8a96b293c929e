#include "host/THost.h"

#include "core/TGlobal.h"
#include "core/TRegDataModule.h"
#include "host/DealPreparation.h"
#include "host/HostSession.h"
#include "host/HostShell.h"
#include "platform/UiServices.h"

#include <QCoreApplication>
#include <QThread>

namespace {

QString str(const db::DataSet& ds, const char* name) {
    return ds[name].asString();
}

// Pending deals without an answer are reserved: N -> V, O -> W.
void reservePending(db::DataSet& deal) {
    const QString status = str(deal, "TransactionStatus").left(1);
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

} // namespace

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
        const QString transStat = str(reply, "TransStat");
        const QString dealStatus = str(deal, "TransactionStatus").left(1);
        if (str(reply, "TransactionStatus").isEmpty()) {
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
            if (str(reply, "TransType") == "UPDT") {
                deal.edit();
                deal["TransType"].setAsString("REGT");
                deal["TransactionStatus"].setAsString(str(reply, "TransactionStatus") == "R" ? "R" : "T");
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
    BusyCursor busy;
    db::Table& reply = RegDataModule->RegCommTbl;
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
                const QString status = str(reply, "TransStat");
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
