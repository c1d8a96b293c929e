#include "companion/ServiceConnect.h"
#include "tests/companion/ScriptedFolvexUi.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

using companion_fixtures::ScriptedFolvexUi;
using namespace folvex;

namespace {

// 13 December 2026 09:30 as a day count.
const QString kIat = QStringLiteral("46369.3958333333");
const QString kExp = QStringLiteral("46370.3958333333");

QStringList portalLines(const QString& showToken = QStringLiteral("false")) {
    return {
        QStringLiteral("URL=https://portal.example.com/sc/launch?token="),
        QStringLiteral("KEY=0123456789abcdef0123456789abcdef"),
        QStringLiteral("SHOWTOKEN=") + showToken,
        QStringLiteral("iss=vuzidado"),
        QStringLiteral("aud=sc"),
        QStringLiteral("iat=") + kIat,
        QStringLiteral("exp=") + kExp,
        QStringLiteral("userId=JSMITH"),
        QStringLiteral("application=vuzidado"),
        QStringLiteral("applicationInstance=Q1234"),
        QStringLiteral("userApps=vuzidado"),
        QStringLiteral("clientIdType=siteId"),
        QStringLiteral("clientIdValue=12345678"),
        QStringLiteral("role=user"),
    };
}

QByteArray fromBase64Url(const QString& part) {
    return QByteArray::fromBase64(part.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
}

// HMAC-SHA512 through OpenSSL's EVP_MAC interface, apart from the code under test.
QByteArray independentHmacSha512(const QByteArray& key, const QByteArray& data) {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
    char digest[] = "SHA512";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
    unsigned char dummy = 0;
    const auto* keyBytes = key.isEmpty() ? &dummy : reinterpret_cast<const unsigned char*>(key.constData());
    EXPECT_EQ(EVP_MAC_init(ctx, keyBytes, static_cast<size_t>(key.size()), params), 1);
    EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()));
    unsigned char out[64];
    size_t outLength = 0;
    EVP_MAC_final(ctx, out, &outLength, sizeof out);
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<int>(outLength));
}

qint64 unixAt(const QString& dayCount, const QTimeZone& zone) { return DayCountToUnixTime(ParseDayCount(dayCount), zone); }

} // namespace

TEST(ServiceTokenTest, HeaderAndClaimsAreExactAndInTableOrderWhateverTheLineOrder) {
    QStringList lines = portalLines();
    std::reverse(lines.begin(), lines.end());
    const QTimeZone utc = QTimeZone::utc();
    const ServiceTokenParts parts = MakeServiceToken(lines, utc);
    const qint64 iat = QDateTime(QDate(2026, 12, 13), QTime(9, 30), utc).toSecsSinceEpoch();

    const QStringList segments = parts.token.split(QLatin1Char('.'));
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(fromBase64Url(segments[0]), QByteArray(R"({"alg":"HS512","typ":"JWT"})"));
    EXPECT_EQ(fromBase64Url(segments[1]),
              QByteArray(R"({"iss":"vuzidado","aud":"sc","iat":)") + QByteArray::number(iat) + R"(,"exp":)" +
                  QByteArray::number(iat + 86400) +
                  R"(,"userId":"JSMITH","application":"vuzidado","applicationInstance":"Q1234","userApps":"vuzidado",)"
                  R"("clientIdType":"siteId","clientIdValue":"12345678","role":"user"})");
    EXPECT_EQ(fromBase64Url(segments[0]), parts.headerJson);
    EXPECT_EQ(fromBase64Url(segments[1]), parts.claimsJson);
    // Base64url without padding.
    EXPECT_FALSE(parts.token.contains(QLatin1Char('='))) << parts.token.toStdString();
    EXPECT_FALSE(parts.token.contains(QLatin1Char('+')));
    EXPECT_FALSE(parts.token.contains(QLatin1Char('/')));
}

TEST(ServiceTokenTest, SignatureVerifiesWithAnIndependentHmacSha512) {
    for (const QString& key : {QStringLiteral("0123456789abcdef0123456789abcdef"), QString(), QStringLiteral("clé")}) {
        QStringList lines = portalLines();
        lines[1] = QStringLiteral("KEY=") + key;
        const QString token = MakeServiceToken(lines, QTimeZone::utc()).token;
        const qsizetype lastDot = token.lastIndexOf(QLatin1Char('.'));
        const QByteArray signingInput = token.left(lastDot).toLatin1();
        EXPECT_EQ(fromBase64Url(token.mid(lastDot + 1)), independentHmacSha512(key.toUtf8(), signingInput))
            << "key " << key.toStdString();
    }
}

TEST(ServiceTokenTest, LocalTimeFiveHoursBehindUtcGivesFiveHoursLater) {
    const QTimeZone behind(-5 * 3600);
    EXPECT_EQ(unixAt(kIat, behind) - unixAt(kIat, QTimeZone::utc()), 5 * 3600);
    // The base day and whole seconds.
    EXPECT_EQ(unixAt(QStringLiteral("25569"), QTimeZone::utc()), 0);
    EXPECT_EQ(unixAt(QStringLiteral("25569.5"), QTimeZone::utc()), 43200);
    EXPECT_EQ(unixAt(QStringLiteral("25568.75"), QTimeZone::utc()), -86400 + 18 * 3600);
    // Before the base day the fraction still counts forward from midnight.
    EXPECT_EQ(unixAt(QStringLiteral("-1.25"), QTimeZone::utc()),
              QDateTime(QDate(1899, 12, 29), QTime(6, 0), QTimeZone::utc()).toSecsSinceEpoch());
}

TEST(ServiceTokenTest, BadTimeClaimsFailBeforeAnythingOpens) {
    struct Case {
        QString iat;
        QString message;
    };
    const QList<Case> cases{
        {QString(), QStringLiteral("'' is not a valid floating point value")},
        {QStringLiteral("soon"), QStringLiteral("'soon' is not a valid floating point value")},
        {QStringLiteral("1e7"), QStringLiteral("'10000000' is not a valid date and time")},
        {QStringLiteral("-700000"), QStringLiteral("'-700000' is not a valid date and time")},
    };
    for (const Case& c : cases) {
        ScriptedFolvexUi ui;
        QStringList lines = portalLines();
        lines[5] = QStringLiteral("iat=") + c.iat;
        try {
            LaunchServiceConnect(lines);
            ADD_FAILURE() << "no error for " << c.iat.toStdString();
        } catch (const ServiceTokenError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_TRUE(ui.opened.isEmpty());
    }
}

TEST(ServiceTokenTest, ShowTokenShowsHeaderClaimsAndTokenOnlyWhenTrue) {
    for (const QString& show : {QStringLiteral("true"), QStringLiteral("True"), QStringLiteral("TRUE")}) {
        ScriptedFolvexUi ui;
        const QString token = BuildServiceToken(portalLines(show), QTimeZone::utc());
        const ServiceTokenParts parts = MakeServiceToken(portalLines(show), QTimeZone::utc());
        EXPECT_EQ(ui.data, QStringList({QString::fromUtf8(parts.headerJson), QString::fromUtf8(parts.claimsJson), token}));
    }
    for (const QString& show : {QStringLiteral("false"), QStringLiteral("yes"), QString()}) {
        ScriptedFolvexUi ui;
        QStringList lines = portalLines(show);
        if (show.isEmpty())
            lines.removeAt(2);
        BuildServiceToken(lines, QTimeZone::utc());
        EXPECT_TRUE(ui.data.isEmpty()) << show.toStdString();
    }
}

TEST(ServiceTokenTest, LaunchOpensTheAddressFollowedByTheToken) {
    ScriptedFolvexUi ui;
    const QStringList lines = portalLines();
    LaunchServiceConnect(lines);
    ASSERT_EQ(ui.opened.size(), 1);
    const QString token = MakeServiceToken(lines).token;
    EXPECT_EQ(ui.opened[0].toString(), QStringLiteral("https://portal.example.com/sc/launch?token=") + token);
}

// A token signed with no key could be made by anyone: nothing opens.
TEST(ServiceTokenTest, NoKeyOpensNothing) {
    for (const QString& key : {QString(), QStringLiteral("   ")}) {
        ScriptedFolvexUi ui;
        QStringList lines = portalLines();
        lines[1] = QStringLiteral("KEY=") + key;
        LaunchServiceConnect(lines);
        EXPECT_TRUE(ui.opened.isEmpty());
        EXPECT_TRUE(ui.data.isEmpty()); // no token was made
    }
}

TEST(ServiceTokenTest, OnlyWebAddressesAreOpened) {
    for (const QString& url : {QStringLiteral("file:///usr/bin/xterm?token="), QStringLiteral("/sc/launch?token="), QString()}) {
        ScriptedFolvexUi ui;
        QStringList lines = portalLines();
        lines[0] = QStringLiteral("URL=") + url;
        LaunchServiceConnect(lines);
        EXPECT_TRUE(ui.opened.isEmpty()) << url.toStdString();
    }
}

TEST(ServiceTokenTest, ParamsSplitIntoLinesAndLookUpByName) {
    const QStringList lines = ParamLines(QStringLiteral("URL=https://x/?a=b\r\nkey=k=1\nrole=user\r\n"));
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(ParamValue(lines, QStringLiteral("URL")), QStringLiteral("https://x/?a=b"));
    EXPECT_EQ(ParamValue(lines, QStringLiteral("KEY")), QStringLiteral("k=1"));
    EXPECT_EQ(ParamValue(lines, QStringLiteral("userId")), QString());

    // A missing claim is an empty text; characters outside ASCII are escaped.
    QStringList portal = portalLines();
    portal.removeAt(7); // userId
    portal[12] = QStringLiteral("role=a\"b\\c/é");
    const QByteArray claims = MakeServiceToken(portal, QTimeZone::utc()).claimsJson;
    EXPECT_TRUE(claims.contains(R"("userId":"",)")) << claims.constData();
    EXPECT_TRUE(claims.endsWith(R"("role":"a\"b\\c/\u00e9"})")) << claims.constData();
}
