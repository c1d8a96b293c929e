/*
 * Works out where the hover popup goes and what it says from plain rectangles and strings, with no
 * state between calls.
 */
#include "shell/mainwindow/HoverHelpRules.h"

#include "core/config/TStringLibrary.h"

QPoint HoverPopupPosition(const QRect& control, const QRect& form, const QSize& popup) {
    const QPoint p = control.topLeft();
    // Left plus width is one past QRect::right(), the first pixel outside the form.
    const int formRight = form.left() + form.width();
    const int formBottom = form.top() + form.height();
    const bool leftAligned = p.x() + popup.width() + 10 < formRight;
    // With the control at x 700, 80 wide, a popup of 200 and the form ending at 900, 910 is too
    // far, so x becomes 580 and both right edges meet at 780.
    const int x = leftAligned ? p.x() : p.x() - popup.width() + control.width();
    const int extra = leftAligned ? 0 : 10;
    const bool below = p.y() + control.height() + popup.height() + extra < formBottom;
    const int y = below ? p.y() + control.height() : p.y() - popup.height();
    return QPoint(x, y);
}

QString HoverCaption(const QString& caption, const QString& shortcut) {
    QString shown;
    QChar accel;
    for (int i = 0; i < caption.size(); ++i) {
        // A final "&" has nothing after it to mark and is shown as it stands.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&' && accel.isNull()) accel = caption[i];
        }
        shown += caption[i];
    }
    if (!shortcut.isEmpty()) return shown + " (" + shortcut + ")";
    if (!accel.isNull()) return shown + " (Alt-" + accel + ")";
    return shown;
}

HoverTexts HoverTextsOf(const QString& hint, int tag) {
    if (tag >= 1) return {hint, ResText(tag, 101)};
    const int bar = hint.indexOf('|');
    if (bar < 0) return {hint, hint};
    return {hint.left(bar), hint.mid(bar + 1)};
}
