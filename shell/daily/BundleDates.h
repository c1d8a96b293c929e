#pragma once

#include <QList>
#include <QString>

// The days of a company's saved daily report sets: every "*.RPT" file (any
// case) of its Printer folder whose name begins with a date "yyyymmdd" names
// a day; other files are skipped. A day is marked C when one of its files has
// "Complete." in its name and D when one has "EFT.".
class BundleDates {
public:
    struct Day {
        QString date; // "yyyymmdd"
        bool complete = false;
        bool eft = false;
        // "mm/dd/yyyy" plus " C", " D" or " CD" (at most 13 characters).
        QString ItemText() const;
    };
    // The days of the folder, newest first.
    static QList<Day> Read(const QString& printerFolder);
    // "mm/dd/yyyy..." back to "yyyymmdd".
    static QString DateOfItem(const QString& itemText);
};
