#include "entry/model/rules/DealBackout.h"

#include "entry/model/rules/CodeSet.h"

#include <QStringList>

namespace DealBackout {

namespace {
using CodeSet::in;
} // namespace

Dialog DialogOf(const QString& dealType, const QString& linkedControl, bool preCutover) {
    if (in(dealType, {"LR", "L", "LD", "CP"}) || (dealType == QLatin1String("AF") && linkedControl.isEmpty()))
        return Dialog::None;
    if (in(dealType, {"X", "XI"}))
        return Dialog::BackoutWithoutDisposition;
    if (dealType == QLatin1String("UN"))
        return Dialog::SalvageCertificate;
    if (preCutover && in(dealType, {"T", "W"}))
        return Dialog::PreCutoverQuestion;
    return Dialog::BackoutWithDisposition;
}

QString PreCutoverQuestionText() {
    return QStringLiteral("This is a Pre Cutover Pend deal.\r\nDo you want to keep the deal to complete it?");
}

bool OtherType(const QString& dealType) {
    return !in(dealType, {"LD", "L", "UN", "LS", "LC", "LG", "LL", "LR", "LF", "LH", "SR", "ST", "SS", "SW", "D",
                          "SI", "AF", "CP"});
}

Outcome OutcomeOf(const QString& dealType, const QString& rememberedStatus, bool preCutover) {
    Outcome o;
    if (in(dealType, {"LD", "L"})) {
        o = {QStringLiteral("REGT"), QStringLiteral("J"), TransTypeKind::Regt, true, false};
    } else if (in(dealType, {"UN", "LS", "LC", "LG", "LL", "LR", "LF", "LH"})) {
        o = {QStringLiteral("REGT"), QStringLiteral("O"), TransTypeKind::Regt, true, false};
    } else if (in(dealType, {"SR", "ST", "SS", "SW", "D", "SI"})) {
        o = {QStringLiteral("RENC"), QStringLiteral("J"), TransTypeKind::Renc, true, false};
    } else if (in(dealType, {"AF", "CP"})) {
        o = {QStringLiteral("REGT"), QStringLiteral("O"), TransTypeKind::Regt, false, true};
    } else if (rememberedStatus == QLatin1String("P")) {
        o = {QStringLiteral("PEND"), QStringLiteral("I"), TransTypeKind::Pend, !preCutover, false};
    } else {
        o = {QStringLiteral("REGT"), QStringLiteral("J"), TransTypeKind::Regt, !preCutover, false};
    }
    return o;
}

bool Succeeded(bool transmitted, bool threw, const QString& transStat, int stationType, const QString& msg2) {
    if (threw)
        return false;
    if (transmitted)
        return transStat.startsWith(u'0');
    return stationType == 2 && msg2 == QLatin1String(NotOnHostText);
}

QString BackoutTransType(int disposition) {
    return disposition == 2 ? QStringLiteral("BACR") : QStringLiteral("BACK");
}

bool ReasonInRetiredCode(const QString& dealType, bool preCutover) { return preCutover || in(dealType, {"X", "XI"}); }

bool KeepsDealType(const QString& dealType) {
    return in(dealType, {"LR", "LD", "L", "SW", "NR", "GT", "GW", "LF", "LG", "LV", "UN", "LS", "ST"});
}

bool MarksForDeletion(const QString& dealType, const QString& reasonCode) {
    if (dealType == QLatin1String("N"))
        return reasonCode != QLatin1String("Y");
    return reasonCode == QLatin1String("X");
}

QString PreCutoverDeletedText(const QString& reasonCode, bool questionAnswered) {
    if (reasonCode == QLatin1String("X"))
        return questionAnswered ? QStringLiteral("Deal has been deleted.")
                                : QStringLiteral("Deal has been deleted with no plate status update.");
    if (reasonCode == QLatin1String("Y"))
        return QStringLiteral(
            "Deal has been deleted and a new deal with same control# has been create for processing.");
    if (reasonCode == QLatin1String("Z"))
        return QStringLiteral("Deal has been deleted and plate is availble for use.");
    return {};
}

} // namespace DealBackout
