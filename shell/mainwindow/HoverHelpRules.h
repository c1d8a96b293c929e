#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// The hover-help popup's rules without widgets: where it stands next to the
// hovered control and what its caption and texts say.

// The popup's top left in screen coordinates. `control` is the control's
// rectangle and `form` the form's client rectangle, both on the screen;
// `popup` the popup's size. Left-aligned with the control when it fits with
// 10 pixels to spare before the form's right edge, else right-aligned with
// it; below the control when it fits above the form's bottom edge (with the
// 10 pixels more in the right-aligned case), else above it.
QPoint HoverPopupPosition(const QRect& control, const QRect& form, const QSize& popup);

// The caption line: the caption (its "&" marks removed, "&&" kept as "&")
// followed by " (" + shortcut + ")" when there is a shortcut, else by
// " (Alt-" + the character after "&" + ")" when the caption holds "&" before
// its last character.
QString HoverCaption(const QString& caption, const QString& shortcut);

// The two texts of a hint: `shortHint` the part before "|" (or the whole
// hint), `longHelp` the part after it (or the whole hint). With a Tag of 1 or
// more the whole hint is the short text and the string library's text number
// Tag the long one.
struct HoverTexts {
    QString shortHint;
    QString longHelp;
};
HoverTexts HoverTextsOf(const QString& hint, int tag);
