/*
 * Stateless checks behind the small dialogs: two filters judge one typed character at a time, two
 * functions shape a control number, and the last two supply captions and enabled flags for the
 * transaction-type buttons. FitControlNumber limits the whole text, since the key filters see
 * neither length nor case.
 */
#include "host/workflow/dialogs/ControlNumberRules.h"

bool ControlChgKeyAllowed(QChar c) {
    const ushort u = c.unicode();
    if (u < 32 || u > 127) return true; // control keys and characters above 127 pass
    if (u == 127) return true;
    if (c.isLetterOrNumber() || c == QLatin1Char('#') || c == QLatin1Char('&')) return true;
    return false;
}

// The chop matters only for controls of up to seven characters: with code "X", "12345T" gives
// "12345R", not "12345TR". At eight characters left(7) drops the last one anyway. The result never
// exceeds the eight characters FitControlNumber keeps.
QString SuggestControlNumber(const QString& control, const QString& oldPlateTagCode) {
    if (control.isEmpty()) return {};
    QString base = control;
    if ((oldPlateTagCode == QLatin1String("X") || oldPlateTagCode == QLatin1String("XI")) &&
        base.endsWith(QLatin1Char('T')))
        base.chop(1);
    return base.left(7) + QLatin1Char('R');
}

QString FitControlNumber(const QString& text) {
    return text.toUpper().left(8);
}

bool InqNewKeyAllowed(QChar c) {
    const ushort u = c.unicode();
    if (u == 8 || u == 3 || u == 22 || u == 24 || u == 26) return true;
    return c.isLetterOrNumber();
}

QString RegTypeCaption(int number) {
    switch (number) {
    case 1:
        return QStringLiteral("Title Registration - One-Step");
    case 2:
        return QStringLiteral("Title Registration - Two-Step");
    case 8:
        return QStringLiteral("Title Only");
    case 3:
        return QStringLiteral("Duplicate Title");
    case 4:
        return QStringLiteral("Standard Renewal");
    case 5:
        return QStringLiteral("Substitute Tag");
    case 6:
        return QStringLiteral("Substitute Sticker");
    case 7:
        return QStringLiteral("Duplicate Registration");
    case 12:
        return QStringLiteral("Tag Only");
    case 14:
        return QStringLiteral("30 Day Metal Tag");
    case 13:
        return QStringLiteral("Temporary Title Registration");
    case 10:
        return QStringLiteral("60 Day Temp Tag");
    case 11:
        return QStringLiteral("In-Transit");
    case 18:
        return QStringLiteral("Tag Transfer");
    default:
        return {};
    }
}

// Order matters: the rule for 10 replaces the station result, while the one for 13 and 14 can only
// switch off. Station type 1, role "Y" and company type 1 therefore enable 2 and 10, at indexes 1
// and 11.
std::array<bool, 14> RegTypeEnabling(int stationType, const QString& role, int companyType) {
    std::array<bool, 14> enabled{};
    for (std::size_t i = 0; i < enabled.size(); ++i) {
        const int n = RegTypeNumbers[i];
        bool on = stationType != 1 || n == 2;
        if (n == 10) on = role.startsWith(QLatin1Char('Y')) && companyType != 3 && companyType != 4;
        if ((n == 13 || n == 14) && companyType != 3) on = false;
        enabled[i] = on;
    }
    return enabled;
}
