#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <stdexcept>

namespace folvex {

// A failure while building the launch token (a time claim that is not a number
// or not a date); nothing is opened after it.
class ServiceTokenError : public std::runtime_error {
public:
    explicit ServiceTokenError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The claim names of the launch token, in the order the token carries them.
const QStringList& ServiceTokenClaimNames();

// Splits the NAME=VALUE text handed to the library into lines (CR LF, CR or LF).
QStringList ParamLines(const QString& params);
// The value of the first line whose name (before the first "=") equals `name`
// ignoring letter case; empty when there is none.
QString ParamValue(const QStringList& lines, const QString& name);

// Reads a date-time day count (days since 30 December 1899, the fraction the
// time of day) as the system's number format writes it; the C form with a
// point is accepted too. Throws ServiceTokenError when it is not a number.
double ParseDayCount(const QString& text);
// The day count as a wall-clock time in `zone`, as whole seconds since
// 1 January 1970 UTC. Throws ServiceTokenError outside the date range.
qint64 DayCountToUnixTime(double dayCount, const QTimeZone& zone);

// A JSON string literal (quotes, escapes; characters above 127 as \uXXXX).
QByteArray JsonString(const QString& text);

// The parts of one launch token.
struct ServiceTokenParts {
    QByteArray headerJson;
    QByteArray claimsJson;
    QString token;
};

// The compact serialisation: Base64url (no padding) of the header, ".", of the
// claim set, ".", of the HMAC-SHA512 of the first two parts keyed with `key`.
QString SupportPortalToken(const QByteArray& headerJson, const QByteArray& claimsJson, const QByteArray& key);

// Builds the header, the claim set and the token from the NAME=VALUE lines;
// the signing key is the UTF-8 text of the KEY line. Shows nothing.
ServiceTokenParts MakeServiceToken(const QStringList& lines, const QTimeZone& zone = QTimeZone::systemTimeZone());

// The launch token of the NAME=VALUE lines. With SHOWTOKEN "TRUE" (any case)
// the header, the claim set and the token are shown in the "Data" dialog, one
// after another, before it returns.
QString BuildServiceToken(const QStringList& lines, const QTimeZone& zone = QTimeZone::systemTimeZone());

// Builds the token and opens the URL line followed by the token. Only http
// and https addresses are handed to the desktop. Throws ServiceTokenError
// before opening anything when the token cannot be built.
void LaunchServiceConnect(const QStringList& lines);

} // namespace folvex
