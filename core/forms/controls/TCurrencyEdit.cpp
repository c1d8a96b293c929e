/*
 * Keeps an amount as a double beside the text that shows it, and moves between the two in two
 * steps. ReadText takes the text into the amount and Redisplay writes the amount back; leaving the
 * box and GetCentsText run them in that order. With ImpliedDecimal the order matters, since the
 * division by 100 happens in Redisplay and depends on the text still shown.
 */
#include "core/forms/controls/TCurrencyEdit.h"

#include "core/forms/controls/CurrencyLogic.h"
#include "core/forms/controls/SlotGuard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <cmath>

TCurrencyEdit::TCurrencyEdit(QWidget* parent)
    : QLineEdit(parent), displayFormat_(QString::fromLatin1(CurrencyLogic::DefaultFormat)) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    resize(121, 25);
    FocusTracker::instance(); // leaving comes from the tracker
    Redisplay();
}

void TCurrencyEdit::SetValue(double value) {
    // An equal value leaves half-typed text as it stands and fires no textChanged().
    if (value == value_)
        return;
    value_ = value;
    Redisplay();
}

void TCurrencyEdit::setDisplayFormat(const QString& format) {
    displayFormat_ = format;
    Redisplay();
}

qint32 TCurrencyEdit::GetCents() const {
    return CurrencyLogic::toCents(value_);
}

void TCurrencyEdit::SetCents(qint64 cents) {
    SetValue(double(cents) / 100.0);
}

QString TCurrencyEdit::GetCentsText() {
    ReadText();
    // Redisplay first: with ImpliedDecimal it turns typed cents into dollars,
    // so the stored amount is the one the box then shows.
    Redisplay();
    return QString::number(GetCents());
}

void TCurrencyEdit::SetCentsText(const QString& text) {
    SetCents(CurrencyLogic::centsFromText(text));
}

void TCurrencyEdit::ReadText() {
    double v = value_;
    const bool amount = CurrencyLogic::parseText(text(), v);
    // The cents of a typed amount (a point makes them cents already with ImpliedDecimal off).
    const double cents = std::abs(impliedDecimal_ && !text().contains(QLatin1Char('.')) ? v : v * 100.0);
    // Rounding comes before the comparison because 0.29 * 100 gives 28.999999999999996, not 29.
    if (amount && (maxCents_ <= 0 || std::round(cents) <= double(maxCents_)))
        value_ = v;
    else
        QApplication::beep();
}

void TCurrencyEdit::Redisplay() {
    // Typed 1234 was read as 1234.0 and becomes 12.34 here; the default format then shows a point,
    // so a second call does not divide again.
    if (impliedDecimal_ && !text().contains(QLatin1Char('.')))
        value_ /= 100.0;
    setText(CurrencyLogic::format(value_, displayFormat_));
}

void TCurrencyEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Backspace and other control characters are not printable and pass straight to the line edit.
    if (typed.size() == 1 && typed.at(0).isPrint()) {
        const QChar c = typed.at(0);
        const bool allowed = c == QLatin1Char('-') || c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!allowed) {
            event->accept();
            return;
        }
        startTypingAtCaret();
    }
    QLineEdit::keyPressEvent(event);
}

void TCurrencyEdit::startTypingAtCaret() {
    // Text that differs from the formatted amount is already being typed, and a selection is about
    // to be replaced.
    if (hasSelectedText() || text() != CurrencyLogic::format(value_, displayFormat_))
        return;
    const CurrencyLogic::TypingText typing = CurrencyLogic::typingText(text(), cursorPosition(), impliedDecimal_);
    // The key that follows changes the text the listeners hear of.
    const QSignalBlocker quiet(this);
    setText(typing.text);
    setCursorPosition(typing.caret);
}

void TCurrencyEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Waits for the event loop, since the mouse press that gave the focus would clear a selection
    // made now.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            selectAll();
    });
}

bool TCurrencyEdit::acceptExit() {
    SlotGuard::run([this] {
        ReadText();
        Redisplay();
    });
    return true;
}
