#pragma once

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace db {

class Connection;
class Stmt;

// One row of a read of texts (Table::readTexts): its id and the texts of the
// fields asked for, in their order, to be moved from.
struct TextRow {
    qint64 id = -1;
    std::vector<QString> texts;
};

// Reads chosen text columns of the rows of one table, a block of rows per
// statement and each block in one short read transaction, so a long read
// never keeps other stations from writing between blocks. A row deleted
// before its block is read is passed over; a row that fails the condition
// given is too.
class RowBlockReader {
public:
    // `columns` are quoted names of text columns; `condition` is a WHERE
    // expression (without "WHERE") over the table with its parameters, or
    // empty.
    RowBlockReader(Connection& connection, const QString& quotedTable, const std::vector<QString>& columns,
                   const QString& condition, const QVariantList& conditionParams, int blockSize);

    // Reads the rows of `ids` block by block and hands each row found to
    // `visit` with its id and each column as its text, as Field::asString
    // gives a text field's value (NULL and the empty text "", a number its
    // text), straight from the statement, in the order of `ids`, after its
    // block's transaction has ended. Without `ids`: every row that passes the
    // condition, in the order of row ids, each block the rows after the last
    // one read (no list of ids first; a row added meanwhile beyond the last
    // block read is read too). A text equal to one of the last few of its
    // column is that one, shared (a long list's codes repeat). Stops when
    // `visit` returns false; returns whether it went through to the end.
    bool readTexts(const std::vector<qint64>* ids, const std::function<bool(TextRow& row)>& visit) const;

private:
    // Each column's last distinct texts and their bytes, shared by the rows
    // that repeat them.
    struct RecentTexts {
        static constexpr int Kept = 4;
        std::array<std::string, Kept> bytes;
        std::array<QString, Kept> texts;
        int filled = 0, next = 0;
    };
    static QString textOf(const Stmt& st, int column, RecentTexts& recent);
    // The rows of one block as they are read, reused from block to block.
    struct Block {
        Block(size_t width, size_t size);
        // Fills `row` from the statement's current row.
        void take(const Stmt& st, TextRow& row);
        // Hands `row` to `visit`; false when it stops the read.
        bool hand(TextRow& row, const std::function<bool(TextRow& row)>& visit);
        size_t width;
        std::vector<RecentTexts> recent;
        std::vector<TextRow> rows;
    };
    bool readInRowidOrder(Block& block, const std::function<bool(TextRow& row)>& visit) const;
    bool readByIds(const std::vector<qint64>& ids, Block& block, const std::function<bool(TextRow& row)>& visit) const;

    Connection& connection_;
    size_t width_;
    QString sql_;        // a block of ids
    QString orderedSql_; // the next block in the order of row ids
    QVariantList conditionParams_;
    int blockSize_;
};

} // namespace db
