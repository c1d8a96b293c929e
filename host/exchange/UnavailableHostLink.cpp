/*
 * Gives the answers of an absent library that need more than a constant. The send reports an empty
 * reply, the accounting and password calls hand back the not-available text through their last
 * parameter, and the log and registration calls show it to the user. Configuration alone throws
 * it.
 */
#include "host/exchange/UnavailableHostLink.h"

#include "platform/UiServices.h"

quint8 UnavailableHostLink::QelHostSendRcv(QByteArray& buffer, quint16& length, const QString&, const QString&) {
    // The length goes to zero so that the caller does not take its own request, still in the
    // buffer, for a reply.
    length = 0;
    return 0;
}

void UnavailableHostLink::ViewMsg() {}

void UnavailableHostLink::ViewLog() {
    plat::ui().showMessage(HostLinkNotAvailableText(), plat::MsgIcon::Information);
}

// Callers must be ready for HostLinkError here, unlike with the two dialog calls around it.
void UnavailableHostLink::Configuration() { throw HostLinkError(HostLinkNotAvailableText()); }

void UnavailableHostLink::QelAuthPref() {
    plat::ui().showMessage(HostLinkNotAvailableText(), plat::MsgIcon::Information);
}

bool UnavailableHostLink::QelResetPassword(const QString&, const QString&, const QString&, const QString&,
                                           const QString&, const QString&, const QString&, const QString&,
                                           const QString&, QString& message) {
    message = HostLinkNotAvailableText();
    return false;
}

int UnavailableHostLink::SendAcctTable(const QString&, const QString&, const QString&, QString& errorText) {
    errorText = HostLinkNotAvailableText();
    return 3;
}

int UnavailableHostLink::GetAcctTable(const QString&, const QString&, const QString&, QString& errorText) {
    errorText = HostLinkNotAvailableText();
    return 3;
}

int UnavailableHostLink::GeneratePosting(const QString&, const QString&, const QString&, const QString&,
                                         const QString&, const QString&, const QString&, const QString&,
                                         const QString&, QString& errorText) {
    errorText = HostLinkNotAvailableText();
    return 3;
}
