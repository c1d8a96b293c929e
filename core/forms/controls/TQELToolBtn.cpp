/*
 * Paints the whole button itself: paintEvent() never calls QToolButton's own painting, so what
 * shows is only what is drawn here. The enter and leave events keep mouseOver_, and
 * gradientColors() and usesHotTrackFont() work out the look from it and the button's enabled, down
 * and checked state at each paint. Nothing drawn is cached, so a change of state needs only a
 * repaint.
 */
#include "core/forms/controls/TQELToolBtn.h"

#include "core/forms/controls/SlotGuard.h"

#include <QPainter>
#include <QStyle>

TQELToolBtn::TQELToolBtn(QWidget* parent) : QToolButton(parent) {
    // A copy taken at construction: a later setFont() on the button leaves the hot-track font as
    // it was.
    hotTrackFont_ = font();
    hotTrackFont_.setUnderline(true);
}

void TQELToolBtn::setColors(const ColorScheme& colors) {
    colors_ = colors;
    update();
}

QPair<QColor, QColor> TQELToolBtn::gradientColors() const {
    const ColorScheme& c = colors_;
    if (!isEnabled())
        return {c.ButtonColorTo, c.ButtonColorFrom};
    // Tested before the checked state, so a checked button under the mouse shows the hot colours,
    // not the selected ones.
    if (hotTrack_ && mouseOver_) {
        if (isDown())
            return {c.ButtonSelectedColorTo, c.ButtonSelectedColorFrom};
        return {c.ButtonHotColorFrom, c.ButtonHotColorTo};
    }
    if (isChecked())
        return {c.ButtonSelectedColorFrom, c.ButtonSelectedColorTo};
    if (isDown())
        return {c.ButtonSelectedColorTo, c.ButtonSelectedColorFrom};
    return {c.ButtonColorFrom, c.ButtonColorTo};
}

bool TQELToolBtn::usesHotTrackFont() const {
    return isEnabled() && hotTrack_ && mouseOver_ && !isDown();
}

void TQELToolBtn::enterEvent(QEnterEvent* event) {
    // Set before the signal goes out, so a slot that asks isMouseOver() gets the new answer.
    mouseOver_ = true;
    update();
    QToolButton::enterEvent(event);
    emit mouseEntered();
}

void TQELToolBtn::leaveEvent(QEvent* event) {
    mouseOver_ = false;
    update();
    QToolButton::leaveEvent(event);
    emit mouseLeft();
}

void TQELToolBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    const auto [from, to] = gradientColors();
    // 32 colour steps from top to bottom.
    const int steps = 32;
    for (int i = 0; i < steps; ++i) {
        // Each band ends where the next begins, so rounding leaves no gaps: at height 48 the first
        // bands cover rows 0 to 1, then 1 to 3, end excluded. Below 32 pixels some bands are
        // empty.
        const int y0 = r.top() + r.height() * i / steps;
        const int y1 = r.top() + r.height() * (i + 1) / steps;
        // Divided by steps - 1 so that the last band, 31 / 31, gets the bottom colour in full.
        const double f = steps > 1 ? double(i) / (steps - 1) : 0.0;
        const QColor c = QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * f,
                                          from.greenF() + (to.greenF() - from.greenF()) * f,
                                          from.blueF() + (to.blueF() - from.blueF()) * f);
        p.fillRect(QRect(r.left(), y0, r.width(), y1 - y0), c);
    }
    r.adjust(4, 4, -4, -4);
    if (!icon().isNull()) {
        const QSize is = iconSize();
        const QPixmap pm = icon().pixmap(is, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        const int x = (width() - is.width()) / 2;
        // A quarter of the free height goes above the image: height 60 with a 24 pixel image gives
        // y = 9, and the caption is centred from row 33 down.
        const int y = (height() - is.height()) / 4;
        p.drawPixmap(x, y, pm);
        r.setTop(y + is.height());
    }
    if (!text().isEmpty()) {
        p.setFont(usesHotTrackFont() ? hotTrackFont_ : font());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        // The "&" of the caption underlines its Alt key where the style
        // underlines them, as on every other button.
        const int mnemonic = style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this)
                                 ? Qt::TextShowMnemonic
                                 : Qt::TextShowMnemonic | Qt::TextHideMnemonic;
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine | mnemonic, text());
    }
    if (colors_.ButtonSeparatorColor.isValid()) {
        p.setPen(colors_.ButtonSeparatorColor);
        // The line runs along the top edge when the button sits at the bottom
        // of its bar, else along the bottom edge.
        const bool atBottom = property("alignBottom").toBool();
        const int y = atBottom ? 0 : height() - 1;
        p.drawLine(0, y, width() - 1, y);
    }
}
