// The built plug-ins, loaded from the program's IMPORT folder and called
// through their ProcessFile export, as the program's deal import calls them.

#include "StagingFixture.h"
#include "platform/ImportPluginLoader.h"
#include "plugins/DealDescrambler.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sqlite3.h>
#include "platform/db/Database.h"

using plat::ImportPluginLoader;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

QString importFolder() { return testing_support::programDir() + "/IMPORT"; }

// Compares rows field by field, naming the row and field of a difference.
void expectRows(const QList<QHash<QString, QString>>& actual, const QList<QHash<QString, QString>>& expected) {
    // A failed ASSERT leaves only this helper, not the calling test. It is needed here because the
    // loop indexes both lists by the same row number.
    ASSERT_EQ(actual.size(), expected.size());
    for (int r = 0; r < actual.size(); ++r) {
        // Takes the field names of both sides, so a field that only one of them has is reported
        // against "<no value>". Sorting keeps the order of the reports stable, which a QHash does
        // not.
        QStringList fields = actual[r].keys() + expected[r].keys();
        fields.removeDuplicates();
        fields.sort();
        for (const QString& f : fields)
            EXPECT_EQ(actual[r].value(f, "<no value>").toStdString(), expected[r].value(f, "<no value>").toStdString())
                << "row " << r + 1 << ", field " << f.toStdString();
    }
}

// Gives each test a fresh staging folder and loader. Members are destroyed in reverse order, so
// the loader goes before the staging fixture closes the databases; keep them declared in this
// order.
class PluginRun : public ::testing::Test {
protected:
    StagingFixture staging;
    ImportPluginLoader plugin;

    void load(const QString& extension) {
        plugin.load(ImportPluginLoader::pluginPath(importFolder(), extension));
        ASSERT_TRUE(plugin.isLoaded());
    }
    bool convert(const QString& deal, const QString& definition) {
        return plugin.processFile(deal, definition, staging.tablePath());
    }
    // Reduces each log line to its message, because the date and time differ on every run. A line
    // such as "D.ADP 7/4/2021 1:02:03 PM Key violation." yields "Key violation."; a line without a
    // time is returned whole.
    QStringList logMessages() const {
        QStringList messages;
        for (const QString& line : staging.errorLog().split("\r\n", Qt::SkipEmptyParts)) {
            // "<deal file> <date> <time> <message>": the message follows the time.
            const QRegularExpressionMatch m = QRegularExpression(R"(\d{1,2}:\d{2}:\d{2}( [AP]M)? (.*)$)").match(line);
            messages << (m.hasMatch() ? m.captured(2) : line);
        }
        return messages;
    }
};

// ---- Kvd_ADP -------------------------------------------------------------------

TEST_F(PluginRun, AdpPlainAndScrambledFiles) {
    load("ADP");
    // The call's result is asserted first, because comparing rows after a failed import would only
    // add misleading differences.
    ASSERT_TRUE(convert(staging.copyFixture("adp/DEALS1.ADP"), staging.copyFixture("adp/Kvd_ADP.csv")));
    expectRows(staging.rows(), expectedRows("adp/DEALS1.expected"));
    EXPECT_EQ(staging.errorLog(), "");

    // The scrambled copy, read with a definition whose PROFILE line asks for
    // descrambling, gives the same rows again; the file stays scrambled.
    const QString scrambled = staging.copyFixture("adp/DEALS2.ADP");
    ASSERT_TRUE(convert(scrambled, staging.copyFixture("adp/Kvd_ADP_encrypted.csv")));
    const auto rows = staging.rows();
    // A second import adds to the table, so the first three rows are still there and mid(3) picks
    // out the new ones.
    ASSERT_EQ(rows.size(), 6);
    expectRows(rows.mid(3), expectedRows("adp/DEALS1.expected"));
    EXPECT_EQ(readFile(scrambled), readFile(testing_support::testDataPath("plugins/adp/DEALS2.ADP")));
}

TEST_F(PluginRun, ScrambledFixturesUseThisSystemsConstants) {
    // Checks the fixture files themselves: applying DealDescrambler to the plain file must give
    // the scrambled one byte for byte. The name passed is that of the scrambled copy, not of the
    // file the bytes were read from. If this fails, look here before the tests that import
    // scrambled files.
    QByteArray adp = readFile(testing_support::testDataPath("plugins/adp/DEALS1.ADP"));
    DealDescrambler::apply(adp, "DEALS2.ADP");
    EXPECT_EQ(adp, readFile(testing_support::testDataPath("plugins/adp/DEALS2.ADP")));
    QByteArray lsd = readFile(testing_support::testDataPath("plugins/lsd/DEALS1.LSD"));
    DealDescrambler::apply(lsd, "DEALS2.LSD");
    EXPECT_EQ(lsd, readFile(testing_support::testDataPath("plugins/lsd/DEALS2.LSD")));
}

TEST_F(PluginRun, AdpHeaderFileIsConvertedOnDiskFirst) {
    load("ADP");
    const QString deal = staging.copyFixture("adp/HDR.ADP");
    ASSERT_TRUE(convert(deal, staging.copyFixture("adp/Kvd_ADP.csv")));
    expectRows(staging.rows(), expectedRows("adp/HDR.expected"));
    // The plug-in rewrites the deal file in place, so the copy on disk now starts with a data
    // record and has one line end for each of the three records.
    EXPECT_TRUE(readFile(deal).startsWith("S02,B0000001,WDDGF8AB0EA123456,"));
    EXPECT_EQ(readFile(deal).count("\r\n"), 3);
    EXPECT_EQ(QDir(staging.importDir()).entryList(QDir::Files).size(), 2); // no temporary file left
}

TEST_F(PluginRun, AdpFailures) {
    load("ADP");
    // Both files are valid here, so each call below fails only because of the one path that is
    // replaced.
    const QString definition = staging.copyFixture("adp/Kvd_ADP.csv");
    const QString deal = staging.copyFixture("adp/DEALS1.ADP");
    // A deal file or definition file that cannot be read: False, nothing logged.
    EXPECT_FALSE(convert(staging.importDir() + "/MISSING.ADP", definition));
    EXPECT_FALSE(convert(deal, ""));
    EXPECT_FALSE(convert(deal, staging.importDir() + "/none.csv"));
    EXPECT_TRUE(staging.rows().isEmpty());
    EXPECT_EQ(staging.errorLog(), "");
}

TEST_F(PluginRun, AdpHeaderFileThatCannotBeRewritten) {
    load("ADP");
    const QString definition = staging.copyFixture("adp/Kvd_ADP.csv");
    const QString header = staging.copyFixture("adp/HDR.ADP");
    // Files may grow to 16 bytes only while the plug-in runs: the rewrite fails.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Exceeding the file size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write return an error that the plug-in can handle.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. An ordinary process cannot raise its hard limit again, so
    // lowering that would affect every later test.
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and checked later, since a failing check could write output while the
    // limit is still in force.
    const bool result = convert(header, definition);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(result);
    // The failed rewrite must leave the deal file as it was, so that it can be imported again.
    EXPECT_EQ(readFile(header), readFile(testing_support::testDataPath("plugins/adp/HDR.ADP")));
    // The exact list shows that neither a partly written temporary file nor an error log was left
    // behind.
    EXPECT_EQ(QDir(staging.importDir()).entryList(QDir::Files).join(' ').toStdString(), "HDR.ADP Kvd_ADP.csv");
    EXPECT_TRUE(staging.rows().isEmpty());
}

TEST_F(PluginRun, StagingTableThatCannotBeOpenedIsLoggedAndTheResultIsTrue) {
    load("ADP");
    const QString deal = staging.copyFixture("adp/DEALS1.ADP");
    // Calls the loader directly because convert() always passes the real staging table. With a
    // result of true and no rows imported, the log is the only sign of the failure.
    EXPECT_TRUE(plugin.processFile(deal, staging.copyFixture("adp/Kvd_ADP.csv"), staging.importDir() + "/RegtImport.DB"));
    const QStringList messages = logMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], "Unable to open destination table: ");
    EXPECT_TRUE(messages[1].startsWith("Table '")) << messages[1].toStdString(); // the cause
    // No database is made in a folder that had none.
    EXPECT_FALSE(QFile::exists(staging.importDir() + "/plovan.sqlite"));
}

TEST_F(PluginRun, FieldNamesFromTheDefinitionAreCheckedAndValuesBound) {
    load("ADP");
    // The third line names a column with SQL in it and the fourth a column that does not exist.
    // Both must be rejected by name without stopping the record's other fields from being stored.
    writeFile(staging.importDir() + "/Kvd_ADP.csv",
              "Control,X,Control\nName,X,Own1LastName\nBad,X,Own1LastName = 'x'; DROP TABLE RegtImport\n"
              "Unknown,X,NoSuchField\n");
    writeFile(staging.importDir() + "/D.ADP", "C1,O'BRIEN; DROP TABLE RegtImport,x,y\nC2,\"Q\"\"T\",x,y\n");
    ASSERT_TRUE(convert(staging.importDir() + "/D.ADP", staging.importDir() + "/Kvd_ADP.csv"));
    const auto rows = staging.rows();
    ASSERT_EQ(rows.size(), 2);
    // The apostrophe and the SQL text arrive as plain data, and reading the rows at all shows that
    // the table still exists.
    EXPECT_EQ(rows[0].value("Own1LastName"), "O'BRIEN; DROP TABLE RegtImport");
    EXPECT_EQ(rows[1].value("Own1LastName"), "T"); // each opening quote starts the field anew
    const QStringList messages = logMessages();
    ASSERT_EQ(messages.size(), 4); // two unknown columns in each of the two records
    // Messages follow the order of the definition's lines within a record, so the first two belong
    // to the first record.
    EXPECT_TRUE(messages[0].contains("Own1LastName = 'x'; DROP TABLE RegtImport")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains("NoSuchField")) << messages[1].toStdString();
}

TEST_F(PluginRun, AdpFlagsDoNotCarryOverToTheNextFile) {
    load("ADP");
    writeFile(staging.importDir() + "/Kvd_ADP.csv", "Control,X,Control\nFlag,3,\nSuffix,4,\nLast,X,Own1LastName\n");
    writeFile(staging.importDir() + "/A.ADP", "C1,C,JR,SMITH\n");
    // This record ends after the control value, so nothing in it sets the flag or the suffix.
    // Anything found there would come from A.ADP.
    writeFile(staging.importDir() + "/B.ADP", "C2\n");
    // Both files go through the same loaded plug-in, without an unload between them, so state kept
    // inside it could survive.
    ASSERT_TRUE(convert(staging.importDir() + "/A.ADP", staging.importDir() + "/Kvd_ADP.csv"));
    ASSERT_TRUE(convert(staging.importDir() + "/B.ADP", staging.importDir() + "/Kvd_ADP.csv"));
    const auto rows = staging.rows();
    ASSERT_EQ(rows.size(), 2);
    // Rows read from the database keep the column names as the table spells them, unlike the
    // lower-case names of MemoryImportTable.
    EXPECT_EQ(rows[0].value("TradeModel"), "CXXXXXXXXXXXXX");
    EXPECT_EQ(rows[0].value("Own1LastName"), "SMITH JR");
    EXPECT_EQ(rows[1].value("TradeModel"), "XXXXXXXXXXXXXX");
    EXPECT_FALSE(rows[1].contains("Own1LastName"));
}

// ---- Kvd_LSD -------------------------------------------------------------------

TEST_F(PluginRun, LsdPlainAndScrambledFiles) {
    load("LSD");
    ASSERT_TRUE(convert(staging.copyFixture("lsd/DEALS1.LSD"), staging.copyFixture("lsd/Kvd_LSD.csv")));
    expectRows(staging.rows(), expectedRows("lsd/DEALS1.expected"));
    EXPECT_EQ(staging.errorLog(), "");

    // As with ADP, the second import adds its three rows after the first three.
    ASSERT_TRUE(convert(staging.copyFixture("lsd/DEALS2.LSD"), staging.copyFixture("lsd/Kvd_LSD_encrypted.csv")));
    const auto rows = staging.rows();
    ASSERT_EQ(rows.size(), 6);
    expectRows(rows.mid(3), expectedRows("lsd/DEALS1.expected"));
}

TEST_F(PluginRun, LsdFailures) {
    load("LSD");
    const QString definition = staging.copyFixture("lsd/Kvd_LSD.csv");
    const QString missing = staging.importDir() + "/MISSING.LSD";
    EXPECT_FALSE(convert(missing, definition));
    // Unlike the ADP plug-in, this one logs a missing deal file, and with two messages. The whole
    // list is compared, so an extra message would fail too.
    EXPECT_EQ(logMessages(), QStringList({"Import file not found: " + missing, "Unable to open import file: " + missing}));
    EXPECT_FALSE(convert(staging.copyFixture("lsd/DEALS1.LSD"), ""));
    // A PROFILE line without a usable field delimiter is refused.
    writeFile(staging.importDir() + "/short.csv", "PROFILE,N,Control,|,x13\n2,X,VehVIN\n");
    EXPECT_FALSE(convert(staging.importDir() + "/DEALS1.LSD", staging.importDir() + "/short.csv"));
    // The log grows over the calls of this test, so only its last message belongs to this one.
    EXPECT_TRUE(logMessages().last().startsWith("Invalid delimiters in definition file: "));
    EXPECT_TRUE(staging.rows().isEmpty());
}

TEST_F(PluginRun, LsdProfileLineIsAlsoTheFirstColumnsDefinition) {
    load("LSD");
    // Token 3 "DOUBLE" turns quoted fields on and is also the first column's
    // field name, which the table does not have: logged once per record.
    writeFile(staging.importDir() + "/q.csv", "PROFILE,N,DOUBLE,x|,x10\n2,X,Control\n3,X,Own1LastName\n");
    // The delimiter inside the quotes must stay part of the name; without quoted fields the value
    // would end at SMITH. The x10 in the definition makes the newline the record delimiter.
    writeFile(staging.importDir() + "/Q.LSD", "1|C1|\"SMITH|JONES\"\n2|C2|BROWN\n");
    ASSERT_TRUE(convert(staging.importDir() + "/Q.LSD", staging.importDir() + "/q.csv"));
    const auto rows = staging.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("Control"), "C1");
    EXPECT_EQ(rows[0].value("Own1LastName"), "SMITH|JONES");
    EXPECT_EQ(logMessages().size(), 2);
    EXPECT_TRUE(logMessages().first().contains("DOUBLE"));
}

} // namespace

// ---- the program's IMPORT folder ------------------------------------------------

TEST_F(PluginRun, ShippedDefinitionFilesConvertTheDealFiles) {
    const struct {
        const char* extension;
        const char* deal;
        const char* expected;
    } cases[] = {{"ADP", "adp/DEALS1.ADP", "adp/DEALS1.expected"}, {"LSD", "lsd/DEALS1.LSD", "lsd/DEALS1.expected"}};
    for (const auto& c : cases) {
        const QString definition = ImportPluginLoader::definitionPath(importFolder(), c.extension);
        ASSERT_TRUE(QFileInfo::exists(definition)) << definition.toStdString();
        load(c.extension);
        ASSERT_TRUE(convert(staging.copyFixture(c.deal), definition)) << c.extension;
        expectRows(staging.rows(), expectedRows(c.expected));
        EXPECT_EQ(staging.errorLog(), "");
        // The loader is used again for the next extension, so the current plug-in is unloaded
        // first.
        plugin.unload();
        // Both cases share one staging table. Without emptying it the LSD rows would follow the
        // ADP rows and the row count would not match.
        db::Database::atPath(staging.companyDir()).execSql("delete from RegtImport");
    }
}

TEST_F(PluginRun, ImportIntoALockedDatabaseLogsTheCause) {
    load("ADP");
    // Another station holds the company database (the plug-in waits its
    // busy time out, then gives up).
    sqlite3* other = nullptr;
    // Opened through the SQLite library itself, so this is a separate connection and its lock
    // shuts out the one the plug-in uses.
    ASSERT_EQ(sqlite3_open((staging.companyDir() + "/plovan.sqlite").toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    // The plug-in shares the program's table layer, and with it this
    // folder's busy time-out: a second instead of half a minute.
    db::Database::atPath(staging.companyDir()).setBusyTimeout(1000);
    // The result is deliberately not checked; the test is about the logged cause and the empty
    // table.
    convert(staging.copyFixture("adp/DEALS1.ADP"), ImportPluginLoader::definitionPath(importFolder(), "ADP"));
    // The lock must be released before rows() below, which opens the same database.
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    const QStringList messages = logMessages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.join('\n').contains("holds a lock")) << messages.join('\n').toStdString();
    EXPECT_TRUE(staging.rows().isEmpty());
}
