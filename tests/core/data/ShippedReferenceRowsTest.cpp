// A data root an earlier version set up, brought up to the reference data the
// program ships now: the body styles it lacks (with their use types and
// classes) are added in TBLS and DATA/BASE, the plate-switch codes it lacks
// are added to its own list, the lienholders a reference update appended
// without their number get one; every row and line already there, a row
// the dealer changed included, stays as it was, and a second start changes
// nothing.
#include "core/config/TextLines.h"
#include "core/data/ShippedReferenceRows.h"
#include "tests/core/data/GenTableSupport.h"

#include <QTemporaryDir>

using namespace gentable_test;

namespace {

const QStringList kOffRoadBodies{"OAT", "OCO", "ODT", "OMN", "OMS", "OOR", "OSS"};

// Every row of a table as "Field=value|..." in table order.
QStringList tableRows(const QString& folder, const QString& table) {
    db::Query q(db::Database::atPath(folder));
    q.setSql("select * from " + table + " order by rowid");
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next()) {
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i)
            values << q.field(i).name() + '=' + q.field(i).asString();
        rows << values.join('|');
    }
    q.close();
    return rows;
}

QStringList column(const QString& folder, const QString& sql) {
    db::Query q(db::Database::atPath(folder));
    q.setSql(sql);
    q.open();
    QStringList values;
    for (; !q.eof(); q.next())
        values << q.field(0).asString();
    q.close();
    return values;
}

class ShippedReferenceRowsTest : public DataRootTest {
protected:
    void SetUp() override {
        DataRootTest::SetUp();
        // The program's TBLS folder: the seed files and the code lists.
        for (const QString& name : QDir(shippedSeeds()).entryList({"*.txt"}))
            ASSERT_TRUE(QFile::copy(shippedSeeds() + "/" + name, program_.filePath(name)));
        ASSERT_TRUE(QFile::copy(shippedSeeds() + "/../codelists/PltSwtch.dat", program_.filePath("PltSwtch.dat")));
        buildDataRoot();
        ASSERT_TRUE(QFile::copy(program_.filePath("PltSwtch.dat"), tbls() + "PltSwtch.dat"));
        db::Database::closeAll();
    }

    // The data root as an earlier version left it: no off-road bodies, the
    // dealer's own wording of the all-terrain body, the plate-switch list of
    // class letters, and lienholders loaded by an update without their
    // numbers (one of them with the dealer's own address).
    void makeEarlierRoot() {
        for (const QString& folder : {tbls(), base()}) {
            db::Database& d = db::Database::atPath(folder);
            d.execSql("delete from Body where POLKBodyCode like 'O%'");
            d.execSql("delete from BodyUseClassWeightMapping where BodyCode like 'O%'");
            d.execSql("delete from Usetype where BODYSTYLE like 'O%'");
            d.execSql("update Body set DMVBodyDesc = 'ATV (DEALER WORDING)' where POLKBodyCode = 'AT'");
        }
        ASSERT_TRUE(QFile::remove(tbls() + "PltSwtch.dat"));
        ASSERT_TRUE(TextLines::Write(tbls() + "PltSwtch.dat", {"A", "E", "M"}, TextForm{}));
        db::Database& lien = db::Database::atPath(data());
        lien.execSql("update Lien set ID = null where Name in ('ALLY BANK', 'AMERICAN HONDA FINANCE CORP')");
        lien.execSql("update Lien set Address = '1 DEALER WAY' where Name = 'ALLY BANK'");
        db::Database::closeAll();
    }

    QTemporaryDir program_;
};

TEST_F(ShippedReferenceRowsTest, AnEarlierDataRootGetsWhatItLacksAndKeepsWhatItHas) {
    ASSERT_NO_FATAL_FAILURE(makeEarlierRoot());
    const QStringList lienBefore = column(data(), "select Name || '|' || Address from Lien order by rowid");
    const QStringList numbered = column(data(), "select ID from Lien where ID is not null order by rowid");

    EXPECT_GT(ShippedReferenceRows::Mend(program_.path()), 0);

    for (const QString& folder : {tbls(), base()}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(column(folder, "select POLKBodyCode from Body where POLKBodyCode like 'O%' order by POLKBodyCode"),
                  kOffRoadBodies);
        EXPECT_EQ(column(folder, "select DMVBodyDesc || '|' || VehClass from Body where POLKBodyCode = 'OAT'"),
                  QStringList{"OFF ROAD ALL TERRAIN VEHICLE|X"});
        EXPECT_EQ(column(folder, "select DMVBodyDesc from Body where POLKBodyCode = 'AT'"),
                  QStringList{"ATV (DEALER WORDING)"})
            << "a row already there stays as it is";
        EXPECT_EQ(rowCount(folder, "Body"), seedRows("Body.txt"));
        EXPECT_EQ(column(folder, "select UseType || '|' || VehicleClass from BodyUseClassWeightMapping "
                                 "where BodyCode = 'OAT' order by UseType"),
                  (QStringList{"BUSINESS|X", "PRIVATE|X"}));
        EXPECT_EQ(rowCount(folder, "BodyUseClassWeightMapping"), seedRows("BodyUseClassWeightMapping.txt"));
        EXPECT_EQ(rowCount(folder, "Usetype"), seedRows("Usetype.txt"));
    }

    EXPECT_EQ(TextLines::Read(tbls() + "PltSwtch.dat"), (QStringList{"A", "E", "M", "ABY", "ADP", "AG", "EPO"}));

    // Every lienholder has its number now: the two without one get the next
    // numbers; names and addresses, the dealer's address included, stay.
    EXPECT_EQ(column(data(), "select count(*) from Lien where ID is null"), QStringList{"0"});
    EXPECT_EQ(column(data(), "select ID from Lien where Name not in ('ALLY BANK', 'AMERICAN HONDA FINANCE CORP') "
                             "order by rowid"),
              numbered);
    const int highest = numbered.isEmpty() ? 0 : column(data(), "select max(ID) from Lien where Name <> 'ALLY BANK' "
                                                                "and Name <> 'AMERICAN HONDA FINANCE CORP'")
                                                     .value(0)
                                                     .toInt();
    EXPECT_EQ(column(data(), "select ID from Lien where Name in ('ALLY BANK', 'AMERICAN HONDA FINANCE CORP') "
                             "order by rowid"),
              (QStringList{QString::number(highest + 1), QString::number(highest + 2)}));
    EXPECT_EQ(column(data(), "select Name || '|' || Address from Lien order by rowid"), lienBefore);

    // The next start finds nothing to do and changes nothing.
    QStringList before;
    for (const char* table : {"Body", "BodyUseClassWeightMapping", "Usetype"})
        before << tableRows(tbls(), table) << tableRows(base(), table);
    before << tableRows(data(), "Lien");
    EXPECT_EQ(ShippedReferenceRows::Mend(program_.path()), 0);
    QStringList after;
    for (const char* table : {"Body", "BodyUseClassWeightMapping", "Usetype"})
        after << tableRows(tbls(), table) << tableRows(base(), table);
    after << tableRows(data(), "Lien");
    EXPECT_EQ(after, before);
    EXPECT_EQ(TextLines::Read(tbls() + "PltSwtch.dat"), (QStringList{"A", "E", "M", "ABY", "ADP", "AG", "EPO"}));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// A data root made from the shipped seeds already holds everything.
TEST_F(ShippedReferenceRowsTest, AFreshDataRootHasNothingToAdd) {
    EXPECT_EQ(ShippedReferenceRows::Mend(program_.path()), 0);
    EXPECT_EQ(rowCount(tbls(), "Body"), seedRows("Body.txt"));
    EXPECT_EQ(column(data(), "select count(*) from Lien where ID is null"), QStringList{"0"});
    EXPECT_EQ(TextLines::Read(tbls() + "PltSwtch.dat"), (QStringList{"A", "ABY", "ADP", "AG", "E", "EPO", "M"}));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

} // namespace
