#pragma once

#include "core/forms/controls/ControlEvents.h"

#include <QLineEdit>

// A right-aligned money box. It holds an amount (Value) shown with
// DisplayFormat ("$,0.00;($,0.00)": dollar sign, thousands separators, two
// decimals, negative amounts in parentheses); the storage form is integer
// cents as text. Only digits, "-", "." and Backspace can be typed; entering
// selects all; leaving reads the text back into the amount. A key typed
// into the shown amount with nothing selected (the clerk clicked into the
// box) lands among its digits where the caret stands: the dollar sign,
// separators and a zero amount are no obstacle (CurrencyLogic::typingText).
// With ImpliedDecimal, a shown text without "." is read as cents
// (1234 = $12.34).
//
// Events (see ControlEvents.h): textChanged() is the old OnChange and fires
// for typing and for every redisplay the program causes (Value, SetCents,
// Clear, leaving the box). Leaving is the form's exit (ControlEvents.h).
class TCurrencyEdit : public QLineEdit, public FocusGate {
    Q_OBJECT
public:
    explicit TCurrencyEdit(QWidget* parent = nullptr);

    double Value() const { return value_; }
    // Stores and redisplays when the value differs.
    void SetValue(double value);
    QString DisplayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format);
    bool ImpliedDecimal() const { return impliedDecimal_; }
    void setImpliedDecimal(bool on) { impliedDecimal_ = on; }
    // The largest amount in cents (either sign) the box takes: the field it
    // is stored in holds no more digits. Reading a larger amount keeps the
    // amount the box had, with the beep, as for a text that is no amount.
    // 0: any amount.
    qint64 MaxCents() const { return maxCents_; }
    void setMaxCents(qint64 cents) { maxCents_ = cents; }
    Qt::Alignment Alignment() const { return alignment(); }
    void setAlignmentValue(Qt::Alignment a) { setAlignment(a); }

    // Value x 100, halves to even; throws EConvertError when out of 32 bits.
    qint32 GetCents() const;
    void SetCents(qint64 cents);
    // Reads the text into Value, redisplays and answers the cents as text.
    QString GetCentsText();
    // SetCents of the text as an integer (0 when it is not one).
    void SetCentsText(const QString& text);
    void Clear() { SetValue(0); }
    // Reads the shown text into Value (keeps the old amount, with a beep,
    // when the text is not a number).
    void ReadText();
    // Shows Value in the display format.
    void Redisplay();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

public:
    // FocusGate: leaving for another field reads the text and redisplays it
    // before the form's exit handlers run (a popup or window switch does not).
    bool acceptExit() override;
    void focusEntered() override {}

protected:

private:
    // Before a key goes into the shown amount: the amount as typing text.
    void startTypingAtCaret();

    double value_ = 0.0;
    QString displayFormat_;
    bool impliedDecimal_ = false;
    qint64 maxCents_ = 0;
};
