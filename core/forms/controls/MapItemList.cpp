/*
 * Splits list items at the first delimiter into description and code, and looks items up by either
 * part through a linear search that splits each item as it goes.
 */
#include "core/forms/controls/MapItemList.h"

QString MapItemList::descriptionPart(const QString& item, const QString& delimiter) {
    // An empty delimiter would be found at position 0 and leave every description empty, so it
    // counts as absent.
    const qsizetype at = delimiter.isEmpty() ? -1 : item.indexOf(delimiter);
    return at < 0 ? item : item.left(at);
}

QString MapItemList::codePart(const QString& item, const QString& delimiter) {
    const qsizetype at = delimiter.isEmpty() ? -1 : item.indexOf(delimiter);
    return at < 0 ? item : item.mid(at + delimiter.size(), MaxCodeLength);
}

int MapItemList::indexOfCode(const QStringList& items, const QString& code, const QString& delimiter) {
    for (int i = 0; i < items.size(); ++i)
        if (codePart(items.at(i), delimiter) == code)
            return i;
    return -1;
}

int MapItemList::indexOfDescription(const QStringList& items, const QString& description,
                                    const QString& delimiter) {
    for (int i = 0; i < items.size(); ++i)
        if (descriptionPart(items.at(i), delimiter) == description)
            return i;
    return -1;
}

QString MapItemList::codeOfDescription(const QStringList& items, const QString& description,
                                       const QString& delimiter) {
    const int i = indexOfDescription(items, description, delimiter);
    // With "=" as delimiter, "Florida" finds "Florida=FL" and gives "FL"; an item "Florida=" gives
    // an empty code, the same result as no match.
    return i < 0 ? QString() : codePart(items.at(i), delimiter);
}
