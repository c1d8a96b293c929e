/*
 * Runs the deal-file importer against an in-memory table and files in a temporary folder, then
 * checks the stored rows, the result of Execute and the error log. A test sets options on
 * importer, lets setUp write the definition and the deal and connect both to the importer, and
 * calls Execute. The log is read back from ImpError.log, which lies beside the deal file. Later
 * tests call GetField and the descrambler directly, and the last one joins the two by importing a
 * file that it scrambled itself.
 */
#include "MemoryImportTable.h"
#include "plugins/DealDescrambler.h"
#include "plugins/TQelImport.h"
#include "tests/common/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

// GoogleTest builds a new object for each test, so folder, table and importer options start
// afresh. Members are destroyed in reverse order: the importer goes before the table it points to,
// and the folder goes last.
class QelImportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // These are the known columns. NoSuchField and Missing, which tests use on purpose, are not
    // among them and so lead to "not found" messages.
    MemoryImportTable table{{"Control", "VehVIN", "VehMake", "Own1LastName", "Cost"}};
    TQelImport importer;

    QString path(const QString& name) const { return dir.filePath(name); }
    // Sets the importer up on a definition and a deal file written here.
    void setUp(const QByteArray& definition, const QByteArray& deal, const QString& dealName = "deal.txt") {
        writeFile(path("def.csv"), definition);
        writeFile(path(dealName), deal);
        importer.DataDefFilename = path("def.csv");
        importer.ImportFileName = path(dealName);
        // This selects the fixture's own table on every call, so a test with another table has to
        // assign importer.Table after setUp.
        importer.Table = &table;
    }
    QStringList logLines() const {
        const QString text = QString::fromUtf8(readFile(path("ImpError.log")));
        // Log lines end in CRLF, so the split leaves an empty last piece: "a\r\nb\r\n" gives "a",
        // "b" and "". Dropping it also turns an empty text into an empty list.
        QStringList lines = text.split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // The message part of each log line ("deal.txt <date> <time> message").
    QStringList logMessages(const QString& dealName = "deal.txt") const {
        QStringList messages;
        for (const QString& line : logLines()) {
            // EXPECT rather than ASSERT, because ASSERT returns without a value and does not
            // compile in a function that returns a list.
            EXPECT_TRUE(line.startsWith(dealName + " ")) << line.toStdString();
            // The date and time in front have no fixed form, so the message is found by how it
            // begins. A message with an opening not listed here comes back as the whole line, file
            // name and time included.
            const QString known[] = {"Import file", "Data definition", "Unable to", "Field '", "Key violation", "Table ",
                                     "Handler", "Invalid"};
            qsizetype at = -1;
            // The earliest hit wins, so an opening that occurs again deeper in the message cannot
            // cut off its start.
            for (const QString& k : known)
                if (const qsizetype i = line.indexOf(k); i >= 0 && (at < 0 || i < at))
                    at = i;
            messages << (at < 0 ? line : line.mid(at));
        }
        return messages;
    }
};

// Each line holds a number, a data type and a field name. The position of the line ties it to a
// deal field: the first line names the first field. OtherDelimitersAndColumnsOfTheDefinition
// imports with lines that carry no number.
const QByteArray kDefinition = "1,A,Control\n2,A,VehVIN\n3,A,VehMake\n";

TEST_F(QelImportTest, ImportsEveryRecordFieldByField) {
    // The three records end in LF, CRLF and nothing at all.
    setUp(kDefinition, "A1,VIN1,FORD\nA2,VIN2,AUDI\r\nA3,VIN3,BMW");
    ASSERT_TRUE(importer.Execute());
    ASSERT_EQ(table.rows.size(), 3);
    EXPECT_EQ(table.at(0, "Control"), "A1");
    EXPECT_EQ(table.at(1, "VehVIN"), "VIN2");
    EXPECT_EQ(table.at(1, "VehMake"), "AUDI"); // the carriage return is trimmed
    EXPECT_EQ(table.at(2, "VehMake"), "BMW");  // the last record has no delimiter
    EXPECT_FALSE(table.isOpen());              // closed again, as found
    // One bulk run for three records: it spans the whole file, not a single row.
    EXPECT_EQ(table.bulkRuns, 1);
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(QelImportTest, EmptyFilesAndShortReyFilesAddNoRow) {
    // The twelve bytes of head.rey are just the head, with no record after it, and short.REY does
    // not even fill a head. The extension counts in either case, and having nothing to import is
    // still a success.
    for (const auto& [name, bytes] : {std::pair<QString, QByteArray>{"empty.txt", ""},
                                      {"head.rey", "123456789012"},
                                      {"short.REY", "12345"}}) {
        setUp(kDefinition, bytes, name);
        EXPECT_TRUE(importer.Execute()) << name.toStdString();
    }
    EXPECT_TRUE(table.rows.isEmpty());
}

TEST_F(QelImportTest, ReyHeadIsNeverImported) {
    // The head is twelve bytes long, so the first record starts at R1. It is skipped although this
    // test does not turn Encrypted on.
    setUp(kDefinition, "HEADHEADHEADR1,V1,M1\n", "d.rey");
    ASSERT_TRUE(importer.Execute());
    ASSERT_EQ(table.rows.size(), 1);
    EXPECT_EQ(table.at(0, "Control"), "R1");
}

TEST_F(QelImportTest, LongRecordIsCutAfter8192Bytes) {
    const QByteArray longVin(9000, 'V');
    // The first line has 9003 bytes. The cut leaves "A1," and 8189 V's in the first record; the
    // other 811 V's form a record of their own, whose first field is Control.
    setUp(kDefinition, "A1," + longVin + "\nA2,X,Y\n");
    ASSERT_TRUE(importer.Execute());
    ASSERT_EQ(table.rows.size(), 3);
    EXPECT_EQ(table.at(0, "VehVIN"), QString(8192 - 3, 'V'));
    EXPECT_EQ(table.at(1, "Control"), QString(9000 - (8192 - 3), 'V')); // the rest is the next record
    EXPECT_EQ(table.at(2, "Control"), "A2");
}

TEST_F(QelImportTest, RecordsOfOnlyBlanksControlsAndDelimitersAreSkipped) {
    setUp(kDefinition, "A1,V,M\n ,, \t,\n\x01\x02,\n\n,,,\nA2,V,M\n");
    ASSERT_TRUE(importer.Execute());
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.at(1, "Control"), "A2");
}

TEST_F(QelImportTest, QuotedFields) {
    importer.FieldsQuoted = true;
    // In the second record the quote after ab opens the stretch. The ab is dropped, the comma
    // inside is kept, and so are the closing quote and the e, up to the next comma.
    setUp(kDefinition, "\"A1\",\"a,b\",\"\"\nab\"c,d\"e,V,M\n");
    ASSERT_TRUE(importer.Execute());
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.at(0, "Control"), "A1");
    EXPECT_EQ(table.at(0, "VehVIN"), "a,b");
    EXPECT_EQ(table.at(0, "VehMake"), "");
    // A quote inside an unquoted field starts a quoted stretch: the field
    // starts after it and runs over the comma.
    EXPECT_EQ(table.at(1, "Control"), "c,d\"e");
    EXPECT_EQ(table.at(1, "VehVIN"), "V");
    // Without FieldsQuoted quotes are ordinary characters.
    table.rows.clear();
    importer.FieldsQuoted = false;
    // The comma now splits inside the quotes as well, which gives three fields: "A1" with its
    // quotes, "a and b".
    setUp(kDefinition, "\"A1\",\"a,b\"\n");
    ASSERT_TRUE(importer.Execute());
    EXPECT_EQ(table.at(0, "Control"), "\"A1\"");
    EXPECT_EQ(table.at(0, "VehVIN"), "\"a");
}

// A record whose quote is never closed is not imported as an almost empty
// row: the import error log names it, and the records around it go in.
TEST_F(QelImportTest, ARecordWithAnUnclosedQuoteIsLoggedAndNotImported) {
    importer.FieldsQuoted = true;
    // The line end closes record 2 although its quote is still open. If the quote ran on, it would
    // reach the quote before M3 and swallow record 3.
    setUp(kDefinition, "A1,V1,M1\nA2,\"V2,M2\nA3,V3,\"M3\"\n");
    ASSERT_TRUE(importer.Execute());
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.at(0, "Control"), "A1");
    EXPECT_EQ(table.at(1, "Control"), "A3");
    EXPECT_EQ(table.at(1, "VehMake"), "M3");
    // Read with logLines, because "Record" is not among the openings that logMessages knows.
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
    EXPECT_TRUE(lines[0].startsWith("deal.txt ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(" Record 2 was not imported: a quoted field in it is not closed. It begins: "
                                  "A2,\"V2,M2"))
        << lines[0].toStdString();
}

TEST_F(QelImportTest, ExtraAndMissingFields) {
    QList<std::tuple<QString, QString, QChar>> seen;
    importer.OnChangeFieldValue = [&](QString& value, QString& name, QChar type) { seen.append({value, name, type}); };
    // Line 2 has an empty data-type token.
    setUp("1,A,Control\n2,,VehVIN\n", "A1,V1,EXTRA\nA2\n");
    ASSERT_TRUE(importer.Execute());
    // Four calls: A1, V1 and EXTRA from the first record and A2 from the second. A missing field
    // causes no call, an extra one is reported with an empty name, and an empty type token arrives
    // as QChar(0).
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[1], std::make_tuple(QString("V1"), QString("VehVIN"), QChar(0)));
    EXPECT_EQ(seen[2], std::make_tuple(QString("EXTRA"), QString(), QChar(0)));
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.rows[0].size(), 2); // the extra field is not stored
    EXPECT_EQ(table.at(1, "Control"), "A2");
    EXPECT_EQ(table.at(1, "VehVIN"), ""); // keeps the new row's value
}

TEST_F(QelImportTest, HandlerMayRenameAndRewriteAndColumnsWithoutNameAreNotStored) {
    importer.OnChangeFieldValue = [](QString& value, QString& name, QChar type) {
        if (type == 'U')
            value = value.toUpper();
        if (name == "VehVIN")
            name = "VehMake";
    };
    // The handler gets value and name by reference, and what it leaves there is stored. Type U
    // turns a1 into A1; the second column has no name and is dropped; ford has type A, keeps its
    // case and goes to VehMake under its new name.
    setUp("1,U,Control\n2,U,\n3,A,VehVIN\n", "a1,ignored,ford\n");
    ASSERT_TRUE(importer.Execute());
    EXPECT_EQ(table.at(0, "Control"), "A1");
    EXPECT_EQ(table.at(0, "VehMake"), "ford");
    EXPECT_EQ(table.rows[0].size(), 2);
}

TEST_F(QelImportTest, UnknownFieldIsLoggedOncePerRecordAndTheRowStillPosted) {
    setUp("1,A,Control\n2,A,NoSuchField\n3,A,VehMake\n", "A1,X,M1\nA2,Y,M2\n");
    ASSERT_TRUE(importer.Execute());
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.at(1, "VehMake"), "M2");
    EXPECT_EQ(logMessages(), QStringList({"Field 'NoSuchField' not found.", "Field 'NoSuchField' not found."}));
    // "<deal file name> <short date> <long time> <message>"
    const QRegularExpression form(R"(^deal\.txt .+ \d{1,2}:\d{2}:\d{2}.* Field 'NoSuchField' not found\.$)");
    // The pattern leaves the date open and allows text after the seconds, such as an AM or PM
    // mark.
    EXPECT_TRUE(form.match(logLines().first()).hasMatch()) << logLines().first().toStdString();
}

TEST_F(QelImportTest, RefusedRowIsLoggedAndCancelledAndTheNextRecordsGoOn) {
    // The second argument makes Control the key, so the second A1 is refused when it is posted.
    // Row 1 is then A2 with M3.
    MemoryImportTable keyed({"Control", "VehMake"}, "Control");
    setUp("1,A,Control\n2,A,VehMake\n", "A1,M1\nA1,M2\nA2,M3\n");
    importer.Table = &keyed;
    ASSERT_TRUE(importer.Execute());
    ASSERT_EQ(keyed.rows.size(), 2);
    EXPECT_EQ(keyed.at(1, "VehMake"), "M3");
    EXPECT_EQ(logMessages(), QStringList({"Key violation."}));
}

TEST_F(QelImportTest, BeforePostMayCancelAndItsErrorEndsTheRun) {
    int records = 0;
    importer.OnNewRecord = [&](ImportTable& t) {
        ++records;
        EXPECT_TRUE(static_cast<MemoryImportTable&>(t).inserting());
    };
    // The fields are already filled when this handler runs, so it can decide by Control.
    importer.OnBeforePost = [](ImportTable& t, bool& cancel) {
        if (t.fieldText("Control") == "SKIP")
            cancel = true;
        // The table has no column Missing, so this write fails. Unlike an unknown name in the
        // definition, which is logged while the import goes on, an error from the handler stops
        // the run.
        if (t.fieldText("Control") == "FAIL")
            t.setFieldText("Missing", "x");
    };
    setUp(kDefinition, "A1\nSKIP\nA2\nFAIL\nA3\n");
    EXPECT_FALSE(importer.Execute());
    // A1, SKIP, A2 and FAIL were begun; A3 was never reached.
    EXPECT_EQ(records, 4);
    ASSERT_EQ(table.rows.size(), 2); // the rows before the error stay
    EXPECT_EQ(table.at(1, "Control"), "A2");
    EXPECT_FALSE(table.inserting());
    EXPECT_EQ(logMessages(), QStringList({"Field 'Missing' not found."}));
}

TEST_F(QelImportTest, Line1FieldNamesSkipsTheFirstDefinitionLine) {
    importer.Line1FieldNames = true;
    // If the heading counted as a definition line, A1 would be meant for a field called Name.
    setUp("Number,Type,Name\n1,A,Control\n2,A,VehMake\n", "A1,M1\n");
    ASSERT_TRUE(importer.Execute());
    EXPECT_EQ(table.at(0, "Control"), "A1");
    EXPECT_EQ(table.at(0, "VehMake"), "M1");
}

TEST_F(QelImportTest, OtherDelimitersAndColumnsOfTheDefinition) {
    importer.FieldDelimiter = '|';
    importer.RecordDelimiter = '\r';
    importer.FieldNameCol = 1;
    importer.DataTypeCol = 3;
    // The delimiters set above apply to the deal file only. The definition is still split at
    // commas and line feeds.
    setUp("Control,x,A\nVehMake,x,A\n", "A1|FORD|\rA2|AUDI\r");
    ASSERT_TRUE(importer.Execute());
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.at(1, "VehMake"), "AUDI");
}

TEST_F(QelImportTest, TableLeftOpenWhenFoundOpen) {
    setUp(kDefinition, "A1\n");
    table.open();
    ASSERT_TRUE(importer.Execute());
    EXPECT_TRUE(table.isOpen());
    EXPECT_EQ(table.closes, 0);
}

TEST_F(QelImportTest, TableThatCannotBeOpened) {
    table.failOpen = true;
    setUp(kDefinition, "A1\n");
    EXPECT_FALSE(importer.Execute());
    // The importer's own message comes first, then the table's error text. The run returns false
    // here, while missing files raise an exception.
    EXPECT_EQ(logMessages(), QStringList({"Unable to open destination table: Staging", "Table not found."}));
}

TEST_F(QelImportTest, MissingFilesAreLoggedAndRaised) {
    setUp(kDefinition, "A1\n");
    importer.DataDefFilename = path("none.csv");
    EXPECT_THROW(importer.Execute(), EQelImportError);
    EXPECT_EQ(logMessages(), QStringList({"Data definition file not found:" + path("none.csv"),
                                          "Unable to open definition file" + path("none.csv")}));

    // LogError appends, so the first half's lines must go before the second half compares the log.
    QFile::remove(path("ImpError.log"));
    importer.DataDefFilename = path("def.csv");
    importer.ImportFileName = path("gone.txt");
    EXPECT_THROW(importer.Execute(), EQelImportError);
    EXPECT_EQ(logMessages("gone.txt"), QStringList({"Import file not found: " + path("gone.txt"),
                                                    "Unable to open import file: " + path("gone.txt")}));
    EXPECT_TRUE(table.rows.isEmpty());
}

TEST_F(QelImportTest, LogAppendsToAnExistingLogOfAnotherSpelling) {
    writeFile(path("IMPERROR.LOG"), "old line\r\n");
    importer.ImportFileName = path("x.txt");
    importer.LogError("first");
    // On a case-sensitive file system this shows that the existing file was found under its other
    // spelling and no second log was made.
    EXPECT_FALSE(QFile::exists(path("ImpError.log")));
    EXPECT_TRUE(readFile(path("IMPERROR.LOG")).startsWith("old line\r\nx.txt "));
    // A log that cannot be written is ignored.
    importer.ImportFileName = path("no/such/folder/x.txt");
    importer.LogError("lost");
}

TEST_F(QelImportTest, ProgressEndsAt100) {
    QList<int> progress;
    importer.OnProgress = [&](int p) { progress << p; };
    setUp(kDefinition, "A1\nA2\nA3\nA4\n");
    ASSERT_TRUE(importer.Execute());
    // The records are equally long, three bytes of twelve, so each adds 25.
    EXPECT_EQ(progress, QList<int>({25, 50, 75, 100}));
}

TEST_F(QelImportTest, TextThatIsNotUtf8IsReadAsEightBitCharacters) {
    // The choice is made per field, not per file: the lone E9 bytes are not valid UTF-8 and become
    // é, while C3 BC in the same record is read as UTF-8 and becomes ü.
    setUp(kDefinition, "A1,\xE9t\xE9,M\xC3\xBCller\n");
    ASSERT_TRUE(importer.Execute());
    EXPECT_EQ(table.at(0, "VehVIN"), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(table.at(0, "VehMake"), QString::fromUtf8("M\xC3\xBCller"));
}

TEST(QelImportGetField, Tokens) {
    EXPECT_EQ(TQelImport::GetField("a,b,,d", 1, ','), "a");
    EXPECT_EQ(TQelImport::GetField("a,b,,d", 3, ','), "");
    EXPECT_EQ(TQelImport::GetField("a,b,,d", 4, ','), "d");
    EXPECT_EQ(TQelImport::GetField("a,b,,d", 5, ','), "");
    // Fields count from 1 and quotes have no meaning here, so the comma inside them splits too. A
    // number past the end gives the same "" as an empty field.
    EXPECT_EQ(TQelImport::GetField("a,\"b,c\"", 3, ','), "c\"");
    EXPECT_EQ(TQelImport::GetField("", 1, ','), "");
}

// ---- descrambling --------------------------------------------------------------

TEST(DealDescrambler, FileNameKeyIsTheReversedName) {
    // Starts at -1, which is no valid start, so the checks below prove that keyFor sets it.
    qsizetype start = -1;
    EXPECT_EQ(DealDescrambler::keyFor({}, "/any/folder/abc.txt", true, true, &start), "TXT.CBA");
    EXPECT_EQ(start, 0);
    EXPECT_EQ(DealDescrambler::keyFor({}, "/any/folder/abc.txt", false, true, &start), "txt.cba");
    // An ".ADP" file takes the fixed key, or the name when that is not wanted.
    EXPECT_EQ(DealDescrambler::keyFor({}, "d.adp", true, true, &start).size(), 17);
    // With the last flag false, d.adp is treated like any other name: upper case, then reversed.
    EXPECT_EQ(DealDescrambler::keyFor({}, "d.adp", true, false, &start), "PDA.D");
    // A ".REY" file's key comes from its head; the head stays.
    const QByteArray head = "ABCDEFGHIJKLrest";
    // The first key character is the first head byte moved up by kReyOffset. As the key is
    // computed from the head, scrambling starts behind it, at byte 12; otherwise the key could not
    // be found again when reading.
    EXPECT_EQ(DealDescrambler::keyFor(head, "x.REY", true, true, &start).at(0),
              char('A' + DealDescrambler::kReyOffset));
    EXPECT_EQ(start, 12);
}

TEST(DealDescrambler, ScramblingTwiceGivesTheTextBack) {
    const QByteArray plain = "HEADHEADHEAD1,2,3\nA longer line of deal data, 1234567890\n";
    for (const QString name : {"f.rey", "f.adp", "f.txt"}) {
        QByteArray data = plain;
        DealDescrambler::apply(data, name);
        // The first twelve bytes are left out of this comparison because a .rey file keeps them
        // unchanged.
        EXPECT_NE(data.mid(12), plain.mid(12)) << name.toStdString();
        if (name == "f.rey") {
            EXPECT_EQ(data.left(12), plain.left(12));
        }
        DealDescrambler::apply(data, name);
        EXPECT_EQ(data, plain);
    }
}

TEST_F(QelImportTest, EncryptedFileIsDescrambledInMemoryOnly) {
    QByteArray deal = "A1,V1,M1\nA2,V2,M2\n";
    // The key comes from the file name, here txt.cba, so the name must match the one given to
    // setUp, and the false must match CryptKeyUpper below. With either different, the importer
    // would use another key.
    DealDescrambler::apply(deal, "abc.txt", false);
    importer.Encrypted = true;
    importer.CryptKeyUpper = false;
    setUp(kDefinition, deal, "abc.txt");
    ASSERT_TRUE(importer.Execute());
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.at(1, "VehMake"), "M2");
    EXPECT_EQ(readFile(path("abc.txt")), deal); // the file stays scrambled
}

} // namespace
