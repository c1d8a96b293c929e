#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class StandInState;

// Faults the stand-in can be told to make (HostStandIn::setFault or a
// "fault Name=Value" line of the rules file); a value "" or "0" turns a fault
// off (SendResult: only ""; "0" forces result 0).
namespace standin_fault {
inline constexpr const char* OpenResult = "OpenResult";   // QelHostOpen returns this number
inline constexpr const char* SendResult = "SendResult";   // every send returns this number (no reply unless 1 or 2)
inline constexpr const char* NoPercent = "NoPercent";     // replies lose their closing "%" (and what follows)
inline constexpr const char* LengthDelta = "LengthDelta"; // the reported reply length is off by this much
inline constexpr const char* Overlong = "Overlong";       // the reply fills the whole buffer without NUL, length 5000
inline constexpr const char* GetterError = "GetterError"; // the identity and token getters raise errors
inline constexpr const char* TokenExpired = "TokenExpired"; // tokens and tickets are issued already expired
// GetRemoteFile returns this number and writes nothing (404, 500, ...).
inline constexpr const char* RemoteFileResult = "RemoteFileResult";
// GetRemoteFile writes only the first half of the file and still reports 200.
inline constexpr const char* RemoteFilePartial = "RemoteFilePartial";
// The password-change dialog: "cancel" (result 3), "fail" (result 4) or any
// other result number; without it the dialog takes the pending password
// (setPendingPasswordChange), or is cancelled when there is none.
inline constexpr const char* PasswordDialog = "PasswordDialog";
// The communication set-up raises HostLinkError with this text.
inline constexpr const char* ConfigurationError = "ConfigurationError";
// SendAcctTable/GetAcctTable of a tag return this number ("AcctTableResult_"
// + tag) with the error text "AcctTableError_" + tag, and keep nothing.
inline constexpr const char* AcctTableResult = "AcctTableResult_";
inline constexpr const char* AcctTableError = "AcctTableError_";
// GeneratePosting returns this number with the error text GeneratePostingError
// and writes nothing.
inline constexpr const char* GeneratePostingResult = "GeneratePostingResult";
inline constexpr const char* GeneratePostingError = "GeneratePostingError";
} // namespace standin_fault

// The faults set, kept as named values of the stand-in's state ("Fault:" +
// name), so every process on the folder makes them.
class StandInFaults {
public:
    explicit StandInFaults(StandInState& state) : state_(state) {}

    void set(const QString& name, const QString& value);
    void clear();
    QString value(const QString& name);
    // The fault's value as a number (0 when unset or not a number).
    int number(const QString& name);
    // Raises HostLinkError while GetterError is set.
    void throwIfGetterFault();
    // The faults of the rules file take the place of those its previous
    // version set (called inside the file's transaction).
    void replaceFileFaults(const QList<QPair<QString, QString>>& faults);

    // A send's result and reply under SendResult and NoPercent.
    void applyToReply(int& result, QString& reply);
    // The reply into the host buffer (HostBufferSize bytes) as NUL-terminated
    // text of at most 4095 characters; returns the length reported for it,
    // under Overlong and LengthDelta.
    quint16 putReply(QByteArray& buffer, const QString& reply);

private:
    StandInState& state_;
};
