#include "companion/ServiceConnect.h"

#include "companion/FolvexUi.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <QUrl>
#include <QtDebug>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cmath>

namespace folvex {

namespace {

// The range of a date-time day count: 1 January 0001 to the end of 31 December 9999.
constexpr double kMinDayCount = -693593.0;
constexpr double kMaxDayCount = 2958466.0;

QByteArray base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

const QStringList& ServiceTokenClaimNames() {
    static const QStringList names{
        QStringLiteral("iss"),         QStringLiteral("aud"),
        QStringLiteral("iat"),         QStringLiteral("exp"),
        QStringLiteral("userId"),      QStringLiteral("application"),
        QStringLiteral("applicationInstance"), QStringLiteral("userApps"),
        QStringLiteral("clientIdType"), QStringLiteral("clientIdValue"),
        QStringLiteral("role"),
    };
    return names;
}

QStringList ParamLines(const QString& params) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = params.split(breaks);
    // A final line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString ParamValue(const QStringList& lines, const QString& name) {
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

double ParseDayCount(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = 0;
    if (!trimmed.isEmpty()) {
        QLocale system = QLocale::system();
        system.setNumberOptions(QLocale::RejectGroupSeparator);
        value = system.toDouble(trimmed, &ok);
        if (!ok) {
            QLocale c = QLocale::c();
            c.setNumberOptions(QLocale::RejectGroupSeparator);
            value = c.toDouble(trimmed, &ok);
        }
    }
    if (!ok || !std::isfinite(value))
        throw ServiceTokenError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

qint64 DayCountToUnixTime(double dayCount, const QTimeZone& zone) {
    if (!(dayCount >= kMinDayCount && dayCount < kMaxDayCount))
        throw ServiceTokenError(QStringLiteral("'%1' is not a valid date and time").arg(QString::number(dayCount, 'g', 15)));
    // The whole part counts days (also before the base day); the fraction,
    // whatever the sign, is the time of day.
    qint64 days = static_cast<qint64>(std::trunc(dayCount));
    qint64 msOfDay = std::llround(std::fabs(dayCount - static_cast<double>(days)) * 86400000.0);
    if (msOfDay >= 86400000) {
        msOfDay -= 86400000;
        days += dayCount < 0 ? -1 : 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(days);
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(msOfDay));
    const qint64 ms = QDateTime(date, time, zone).toMSecsSinceEpoch();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

QByteArray JsonString(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + 2);
    out.append('"');
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        switch (u) {
        case u'"': out.append("\\\""); break;
        case u'\\': out.append("\\\\"); break;
        case u'\b': out.append("\\b"); break;
        case u'\f': out.append("\\f"); break;
        case u'\n': out.append("\\n"); break;
        case u'\r': out.append("\\r"); break;
        case u'\t': out.append("\\t"); break;
        default:
            if (u < 0x20 || u > 0x7e)
                out.append(QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0')).toLatin1());
            else
                out.append(char(u));
        }
    }
    out.append('"');
    return out;
}

QString SupportPortalToken(const QByteArray& headerJson, const QByteArray& claimsJson, const QByteArray& key) {
    const QByteArray signingInput = base64Url(headerJson) + '.' + base64Url(claimsJson);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    // An empty key still signs; OpenSSL wants a valid pointer for it.
    static const unsigned char emptyKey[1] = {0};
    const unsigned char* keyBytes = key.isEmpty() ? emptyKey : reinterpret_cast<const unsigned char*>(key.constData());
    if (!HMAC(EVP_sha512(), keyBytes, static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(signingInput.constData()), static_cast<size_t>(signingInput.size()),
              mac, &macLength))
        throw ServiceTokenError(QStringLiteral("The launch token could not be signed."));
    const QByteArray signature(reinterpret_cast<const char*>(mac), static_cast<int>(macLength));
    return QString::fromLatin1(signingInput + '.' + base64Url(signature));
}

ServiceTokenParts MakeServiceToken(const QStringList& lines, const QTimeZone& zone) {
    ServiceTokenParts parts;
    parts.headerJson = QByteArrayLiteral("{\"alg\":\"HS512\",\"typ\":\"JWT\"}");

    QByteArray claims("{");
    bool first = true;
    for (const QString& name : ServiceTokenClaimNames()) {
        const QString value = ParamValue(lines, name);
        if (!first)
            claims.append(',');
        first = false;
        claims.append(JsonString(name));
        claims.append(':');
        if (name == QLatin1String("iat") || name == QLatin1String("exp"))
            claims.append(QByteArray::number(DayCountToUnixTime(ParseDayCount(value), zone)));
        else
            claims.append(JsonString(value));
    }
    claims.append('}');
    parts.claimsJson = claims;
    parts.token = SupportPortalToken(parts.headerJson, parts.claimsJson, ParamValue(lines, QStringLiteral("KEY")).toUtf8());
    return parts;
}

QString BuildServiceToken(const QStringList& lines, const QTimeZone& zone) {
    const bool showToken = ParamValue(lines, QStringLiteral("SHOWTOKEN")).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    const ServiceTokenParts parts = MakeServiceToken(lines, zone);
    if (showToken) {
        ui().showData(QString::fromUtf8(parts.headerJson));
        ui().showData(QString::fromUtf8(parts.claimsJson));
        ui().showData(parts.token);
    }
    return parts.token;
}

void LaunchServiceConnect(const QStringList& lines) {
    // A token signed with an empty key would be forgeable by anyone: none is
    // made. The program tells the clerk before it calls (the key is its setting).
    if (ParamValue(lines, QStringLiteral("KEY")).trimmed().isEmpty()) {
        qWarning("Folvex: no signing key was given; the support portal was not opened.");
        return;
    }
    const QString address = ParamValue(lines, QStringLiteral("URL"));
    const QString token = BuildServiceToken(lines);
    const QUrl url(address + token);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        // The address is not shown: it carries the signed token.
        qWarning("Folvex: the support portal address is not an http or https address; nothing was opened.");
        return;
    }
    ui().openUrl(url);
}

} // namespace folvex
