/*
 * Pure checks and text helpers for the Documents page; SubmittedMessage() takes its count from the
 * reply through ExtractBetween().
 */
#include "entry/model/rules/DocumentLoadRules.h"

namespace DocumentLoadRules {

bool LoadAllowed(int allowedTag, int stationType, const QString& status, const QString& plateTagCode,
                 const QString& control) {
    if (allowedTag != 1 || stationType == 1)
        return false;
    // The emptiness test comes first because at(0) needs a character; only that first character
    // counts.
    if (status.isEmpty() || !QStringLiteral("PRT").contains(status.at(0)))
        return false;
    if (plateTagCode.isEmpty())
        return false;
    for (const char* temporary : {"X", "XI", "XU", "MA"})
        if (plateTagCode == QLatin1String(temporary))
            return false;
    return !control.trimmed().isEmpty();
}

bool DocumentsStored(const QString& frameControl, const QString& bundleId, const QString& shownControl) {
    const QString shown = shownControl.trimmed();
    // Two blank control numbers would compare equal, so a blank shown number is refused first.
    return !shown.isEmpty() && frameControl.trimmed() == shown && !bundleId.trimmed().isEmpty();
}

QString ExtractBetween(const QString& text, const QString& startMarker, const QString& endMarker) {
    const qsizetype start = text.indexOf(startMarker);
    if (start < 0)
        return {};
    const qsizetype from = start + startMarker.size();
    // Searching from behind the start marker skips an end marker that stands earlier in the text.
    const qsizetype end = text.indexOf(endMarker, from);
    if (end < 0)
        return {};
    return text.mid(from, end - from);
}

QString SubmittedMessage(const QString& msg2) {
    bool ok = false;
    // "count: 7 successfull" yields "7" once trimmed; a missing marker yields an empty text, so ok
    // is false and no number is shown.
    const int count = ExtractBetween(msg2, QStringLiteral("count:"), QStringLiteral("successfull")).trimmed().toInt(&ok);
    const QString text = QStringLiteral("Images has been submitted to DMV successfully");
    if (!ok || count < 1)
        return text;
    return QString::number(count) + u' ' + text;
}

} // namespace DocumentLoadRules
