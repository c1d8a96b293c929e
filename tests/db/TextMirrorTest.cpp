#include "DbFixture.h"

#include "platform/db/Connection.h"
#include "platform/db/TextMirror.h"
#include "platform/db/Transaction.h"
#include "tests/support/TextRowReads.h"

#include <QFile>
#include <QRegularExpression>

#include <cstring>
#include <sqlite3.h>

namespace {

const QStringList MirroredFields{"Code", "Name", "City", "Note"};
const QString MirrorName = QStringLiteral("plovan_dealtexts");
const QString Unit = QString(QChar(0x1f));

// A deal table as the program makes one: no key (rows in the order of
// their ids), an index by name, text fields the mirror copies, a memo, and a
// number and a text it leaves out.
class TextMirrorTest : public DbTest {
protected:
    TextMirrorTest() : mirror("Deal", MirroredFields, MirrorName) {}

    // `indexed`: with the index by name; a table without any index is one
    // whose row ids a VACUUM renumbers.
    void makeDeals(int count, bool indexed = true)
    {
        db::TableDef def;
        def.name = "Deal";
        def.fields = {{"Code", db::FieldType::Alpha, 12}, {"Name", db::FieldType::Alpha, 40},
                      {"City", db::FieldType::Alpha, 40}, {"Note", db::FieldType::Memo, 0},
                      {"Qty", db::FieldType::Integer, 0},  {"Remark", db::FieldType::Alpha, 40}};
        if (indexed)
            def.indexes = {{"ByName", {"Name"}, false, false, true, false}};
        db::SchemaOps::createTable(base(), def);
        db::Transaction tx(base());
        db::Table t(base(), "Deal");
        t.open();
        for (int i = 0; i < count; ++i) {
            t.append();
            t["Code"].setAsString(QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')));
            t["Name"].setAsString(QStringLiteral("Name %1").arg(i));
            t["City"].setAsString(i % 2 ? QStringLiteral("Boston") : QString());
            t["Qty"].setAsInteger(i);
            t.post();
        }
        tx.commit();
    }

    QStringList mirroredRead() { return TextRowsRead(base(), "Deal", mirror, true); }
    QStringList wideRead() { return TextRowsRead(base(), "Deal", mirror, false); }

    // The mirror table's rows, and the rows it should hold by the deal table
    // as it stands: a stale, missing or ghost row shows as a difference.
    QStringList mirrorTable()
    {
        return tableRows(QStringLiteral("SELECT id, texts FROM %1 ORDER BY id").arg(MirrorName));
    }
    QStringList mirrorByDeals()
    {
        return tableRows(QStringLiteral("SELECT rowid, ifnull(Code, '') || char(31) || ifnull(Name, '') || "
                                        "char(31) || ifnull(City, '') || char(31) || ifnull(Note, '') "
                                        "FROM Deal ORDER BY rowid"));
    }
    QStringList tableRows(const QString& sql)
    {
        QStringList rows;
        db::Stmt st = base().connection().prepare(sql);
        while (st.step())
            rows << QString::number(st.int64(0)) + QLatin1Char('|') + st.text(1);
        return rows;
    }

    // The mirror stands, holds one row per deal with its texts, and its read
    // gives what the deal table's read gives.
    void expectInStep()
    {
        EXPECT_TRUE(mirror.live(base().connection()));
        EXPECT_EQ(mirrorTable(), mirrorByDeals());
        EXPECT_EQ(mirroredRead(), wideRead());
    }

    // The names of the schema's objects of the mirror's name.
    QStringList mirrorObjects()
    {
        QStringList names;
        db::Stmt st = base().connection().prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE '%1%' ORDER BY name")
                .arg(MirrorName));
        while (st.step())
            names << st.text(0);
        return names;
    }

    db::TextMirror mirror;
};

// Counts the statements of `c` that walk the tables to prove the mirror.
class ProofWalks {
public:
    explicit ProofWalks(db::Connection& c) : handle_(c.handle())
    {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &ProofWalks::seen, this);
    }
    ~ProofWalks() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    int count() const { return count_; }

private:
    static int seen(unsigned, void* self, void*, void* sql)
    {
        if (std::strstr(static_cast<const char*>(sql), "total(rowid)"))
            ++static_cast<ProofWalks*>(self)->count_;
        return 0;
    }
    sqlite3* handle_;
    int count_ = 0;
};

qint64 dataVersion(db::Connection& c)
{
    db::Stmt st = c.prepare(QStringLiteral("PRAGMA data_version"));
    return st.step() ? st.int64(0) : -1;
}

} // namespace

// Made over rows of every kind of text, three blocks of them, the mirror's
// read gives exactly the deal table's read: ids, NULLs and empty texts,
// UTF-8 beyond ASCII, a number stored in a text field, and a value holding
// the mirror's own separator (read from the deal table, in the middle of a
// block and as a block's last row).
TEST_F(TextMirrorTest, ReadGivesExactlyTheDealTablesRowsAndTexts)
{
    makeDeals(1300);
    struct Case {
        int rowid;
        const char* sql;
    };
    const Case cases[] = {
        {3, "UPDATE Deal SET Name = NULL, City = NULL, Note = NULL WHERE rowid = ?"},
        {4, "UPDATE Deal SET Name = '', City = '', Note = '' WHERE rowid = ?"},
        {5, "UPDATE Deal SET Name = 'Müller', City = 'Ōsaka', Note = 'Ausfahrt 🚗 ok' WHERE rowid = ?"},
        {6, "UPDATE Deal SET Name = 42, City = 3.25, Note = -7 WHERE rowid = ?"},
        {7, "UPDATE Deal SET Name = 'two' || char(31) || 'parts' WHERE rowid = ?"},
        {500, "UPDATE Deal SET Note = char(31) WHERE rowid = ?"},
        {501, "UPDATE Deal SET City = 'Zürich', Name = NULL WHERE rowid = ?"},
        {1000, "UPDATE Deal SET Code = char(31) || char(31) WHERE rowid = ?"},
    };
    for (const Case& c : cases)
        base().execSql(QString::fromUtf8(c.sql), {c.rowid});
    ASSERT_TRUE(mirror.establish(base().connection()));

    const QStringList rows = mirroredRead();
    ASSERT_EQ(rows.size(), 1300);
    EXPECT_EQ(rows, wideRead());
    EXPECT_EQ(rows[2], "3|K00002|||");
    EXPECT_EQ(rows[4], QStringLiteral("5|K00004|Müller|Ōsaka|Ausfahrt 🚗 ok"));
    EXPECT_EQ(rows[5], "6|K00005|42|3.25|-7");
    EXPECT_EQ(rows[6], "7|K00006|two" + Unit + "parts||");
    EXPECT_EQ(rows[499], "500|K00499|Name 499|Boston|" + Unit);
    expectInStep();
}

// Every way a row is written keeps the mirror in step with it, the
// program's cursor and plain SQL alike, conflict clauses included.
TEST_F(TextMirrorTest, EveryWriteOfTheDealTableKeepsItInStep)
{
    makeDeals(20);
    ASSERT_TRUE(mirror.establish(base().connection()));
    db::Table t(base(), "Deal");
    t.open();
    const auto sql = [this](const char* text) {
        return std::function<void()>([this, text] { base().execSql(text); });
    };
    const struct {
        const char* what;
        std::function<void()> write;
    } writes[] = {
        {"cursor insert",
         [&] {
             t.append();
             t["Code"].setAsString("N1");
             t["Name"].setAsString("Ōno");
             t.post();
         }},
        {"cursor update of a listed field",
         [&] {
             ASSERT_TRUE(t.locate("Code", "K00003"));
             t.edit();
             t["City"].setAsString("Lyon");
             t.post();
         }},
        {"cursor delete",
         [&] {
             ASSERT_TRUE(t.locate("Code", "K00004"));
             t.deleteRecord();
         }},
        {"insert", sql("INSERT INTO Deal (Code, Name) VALUES ('N2', 'Nord')")},
        {"update of a listed field", sql("UPDATE Deal SET Name = 'Süd' WHERE Code = 'K00005'")},
        {"update of a field left out", sql("UPDATE Deal SET Qty = 99, Remark = 'x' WHERE Code = 'K00006'")},
        {"update of every row", sql("UPDATE Deal SET Note = 'all ' || Code")},
        {"update of the row id", sql("UPDATE Deal SET rowid = 900 WHERE Code = 'K00007'")},
        {"delete", sql("DELETE FROM Deal WHERE Code = 'K00008'")},
        {"insert or replace of a row by its id",
         sql("INSERT OR REPLACE INTO Deal (rowid, Code, Name) VALUES (11, 'K00010', 'same id')")},
        {"update or replace onto another row's id",
         sql("UPDATE OR REPLACE Deal SET rowid = 12 WHERE Code = 'K00013'")},
        {"insert or ignore of an id there",
         sql("INSERT OR IGNORE INTO Deal (rowid, Code, Name) VALUES (12, 'X', 'ignored')")},
        {"insert or ignore of a new row",
         sql("INSERT OR IGNORE INTO Deal (Code, Name) VALUES ('N3', 'kept')")},
        {"delete of every row", sql("DELETE FROM Deal WHERE Code LIKE 'K%'")},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        w.write();
        expectInStep();
    }
    EXPECT_EQ(mirroredRead(), QStringList({"21|N1|Ōno||all N1", "22|N2|Nord||all N2", "901|N3|kept||"}));
}

// Another station writes between two blocks of a read: the later blocks show
// its change, its deletion and its new row; and when it takes the mirror
// away meanwhile the read goes on from the deal table, still showing what it
// wrote.
TEST_F(TextMirrorTest, AnotherStationsWritesBetweenBlocksShowInTheLaterBlocks)
{
    for (const bool dropsMirror : {false, true}) {
        SCOPED_TRACE(dropsMirror ? "mirror dropped meanwhile" : "mirror kept");
        makeDeals(1200);
        ASSERT_TRUE(mirror.establish(base().connection()));
        db::Connection other(base().filePath(), 10000);
        db::Table t(base(), "Deal");
        t.open();
        QStringList rows;
        const auto keep = CollectTextRows(rows);
        t.readMirroredTexts(mirror, [&](db::TextRow& r) {
            if (r.id == db::Table::ReadBlock - 2) {
                if (dropsMirror)
                    mirror.drop(other);
                other.exec("UPDATE Deal SET Name = 'changed' WHERE rowid = 700");
                other.exec("UPDATE Deal SET Name = 'changed too' WHERE rowid = ?",
                           {qint64(db::Table::ReadBlock + 1)});
                other.exec("DELETE FROM Deal WHERE rowid = 800");
                other.exec("INSERT INTO Deal (Code, Name) VALUES ('N1', 'new')");
            }
            return keep(r);
        });
        ASSERT_EQ(rows.size(), 1200);
        EXPECT_EQ(rows[699], "700|K00699|changed|Boston|");
        EXPECT_EQ(rows[500], "501|K00500|changed too||");
        EXPECT_FALSE(rows.filter(QRegularExpression("^800\\|")).size());
        EXPECT_EQ(rows.last(), "1201|N1|new||");
        EXPECT_EQ(rows, wideRead());
        if (!dropsMirror)
            expectInStep();
        t.close();
        base().execSql("DROP TABLE Deal");
        mirror.drop(base().connection());
    }
}

// The mirror is trusted only as this definition made it: a deal table made
// again (its triggers gone), or a mirror of another field list under the same
// name, is not live and the read takes the deal table; establishing makes
// it anew. A field that is not text, or no deal table, leaves no mirror.
TEST_F(TextMirrorTest, OnlyTheMirrorAsDefinedIsTrustedAndEstablishMakesItAgain)
{
    makeDeals(30);
    ASSERT_TRUE(mirror.establish(base().connection()));
    db::Connection& c = base().connection();

    base().execSql("DROP TABLE Deal");
    makeDeals(40);
    base().execSql("UPDATE Deal SET Name = 'after' WHERE rowid = 2");
    EXPECT_FALSE(mirror.live(c));
    EXPECT_EQ(mirroredRead(), wideRead());
    EXPECT_TRUE(mirroredRead().contains("2|K00001|after|Boston|"));
    ASSERT_TRUE(mirror.establish(c));
    expectInStep();

    const db::TextMirror shorter("Deal", {"Code", "Name"}, MirrorName);
    ASSERT_TRUE(shorter.establish(c));
    EXPECT_FALSE(mirror.live(c));
    EXPECT_EQ(mirroredRead(), wideRead());
    ASSERT_TRUE(mirror.establish(c));
    EXPECT_FALSE(shorter.live(c));
    expectInStep();

    EXPECT_EQ(mirrorObjects(),
              QStringList({MirrorName, MirrorName + "_delete", MirrorName + "_insert", MirrorName + "_update"}));
    EXPECT_FALSE(db::TextMirror("Deal", {"Code", "Qty"}, MirrorName).establish(c));
    EXPECT_EQ(mirrorObjects(), QStringList());
    EXPECT_EQ(mirroredRead(), wideRead());

    ASSERT_TRUE(mirror.establish(c));
    EXPECT_FALSE(db::TextMirror("NoDeals", MirroredFields, MirrorName).establish(c));
    EXPECT_EQ(mirrorObjects(), QStringList());

    // A unique index lets a REPLACE delete a row without its delete trigger.
    ASSERT_TRUE(mirror.establish(c));
    base().execSql("CREATE UNIQUE INDEX DealByCode ON Deal (Code)");
    EXPECT_FALSE(mirror.live(c));
    base().execSql("INSERT OR REPLACE INTO Deal (Code, Name) VALUES ('K00003', 'replaced')");
    EXPECT_EQ(mirroredRead(), wideRead());
    EXPECT_FALSE(mirroredRead().filter(QRegularExpression("^4\\|")).size()); // the replaced row
    EXPECT_FALSE(mirror.establish(c));
    EXPECT_EQ(mirrorObjects(), QStringList());
    base().execSql("DROP INDEX DealByCode");
    ASSERT_TRUE(mirror.establish(c));
    expectInStep();
}

// Establishing a mirror that stands writes nothing: the file keeps its bytes
// and another station sees no commit.
TEST_F(TextMirrorTest, EstablishingALiveMirrorWritesNothing)
{
    makeDeals(30);
    ASSERT_TRUE(mirror.establish(base().connection()));
    db::Connection other(base().filePath(), 10000);
    const qint64 versionBefore = dataVersion(other);
    QFile file(base().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    EXPECT_TRUE(mirror.establish(base().connection()));

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == before);
    EXPECT_EQ(dataVersion(other), versionBefore);
    base().execSql("UPDATE Deal SET Name = 'seen' WHERE rowid = 1");
    EXPECT_NE(dataVersion(other), versionBefore); // the check itself sees a write
}

// A plain VACUUM (another process, the program down) renumbers the rows of a
// deal table without an index into the gaps four deletions left, and no
// trigger sees it: the mirror still stands as defined but is no longer keyed
// as the deal table is. It does not prove itself, so the read takes the deal
// table, also after a new deal and an edit of the last one (whose triggers
// write the mirror by the new ids): every deal once, none twice, none
// missing. Establishing makes it again, in step.
TEST_F(TextMirrorTest, AVacuumThatRenumbersTheDealsLeavesTheMirrorUntrustedUntilItIsMadeAgain)
{
    makeDeals(2000, false);
    db::Connection& c = base().connection();
    ASSERT_TRUE(mirror.establish(c));
    base().execSql("DELETE FROM Deal WHERE Code IN ('K00010', 'K00500', 'K01000', 'K01500')");
    ASSERT_TRUE(mirror.proven(c));
    {
        db::Connection tool(base().filePath(), 10000);
        tool.exec("VACUUM");
    }
    ASSERT_EQ(base().scalar("SELECT max(rowid) FROM Deal").toLongLong(), 1996) << "the VACUUM did not renumber";
    EXPECT_TRUE(mirror.live(c));
    EXPECT_FALSE(mirror.proven(c));
    EXPECT_EQ(mirroredRead(), wideRead());

    base().execSql("INSERT INTO Deal (Code, Name) VALUES ('N0001', 'new')");
    base().execSql("UPDATE Deal SET City = 'Lyon' WHERE Code = 'K01999'");
    const QStringList rows = mirroredRead();
    EXPECT_EQ(rows, wideRead());
    QStringList codes;
    for (const QString& row : rows)
        codes << row.section(u'|', 1, 1);
    EXPECT_EQ(codes.size(), 1997);
    EXPECT_EQ(codes.count("K01999"), 1);
    EXPECT_EQ(codes.count("K01995"), 1);
    EXPECT_EQ(codes.count("K01996"), 1);
    EXPECT_EQ(codes.removeDuplicates(), 0);

    ASSERT_TRUE(mirror.establish(c));
    EXPECT_TRUE(mirror.proven(c));
    expectInStep();
}

// The start makes or proves the mirror and the registration list reads it
// next on the same connection: the tables are walked for the proof at most
// once between them, and not at all when the start has just made it.
TEST_F(TextMirrorTest, TheListsFirstReadTakesTheProofOfTheStart)
{
    makeDeals(30);
    {
        ProofWalks walks(base().connection());
        ASSERT_TRUE(mirror.establish(base().connection()));
        EXPECT_EQ(mirroredRead(), wideRead());
        EXPECT_EQ(walks.count(), 0) << "made by the start";
    }
    base().disconnect(); // the next start: a connection of its own
    {
        ProofWalks walks(base().connection());
        ASSERT_TRUE(mirror.establish(base().connection()));
        EXPECT_EQ(mirroredRead(), wideRead());
        EXPECT_EQ(walks.count(), 1) << "found by the start";
    }
    expectInStep();
}
