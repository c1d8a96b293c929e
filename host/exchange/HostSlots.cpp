/*
 * Translates between protocol slots and row columns, so the codec can use slot names while values
 * live elsewhere. Every access of a SlottedRow first resolves its slot through columnOf, then goes
 * to the wrapped row. The row and the moves are held by reference and must outlive it.
 */
#include "host/exchange/HostSlots.h"

namespace host {

namespace {

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

// With the single move A to slot B, B is returned; with A and B swapped, both are moved and the
// list is empty.
QStringList UncarriedColumns(const SlotMoves& moves) {
    QStringList out;
    for (const SlotMove& m : moves) {
        bool moved = false;
        for (const SlotMove& other : moves)
            moved = moved || same(other.column, m.slot);
        if (!moved) out << m.slot;
    }
    return out;
}

// Slots are matched before columns, which lets a swap work: with A to B and B to A, slot A gives
// column B. With only A to B, slot A gives an empty name.
QString SlottedRow::columnOf(const QString& name) const {
    for (const SlotMove& m : moves_)
        if (same(m.slot, name)) return m.column;
    for (const SlotMove& m : moves_)
        if (same(m.column, name)) return QString();
    return name;
}

bool SlottedRow::hasField(const QString& name) const {
    const QString column = columnOf(name);
    return column.isEmpty() ? row_.hasField(name) : row_.hasField(column);
}

QString SlottedRow::fieldText(const QString& name) const {
    const QString column = columnOf(name);
    if (column.isEmpty()) {
        if (!row_.hasField(name)) throwFieldNotFound(name);
        return QString();
    }
    return row_.fieldText(column);
}

void SlottedRow::setFieldText(const QString& name, const QString& text) {
    const QString column = columnOf(name);
    if (column.isEmpty()) {
        if (!row_.hasField(name)) throwFieldNotFound(name);
        return;
    }
    row_.setFieldText(column, text);
}

bool SlottedRow::isMemoField(const QString& name) const {
    const QString column = columnOf(name);
    return row_.isMemoField(column.isEmpty() ? name : column);
}

} // namespace host
