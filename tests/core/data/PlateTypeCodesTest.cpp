// A data root an earlier version set up with the plate types under their long
// names ("PASSENGER", "MULTIPURPOSE", ...), brought onto the plate class
// codes by the start-up's reference-data step: its own seed file and its
// PlateXfr tables hold the shipped codes with the captions it had, its
// plate-switch list names the classes by their codes, and every deal keeps
// its class under the code, whether its field held the name whole or cut to
// its width; every other value of a deal stays, a deal holding a stock
// series code stays as it is, and the next start changes nothing.
#include "core/config/TextLines.h"
#include "core/data/PlateTypeCodes.h"
#include "core/data/ShippedReferenceRows.h"
#include "tests/core/data/GenTableSupport.h"
#include "tests/support/UpdatesSeen.h"

#include <QRegularExpression>
#include <QTemporaryDir>


using namespace gentable_test;

namespace {

// Every row of a deal table as "Field=value" lists, keyed by Control.
QMap<QString, QStringList> dealRows(const QString& folder, const QString& table) {
    db::Query q(db::Database::atPath(folder));
    q.setSql("select * from " + table + " order by Control");
    q.open();
    QMap<QString, QStringList> rows;
    for (; !q.eof(); q.next()) {
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i)
            values << q.field(i).name() + '=' + q.field(i).asString();
        rows.insert(q["Control"].asString(), values);
    }
    q.close();
    return rows;
}

// `row` with the given fields' values replaced.
QStringList withValues(QStringList row, const QMap<QString, QString>& changed) {
    for (QString& v : row) {
        const QString name = v.section('=', 0, 0);
        if (changed.contains(name))
            v = name + '=' + changed.value(name);
    }
    return row;
}

QStringList sortedLines(const QString& path) {
    QStringList lines = TextLines::Read(path);
    if (!lines.isEmpty())
        lines.removeFirst();
    lines.sort();
    return lines;
}

QStringList plateTypeRows(const QString& folder) {
    db::Query q(db::Database::atPath(folder));
    q.setSql("select PlateTypeCode || ',' || Description from PlateXfr order by 1");
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << q.field(0).asString();
    q.close();
    return rows;
}

// A deal written as the entry form writes it: each value assigned to its
// field, cut to the field's width.
void addDeal(const QString& folder, const QString& table, const QMap<QString, QString>& values) {
    db::Table t(db::Database::atPath(folder), table);
    t.open();
    t.append();
    for (auto it = values.begin(); it != values.end(); ++it)
        t[it.key()].setAsString(it.value());
    t.post();
    t.close();
}

// The update statements run on the database of `folder`, by their tables.
class PlateTypeCodesTest : public DataRootTest {
protected:
    void SetUp() override {
        DataRootTest::SetUp();
        // The program's TBLS folder as shipped now.
        for (const QString& name : QDir(shippedSeeds()).entryList({"*.txt"}))
            ASSERT_TRUE(QFile::copy(shippedSeeds() + "/" + name, program_.filePath(name)));
        ASSERT_TRUE(QFile::copy(shippedSeeds() + "/../codelists/PltSwtch.dat", program_.filePath("PltSwtch.dat")));
        // The data root as the earlier version installed it: its plate types
        // and its plate-switch list.
        ASSERT_TRUE(QFile::remove(tbls() + "PlateXfr.txt"));
        ASSERT_TRUE(QFile::copy(testing_support::testDataPath("core/EarlierPlateXfr.txt"), tbls() + "PlateXfr.txt"));
        ASSERT_TRUE(TextLines::Write(tbls() + "PltSwtch.dat", {"MULTIPURPOSE"}, TextForm{}));
        buildDataRoot();
        ASSERT_EQ(plateTypeRows(tbls()).filter(QRegularExpression("^PASSENGER,")), QStringList{"PASSENGER,PASSENGER"});
    }

    QTemporaryDir program_;
};

TEST_F(PlateTypeCodesTest, OldNamesAsAFieldStoresThemGiveTheirCodes) {
    const struct {
        const char* stored;
        int width;
        const char* code;
    } cases[] = {
        {"PASSENGER", 0, "A"},    {"PASS", 4, "A"},         {"PASSE", 5, "A"},   {"MULTIPURPOSE", 15, "M"},
        {"MULT", 4, "M"},         {"TRUCK", 5, "E"},        {"TRUC", 4, "E"},    {"CHES", 4, "ABY"},
        {"DISABLEDVET", 0, "DAV"}, {"DISA", 4, "ADP"},      {"HIST", 4, "L"},    {"HISTORICMC", 15, "LD"},
        {"BUS", 4, "P"},          {"RV", 5, "R"},           {"A", 4, ""},        {"PASB", 4, ""},
        {"PAS", 5, ""},           {"", 4, ""},              {"PASS", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlateTypeCodes::CodeOfOldName(c.stored, c.width), c.code) << c.stored << " " << c.width;
}

TEST_F(PlateTypeCodesTest, AnEarlierRootAndItsDealsAreBroughtOntoTheCodes) {
    const QString c1 = company(1), c2 = company(2);
    // A renewal transfer from a passenger to a multipurpose plate, a
    // historic motorcycle's transfer, an admin-flags deal of a truck, a new
    // issue holding a plate of the stock (its series code), and a deal
    // without a class.
    addDeal(c1, "Regt", {{"Control", "W0000001"}, {"PlateTagCode", "W"}, {"TradePlateType", "PASSENGER"},
                         {"VehType", "M"}, {"Plate", "2DX4817"}});
    addDeal(c1, "Regt2", {{"Control", "W0000001"}, {"PlateType", "MULTIPURPOSE"}, {"OldPlateType", "PASSENGER"}});
    addDeal(c1, "Regt", {{"Control", "T0000001"}, {"PlateTagCode", "T"}, {"TradePlateType", "HISTORICMC"},
                         {"VehType", "L"}});
    addDeal(c1, "Regt2", {{"Control", "T0000001"}, {"PlateType", "HISTORICMC"}, {"OldPlateType", "HISTORICMC"}});
    addDeal(c2, "Regt", {{"Control", "F0000001"}, {"PlateTagCode", "AF"}, {"PlateType", "TRUCK"}});
    addDeal(c2, "Regt", {{"Control", "N0000001"}, {"PlateTagCode", "N"}, {"PlateType", "PASB"}});
    addDeal(c2, "Regt2", {{"Control", "N0000001"}, {"PlateType", "PASB"}});
    addDeal(c2, "Regt", {{"Control", "N0000002"}, {"PlateTagCode", "N"}});
    addDeal(c2, "RegtImport", {{"Control", "I0000001"}, {"PlateTagCode", "T"}, {"TradePlateType", "TRUCK"}});
    // As the program stored them: cut to their fields.
    ASSERT_EQ(dealRows(c1, "Regt")["W0000001"].filter("TradePlateType="), QStringList{"TradePlateType=PASS"});
    ASSERT_EQ(dealRows(c2, "Regt")["F0000001"].filter(QRegularExpression("^PlateType=")), QStringList{"PlateType=TRUCK"});
    const auto before = [&](const QString& folder, const QString& table) { return dealRows(folder, table); };
    const QMap<QString, QStringList> regt1 = before(c1, "Regt"), regt21 = before(c1, "Regt2");
    const QMap<QString, QStringList> regt2 = before(c2, "Regt"), regt22 = before(c2, "Regt2");
    const QMap<QString, QStringList> imported = before(c2, "RegtImport");
    db::Database::closeAll();

    EXPECT_GT(ShippedReferenceRows::Mend(program_.path()), 0);

    // The deals: the class under its code, every other value as it was.
    EXPECT_EQ(dealRows(c1, "Regt")["W0000001"], withValues(regt1["W0000001"], {{"TradePlateType", "A"}}));
    EXPECT_EQ(dealRows(c1, "Regt2")["W0000001"],
              withValues(regt21["W0000001"], {{"PlateType", "M"}, {"OldPlateType", "A"}}));
    EXPECT_EQ(dealRows(c1, "Regt")["T0000001"], withValues(regt1["T0000001"], {{"TradePlateType", "L"}}))
        << "HIST, the cut of both historic names, is the first of them";
    EXPECT_EQ(dealRows(c1, "Regt2")["T0000001"],
              withValues(regt21["T0000001"], {{"PlateType", "LD"}, {"OldPlateType", "LD"}}));
    EXPECT_EQ(dealRows(c2, "Regt")["F0000001"], withValues(regt2["F0000001"], {{"PlateType", "E"}}));
    EXPECT_EQ(dealRows(c2, "Regt")["N0000001"], regt2["N0000001"]) << "a stock series code stays";
    EXPECT_EQ(dealRows(c2, "Regt2")["N0000001"], regt22["N0000001"]);
    EXPECT_EQ(dealRows(c2, "Regt")["N0000002"], regt2["N0000002"]);
    EXPECT_EQ(dealRows(c2, "RegtImport")["I0000001"], withValues(imported["I0000001"], {{"TradePlateType", "E"}}));

    // The plate types: the shipped codes with their captions, in the root's
    // own seed file and in both tables; the switch list by codes.
    const QStringList shipped = sortedLines(program_.filePath("PlateXfr.txt"));
    EXPECT_EQ(sortedLines(tbls() + "PlateXfr.txt"), shipped);
    EXPECT_EQ(plateTypeRows(tbls()), shipped);
    EXPECT_EQ(plateTypeRows(base()), shipped);
    EXPECT_TRUE(shipped.contains("A,PASSENGER"));
    EXPECT_TRUE(shipped.contains("M,MULTIPURPOSE"));
    EXPECT_EQ(TextLines::Read(tbls() + "PltSwtch.dat"), (QStringList{"M", "A", "ABY", "ADP", "AG", "E", "EPO"}));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();

    // The next start finds nothing to do.
    QStringList after;
    for (const QString& folder : {c1, c2})
        for (const char* table : {"Regt", "Regt2", "RegtImport"})
            for (const QStringList& row : dealRows(folder, table))
                after << row;
    const QStringList file = TextLines::Read(tbls() + "PlateXfr.txt");
    db::Database::closeAll();
    EXPECT_EQ(ShippedReferenceRows::Mend(program_.path()), 0);
    QStringList again;
    for (const QString& folder : {c1, c2})
        for (const char* table : {"Regt", "Regt2", "RegtImport"})
            for (const QStringList& row : dealRows(folder, table))
                again << row;
    EXPECT_EQ(again, after);
    EXPECT_EQ(TextLines::Read(tbls() + "PlateXfr.txt"), file);
}

// A start on a root already on the codes reads no deal table again; a file
// put back from before (an old backup) is brought onto the codes.
TEST_F(PlateTypeCodesTest, TheNextStartReadsNoDealTableOfAFileAlreadyOnTheCodes) {
    const QString c1 = company(1);
    addDeal(c1, "Regt", {{"Control", "W0000001"}, {"TradePlateType", "PASSENGER"}, {"PlateType", "TRUCK"}});
    addDeal(c1, "Regt2", {{"Control", "W0000001"}, {"PlateType", "MULTIPURPOSE"}, {"OldPlateType", "PASSENGER"}});
    db::Database::closeAll();
    EXPECT_GT(ShippedReferenceRows::Mend(program_.path()), 0);
    db::Database::closeAll();

    {
        UpdatesSeen updates(c1);
        EXPECT_EQ(PlateTypeCodes::Mend(program_.path()), 0);
        EXPECT_TRUE(updates.byTable().isEmpty());
    }

    // The file as an earlier version left it: no mark, an old name.
    addDeal(c1, "Regt", {{"Control", "W0000002"}, {"PlateType", "PASSENGER"}});
    db::Database::atPath(c1).execSql("PRAGMA user_version = 0");
    db::Database::closeAll();
    EXPECT_EQ(PlateTypeCodes::Mend(program_.path()), 1);
    EXPECT_EQ(db::Database::atPath(c1).scalar("select PlateType from Regt where Control = 'W0000002'").toString(), "A");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// The table pass of the next version rebuilds PlateXfr from the root's seed
// file, which holds the codes then.
TEST_F(PlateTypeCodesTest, TheNextRebuildOfThePlateTypesKeepsTheCodes) {
    db::Database::closeAll();
    ShippedReferenceRows::Mend(program_.path());
    db::Database::closeAll();
    TGenTable::CreateSharedTables(true);
    EXPECT_EQ(plateTypeRows(tbls()), sortedLines(program_.filePath("PlateXfr.txt")));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

} // namespace
