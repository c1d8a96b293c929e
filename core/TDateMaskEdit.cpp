#include "core/TDateMaskEdit.h"

#include "core/DateMaskLogic.h"
#include "core/EConvertError.h"
#include "core/SlotGuard.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {
const char* const DateMask = "00/00/0000; ";
const char* const MonthMask = "00/0000; ";
} // namespace

TDateMaskEdit::TDateMaskEdit(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QString::fromLatin1(DateMask));
}

QString TDateMaskEdit::DateToStorage(const QDate& date) {
    return DateMaskLogic::dateToStorage(date);
}

QDate TDateMaskEdit::StorageToDate(const QString& text) {
    return DateMaskLogic::storageToDate(text);
}

QString TDateMaskEdit::StorageToDisplay(const QString& text) {
    return DateMaskLogic::storageToDisplay(text);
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
    return DateMaskLogic::parseTyped(t, suppressDays_, Epoch());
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
    const bool alt = event->modifiers() & Qt::AltModifier;
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !alt && !inputMask().isEmpty()) {
        SlotGuard::run([this, event] {
            QDate d = GetDate();
            if (!d.isValid())
                d = plat::clock().today(); // a blank box steps from today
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
    if (currentKeyEnabled_ && (typed == QLatin1String("C") || typed == QLatin1String("c"))) {
        SetDate(plat::clock().today());
        event->accept();
        return;
    }
    if (typed == QLatin1String("/")) {
        const int pos = cursorPosition();
        if (pos == 1 || (pos == 4 && !suppressDays_)) {
            QString t = displayText();
            const int digitAt = pos - 1;
            t[digitAt + 1] = t[digitAt];
            t[digitAt] = QLatin1Char('0');
            setText(t);
            setModified(true);
            setCursorPosition(pos + 2);
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TDateMaskEdit::focusInEvent(QFocusEvent* event) {
    enteredText_ = displayText();
    QLineEdit::focusInEvent(event);
}

void TDateMaskEdit::validateEdit() {
    QString t = displayText();
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    if (DateMaskLogic::isBlankText(t))
        return;
    try {
        SetDate(DateMaskLogic::parseTyped(t, suppressDays_, Epoch()));
    } catch (const EConvertError&) {
        QApplication::beep();
        setText(enteredText_);
        // The focus goes back to the box once the current focus change is done.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
        throw EConvertError(QStringLiteral("Invalid input value: ") + t);
    }
}

void TDateMaskEdit::focusOutEvent(QFocusEvent* event) {
    if (isModified() && displayText() != enteredText_ && event->reason() != Qt::PopupFocusReason &&
        event->reason() != Qt::ActiveWindowFocusReason)
        SlotGuard::run([this] { validateEdit(); });
    QLineEdit::focusOutEvent(event);
}
