#include "platform/db/RowBlockReader.h"

#include "platform/db/Connection.h"
#include "platform/db/TextMirror.h"

#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace db {

namespace {

// A read transaction for one block: the shared lock, then BEGIN (deferred:
// only the shared lock is held), and COMMIT, which lets the lock go. The
// lock is taken by a statement stepping before the BEGIN, where a wait for
// another station's lock can leave the thread; inside the transaction no
// read waits. Inside a transaction of the connection the block reads
// within it.
class BlockTransaction {
public:
    explicit BlockTransaction(Connection& c) : c_(c), own_(c.depth() == 0)
    {
        if (!own_)
            return;
        Stmt readLock = c_.prepare(QStringLiteral("PRAGMA schema_version"));
        readLock.step();
        c_.execScript(QStringLiteral("BEGIN"));
    }
    ~BlockTransaction()
    {
        if (own_)
            sqlite3_exec(c_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void done()
    {
        if (own_)
            c_.execScript(QStringLiteral("COMMIT"));
        own_ = false;
    }

private:
    Connection& c_;
    bool own_;
};

} // namespace

RowBlockReader::RowBlockReader(Connection& connection, const QString& quotedTable,
                               const std::vector<QString>& columns, const QString& condition,
                               const QVariantList& conditionParams, int blockSize)
    : connection_(connection), width_(columns.size()), conditionParams_(conditionParams), blockSize_(blockSize)
{
    // One statement reads a block: its ids bound into an IN list (a short
    // last block repeats its first id).
    sql_ = QStringLiteral("SELECT rowid");
    for (const QString& column : columns)
        sql_ += QStringLiteral(", ") + column;
    sql_ += QStringLiteral(" FROM ") + quotedTable + QStringLiteral(" WHERE rowid IN (?");
    for (int k = 1; k < blockSize_; ++k)
        sql_ += QStringLiteral(",?");
    sql_ += QLatin1Char(')');
    if (!condition.isEmpty())
        sql_ += QStringLiteral(" AND (") + condition + QLatin1Char(')');
    // The rows after the last one read: the condition's parameters first,
    // that row's id last.
    orderedSql_ = QStringLiteral("SELECT rowid");
    for (const QString& column : columns)
        orderedSql_ += QStringLiteral(", ") + column;
    orderedSql_ += QStringLiteral(" FROM ") + quotedTable + QStringLiteral(" WHERE ");
    if (!condition.isEmpty())
        orderedSql_ += QLatin1Char('(') + condition + QStringLiteral(") AND ");
    orderedSql_ += QStringLiteral("rowid > ? ORDER BY rowid LIMIT ") + QString::number(blockSize_);
}

RowBlockReader::RowBlockReader(Connection& connection, const QString& quotedTable,
                               const std::vector<QString>& columns, const TextMirror& mirror, int blockSize)
    : RowBlockReader(connection, quotedTable, columns, QString(), {}, blockSize)
{
    mirror_ = &mirror;
    mirrorSql_ = mirror.blockSql(blockSize);
    rowSql_ = QStringLiteral("SELECT rowid");
    for (const QString& column : columns)
        rowSql_ += QStringLiteral(", ") + column;
    rowSql_ += QStringLiteral(" FROM ") + quotedTable + QStringLiteral(" WHERE rowid = ?");
}

namespace {

// Writes `bytes` (UTF-8) into `to` at `at`, `to` grown when it has no room;
// where the text ends.
qsizetype writeUtf8(const unsigned char* bytes, qsizetype size, QString& to, qsizetype at)
{
    // Plain ASCII (most stored texts) is widened in place, anything else
    // decoded; both loops over the bytes leave nothing to the branch
    // predictor, so the compiler does them many bytes at a time.
    unsigned char any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= bytes[i];
    if (any >= 0x80) {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), size);
        if (to.size() < at + text.size())
            to.resize(std::max(at + text.size(), 2 * to.size()));
        std::copy_n(text.utf16(), text.size(), reinterpret_cast<char16_t*>(to.data()) + at);
        return at + text.size();
    }
    if (to.size() < at + size)
        to.resize(std::max(at + size, 2 * to.size()));
    char16_t* out = reinterpret_cast<char16_t*>(to.data()) + at;
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char16_t(bytes[i]);
    return at + size;
}

// Writes column `column`'s value as text into `to` at `at` (a number stored
// in a text column reads as its text, NULL as the empty text), `to` grown
// when it has no room; where the text ends.
qsizetype writeText(const Stmt& st, int column, QString& to, qsizetype at)
{
    const auto put = [&](QStringView text) {
        if (to.size() < at + text.size())
            to.resize(std::max(at + text.size(), 2 * to.size()));
        std::copy_n(text.utf16(), text.size(), reinterpret_cast<char16_t*>(to.data()) + at);
        return at + text.size();
    };
    // The value is taken once and read through it (the connection is opened
    // without SQLite's mutex: one thread uses it at a time).
    sqlite3_value* value = sqlite3_column_value(st.get(), column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return at;
    case SQLITE_FLOAT:
        return put(QString::number(sqlite3_value_double(value), 'g', 15));
    default:
        break;
    }
    const unsigned char* bytes = sqlite3_value_text(value);
    const int size = sqlite3_value_bytes(value);
    if (!bytes || size == 0)
        return at;
    return writeUtf8(bytes, size, to, at);
}

} // namespace

bool RowBlockReader::readTexts(const std::vector<qint64>* ids, const std::function<bool(TextRow& row)>& visit) const
{
    Block block(width_, size_t(blockSize_));
    return ids ? readByIds(*ids, block, visit) : readInRowidOrder(block, visit);
}

RowBlockReader::Block::Block(size_t width, size_t size) : width(width), rows(size) {}

void RowBlockReader::Block::take(const Stmt& st, TextRow& row)
{
    // The texts are written over the last row's (the string only grows).
    row.id = st.int64(0);
    row.spans_.resize(width);
    qsizetype at = 0;
    for (size_t k = 0; k < width; ++k) {
        const qsizetype start = at;
        at = writeText(st, int(k) + 1, row.texts_, at);
        row.spans_[k] = {start, at};
    }
}

bool RowBlockReader::Block::takePacked(const Stmt& st, TextRow& row)
{
    row.id = st.int64(0);
    row.spans_.resize(width);
    const auto* bytes = sqlite3_column_text(st.get(), 1);
    const qsizetype size = sqlite3_column_bytes(st.get(), 1);
    if (!bytes)
        return false;
    // The packed texts as they are, separators and all (one never lies
    // inside a character's UTF-8 bytes), and each field between two.
    const qsizetype length = writeUtf8(bytes, size, row.texts_, 0);
    const auto* units = reinterpret_cast<const char16_t*>(row.texts_.constData());
    // The separators' places, found without a branch per unit (a field's
    // end is where a branch would guess wrong, some twenty times a row):
    // each unit's place is written at the count of separators before it, so
    // a separator's stays once the count passes it. Past `width` places
    // (too many fields) the last one is written over.
    separators.resize(width + 1);
    qsizetype* at = separators.data();
    size_t found = 0;
    for (qsizetype i = 0; i < length; ++i) {
        at[std::min(found, width)] = i;
        found += units[i] == char16_t(TextMirror::Separator);
    }
    if (found + 1 != width)
        return false; // fewer or more fields: a value holds the separator
    qsizetype start = 0;
    for (size_t k = 0; k + 1 < width; ++k) {
        row.spans_[k] = {start, at[k]};
        start = at[k] + 1;
    }
    row.spans_[width - 1] = {start, length};
    return true;
}

bool RowBlockReader::mirrorProven() const
{
    // While the schema's version stands, the mirror stands as it was proven,
    // by this reader or an earlier user of the connection: every other write
    // goes through its triggers.
    return mirror_->provenAsNoted(connection_);
}

bool RowBlockReader::readMirrorBlock(qint64 after, Block& block, BlockRead& read) const
{
    BlockTransaction tx(connection_);
    if (!mirrorProven())
        return false;
    Stmt st = connection_.prepare(mirrorSql_);
    sqlite3_bind_int64(st.get(), 1, after);
    while (st.step()) {
        ++read.stepped;
        TextRow& row = block.rows[read.kept];
        const bool parted = block.takePacked(st, row);
        read.last = row.id;
        if (!parted) {
            // Read as it is stored, in this transaction (so as the mirror
            // stands); a deal gone since cannot be, the mirror being proven.
            Stmt one = connection_.prepare(rowSql_);
            sqlite3_bind_int64(one.get(), 1, row.id);
            if (!one.step())
                continue;
            block.take(one, row);
        }
        ++read.kept;
    }
    tx.done();
    return true;
}

void RowBlockReader::readWideBlock(qint64 after, Block& block, BlockRead& read) const
{
    BlockTransaction tx(connection_);
    Stmt st = connection_.prepare(orderedSql_);
    for (int k = 0; k < conditionParams_.size(); ++k)
        st.bind(k + 1, conditionParams_[k]);
    sqlite3_bind_int64(st.get(), sqlite3_bind_parameter_count(st.get()), after);
    while (st.step()) {
        block.take(st, block.rows[read.kept++]);
        read.last = block.rows[read.kept - 1].id;
    }
    read.stepped = read.kept;
    tx.done();
}

bool RowBlockReader::readInRowidOrder(Block& block, const std::function<bool(TextRow& row)>& visit) const
{
    // Block after block, each from the last id read on.
    qint64 last = std::numeric_limits<qint64>::min();
    for (;;) {
        BlockRead read{0, 0, last};
        if (!mirror_ || !readMirrorBlock(last, block, read))
            readWideBlock(last, block, read);
        for (size_t r = 0; r < read.kept; ++r)
            if (!visit(block.rows[r]))
                return false;
        if (read.stepped < block.rows.size())
            return true;
        last = read.last;
    }
}

bool RowBlockReader::readByIds(const std::vector<qint64>& ids, Block& block,
                               const std::function<bool(TextRow& row)>& visit) const
{
    const size_t size = block.rows.size();
    std::vector<char> found(size);
    std::vector<std::pair<qint64, size_t>> byId; // (id, place in the block), sorted by id
    for (size_t start = 0; start < ids.size(); start += size) {
        const size_t count = std::min(ids.size() - start, size);
        byId.clear();
        for (size_t r = 0; r < count; ++r)
            byId.emplace_back(ids[start + r], r);
        std::sort(byId.begin(), byId.end());
        std::fill(found.begin(), found.end(), 0);
        {
            BlockTransaction tx(connection_);
            Stmt st = connection_.prepare(sql_);
            for (size_t k = 0; k < size; ++k)
                sqlite3_bind_int64(st.get(), int(k) + 1, ids[start + (k < count ? k : 0)]);
            for (int k = 0; k < conditionParams_.size(); ++k)
                st.bind(int(size) + k + 1, conditionParams_[k]);
            while (st.step()) {
                const qint64 id = st.int64(0);
                const auto at = std::lower_bound(byId.begin(), byId.end(), std::make_pair(id, size_t(0)));
                if (at == byId.end() || at->first != id)
                    continue;
                found[at->second] = 1;
                block.take(st, block.rows[at->second]);
            }
            tx.done();
        }
        for (size_t r = 0; r < count; ++r)
            if (found[r] && !visit(block.rows[r]))
                return false;
    }
    return true;
}

} // namespace db
