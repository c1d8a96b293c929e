/*
 * Reads and builds "$"-separated inventory lists by position arithmetic, so readers and builders
 * must agree on the sizes of header and item.
 */
#include "host/exchange/InvList.h"

#include "core/config/TextRoutines.h"

namespace invlist {

QString Position(const QString& list, int n) {
    return ExtractField(list, n, u'$');
}

QString Item(const QString& list, int item, int pos) {
    if (item < 1 || pos < 1 || pos > ItemPositions) return QString();
    // Item 2, position 5 is list position 4 + 9 * 1 + 5 = 18.
    return Position(list, HeaderPositions + ItemPositions * (item - 1) + pos);
}

QString Header(const QString& result, const QString& poNumber, const QString& orderDate) {
    return result + u'$' + poNumber + u'$' + orderDate + u'$' + u'$';
}

QString MakeItem(const QStringList& values) {
    QString text;
    for (int i = 0; i < ItemPositions; ++i) {
        if (i < values.size()) text += values.at(i);
        text += u'$';
    }
    return text;
}

bool HasMarker(const QString& value) {
    return value.contains(u'$') || value.contains(u'^') || value.contains(u'%');
}

} // namespace invlist
