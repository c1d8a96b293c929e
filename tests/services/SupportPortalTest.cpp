/*
 * Checks the parameter text built for the support portal line by line, and the cases in which
 * opening the portal stops early. The text depends on the clock, the log-on and the key setting,
 * so the tests fix these first. An empty folder takes the place of the companion library's folder.
 */
#include "services/dms/SupportPortal.h"

#include "platform/Clock.h"
#include "platform/FolvexLibrary.h"
#include "tests/services/ServicesFixture.h"

#include <QTemporaryDir>

namespace {

// Counts days from 30 December 1899, with the time of day as a fraction: noon on 14 March 2026 is
// 46095 + 0.5. Fifteen significant digits without trailing zeros give "46095.5".
QString dayCountText(const QDateTime& at, double plus = 0) {
    const double days = QDate(1899, 12, 30).daysTo(at.date()) + at.time().msecsSinceStartOfDay() / 86400000.0;
    return QString::number(days + plus, 'g', 15);
}

TEST_F(ServicesFixture, SupportPortalParamsInTheTestRegion) {
    const QDateTime at(QDate(2026, 3, 14), QTime(12, 0));
    plat::ScopedFixedClock clock(at);
    logOn();
    ConfigIniFile()->WriteString("APPLICATION", plat::kServiceConnectKeySetting, "5f0c2a9d7e4b1836a0d9c7e25b4f8a13");
    const QString text = BuildSupportPortalParams("D1234", "CLERK1");
    ASSERT_TRUE(text.endsWith("\r\n"));
    // The final line break is cut off first, or split would add an empty last entry.
    const QStringList lines = text.left(text.size() - 2).split("\r\n");
    const QStringList expected = {
        QString("URL=") + SupportPortalTestUrl,
        "KEY=5f0c2a9d7e4b1836a0d9c7e25b4f8a13",
        "SHOWTOKEN=false",
        "iss=plovanmd",
        "aud=sc",
        "iat=" + dayCountText(at),
        "exp=" + dayCountText(at, 1),
        "userId=CLERK1",
        "application=plovanmd",
        "applicationInstance=D1234",
        "userApps=plovanmd",
        "clientIdType=siteId",
        "clientIdValue=40017325",
        "role=user",
    };
    EXPECT_EQ(lines, expected);
    // Compares the helper with a fixed number, since an error in it could otherwise match the same
    // error in the built text.
    EXPECT_EQ(dayCountText(at), "46095.5");
}

TEST_F(ServicesFixture, SupportPortalLeavesEmptyValuesOut) {
    logOn();
    const QString text = BuildSupportPortalParams("", "");
    EXPECT_FALSE(text.contains("userId="));
    EXPECT_FALSE(text.contains("applicationInstance="));
    EXPECT_TRUE(text.contains("\r\nclientIdValue=40017325\r\n")); // outside production: the test site
    EXPECT_TRUE(text.startsWith(QString("URL=") + SupportPortalTestUrl));
}

TEST_F(ServicesFixture, SupportPortalKeyIsASetting) {
    logOn();
    ConfigIniFile()->WriteString("APPLICATION", plat::kServiceConnectKeySetting, "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(BuildSupportPortalParams("D1234", "CLERK1").contains("\r\nKEY=0123456789abcdef0123456789abcdef\r\n"));
}

// No key is built in: an unset key keeps the portal closed and says why.
TEST_F(ServicesFixture, SupportPortalWithoutAKeyStaysClosedWithAMessage) {
    logOn();
    EXPECT_FALSE(BuildSupportPortalParams("D1234", "CLERK1").contains("KEY="));
    QTemporaryDir empty;
    // The folder holds no library either, so this result shows that the key is checked first.
    EXPECT_EQ(OpenSupportPortal(empty.path()), SupportPortalResult::NoKey);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().first().contains("ServiceConnectKey")) << boxes().first().toStdString();
    EXPECT_TRUE(opened_.isEmpty());
}

TEST_F(ServicesFixture, SupportPortalWithoutTheCompanionLibraryDoesNothing) {
    // Without a key the result would be NoKey, and the library check would not be reached.
    ConfigIniFile()->WriteString("APPLICATION", plat::kServiceConnectKeySetting, "0123456789abcdef0123456789abcdef");
    QTemporaryDir empty;
    EXPECT_EQ(OpenSupportPortal(empty.path()), SupportPortalResult::MissingLibrary);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_TRUE(opened_.isEmpty());
}

} // namespace
