/*
 * Answers the plate page's questions from the arguments alone: type list, captions, month
 * arithmetic, period codes, class changes and field states. No object or stored state is involved,
 * so calls may come in any order. MonthsBetween feeds NewIssuePeriodCode, GGAChange feeds
 * ClassChangeAllowed, and that decides one case of CurrentExpirationStatus.
 */
#include "entry/model/pages/PlateRules.h"

#include "entry/model/rules/CodeSet.h"
#include "entry/model/rules/DealPredicates.h"
#include "entry/model/rules/RenewalRules.h"

#include <QHash>

using namespace DealPredicates;

// `transferAllowed` counts only for codes that reach the general list at the end; the codes tested
// before it return their own fixed items. GT and GW share one list, so either can be switched to
// the other.
QStringList PlateRules::RegistrationTypeItems(const QString& ptc, bool transferAllowed) {
    if (ptc == QLatin1String("NR"))
        return {QStringLiteral("TAG ONLY|NR")};
    if (ptc == QLatin1String("CP"))
        return {QStringLiteral("TAG RETURN|CP")};
    if (ptc == QLatin1String("X"))
        return {QStringLiteral("60 Day Temp Tag|X")};
    if (ptc == QLatin1String("XI"))
        return {QStringLiteral("In-Transit|XI")};
    if (ptc == QLatin1String("GT") || ptc == QLatin1String("GW"))
        return {QStringLiteral("Tag Transfer Renewal|GW"), QStringLiteral("Tag Transfer|GT")};
    QStringList items{QStringLiteral("NEW ISSUE|N")};
    if (transferAllowed)
        items << QStringLiteral("TRANSFER|T") << QStringLiteral("RENEWAL TRANSFER|W");
    return items;
}

QString PlateRules::EntryDescriptionOf(const QString& ptc) {
    static const QHash<QString, QString> names{{"N", "NEW ISSUE"},     {"W", "RENEWAL TRANSFER"},
                                               {"T", "TRANSFER"},      {"NR", "TAG ONLY"},
                                               {"GT", "TAG TRANSFER"}, {"GW", "TAG TRANSFER RENEWAL"}};
    return names.value(ptc, ptc);
}

QString PlateRules::IssueDateCaption(quint8 kind) {
    if (kind == KindT || kind == KindW)
        return QStringLiteral("Transfer Date:");
    if (kind == KindCP)
        return QStringLiteral("   Return Date:");
    return QStringLiteral("    Issue Date:");
}

// Days matter only for the order test: 31 January to 1 February gives 1, 1 to 31 March gives 0,
// and 31 to 1 March gives -1.
int PlateRules::MonthsBetween(const QDate& later, const QDate& earlier) {
    if (later < earlier)
        return -1;
    return (later.month() - earlier.month()) + 12 * (later.year() - earlier.year());
}

QDate PlateRules::NewExpirationFrom(int months, const QDate& base, bool temporaryTitle, const QDate& today) {
    if (temporaryTitle)
        return today.addDays(30);
    if (!base.isValid())
        return {};
    // Counting starts from the first of the month, so the day of `base` has no effect: 2024-01-31
    // plus 13 months reaches 2025-02-01 and returns 2025-02-28.
    const QDate first = QDate(base.year(), base.month(), 1).addMonths(months);
    return QDate(first.year(), first.month(), first.daysInMonth());
}

QString PlateRules::NewIssuePeriodCode(const PeriodInputs& in) {
    const auto monthsRule = [&in] {
        // An empty new expiration lies before today: no period.
        const int months = in.newExpiration.isValid() ? MonthsBetween(in.newExpiration, in.today) : -1;
        // Zero months, an expiration within the current month, becomes a full year; a missing or
        // past expiration gives "-1".
        return months == 0 ? QStringLiteral("12") : QString::number(months);
    };
    const int g = in.classGroup;
    if (g == GroupG || g == GroupGF)
        return monthsRule();
    // This has to precede the test for more than 9999, which would turn the 24 months of group E
    // at exactly 10000 into 12.
    if (in.grossWeight == 10000 && g == GroupE)
        return in.oneTonTruck ? QStringLiteral("12") : QStringLiteral("24");
    if (in.grossWeight > 9999)
        return QStringLiteral("12");
    if (g == 5 || g == GroupK || g == GroupT || g == 11)
        return QStringLiteral("12");
    return monthsRule();
}

bool PlateRules::GGAChange(const QString& previous, const QString& vehicleClass) {
    // The splice puts the vehicle class before the second and third characters of the previous
    // class: "H" and "GGA" give "HGA", a GGA change, while "G" gives "GGA" again and is none.
    const QString spliced = vehicleClass + previous.mid(1, 2);
    const QString gga = QStringLiteral("GGA");
    return (previous == gga || spliced == gga) && previous != spliced;
}

bool PlateRules::ClassChangeAllowed(const QString& p, const QString& n, const QString& v) {
    bool r = (p == QLatin1String("A") && CodeSet::in(n, {"M", "EPO"}))
             || (p == QLatin1String("EPO") && CodeSet::in(n, {"A", "M"}));
    if (p == QLatin1String("M")) {
        r = n == QLatin1String("A") ? true : (r || n == QLatin1String("EPO"));
    } else if (p.startsWith(u'H') && n.startsWith(u'H')) {
        r = r || p != n;
    } else if (p != QLatin1String("DAV")) {
        // Outside the M and H branches the new class must equal the splice and differ from the old
        // one: from "B029" with vehicle class "C" that is "C02". "DAV" gets no such change.
        if (!GGAChange(p, v) && v + p.mid(1, 2) == n)
            r = r || p != n;
    }
    return r;
}

bool PlateRules::UnstickerNotFromInventory(const QString& text, bool laserRegCert) {
    return text.toUpper() == QLatin1String("UNSTICKER") && laserRegCert;
}

TValStatus PlateRules::NewExpirationStatus(const QString& text) {
    return text.trimmed().size() < 6 ? vsInvalid : vsValid;
}

TValStatus PlateRules::CurrentExpirationStatus(const CurrentExpirationInputs& in) {
    const bool transferKind = in.dealKind == KindT || in.dealKind == KindW || in.dealKind == KindGT
                              || in.dealKind == KindGW;
    if (in.text.trimmed().size() < 6 || !in.date.isValid()) {
        // Without a readable date a transfer kind still passes when the previous class is B029 or
        // B030; other kinds fail.
        if (transferKind)
            return in.previousClass == QLatin1String("B029") || in.previousClass == QLatin1String("B030") ? vsValid
                                                                                                         : vsInvalid;
        return vsInvalid;
    }
    const int m = RenewalRules::MonthsFromNow(in.date, in.today);
    if (m >= -12 && m <= -1)
        return vsValid;
    // A readable date is refused only here: at 12 the class change of a W deal is tested, at 11 it
    // is not.
    if (in.dealKind == KindW && m >= 12 && !ClassChangeAllowed(in.previousClass, in.newClass, in.vehicleClass))
        return vsInvalid;
    return vsValid;
}

TValStatus PlateRules::NewClassStatus(const NewClassInputs& in) {
    if (!in.classChosen)
        return vsInvalid;
    if (in.inventoryHeld)
        return vsValid;
    const quint8 k = in.dealKind;
    // T and GT may do without held inventory outright, N, W and GW only when backed out, and in
    // both cases only with laser certificates.
    const bool unstickerKind =
        k == KindT || k == KindGT || (in.backedOut && (k == KindN || k == KindW || k == KindGW));
    return unstickerKind && UnstickerNotFromInventory(QStringLiteral("UNSTICKER"), in.laserRegCert) ? vsValid
                                                                                                     : vsInvalid;
}
