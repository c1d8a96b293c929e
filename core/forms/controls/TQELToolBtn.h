#pragma once

#include <QColor>
#include <QFont>
#include <QPair>
#include <QToolButton>

// The tool-bar button of the entry and list windows: painted with a vertical
// gradient from a colour scheme, its image centred above its caption, and
// with mouse enter and leave signals for the hover help. The "&" of its
// caption underlines the letter of its Alt key, which the button answers as
// a push button does.
class TQELToolBtn : public QToolButton {
    Q_OBJECT
public:
    // The navigation-pane colours the button paints with.
    struct ColorScheme {
        QColor ButtonColorFrom{0xFF, 0xFF, 0xFF};
        QColor ButtonColorTo{0xD6, 0xDE, 0xEF};
        QColor ButtonHotColorFrom{0xFF, 0xF4, 0xCC};
        QColor ButtonHotColorTo{0xFF, 0xD0, 0x8A};
        QColor ButtonSelectedColorFrom{0xFF, 0xD0, 0x8A};
        QColor ButtonSelectedColorTo{0xFF, 0xAA, 0x44};
        QColor ButtonSeparatorColor; // invalid = none
    };

    explicit TQELToolBtn(QWidget* parent = nullptr);

    const ColorScheme& colors() const { return colors_; }
    void setColors(const ColorScheme& colors);
    QFont HotTrackFont() const { return hotTrackFont_; }
    void setHotTrackFont(const QFont& font) { hotTrackFont_ = font; }
    bool HotTrack() const { return hotTrack_; }
    void setHotTrack(bool on) { hotTrack_ = on; }

    // The gradient (top colour, bottom colour) for the button's state now.
    QPair<QColor, QColor> gradientColors() const;
    // Whether the caption is drawn in the hot-track font now.
    bool usesHotTrackFont() const;
    bool isMouseOver() const { return mouseOver_; }

signals:
    void mouseEntered();
    void mouseLeft();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ColorScheme colors_;
    QFont hotTrackFont_;
    bool hotTrack_ = true;
    bool mouseOver_ = false;
};
