#include "DbFixture.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/common/TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {

// One station: a child process working on one row of a table by commands.
class Station {
public:
    Station(const QString& folder, const QString& table, const QString& key)
    {
        p_.start(testing_support::testProgramDir() + "/db_test_helper", {"station", folder, table, "Code", key});
        started_ = p_.waitForStarted(20000);
    }
    ~Station()
    {
        if (p_.state() != QProcess::NotRunning) {
            p_.write("quit\n");
            if (!p_.waitForFinished(10000))
                p_.kill();
        }
    }
    bool started() const { return started_; }
    // Sends one command and returns its one-line answer.
    QString operator()(const QString& command)
    {
        p_.write((command + QLatin1Char('\n')).toLocal8Bit());
        while (!p_.canReadLine())
            if (!p_.waitForReadyRead(20000))
                return QStringLiteral("no answer");
        return QString::fromLocal8Bit(p_.readLine()).trimmed();
    }

private:
    QProcess p_;
    bool started_ = false;
};

const QString Changed = QStringLiteral("conflict changed The record was changed by another station; it has been re-read. Your changes were not saved: make them again.");

} // namespace

// Two stations edit the same row; whichever posts second is refused with the
// message, nothing of the first is overwritten, and the loser has re-read the row.
TEST_F(DbTest, SameRowEditedByTwoStationsSecondPostIsRefused)
{
    makeKeyed("Deal");
    base().disconnect();
    struct Order {
        const char* first;  // posts first (wins)
        const char* second; // posts second (refused)
    };
    for (const Order& o : {Order{"a", "b"}, Order{"b", "a"}}) {
        SCOPED_TRACE(o.first);
        Station a(folder, "Deal", "C"), b(folder, "Deal", "C");
        ASSERT_TRUE(a.started() && b.started());
        QHash<QString, Station*> st{{"a", &a}, {"b", &b}};
        for (Station* s : {&a, &b}) {
            ASSERT_EQ((*s)("locate"), "at");
            ASSERT_EQ((*s)("edit"), "editing");
        }
        ASSERT_EQ((*st[o.first])(QStringLiteral("set Name by-%1").arg(o.first)), "set");
        ASSERT_EQ((*st[o.second])(QStringLiteral("set Name by-%1").arg(o.second)), "set");
        EXPECT_EQ((*st[o.first])("post"), "posted");
        EXPECT_EQ((*st[o.second])("post"), Changed);
        // The refused station now shows the stored row and may make its change again.
        EXPECT_EQ((*st[o.second])("get Name"), QStringLiteral("value by-%1").arg(o.first));
        EXPECT_EQ(base().scalar("select Name from Deal where Code = 'C'").toString(), QStringLiteral("by-%1").arg(o.first));
        ASSERT_EQ((*st[o.second])(QStringLiteral("set Name again-%1").arg(o.second)), "set");
        EXPECT_EQ((*st[o.second])("post"), "posted");
        EXPECT_EQ(base().scalar("select Name from Deal where Code = 'C'").toString(),
                  QStringLiteral("again-%1").arg(o.second));
        base().disconnect();
    }
    EXPECT_EQ(base().scalar("select count(*) from Deal").toInt(), 5);
}

// A row another station deleted: posting an edit of it, and starting an edit
// on it, are both refused; nothing is written back.
TEST_F(DbTest, EditOfARowDeletedByAnotherStationIsRefused)
{
    makeKeyed("Deal");
    base().disconnect();
    {
        Station a(folder, "Deal", "B"), b(folder, "Deal", "B");
        ASSERT_EQ(a("locate"), "at");
        ASSERT_EQ(a("set Name gone"), "set"); // starts the edit
        ASSERT_EQ(b("locate"), "at");
        ASSERT_EQ(b("delete"), "deleted");
        EXPECT_EQ(a("post"), "conflict deleted The record was deleted by another station.");
        EXPECT_EQ(a("get Code"), "value C"); // stands on the row that followed
    }
    EXPECT_EQ(base().scalar("select count(*) from Deal where Code = 'B'").toInt(), 0);
    EXPECT_EQ(base().scalar("select count(*) from Deal").toInt(), 4);
    base().disconnect();
    {
        Station a(folder, "Deal", "D"), b(folder, "Deal", "D");
        ASSERT_EQ(a("locate"), "at");
        ASSERT_EQ(b("locate"), "at");
        ASSERT_EQ(b("delete"), "deleted");
        EXPECT_EQ(a("edit"), "conflict deleted The record was deleted by another station.");
        EXPECT_EQ(a("get Code"), "value E");
    }
    EXPECT_EQ(base().scalar("select count(*) from Deal").toInt(), 3);
}

// In one process two cursors act as two stations; the refused dataset is
// back in browse state on the stored values, and the conflict is one type.
TEST_F(DbTest, ConflictLeavesTheDatasetBrowsingTheStoredRow)
{
    makeKeyed("Deal");
    db::Table a(base(), "Deal"), b(base(), "Deal");
    a.open();
    b.open();
    ASSERT_TRUE(a.locate("Code", "A"));
    ASSERT_TRUE(b.locate("Code", "A"));
    a.edit();
    a["Qty"].setAsInteger(100);
    b.edit();
    b["Name"].setAsString("other");
    b.post();
    try {
        a.post();
        FAIL() << "post was not refused";
    } catch (const db::RecordChanged& e) {
        EXPECT_FALSE(e.deleted());
        EXPECT_EQ(e.code(), db::ErrorCode::Conflict);
    }
    EXPECT_EQ(a.state(), db::DataSetState::Browse);
    EXPECT_EQ(a["Name"].asString(), "other");
    EXPECT_EQ(a["Qty"].asInteger(), 2);
    // Unchanged row, no conflict: posting inside a caller's transaction works too.
    {
        db::Transaction tx(base());
        a.edit();
        a["Qty"].setAsInteger(7);
        a.post();
        tx.commit();
    }
    EXPECT_EQ(base().scalar("select Qty from Deal where Code = 'A'").toInt(), 7);
}

// Each refused write names its field; nothing is stored or wrapped.
TEST_F(DbTest, RequiredKeysAndRangesAreEnforcedNamingTheField)
{
    db::TableDef def;
    def.name = "Regt2";
    def.fields = {{"Control", db::FieldType::Alpha, 8},
                  {"SeqNo", db::FieldType::Integer, 0, true},
                  {"Big", db::FieldType::Integer, 0},
                  {"Small", db::FieldType::Short, 0},
                  {"Note", db::FieldType::Alpha, 4}};
    def.indexes = {{"", {"Control"}, true, true, false, false}};
    db::SchemaOps::createTable(base(), def);
    const db::TableDef stored = db::SchemaOps::readTableDef(base(), "Regt2");
    EXPECT_TRUE(stored.field("Control")->required); // key field
    EXPECT_TRUE(stored.field("SeqNo")->required);
    EXPECT_FALSE(stored.field("Big")->required);

    db::Table t(base(), "Regt2");
    t.open();
    auto row = [&](const QString& control, const QVariant& seq) {
        t.append();
        t["Control"].setAsString(control);
        t["SeqNo"].setValue(seq);
        t.post();
    };
    row("A0000001", 1);

    struct Case {
        const char* what;
        std::function<void()> write;
        db::ErrorCode code;
        const char* field;
    };
    const std::vector<Case> cases = {
        {"required field missing", [&] { row("A0000002", QVariant()); }, db::ErrorCode::Required, "SeqNo"},
        {"blank key", [&] { row("", 5); }, db::ErrorCode::Required, "Control"},
        {"I = 3000000000", [&] { t["Big"].setAsInteger(3000000000LL); }, db::ErrorCode::OutOfRange, "Big"},
        {"I as text", [&] { t["Big"].setAsString("-2147483649"); }, db::ErrorCode::OutOfRange, "Big"},
        {"S = 70000", [&] { t["Small"].setAsInteger(70000); }, db::ErrorCode::OutOfRange, "Small"},
        {"over-wide SQL write", [&] { base().execSql("update Regt2 set Note = 'TOOLONG'"); }, db::ErrorCode::TooLong,
         "Note"},
        {"SQL write out of range", [&] { base().execSql("update Regt2 set Small = 70000"); },
         db::ErrorCode::OutOfRange, "Small"},
        {"SQL blank key", [&] { base().execSql("insert into Regt2 (SeqNo) values (3)"); }, db::ErrorCode::Required,
         "Control"},
        {"SQL blank key twice", [&] {
             base().execSql("insert into Regt2 (Control, SeqNo) values (NULL, 3)");
         }, db::ErrorCode::Required, "Control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (t.state() != db::DataSetState::Browse)
            t.cancel();
        try {
            c.write();
            ADD_FAILURE() << "not refused";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.code(), c.code) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("'%1'").arg(QLatin1String(c.field))))
                << e.message().toStdString();
        }
    }
    t.cancel();
    EXPECT_EQ(base().scalar("select count(*) from Regt2").toInt(), 1);
    EXPECT_TRUE(base().scalar("select Big from Regt2").isNull());
    EXPECT_TRUE(base().scalar("select Note from Regt2").isNull());
    // The edges themselves are stored.
    t.first();
    t["Big"].setAsInteger(-2147483648LL);
    t["Small"].setAsInteger(32767);
    t.post();
    EXPECT_EQ(base().scalar("select Big from Regt2").toLongLong(), -2147483648LL);
    EXPECT_EQ(base().scalar("select Small from Regt2").toInt(), 32767);
}

// A table of an earlier version (no NOT NULL in its layout) still refuses a blank key.
TEST_F(DbTest, BlankKeyRefusedInATableOfAnEarlierVersion)
{
    base().execSql("create table Old (Control VARCHAR(8), Note VARCHAR(10), PRIMARY KEY (Control))");
    db::Table t(base(), "Old");
    t.open();
    t.append();
    t["Note"].setAsString("x");
    EXPECT_THROW(t.post(), db::Error);
    t.cancel();
    EXPECT_EQ(base().scalar("select count(*) from Old").toInt(), 0);
}

// "x" is a name, never text: ported SQL that uses it as text fails loudly.
TEST_F(DbTest, DoubleQuotedTextIsAnError)
{
    makeKeyed("Deal");
    db::Query q(base());
    q.addSql("select Code from Deal where Name = \"Alpha\"");
    EXPECT_THROW(q.open(), db::Error);
    EXPECT_THROW(base().execSql("update Deal set Name = \"x\""), db::Error);
    EXPECT_EQ(base().scalar("select count(*) from Deal where Name = 'x'").toInt(), 0);
}

// A range on a case-insensitive index compares without case.
TEST_F(DbTest, RangeOnCaseInsensitiveIndexIgnoresCase)
{
    makeKeyed("Deal"); // names charlie, Alpha, echo, bravo, Delta; ByName is case-insensitive
    db::Table t(base(), "Deal");
    t.setIndexName("ByName");
    t.open();
    t.setRange({"b"}, {"D~"});
    EXPECT_EQ(column(t, "Name"), QStringList({"bravo", "charlie", "Delta"}));
    t.setRange({"ALPHA"}, {"BRAVO"});
    EXPECT_EQ(column(t, "Name"), QStringList({"Alpha", "bravo"}));
}

// compare() reports field order and index differences.
TEST_F(DbTest, CompareReportsOrderAndIndexes)
{
    makeKeyed("Deal", false);
    const db::TableDef actual = db::SchemaOps::readTableDef(base(), "Deal");
    db::TableDef wanted = actual;
    EXPECT_TRUE(db::SchemaOps::compare(wanted, actual).isEmpty());

    wanted.fields.swapItemsAt(1, 2);
    EXPECT_EQ(db::SchemaOps::compare(wanted, actual),
              QStringList({"Field order is Code, Name, Qty, Flag, Day, Fee."}));

    wanted = actual;
    wanted.indexes[1].caseInsensitive = false;
    wanted.indexes << db::IndexDef{"ByQty", {"Qty"}, false, false, false, false};
    wanted.indexes[0].fields = QStringList({"Code", "Name"});
    EXPECT_EQ(db::SchemaOps::compare(wanted, actual),
              QStringList({"Primary index is (Code), not (Code, Name).",
                           "Index ByName is (Name) case-insensitive, not (Name).", "Index ByQty is missing."}));
    wanted.indexes.removeLast();
    wanted.indexes.removeLast();
    wanted.indexes[0].fields = QStringList({"Code"});
    EXPECT_EQ(db::SchemaOps::compare(wanted, actual), QStringList({"Index ByName is not wanted."}));
}

// In a key's order a read of texts takes the rows of the table when it
// starts and reads them in blocks, holding no lock while the caller works on
// a row: another station changes and deletes rows in the middle of the read
// at once, and the rows read in later blocks show it.
TEST_F(DbTest, ReadTextsInAKeysOrderLetsAnotherStationWriteAndShowsItInLaterBlocks)
{
    makeKeyed("Deal", false);
    {
        db::Transaction tx(base());
        db::Table t(base(), "Deal");
        t.open();
        for (int i = 0; i < 1200; ++i) {
            t.append();
            t["Code"].setAsString(QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')));
            t["Name"].setAsString(QStringLiteral("before"));
            t.post();
        }
        tx.commit();
    }
    base().disconnect();
    Station changer(folder, "Deal", "K01100"), remover(folder, "Deal", "K01150");
    ASSERT_TRUE(changer.started() && remover.started());
    ASSERT_EQ(changer("locate"), "at");
    ASSERT_EQ(remover("locate"), "at");
    db::Table t(base(), "Deal");
    t.open();
    QStringList seen;
    QString laterName;
    qint64 writeMs = -1;
    t.readTexts({"Code", "Name"}, [&](db::TextRow& r) {
        const QString code = r.text(0).toString();
        seen << code;
        if (code == "K00010") {
            QElapsedTimer clock;
            clock.start();
            EXPECT_EQ(changer("edit"), "editing");
            EXPECT_EQ(changer("set Name after"), "set");
            EXPECT_EQ(changer("post"), "posted");
            EXPECT_EQ(remover("delete"), "deleted");
            writeMs = clock.elapsed();
        }
        if (code == "K01100")
            laterName = r.text(1).toString();
        return true;
    });
    EXPECT_GE(writeMs, 0);
    EXPECT_LT(writeMs, 3000); // no waiting for a lock of the read
    EXPECT_EQ(seen.size(), 1199);
    EXPECT_FALSE(seen.contains("K01150"));
    EXPECT_EQ(seen.first(), "K00000");
    EXPECT_EQ(seen.last(), "K01199");
    EXPECT_EQ(laterName, "after");
}

namespace {

struct CountingObserver : db::DataSetObserver {
    int notices = 0;
    void dataSetChanged(db::DataSet&, db::DataSetChange, int) override { ++notices; }
};

} // namespace

// A read of texts visits the cursor's rows in its order (its filter applied)
// without making any of them the current record: observers hear nothing, the
// cursor stays where it stood, and moving and editing go on from there.
TEST_F(DbTest, ReadTextsVisitsTheCursorsRowsAndLeavesItWhereItStood)
{
    makeKeyed("Deal"); // C1 A2 E3 B4 D5 (Code, Qty)
    db::Table t(base(), "Deal");
    t.open();
    t.setFilter("Qty > ?", {1});
    ASSERT_TRUE(t.locate("Code", "D"));
    CountingObserver watcher;
    t.addObserver(&watcher);
    QStringList seen;
    t.readTexts({"Code", "Name"}, [&](db::TextRow& r) {
        seen << r.text(0).toString() + " " + r.text(1).toString();
        EXPECT_EQ(t["Code"].asString(), "D");
        return true;
    });
    EXPECT_EQ(seen, (QStringList{"A Alpha", "B bravo", "D Delta", "E echo"}));
    EXPECT_EQ(watcher.notices, 0);
    EXPECT_EQ(t["Code"].asString(), "D");
    t.next();
    EXPECT_EQ(t["Code"].asString(), "E");

    int visits = 0;
    t.readTexts({}, [&](db::TextRow&) { return ++visits < 2; });
    EXPECT_EQ(visits, 2);
    EXPECT_THROW(t.readTexts({"NoSuchField"}, [](db::TextRow&) { return true; }), db::Error);
    t.removeObserver(&watcher);
    t.edit();
    t["Name"].setAsString("echo2");
    t.post();
    EXPECT_EQ(base().scalar("select Name from Deal where Code = 'E'").toString(), "echo2");
}

// A window showed a row, another station wrote it, then the window's edit
// read it again and wrote one field with the value it showed expected: the
// post is refused exactly when the other station wrote that same field,
// whatever its type; a write to another field stays beside the window's.
TEST_F(DbTest, APostExpectingTheValueShownIsRefusedOnlyForAFieldAnotherStationChanged)
{
    makeKeyed("Deal");
    struct Case {
        const char* otherField; // written by the other station
        const char* otherValue;
        const char* ownField; // written by the window
        const char* ownValue;
        bool refused;
    };
    const Case cases[] = {
        {"Name", "other", "Name", "window", true},
        {"Qty", "70", "Qty", "80", true},
        {"Day", "03/04/2025", "Day", "05/06/2025", true},
        {"Fee", "12.5", "Fee", "13.75", true},
        {"Flag", "True", "Flag", "False", true},
        {"Name", "other", "Qty", "80", false},
        {"Day", "03/04/2025", "Fee", "13.75", false},
        {"Flag", "True", "Name", "window", false},
    };
    const auto stored = [this](const char* field) {
        db::Table t(base(), "Deal");
        t.open();
        return t.locate("Code", "C") ? t[QString::fromLatin1(field)].asString() : QStringLiteral("(gone)");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 then %2").arg(c.otherField, c.ownField).toStdString());
        base().execSql("update Deal set Name = 'charlie', Qty = 1, Day = '2024-01-02', Fee = 1.5, Flag = 0 "
                       "where Code = 'C'");
        db::Table window(base(), "Deal");
        window.open();
        ASSERT_TRUE(window.locate("Code", "C"));
        const QVariant shown = window[c.ownField].value();

        db::Table other(base(), "Deal");
        other.open();
        ASSERT_TRUE(other.locate("Code", "C"));
        other.edit();
        other[c.otherField].setAsString(c.otherValue);
        other.post();
        const QString otherText = other[c.otherField].asString();

        window.edit();
        window.expectStored(c.ownField, shown);
        window[c.ownField].setAsString(c.ownValue);
        const QString ownText = window[c.ownField].asString();
        ASSERT_NE(ownText, otherText);
        if (c.refused) {
            try {
                window.post();
                ADD_FAILURE() << "posted over the other station's write";
            } catch (const db::RecordChanged& e) {
                EXPECT_FALSE(e.deleted());
                EXPECT_EQ(e.message(), "The record was changed by another station; it has been re-read. Your changes were not saved: make them again.");
            }
            EXPECT_EQ(window.state(), db::DataSetState::Browse);
            EXPECT_EQ(window[c.ownField].asString(), otherText); // re-read
            EXPECT_EQ(stored(c.ownField), otherText);
        } else {
            window.post();
            EXPECT_EQ(stored(c.ownField), ownText);
            EXPECT_EQ(stored(c.otherField), otherText);
        }
    }
    // Without an expectation the window's write goes over the other one (a
    // field the window did not show), as before.
    db::Table window(base(), "Deal");
    window.open();
    ASSERT_TRUE(window.locate("Code", "C"));
    base().execSql("update Deal set Name = 'other' where Code = 'C'");
    window.edit();
    window["Name"].setAsString("window");
    window.post();
    EXPECT_EQ(stored("Name"), "window");
}

// A reader keeps rows and asks which changed since it read them: every way
// this process writes a row (a cursor's post and delete, SQL, a whole-table
// delete) names exactly the rows written, each once; what the log cannot
// tell (another station's commit, a rolled back transaction, more rows than
// it keeps) says "read everything again". A read of texts by ids reads just
// those rows, passing over the deleted and the filtered out.
TEST_F(DbTest, RowsChangedSinceAReadNameExactlyTheRowsWritten)
{
    makeKeyed("Deal");
    makeKeyed("Other");
    db::Table t(base(), "Deal");
    t.open();
    QHash<QString, qint64> idOf;
    t.readTexts({"Code"}, [&](db::TextRow& r) {
        idOf.insert(r.text(0).toString(), r.id);
        return true;
    });
    ASSERT_EQ(idOf.size(), 5);
    std::vector<qint64> ids;

    db::RowChangeMark mark = t.changeMark();
    ASSERT_TRUE(t.rowsChangedSince(mark, ids));
    EXPECT_TRUE(ids.empty());
    // A post through another cursor, SQL, a delete, a new row, another table.
    db::Table other(base(), "Deal");
    other.open();
    ASSERT_TRUE(other.locate("Code", "B"));
    other.edit();
    other["Name"].setAsString("changed");
    other.post();
    base().execSql("update Deal set Qty = 9 where Code = ? or Code = ?", {"D", "B"});
    ASSERT_TRUE(other.locate("Code", "E"));
    other.deleteRecord();
    other.append();
    other["Code"].setAsString("F");
    other.post();
    base().execSql("update Other set Qty = 1");
    ASSERT_TRUE(t.rowsChangedSince(mark, ids));
    const qint64 newId = base().scalar("select rowid from Deal where Code = 'F'").toLongLong();
    std::vector<qint64> wanted{idOf["B"], idOf["D"], idOf["E"], newId};
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(ids, wanted);
    QStringList read;
    t.readTexts(ids, {"Code", "Name"}, [&](db::TextRow& r) {
        read << r.text(0).toString() + r.text(1).toString();
        return true;
    });
    EXPECT_EQ(read, (QStringList{"Bchanged", "DDelta", "F"}));
    t.setFilter("Qty > ?", {0});
    read.clear();
    t.readTexts(ids, {"Code"}, [&](db::TextRow& r) {
        read << r.text(0).toString();
        return true;
    });
    EXPECT_EQ(read, (QStringList{"B", "D"}));
    t.setFilter(QString());

    // A whole table emptied names every row.
    mark = t.changeMark();
    base().execSql("delete from Deal");
    ASSERT_TRUE(t.rowsChangedSince(mark, ids));
    EXPECT_EQ(ids.size(), 5u);

    // Another station's commit, a rollback, a flood of rows, another table's mark.
    mark = t.changeMark();
    {
        Station station(folder, "Other", "A");
        ASSERT_TRUE(station.started());
        ASSERT_EQ(station("locate"), "at");
        ASSERT_EQ(station("edit"), "editing");
        ASSERT_EQ(station("set Name elsewhere"), "set");
        ASSERT_EQ(station("post"), "posted");
    }
    EXPECT_FALSE(t.rowsChangedSince(mark, ids));
    mark = t.changeMark();
    {
        db::Transaction tx(base());
        base().execSql("insert into Deal (Code) values ('G')");
    }
    EXPECT_FALSE(t.rowsChangedSince(mark, ids));
    mark = t.changeMark();
    {
        db::Transaction tx(base());
        for (int i = 0; i < 5000; ++i) // more rows than the log keeps
            base().execSql("insert into Deal (Code) values (?)", {QStringLiteral("N%1").arg(i)});
        tx.commit();
    }
    EXPECT_FALSE(t.rowsChangedSince(mark, ids));
    db::Table others(base(), "Other");
    others.open();
    EXPECT_FALSE(t.rowsChangedSince(others.changeMark(), ids));
}

namespace {

// A table of 1,300 rows over three blocks of a read: texts that repeat among
// more values than a read keeps shared, NULL and blank, accented and beyond
// the 16-bit range, and numbers stored in the text field by SQL.
void fillTextRows(db::Database& database, bool keyed)
{
    db::TableDef def;
    def.name = "Texts";
    def.fields = {{"Code", db::FieldType::Alpha, 8}, {"Name", db::FieldType::Alpha, 20},
                  {"Kind", db::FieldType::Alpha, 4}, {"Qty", db::FieldType::Integer, 0},
                  {"Note", db::FieldType::Memo, 0}};
    if (keyed)
        def.indexes = {{"", {"Code"}, true, true, false, false}, {"ByName", {"Name"}, false, false, true, false}};
    db::SchemaOps::createTable(database, def);
    const QStringList kinds{"X", "N", "XI", "", "LR", "SS", "T", QString::fromUtf8("é")};
    db::Transaction tx(database);
    db::Table t(database, "Texts");
    t.open();
    for (int i = 0; i < 1300; ++i) {
        t.append();
        t["Code"].setAsString(QStringLiteral("K%1").arg((i * 7919) % 1300, 5, 10, QLatin1Char('0')));
        t["Name"].setAsString(i % 9 == 0 ? QString() : QStringLiteral("name %1 ").arg(i % 37) + (i % 2 ? "ÄB" : "\U0001F600"));
        t["Kind"].setAsString(kinds.at(i % kinds.size()));
        t["Qty"].setAsInteger(i);
        t["Note"].setAsString(i % 3 ? QStringLiteral("note %1").arg(i % 5) : QString());
        t.post();
    }
    database.execSql("update Texts set Name = 12.5 where Qty % 50 = 1");
    database.execSql("update Texts set Kind = 77 where Qty % 50 = 2");
    tx.commit();
}

// The rows as the cursor shows them going from first to last: id, then each
// field's text; with `ids`, those of them in the order of `ids`.
QStringList cursorTexts(db::Table& t, const QStringList& fields, const std::vector<qint64>* ids)
{
    QStringList rows;
    QHash<qint64, QString> rowOf;
    for (t.first(); !t.eof(); t.next()) {
        QString row = QString::number(t.rowId());
        for (const QString& f : fields)
            row += QLatin1Char('|') + t[f].asString();
        rows << row;
        rowOf.insert(t.rowId(), row);
    }
    if (!ids)
        return rows;
    QStringList named;
    for (const qint64 id : *ids)
        if (rowOf.contains(id))
            named << rowOf.value(id);
    return named;
}

QStringList readTextsOf(db::Table& t, const QStringList& fields, const std::vector<qint64>* ids)
{
    QStringList rows;
    const auto visit = [&](db::TextRow& r) {
        QString row = QString::number(r.id);
        EXPECT_EQ(r.size(), fields.size());
        for (qsizetype k = 0; k < r.size(); ++k)
            row += QLatin1Char('|') + r.text(k).toString();
        rows << row;
        return true;
    };
    if (ids)
        t.readTexts(*ids, fields, visit);
    else
        t.readTexts(fields, visit);
    return rows;
}

} // namespace

// A read of texts gives every row exactly as the cursor shows it (its id,
// its order, each text as Field::asString gives it), in insertion order and
// in a key's and an index's order, with and without a filter, whole and by
// ids (in the order given, passing over a missing id and the filtered out);
// a field that is not text is refused.
TEST_F(DbTest, ReadTextsGivesWhatTheCursorShows)
{
    const QStringList fields{"Kind", "Code", "Name", "Note"};
    for (const bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "keyed" : "insertion order");
        fillTextRows(base(), keyed);
        db::Table t(base(), "Texts");
        t.open();
        const QStringList orders = keyed ? QStringList{"", "ByName"} : QStringList{""};
        for (const QString& order : orders)
            for (const bool filtered : {false, true}) {
                SCOPED_TRACE((order + (filtered ? " filtered" : "")).toStdString());
                t.setIndexName(order);
                if (filtered)
                    t.setFilter("Qty % 3 <> ? and Kind is not null", {1});
                else
                    t.setFilter(QString());
                const QStringList shown = cursorTexts(t, fields, nullptr);
                ASSERT_GT(shown.size(), 600);
                EXPECT_EQ(readTextsOf(t, fields, nullptr), shown);
                std::vector<qint64> ids;
                for (qint64 id = 1400; id > 0; id -= 3)
                    ids.push_back(id); // past the last row too
                EXPECT_EQ(readTextsOf(t, fields, &ids), cursorTexts(t, fields, &ids));
            }
        EXPECT_THROW(t.readTexts({"Code", "Qty"}, [](db::TextRow&) { return true; }), db::Error);
        int visits = 0;
        t.readTexts({"Code"}, [&](db::TextRow&) { return ++visits < 3; });
        EXPECT_EQ(visits, 3);
        t.close();
        base().execSql("drop table Texts");
    }
}

// A read of texts holds no lock while its caller works on a row: another
// station changes, deletes and adds rows in the middle of the read at once,
// and the rows of later blocks show it (in insertion order the new row too).
TEST_F(DbTest, ReadTextsLetsAnotherStationWriteAndShowsItInLaterBlocks)
{
    db::TableDef def;
    def.name = "Deal";
    def.fields = {{"Code", db::FieldType::Alpha, 8}, {"Name", db::FieldType::Alpha, 10}};
    db::SchemaOps::createTable(base(), def);
    {
        db::Transaction tx(base());
        db::Table t(base(), "Deal");
        t.open();
        for (int i = 0; i < 1200; ++i) {
            t.append();
            t["Code"].setAsString(QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')));
            t["Name"].setAsString(QStringLiteral("before"));
            t.post();
        }
        tx.commit();
    }
    base().disconnect();
    Station changer(folder, "Deal", "K01100"), remover(folder, "Deal", "K01150"), adder(folder, "Deal", "K09999");
    ASSERT_TRUE(changer.started() && remover.started() && adder.started());
    ASSERT_EQ(changer("locate"), "at");
    ASSERT_EQ(remover("locate"), "at");
    db::Table t(base(), "Deal");
    t.open();
    QStringList seen;
    QString laterName;
    qint64 writeMs = -1;
    t.readTexts({"Code", "Name"}, [&](db::TextRow& r) {
        seen << r.text(0).toString();
        if (r.text(0) == u"K00010") {
            QElapsedTimer clock;
            clock.start();
            EXPECT_EQ(changer("edit"), "editing");
            EXPECT_EQ(changer("set Name after"), "set");
            EXPECT_EQ(changer("post"), "posted");
            EXPECT_EQ(remover("delete"), "deleted");
            EXPECT_EQ(adder("append"), "appended");
            EXPECT_EQ(adder("post"), "posted");
            writeMs = clock.elapsed();
        }
        if (r.text(0) == u"K01100")
            laterName = r.text(1).toString();
        return true;
    });
    EXPECT_GE(writeMs, 0);
    EXPECT_LT(writeMs, 3000); // no waiting for a lock of the read
    EXPECT_EQ(seen.size(), 1200);
    EXPECT_FALSE(seen.contains("K01150"));
    EXPECT_EQ(seen.first(), "K00000");
    EXPECT_EQ(seen.last(), "K09999");
    EXPECT_EQ(laterName, "after");
}
