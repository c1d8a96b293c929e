/*
 * Collects the launch token's inputs from the configuration file, the settings, the active company
 * and the clock, and passes them as text to the companion library. OpenSupportPortal() checks for
 * the signing key first, then has the parameterless BuildSupportPortalParams() fetch company code
 * and user and call the overload that writes the lines. The host region decides both the address
 * and the site number.
 */
#include "services/dms/SupportPortal.h"

#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELIniFile.h"
#include "host/exchange/HostSettings.h"
#include "host/exchange/Vorcom32.h"
#include "platform/Clock.h"
#include "platform/FolvexLibrary.h"
#include "platform/UiServices.h"

#include <QStringList>

namespace {

// Days since 30 December 1899, the fraction giving the time of day.
double dayCount(const QDateTime& at) {
    // Noon gives .5: 1 January 1900 at 18:00 is day 2 plus 0.75, so 2.75.
    static const QDate epoch(1899, 12, 30);
    const double days = static_cast<double>(epoch.daysTo(at.date()));
    const double fraction = at.time().msecsSinceStartOfDay() / 86400000.0;
    return days + fraction;
}

// Fifteen significant digits leave ten decimals for a five-digit day count, far finer than a
// second.
QString floatText(double value) { return QString::number(value, 'g', 15); }

QString signingKey() {
    TQELIniFile* ini = nullptr;
    // A configuration file that cannot be opened counts as a key that is not set, so the caller
    // shows its message instead of passing on an exception.
    try {
        ini = ConfigIniFile();
    } catch (...) {
        ini = nullptr;
    }
    if (!ini)
        return QString();
    return ini->ReadString(QStringLiteral("APPLICATION"), QLatin1String(plat::kServiceConnectKeySetting), QString())
        .trimmed();
}

// Without an active company the code is empty and its lines drop out of the text.
QString activeQelCode() { return ActiveCompany ? ActiveCompany->QELCode.trimmed() : QString(); }

QString userIdSetting() { return Settings ? Settings->UserID() : HostUserID(); }

} // namespace

QString BuildSupportPortalParams() { return BuildSupportPortalParams(activeQelCode(), userIdSetting()); }

QString BuildSupportPortalParams(const QString& qelCode, const QString& userId) {
    QStringList lines;
    auto add = [&lines](const char* name, const QString& value) {
        if (!value.isEmpty())
            lines << QLatin1String(name) + QLatin1Char('=') + value;
    };
    const bool prodForUrl = VorcomGetRegion() == QLatin1String("PROD");
    add("URL", QLatin1String(prodForUrl ? SupportPortalProdUrl : SupportPortalTestUrl));
    add("KEY", signingKey());
    add("SHOWTOKEN", QStringLiteral("false"));
    add("iss", QLatin1String(SupportPortalAppId));
    add("aud", QStringLiteral("sc"));
    add("iat", floatText(dayCount(plat::clock().now())));
    // One day in the day count is 1.0, so a clock standing at 45000.5 gives an expiry of 45001.5.
    add("exp", floatText(dayCount(plat::clock().now()) + 1.0));
    add("userId", userId.trimmed());
    add("application", QLatin1String(SupportPortalAppId));
    add("applicationInstance", qelCode.trimmed());
    add("userApps", QLatin1String(SupportPortalAppId));
    add("clientIdType", QStringLiteral("siteId"));
    const bool prodForSite = VorcomGetRegion() == QLatin1String("PROD");
    // Outside production the fixed test site stands in for the company code, while
    // applicationInstance above carries the real code in every region.
    add("clientIdValue", prodForSite ? qelCode.trimmed() : QLatin1String(SupportPortalTestSite));
    add("role", QStringLiteral("user"));
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

SupportPortalResult OpenSupportPortal(const QString& programDir) {
    // Tested before the library is touched, so a station without a key gets the message even if
    // the library is missing too.
    if (signingKey().isEmpty()) {
        plat::ui().showMessage(QString::fromLatin1(SupportPortalNoKeyText), plat::MsgIcon::Information);
        return SupportPortalResult::NoKey;
    }
    // The text carries the signing key: it goes only to the library, never
    // to a log.
    const plat::FolvexLibrary::Result result =
        plat::FolvexLibrary::ExecuteServiceConnect(BuildSupportPortalParams(), programDir);
    switch (result) {
    // Launched says that the library's function was called, not that the portal accepted the
    // sign-on.
    case plat::FolvexLibrary::Result::Called:
        return SupportPortalResult::Launched;
    case plat::FolvexLibrary::Result::MissingLibrary:
        return SupportPortalResult::MissingLibrary;
    case plat::FolvexLibrary::Result::MissingExport:
        break;
    }
    return SupportPortalResult::MissingExport;
}
