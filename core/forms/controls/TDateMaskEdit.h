#pragma once

#include "core/forms/controls/ControlEvents.h"

#include <QDate>
#include <exception>
#include <QLineEdit>

// A masked date box, "mm/dd/yyyy" (two- to four-digit year), or "mm/yyyy"
// with SuppressDays (the date is then the first of the month). Storage form
// "yyyymmdd"; an empty box is no date. Up and Down step a day (a month with
// SuppressDays), "C" puts today's date, "/" after a single month or day digit
// adds the leading zero; a read-only box ignores these keys. A box left for
// another field of its form with changed text is checked: a blank box is
// accepted, a date is shown again in full, anything else (a day that does
// not exist, a year of neither two nor four digits) is refused with
// "Invalid input value" and a line naming the box (Caption), the text the
// box had when it was entered returns and the focus stays. "Entered" and "left" are the form's enter and exit
// (ControlEvents.h): a window switch, a popup or a message box is neither,
// so typing 02/30/2026, switching windows and coming back to press Tab is
// still checked.
//
// Events (see ControlEvents.h): textChanged() is the old OnChange and fires
// for the clerk's typing and for every change the program makes (SetDate,
// SetStorageText, Clear); ControlEvents::onExit is the old OnExit and runs
// only after the box's own check accepted the text.
class TDateMaskEdit : public QLineEdit, public FocusGate {
    Q_OBJECT
public:
    explicit TDateMaskEdit(QWidget* parent = nullptr);

    // --- conversions without a box ------------------------------------------
    static QString DateToStorage(const QDate& date);

    // --- settings ---------------------------------------------------------------
    bool AllowDayIncDec() const { return allowDayIncDec_; }
    void setAllowDayIncDec(bool on) { allowDayIncDec_ = on; }
    bool AllowZeroDate() const { return allowZeroDate_; }
    void setAllowZeroDate(bool on) { allowZeroDate_ = on; }
    bool CurrentKeyEnabled() const { return currentKeyEnabled_; }
    void setCurrentKeyEnabled(bool on) { currentKeyEnabled_ = on; }
    bool SuppressDays() const { return suppressDays_; }
    void setSuppressDays(bool on);
    // "19" and the last two digits of (this year + 5).
    int Epoch() const;

    // --- value ------------------------------------------------------------------
    // The box's date; no date when blank (or all zeros with AllowZeroDate).
    // Throws EConvertError, naming the box, for text that is not a date.
    QDate GetDate() const;
    // No date clears the box.
    void SetDate(const QDate& date);
    bool IsEmpty() const;
    QString GetStorageText() const;
    void SetStorageText(const QString& text);
    void Clear() { SetDate(QDate()); }
    // The text with its blanks and separators ("01/  /    ").
    QString editText() const { return displayText(); }
    // The text as digits only, without separators and blanks: "mmddyyyy"
    // for a full date ("mmyyyy" with SuppressDays); empty when blank.
    QString DigitsText() const;

    // What a message calls the box: its accessible name, else the text of
    // the label it is the buddy of (without the shortcut mark and closing
    // colon); empty when it has neither.
    QString Caption() const;

    // A date the form refused to keep (a save refused for it) is typed
    // again whole: its text is selected now, and again when the box next
    // takes the focus by the keyboard or from another window, so that the
    // clerk's keys replace it instead of landing after it ("03/31/" and
    // 03312027 typed must not make 03/31/0331).
    void selectForRetyping();

    // FocusGate: the check on leaving and the text recorded on entering.
    bool acceptExit() override;
    void exitRefused() override;
    void focusEntered() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The check when the box is left with changed text (throws EConvertError).
    void validateEdit();

    bool allowDayIncDec_ = true;
    bool allowZeroDate_ = false;
    bool currentKeyEnabled_ = true;
    bool suppressDays_ = false;
    QString enteredText_;
    std::exception_ptr refusal_;
    bool retyping_ = false; // selectForRetyping() waits for the box's next focus
};
