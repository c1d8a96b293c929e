#pragma once

#include <QString>
#include <QStringList>

// The items of a coded-choice list: each item is "Description" + delimiter +
// "CODE"; only the code is stored. An item without the delimiter is its own
// description and code. Comparisons are exact and case-sensitive, items are
// searched in list order and the first match wins.
class MapItemList {
public:
    // At most this many characters of an item's code part count.
    static constexpr int MaxCodeLength = 100;

    // The text before the delimiter; the whole item when it has none.
    static QString descriptionPart(const QString& item, const QString& delimiter);
    // The text after the delimiter (at most MaxCodeLength characters); the
    // whole item when it has none.
    static QString codePart(const QString& item, const QString& delimiter);
    // Index of the first item whose code part equals `code`; -1 when none.
    static int indexOfCode(const QStringList& items, const QString& code, const QString& delimiter);
    // Index of the first item whose description part equals `description`; -1 when none.
    static int indexOfDescription(const QStringList& items, const QString& description,
                                  const QString& delimiter);
    // The code of the first item whose description equals `description`; an
    // item without delimiter equal to it gives the description itself; empty
    // when none matches.
    static QString codeOfDescription(const QStringList& items, const QString& description,
                                     const QString& delimiter);
};
