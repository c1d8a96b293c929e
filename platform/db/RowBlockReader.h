#pragma once

#include "platform/db/Schema.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace db {

class Connection;

// Reads chosen columns of the rows of one table named by their ids, a block
// of ids per statement and each block in one short read transaction, so a
// long read never keeps other stations from writing between blocks. A row
// deleted before its block is read is passed over; a row that fails the
// condition given is too.
class RowBlockReader {
public:
    // `columns` are quoted column names with their types; `condition` is a
    // WHERE expression (without "WHERE") over the table with its parameters,
    // or empty.
    RowBlockReader(Connection& connection, const QString& quotedTable, const std::vector<QString>& columns,
                   std::vector<FieldType> types, const QString& condition, const QVariantList& conditionParams,
                   int blockSize);

    // Reads the rows of `ids` block by block and hands each row found to
    // `visit` with its id and values (one per column, to be moved from), in
    // the order of `ids`, after its block's transaction has ended. Stops when
    // `visit` returns false; returns whether it went through to the end.
    bool read(const std::vector<qint64>& ids,
              const std::function<bool(qint64 id, std::vector<QVariant>& values)>& visit) const;

private:
    Connection& connection_;
    QString sql_;
    std::vector<FieldType> types_;
    QVariantList conditionParams_;
    int blockSize_;
};

} // namespace db
