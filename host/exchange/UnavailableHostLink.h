/*
 * Implements the whole HostLink interface without a connection, a file or any state of its own.
 * Most answers are constants given in place: false, zero, an empty string or a fixed result
 * number. The calls that report a reason through a reference or a dialog are defined in the source
 * file. Since nothing is stored, calls may come in any order and repeating one changes nothing.
 */
#pragma once

#include "host/exchange/HostLink.h"

// A host-communication library that is not there: the session never opens,
// nothing is sent, getters give empty values, file and accounting operations
// report that they are not available. Also the base of the stand-in for the
// operations it does not take over.
class UnavailableHostLink : public HostLink {
public:
    // The result is non-zero whatever the arguments; HostStandIn, which answers the same call,
    // returns zero only for an opened session.
    quint8 QelHostOpen(quint8 mode, const QString& userId, const QString& appCredential) override { return 1; }
    quint8 QelHostSendRcv(QByteArray& buffer, quint16& length, const QString& hostCode,
                          const QString& messageType) override;
    void QelHostClose() override {}
    // A descendant that can hold messages has to override this together with ViewMsg, or its
    // messages are never announced.
    bool MessagePending() override { return false; }

    void ViewMsg() override;
    void ViewLog() override;
    void Configuration() override;
    void QelAuthPref() override;
    // Stays false even after QelAuthPref, which here only shows a text and registers nothing.
    bool IsAuthPrefExist() override { return false; }

    bool PreAuthenticate(const QString&, const QString&, const QString&, const QString&, const QString&,
                         const QString&, const QString&, const QString&) override {
        return false;
    }
    QString GetLastPassword() override { return {}; }
    // The one getter with a fixed text: PreAuthenticate refuses every logon, and this gives the
    // reason to show for it.
    QString GetLastRefusal() override {
        return QStringLiteral("The host cannot be reached: no host-communication library is installed.");
    }
    QString GetCMF() override { return {}; }
    QString GetJurisdiction() override { return {}; }
    QString GetRegion() override { return {}; }
    QString GetRole() override { return {}; }
    QString GetUserName() override { return {}; }
    QString GetCode3() override { return {}; }
    QString GetCode4() override { return {}; }
    QString PCID() override { return {}; }
    void SetTerminalID(const QString&) override {}

    QString GetToken(const QString&, const QString&, const QString&) override { return {}; }
    QString GetTicket(const QString&) override { return {}; }
    void ClearToken() override {}

    // With no proxy reported, the port of 0 and the empty server, user and password below carry no
    // setting.
    bool GetUseProxyServer() override { return false; }
    int GetProxyPort() override { return 0; }
    QString GetProxyServer() override { return {}; }
    QString GetProxyUser() override { return {}; }
    QString GetProxyPassword() override { return {}; }

    quint8 QelHostUpdatePw(const QString&, const QString&, const QString&) override { return 4; }
    void Initialize(const QString&, const QString&, const QString&) override {}
    bool QelResetPassword(const QString&, const QString&, const QString&, const QString&, const QString&,
                          const QString&, const QString&, const QString&, const QString&, QString& message) override;

    // A fixed non-zero result; the local path is not touched, so a file already there stays as it
    // was.
    int GetRemoteFile(const QString&, const QString&, const QString&) override { return 404; }
    QString GetFile(const QString&, const QString&) override { return {}; }
    QString GetFileDateTimeString(const QString&) override { return {}; }
    QString UpdatePending() override { return {}; }
    QString UpdateMessage() override { return {}; }
    void UpdateComplete() override {}

    // The three accounting calls return a number and set errorText as well, so a caller can show
    // the text without interpreting the number.
    int SendAcctTable(const QString&, const QString&, const QString&, QString& errorText) override;
    int GetAcctTable(const QString&, const QString&, const QString&, QString& errorText) override;
    int GeneratePosting(const QString&, const QString&, const QString&, const QString&, const QString&,
                        const QString&, const QString&, const QString&, const QString&, QString& errorText) override;
    // The open fails, so the write and read after it fail too, and close and abort have nothing to
    // end.
    bool SocketOpen(const QString&, const QString&) override { return false; }
    bool SocketWriteFromFileDelim(const QString&, const QString&) override { return false; }
    bool SocketReadUntilToFileDelim(const QString&, const QString&, int, const QString&) override { return false; }
    void SocketClose() override {}
    void SocketAbort() override {}
};
