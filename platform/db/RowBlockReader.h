#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace db {

class Connection;
class Stmt;
class TextMirror;

// One row of a read of texts (Table::readTexts): its id and the texts of the
// fields asked for, in their order. The texts lie one after the other in one
// buffer the reader fills again for a later row (a long read makes no string
// per text): a visitor copies what it keeps.
struct TextRow {
    qint64 id = -1;
    qsizetype size() const { return qsizetype(spans_.size()); }
    // The text of field `k` (NULL and the empty text: empty).
    QStringView text(qsizetype k) const
    {
        const Span span = spans_[size_t(k)];
        return QStringView(texts_.constData() + span.start, span.end - span.start);
    }

private:
    friend class RowBlockReader;
    struct Span {
        qsizetype start, end;
    };
    // The texts one after the other (a packed row's with its separators
    // between them), then room kept for later rows.
    QString texts_;
    std::vector<Span> spans_; // where each field's text lies in texts_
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
    // The same reader of every row (no condition) of `mirror`'s wide table,
    // `columns` its fields: in the order of row ids each block is read from
    // the mirror while it is proven in the block's transaction, from the wide
    // table when not (or for a row whose packed texts do not part into its
    // fields). The mirror must outlive the reader.
    RowBlockReader(Connection& connection, const QString& quotedTable, const std::vector<QString>& columns,
                   const TextMirror& mirror, int blockSize);

    // Reads the rows of `ids` block by block and hands each row found to
    // `visit` with its id and each column as its text, as Field::asString
    // gives a text field's value (NULL and the empty text "", a number its
    // text), straight from the statement, in the order of `ids`, after its
    // block's transaction has ended. Without `ids`: every row that passes the
    // condition, in the order of row ids, each block the rows after the last
    // one read (no list of ids first; a row added meanwhile beyond the last
    // block read is read too). Stops when `visit` returns false; returns
    // whether it went through to the end.
    bool readTexts(const std::vector<qint64>* ids, const std::function<bool(TextRow& row)>& visit) const;

private:
    // The rows of one block as they are read, reused from block to block.
    struct Block {
        Block(size_t width, size_t size);
        // Fills `row` from the statement's current row.
        void take(const Stmt& st, TextRow& row);
        // Fills `row` from the current row of a read of a mirror (id,
        // packed texts); false when the texts part into another count of
        // fields than the block's.
        bool takePacked(const Stmt& st, TextRow& row);
        size_t width;
        std::vector<TextRow> rows;
        std::vector<qsizetype> separators; // takePacked's, kept for the next row
    };
    // What one block's read found: rows stepped through, rows kept in the
    // block (at its start), the id of the last row stepped through.
    struct BlockRead {
        size_t stepped = 0, kept = 0;
        qint64 last = 0;
    };
    bool readInRowidOrder(Block& block, const std::function<bool(TextRow& row)>& visit) const;
    // Reads the block of rows after id `after` from the mirror into `block`:
    // false (nothing read) when the mirror is not proven.
    bool readMirrorBlock(qint64 after, Block& block, BlockRead& read) const;
    // Whether the mirror is proven in the transaction open (the proof made
    // again only when the schema changed since the connection last proved it).
    bool mirrorProven() const;
    // The same from the table itself.
    void readWideBlock(qint64 after, Block& block, BlockRead& read) const;
    bool readByIds(const std::vector<qint64>& ids, Block& block, const std::function<bool(TextRow& row)>& visit) const;

    Connection& connection_;
    size_t width_;
    QString sql_;        // a block of ids
    QString orderedSql_; // the next block in the order of row ids
    QString rowSql_;     // one row by its id (a mirror's row that does not part)
    const TextMirror* mirror_ = nullptr;
    QString mirrorSql_;  // the next block of the mirror
    QVariantList conditionParams_;
    int blockSize_;
};

} // namespace db
