#pragma once

#include <QDate>
#include <QLineEdit>

// A masked date box, "mm/dd/yyyy" (two- to four-digit year), or "mm/yyyy"
// with SuppressDays (the date is then the first of the month). Storage form
// "yyyymmdd"; an empty box is no date. Up and Down step a day (a month with
// SuppressDays), "C" puts today's date, "/" after a single month or day digit
// adds the leading zero. A box left with changed text is checked: a blank box
// is accepted, a date is shown again in full, anything else is refused with
// "Invalid input value" and the text the box had when it was entered returns.
//
// Events (see ControlEvents.h): textChanged() is the old OnChange and fires
// for the clerk's typing and for every change the program makes (SetDate,
// SetStorageText, Clear); editingFinished/focus-out is the old OnExit.
class TDateMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateMaskEdit(QWidget* parent = nullptr);

    // --- conversions without a box ------------------------------------------
    static QString DateToStorage(const QDate& date);
    static QDate StorageToDate(const QString& text);
    static QString StorageToDisplay(const QString& text);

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
    // Throws EConvertError for text that is not a date.
    QDate GetDate() const;
    // No date clears the box.
    void SetDate(const QDate& date);
    bool IsEmpty() const;
    QString GetStorageText() const;
    void SetStorageText(const QString& text);
    void Clear() { SetDate(QDate()); }
    // The text with its blanks and separators ("01/  /    ").
    QString editText() const { return displayText(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The check when the box is left with changed text (throws EConvertError).
    void validateEdit();

    bool allowDayIncDec_ = true;
    bool allowZeroDate_ = false;
    bool currentKeyEnabled_ = true;
    bool suppressDays_ = false;
    QString enteredText_;
};
