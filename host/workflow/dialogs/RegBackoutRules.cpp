/*
 * Holds the captions and pure functions behind a backout dialog. Choices come in as zero-based
 * item numbers, with -1 for no choice, and go out as codes, texts and the state of OK. Nothing is
 * stored between calls, so the caller passes the mode and the visible groups each time.
 */
#include "host/workflow/dialogs/RegBackoutRules.h"

namespace RegBackout {

const QStringList& ReasonCaptions() {
    // The position in this list is the item number: ReasonCodeOf indexes its codes by it, and
    // items 10 and 11 must stay VehicleReturnedItem and OtherItem.
    static const QStringList captions{
        QStringLiteral("Buyer unable to get financing") + QString(15, QLatin1Char(' ')),
        QStringLiteral("Customer cancelled transaction"),
        QStringLiteral("Destroyed sticker"),
        QStringLiteral("Incorrect class"),
        QStringLiteral("Incorrect fees"),
        QStringLiteral("Incorrect owner"),
        QStringLiteral("Incorrect sticker number"),
        QStringLiteral("Incorrect VIN"),
        QStringLiteral("Incorrect weight"),
        QStringLiteral("Requires manual processing"),
        QStringLiteral("Vehicle returned "),
        QStringLiteral("Other"),
    };
    return captions;
}

QString ReasonCodeOf(int item, bool dispositionShown) {
    // Item 0 gives 2 and item 9 gives 1. The ? at position 10 only keeps item 11 on the 4;
    // VehicleReturnedItem is answered before the array is read.
    static const char codes[] = "2ED9A8B7C1?4";
    if (item < 0 || item > OtherItem) return QString();
    if (item == VehicleReturnedItem) return dispositionShown ? QStringLiteral("3") : QStringLiteral("6");
    return QString(QLatin1Char(codes[item]));
}

const QStringList& DispositionCaptions() {
    static const QStringList captions{QStringLiteral("Set inventory to Available"), QStringLiteral("Return to DMV"),
                                      QStringLiteral("Retain in registration")};
    return captions;
}

const QStringList& PreCutoverCaptions() {
    static const QStringList captions{QStringLiteral("Inventory unchanged - Deal processed manually"),
                                      QStringLiteral("Assign inventory- For completion in customer connect"),
                                      QStringLiteral("Free inventory- Unassign from deal")};
    return captions;
}

QString PreCutoverCodeOf(int item) {
    if (item == 0) return QStringLiteral("X");
    if (item == 2) return QStringLiteral("Z");
    return QStringLiteral("Y");
}

bool OkEnabled(bool preCutover, int reason, bool dispositionShown, int disposition, int preCutoverItem) {
    if (preCutover) return preCutoverItem >= 0;
    return reason >= 0 && (!dispositionShown || disposition >= 0);
}

QString ReasonTextOf(bool preCutover, int reason, int preCutoverItem, const QString& otherText) {
    // value() gives an empty string for an item out of range, so -1 yields an empty text.
    if (preCutover) return PreCutoverCaptions().value(preCutoverItem).toUpper();
    if (reason == OtherItem) return otherText.trimmed().toUpper();
    return ReasonCaptions().value(reason).toUpper();
}

} // namespace RegBackout
