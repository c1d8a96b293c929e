/*
 * Edits a date through an input mask and checks it when the form's focus tracker reports that the
 * box is being left. focusEntered records the text as a baseline; acceptExit compares with it, and
 * validateEdit either shows the parsed date in full or restores the baseline and throws. A refusal
 * is held until exitRefused, which selects the text and then reports it. Parsing and messages come
 * from DateMaskLogic, which is given the mask's display text, blanks and separators included.
 */
#include "core/forms/controls/TDateMaskEdit.h"

#include "core/forms/controls/DateMaskLogic.h"
#include "core/config/EConvertError.h"
#include "core/forms/controls/SlotGuard.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <utility>

namespace {
const char* const DateMask = "00/00/0000; ";
const char* const MonthMask = "00/0000; ";
} // namespace

TDateMaskEdit::TDateMaskEdit(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QString::fromLatin1(DateMask));
    FocusTracker::instance(); // enter and exit come from the tracker
}

QString TDateMaskEdit::DigitsText() const {
    QString digits;
    for (const QChar c : displayText())
        if (c.isDigit())
            digits += c;
    return digits;
}

QString TDateMaskEdit::DateToStorage(const QDate& date) {
    return DateMaskLogic::dateToStorage(date);
}

void TDateMaskEdit::setSuppressDays(bool on) {
    suppressDays_ = on;
    setInputMask(QString::fromLatin1(on ? MonthMask : DateMask));
}

int TDateMaskEdit::Epoch() const {
    return DateMaskLogic::epochFor(plat::clock().today().year());
}

QDate TDateMaskEdit::GetDate() const {
    const QString t = displayText();
    if (DateMaskLogic::isBlankText(t))
        return {};
    if (allowZeroDate_ && DateMaskLogic::isZeroText(t))
        return {};
    try {
        // Two-digit years are resolved against Epoch(), which moves with the clock.
        return DateMaskLogic::parseTyped(t, suppressDays_, Epoch());
    } catch (const EConvertError&) {
        // The parser's error is replaced by one that names the box and quotes its text.
        throw EConvertError(DateMaskLogic::refusalText(t.trimmed(), Caption(), suppressDays_));
    }
}

QString TDateMaskEdit::Caption() const {
    if (!accessibleName().isEmpty())
        return accessibleName();
    // Searches the whole window, since the label may sit in another container than the box.
    for (const QLabel* label : window()->findChildren<QLabel*>())
        if (label->buddy() == this) {
            QString text = label->text().remove(QLatin1Char('&')).trimmed();
            if (text.endsWith(QLatin1Char(':')))
                text.chop(1);
            return text.trimmed();
        }
    return {};
}

void TDateMaskEdit::SetDate(const QDate& date) {
    setText(DateMaskLogic::dateToDisplay(date, suppressDays_));
}

bool TDateMaskEdit::IsEmpty() const {
    return DateMaskLogic::isBlankText(displayText());
}

QString TDateMaskEdit::GetStorageText() const {
    return DateMaskLogic::dateToStorage(GetDate());
}

void TDateMaskEdit::SetStorageText(const QString& text) {
    SetDate(DateMaskLogic::storageToDate(text));
}

void TDateMaskEdit::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        // Nothing may change a read-only box: no stepping, no today's date.
        const QString typed = event->text();
        // Keys not listed, such as Tab and the cursor keys, still reach the line edit.
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || typed == QLatin1String("+") ||
            typed == QLatin1String("-") || typed.compare(QLatin1String("c"), Qt::CaseInsensitive) == 0 ||
            typed == QLatin1String("/")) {
            event->ignore();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool alt = event->modifiers() & Qt::AltModifier;
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !alt && !inputMask().isEmpty()) {
        // GetDate throws on a partial date; the guard reports it, the text stays and the key still
        // counts as handled.
        SlotGuard::run([this, event] {
            QDate d = GetDate();
            if (!d.isValid())
                d = plat::clock().today(); // a blank box steps from today
            // A month box reads as the 1st, so 31 days always reach the next month (02/01 gives
            // 03/04, shown as 03) and one day back reaches the previous one.
            if (event->key() == Qt::Key_Up)
                d = d.addDays(suppressDays_ ? 31 : 1);
            else
                d = d.addDays(-1);
            SetDate(d);
        });
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Keys without text, such as Shift or Left, leave the pending selection in force.
    if (!typed.isEmpty())
        retyping_ = false;
    if (currentKeyEnabled_ && (typed == QLatin1String("C") || typed == QLatin1String("c"))) {
        SetDate(plat::clock().today());
        event->accept();
        return;
    }
    if (typed == QLatin1String("/")) {
        const int pos = cursorPosition();
        // Caret 1 follows a single month digit and caret 4 a single day digit; in the month mask,
        // position 4 is inside the year. Typing 1 and then "/" moves the 1 to index 1, puts 0 at
        // index 0 and sets the caret to 3, past the separator.
        if (pos == 1 || (pos == 4 && !suppressDays_)) {
            QString t = displayText();
            const int digitAt = pos - 1;
            t[digitAt + 1] = t[digitAt];
            t[digitAt] = QLatin1Char('0');
            setText(t);
            // setText clears the modified flag, though this change came from the keyboard.
            setModified(true);
            setCursorPosition(pos + 2);
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TDateMaskEdit::selectForRetyping() {
    retyping_ = true;
    selectAll();
}

void TDateMaskEdit::focusInEvent(QFocusEvent* event) {
    // The base class goes first because it may set a selection of its own on focus.
    QLineEdit::focusInEvent(event);
    // A click places the cursor where the clerk pointed.
    if (retyping_ && event->reason() != Qt::MouseFocusReason)
        selectAll();
}

void TDateMaskEdit::focusEntered() {
    enteredText_ = displayText();
    setModified(false);
}

void TDateMaskEdit::validateEdit() {
    QString t = displayText();
    // A short year leaves mask blanks at the end: "01/02/26  " is parsed as "01/02/26".
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    if (DateMaskLogic::isBlankText(t))
        return;
    try {
        SetDate(DateMaskLogic::parseTyped(t, suppressDays_, Epoch()));
    } catch (const EConvertError&) {
        QApplication::beep();
        // The message below still quotes the refused text, because t was copied before the box was
        // restored.
        setText(enteredText_);
        throw EConvertError(DateMaskLogic::refusalText(t, Caption(), suppressDays_));
    }
}

bool TDateMaskEdit::acceptExit() {
    // The text decides, not the edit flag: the program's setText of the
    // same text clears the flag, and the clerk's partial date would go
    // unchecked from then on.
    if (displayText() == enteredText_)
        return true;
    try {
        validateEdit();
    } catch (...) {
        refusal_ = std::current_exception(); // reported once the focus is back
        return false;
    }
    setModified(false);
    // The date as now shown becomes the baseline, so leaving again without a change skips the
    // check.
    enteredText_ = displayText();
    retyping_ = false;
    return true;
}

void TDateMaskEdit::exitRefused() {
    selectForRetyping(); // the clerk types the date again over the restored text
    // Emptied before reporting, so one refusal is reported once even if the report moves the focus
    // again.
    if (const std::exception_ptr error = std::exchange(refusal_, nullptr))
        SlotGuard::report(error);
}
