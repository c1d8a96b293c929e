#pragma once

#include "host/exchange/HostRow.h"

#include <QList>
#include <QString>
#include <QStringList>

// Where a row's column travels in a host message other than in the slot of
// its own name. The message codec renders and reads a row by its field
// names, so every column goes out in the slot of its own name; a row that
// keeps a value in a column of another name than the protocol gives it (a
// temporary tag's status in a column of its own) is handed to the codec
// through a SlottedRow, which shows the codec each value under the slot the
// protocol names for it.
namespace host {

// The column `column` travels in the slot `slot`.
struct SlotMove {
    QString column;
    QString slot;
};
using SlotMoves = QList<SlotMove>;

// The columns whose slot another column took and that no slot carries
// (a moved column's target slot, when that is no moved column itself).
QStringList UncarriedColumns(const SlotMoves& moves);

// `row` as the message reads and writes it under `moves`: a slot that
// carries a moved column reads and writes that column; the slot of a moved
// column's own name, when no column moved into it, reads as empty and takes
// nothing from a reply (the row holds nothing of that slot's meaning); every
// other slot is the column of its own name. Names match without regard to
// case, as the codec's do.
class SlottedRow : public HostRow {
public:
    SlottedRow(HostRow& row, const SlotMoves& moves) : row_(row), moves_(moves) {}

    bool hasField(const QString& name) const override;
    QString fieldText(const QString& name) const override;
    void setFieldText(const QString& name, const QString& text) override;
    bool isMemoField(const QString& name) const override;
    QStringList fieldNames() const override { return row_.fieldNames(); }

private:
    // The column the slot `name` carries; empty when it carries none.
    QString columnOf(const QString& name) const;

    HostRow& row_;
    const SlotMoves& moves_;
};

} // namespace host
