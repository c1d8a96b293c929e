#pragma once

#include <QDate>
#include <QString>

// The date conversions of the date box, usable without a box: storage form
// "yyyymmdd" (empty = no date), display form "mm/dd/yyyy" ("mm/yyyy" when
// days are suppressed), and the reading of what a clerk typed. An invalid
// QDate stands for "no date".
class DateMaskLogic {
public:
    // "yyyymmdd" of the date; empty for no date.
    static QString dateToStorage(const QDate& date);
    // No date for an empty text and for a text whose integer value is 0, and
    // when characters 1-4, 5-6, 7-8 do not form a valid date. Throws
    // EConvertError when the text is not an integer at all.
    static QDate storageToDate(const QString& text);
    // "mm/dd/yyyy" made of characters 5-6, 7-8 and 1-4 (each right-aligned in
    // its width, as a "%2.2s/%2.2s/%4.4s" format gives them).
    static QString storageToDisplay(const QString& text);
    // "mm/dd/yyyy", or "mm/yyyy" with suppressDays; empty for no date.
    static QString dateToDisplay(const QDate& date, bool suppressDays);
    // The two-digit-year pivot: "19" and the last two digits of year + 5
    // (in 2026: 1931).
    static int epochFor(int currentYear);
    // A two-digit year below 100: 2000 + year when 1900 + year is below the
    // epoch, else 1900 + year; other years unchanged.
    static int expandYear(int year, int epoch);
    // True when the text holds no digits other than blanks and slashes.
    static bool isBlankText(const QString& text);
    // True when the digits of the text are all zeros (or there are none).
    static bool isZeroText(const QString& text);
    // Reads typed text "m/d/y" (or "m/y" with suppressDays, the first of the
    // month): parts between slashes as integers, two-digit years expanded.
    // Throws EConvertError("Invalid input value: <text>") when a part does
    // not convert, the date is impossible, the year has neither two nor
    // four digits, or it lies before 1900: a year with a digit missing
    // ("12/01/202") or one made of the digits of a date typed over part of
    // another ("03/31/0331") is no year the clerk meant.
    static QDate parseTyped(const QString& text, bool suppressDays, int epoch);
    // What the clerk is told when a box refuses `typed`: the text of
    // parseTyped's error, and, when the box has a name (`caption`, "Delivery
    // Date"), a line naming it with the form it takes.
    static QString refusalText(const QString& typed, const QString& caption, bool suppressDays);
};
