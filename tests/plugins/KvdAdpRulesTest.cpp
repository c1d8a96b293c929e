/*
 * Checks the rules by which the ADP plug-in turns dealer records into staging rows. Most tests
 * drive the hooks by hand on a table in memory: FieldValueHook sees one value at a time and may
 * rewrite it, write other columns or keep a flag or suffix, and BeforePostHook then settles the
 * whole row before it is posted. One test sends a file through Run, so that the importer makes
 * these calls itself. The last ones cover the steps ahead of the import: rewriting the deal file
 * to plain lines and reading the options from the definition file's first line.
 */
#include "MemoryImportTable.h"
#include "StagingColumns.h"
#include "plugins/KvdAdpPlugin.h"
#include "plugins/TQelImport.h"
#include "tests/common/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

struct ValueCase {
    QChar type;
    QString field;
    QString in;
    QString out;
};

TEST(KvdAdpRules, ValuesByDataType) {
    // Type D turns month/day/year into year, month, day without separators. Type A gives a whole
    // number without leading zeros: -0042 becomes -42, and 12AB, which is no number, becomes 0,
    // while an empty value stays empty. Type s cuts an owner's first name at the blank but leaves
    // a city whole, and type x keeps its zeros.
    const ValueCase cases[] = {
        {'D', "NotaryDate", "07/04/2021", "20210704"},
        {'D', "NotaryDate", "", ""},
        {'A', "Cost", "000123", "123"},
        {'A', "Cost", "12AB", "0"},
        {'A', "Cost", "-0042", "-42"},
        {'A', "Cost", "", ""},
        {'s', "Own1FirstName", " John Q ", "John"},
        {'s', "Own2FirstName", "Mary", "Mary"},
        {'s', "own1firstname", "John Q", "John Q"}, // names compare with case
        {'s', "OwnCity", "a b", "a b"},
        {'x', "OwnCity", "0007", "0007"},
    };
    for (const ValueCase& c : cases) {
        MemoryImportTable table(stagingColumns());
        KvdAdpPlugin plugin;
        table.append();
        // The hook takes both by reference and can change them, so it works on copies and the case
        // stays intact for the comparison.
        QString value = c.in, field = c.field;
        plugin.FieldValueHook(table, value, field, c.type);
        EXPECT_EQ(value, c.out) << c.type.toLatin1() << " " << c.in.toStdString();
        EXPECT_EQ(field, c.field);
    }
}

TEST(KvdAdpRules, DwellingAddressIsSplit) {
    // The street is the part before the first comma and the city the part after it; a further part
    // such as Extra is dropped. State and ZIP come from the end of the text, the ZIP cut to five
    // digits, so 21204-1234 gives 21204. What is split is put in capitals.
    struct Case {
        QString in, value, street, city, state, zip;
    } cases[] = {
        {"12 Main St, Towson, md 21204", "12 MAIN ST", "12 MAIN ST", "TOWSON", "MD", "21204"},
        {"12 Main St, Towson, Extra, md 21204-1234", "12 MAIN ST", "12 MAIN ST", "TOWSON", "MD", "21204"},
        // No comma: the value stays, only state and ZIP are set.
        {"12 Main St Towson md 21204", "12 Main St Towson md 21204", "", "", "MD", "21204"},
        // No usable blank: nothing changes.
        {"ab 12345", "ab 12345", "", "", "", ""},
        {"TOWSON", "TOWSON", "", "", "", ""},
    };
    for (const Case& c : cases) {
        MemoryImportTable table(stagingColumns());
        KvdAdpPlugin plugin;
        table.append();
        QString value = c.in, field = "OwnDwellAddr1";
        plugin.FieldValueHook(table, value, field, 's');
        EXPECT_EQ(value, c.value) << c.in.toStdString();
        // The value handed back and the table's column are checked apart: without a comma the
        // value keeps the full text, while the hook writes no street into the table.
        EXPECT_EQ(table.fieldText("OwnDwellAddr1"), c.street) << c.in.toStdString();
        EXPECT_EQ(table.fieldText("OwnDwellCity"), c.city) << c.in.toStdString();
        EXPECT_EQ(table.fieldText("OwnDwellState"), c.state) << c.in.toStdString();
        EXPECT_EQ(table.fieldText("OwnDwellZIP"), c.zip) << c.in.toStdString();
    }
}

// Runs the hooks over one row given as field -> value, the flag and suffix
// columns given by data type.
QHash<QString, QString> fixUp(KvdAdpPlugin& plugin, const QHash<QString, QString>& row,
                              const QList<std::pair<QChar, QString>>& typed = {}) {
    MemoryImportTable table(stagingColumns());
    table.append();
    // The plug-in gathers flags and suffixes over the FieldValueHook calls of a record, and tests
    // pass the same plug-in for several rows. The reset therefore has to come before the first
    // value.
    plugin.ResetRecordState();
    for (auto it = row.begin(); it != row.end(); ++it)
        table.setFieldText(it.key(), it.value());
    for (const auto& [type, v] : typed) {
        // The flag and suffix types have no column of their own, so the field name stays empty and
        // the type alone tells the hook what the value is.
        QString value = v, field;
        plugin.FieldValueHook(table, value, field, type);
    }
    // Starts as true so that the check below proves the hook itself cleared it.
    bool cancel = true;
    plugin.BeforePostHook(table, cancel);
    EXPECT_FALSE(cancel);
    table.post();
    // The row comes back by value because the table ends with this call. Its keys are in lower
    // case, whatever spelling was used to set them.
    return table.rows.first();
}

TEST(KvdAdpRules, PlainDealIsFixedUp) {
    KvdAdpPlugin plugin;
    // Two owners with last names, no lienholder and no odometer status, so the counts and defaults
    // are filled in by the hook. The apostrophes in county and city are taken out, and the
    // suffixes of types 4 and 5 are added to the first and the second owner's last name.
    const auto row = fixUp(plugin,
                           {{"Own1FirstName", "JOHN"},
                            {"Own1LastName", "SMITH"},
                            {"Own2LastName", "ACME"},
                            {"OwnCounty", "PRINCE GEORGE'S"},
                            {"OwnMailCity", "O'FALLON"},
                            {"Own1Type", "C"},
                            {"OwnChg1", "Z"},
                            {"OutOfStateTitle", "Y"},
                            {"VehPrevTitleNum", "X1"}},
                           {{'4', "JR"}, {'5', "INC"}, {'1', "C"}, {'3', "A"}, {'2', "A"}});
    EXPECT_EQ(row.value("msgind"), "P");
    EXPECT_EQ(row.value("owncounty"), "PRINCE GEORGES");
    EXPECT_EQ(row.value("ownmailcity"), "OFALLON");
    EXPECT_EQ(row.value("own1lastname"), "SMITH JR");
    EXPECT_EQ(row.value("own2lastname"), "ACME INC");
    // One letter for each of 14 places, X where nothing was flagged. The C of type 1 lands in the
    // second place.
    EXPECT_EQ(row.value("trademodel"), "ACXXXXXXXXXXXX");
    EXPECT_EQ(row.value("ownnames"), "2");
    EXPECT_EQ(row.value("own2type"), "C");
    EXPECT_EQ(row.value("ownsurvivor"), "N");
    EXPECT_EQ(row.value("liennames"), "N");
    EXPECT_EQ(row.value("vehodomstatus"), "A");
    // The Y is dropped with the previous title X1, but kept in the next test, where the previous
    // title is NC.
    EXPECT_EQ(row.value("outofstatetitle"), "");
    EXPECT_EQ(row.value("ownchg1"), "A"); // owner type C without OwnSupp1
}

TEST(KvdAdpRules, OwnersLienholdersAndTitle) {
    KvdAdpPlugin plugin;
    auto row = fixUp(plugin, {{"Own1LastName", "SMITH"},
                              {"Own2FirstName", "ANN"},
                              {"Own2LastName", "SMITH"},
                              {"Lien1LastName", "BANK"},
                              {"Lien2LastName", "OTHER"},
                              {"VehOdomStatus", "E"},
                              {"VehPrevTitleNum", "NC"},
                              {"OutOfStateTitle", "Y"},
                              {"Own1Type", "I"},
                              {"OwnChg1", "Z"}});
    EXPECT_EQ(row.value("own2type"), "I");
    EXPECT_EQ(row.value("liennames"), "2");
    EXPECT_EQ(row.value("vehodomstatus"), "E");
    EXPECT_EQ(row.value("outofstatetitle"), "Y");
    EXPECT_EQ(row.value("ownchg1"), ""); // cleared
    EXPECT_EQ(row.value("trademodel"), "XXXXXXXXXXXXXX");

    // Without a second last name there is one owner, and a type given for the second is taken away
    // again. Two last names count as 2, and an empty row gets no count at all.
    row = fixUp(plugin, {{"Own1LastName", "SMITH"}, {"Lien1LastName", "BANK"}, {"Own2Type", "I"}});
    EXPECT_EQ(row.value("ownnames"), "1");
    EXPECT_EQ(row.value("own2type"), "");
    EXPECT_EQ(row.value("liennames"), "1");
    row = fixUp(plugin, {});
    EXPECT_EQ(row.value("ownnames"), "");
}

TEST(KvdAdpRules, MessageFieldsMakeALease) {
    KvdAdpPlugin plugin;
    // Msg1 to Msg5 bring the leasing company's name, street, city, state and ZIP. The company
    // becomes the one owner, of type L, and the two people who were the owners move to the lease
    // columns.
    const auto row = fixUp(plugin, {{"Own1FirstName", "JOHN"},
                                    {"Own1MiddleName", "Q"},
                                    {"Own1LastName", "SMITH"},
                                    {"Own1ID", "S123"},
                                    {"OwnSupp1", "SUPP"},
                                    {"OwnAddress1", "1 ELM ST"},
                                    {"OwnCity", "TOWSON"},
                                    {"OwnState", "MD"},
                                    {"OwnZIP", "21204"},
                                    {"OwnCounty", "BALTIMORE"},
                                    {"Own2FirstName", "ANN"},
                                    {"Own2MiddleName", "19800101"},
                                    {"Own2LastName", "SMITH"},
                                    {"OwnA2MiddleName", "B"},
                                    {"OwnSupp2", "S2"},
                                    {"Msg1", "LEASE CO"},
                                    {"Msg2", "9 BANK RD"},
                                    {"Msg3", "DOVER"},
                                    {"Msg4", "DE"},
                                    {"Msg5", "19901"},
                                    {"Msg7", ""}});
    EXPECT_EQ(row.value("own1type"), "L");
    EXPECT_EQ(row.value("leasenames"), "2");
    EXPECT_EQ(row.value("leasename"), "JOHN Q SMITH");
    EXPECT_EQ(row.value("leaseaddress"), "1 ELM ST");
    EXPECT_EQ(row.value("leasecity"), "TOWSON");
    EXPECT_EQ(row.value("leasestate"), "MD");
    EXPECT_EQ(row.value("leasezip"), "21204");
    // The first owner's ID goes to two places, own2id here and leasesupp2 below, while the former
    // OwnSupp1 becomes lease1id.
    EXPECT_EQ(row.value("own2id"), "S123");
    EXPECT_EQ(row.value("lease1id"), "SUPP");
    EXPECT_EQ(row.value("lease2nametype"), "I");
    EXPECT_EQ(row.value("lease2firstname"), "ANN");
    // The second owner's middle name column carries a birth date, which goes to lease2dob; the
    // real middle name is taken from OwnA2MiddleName.
    EXPECT_EQ(row.value("lease2middlename"), "B");
    EXPECT_EQ(row.value("lease2name"), "SMITH");
    EXPECT_EQ(row.value("leasesupp2"), "S123");
    EXPECT_EQ(row.value("lease2dob"), "19800101");
    EXPECT_EQ(row.value("lease2id"), "S2");
    EXPECT_EQ(row.value("ownnames"), "1");
    EXPECT_EQ(row.value("own1lastname"), "LEASE CO");
    EXPECT_EQ(row.value("ownaddress1"), "9 BANK RD");
    EXPECT_EQ(row.value("owncity"), "DOVER");
    EXPECT_EQ(row.value("ownstate"), "DE");
    EXPECT_EQ(row.value("ownzip"), "19901");
    EXPECT_EQ(row.value("ownsupp1"), "");
    EXPECT_EQ(row.value("ownsurvivor"), "");
    // An absent column also reads as empty through value(), so contains() is needed to show that
    // these are gone from the row.
    for (const char* cleared : {"own1firstname", "own1middlename", "owncounty", "own2firstname", "own2lastname",
                                "owna2middlename", "ownsupp2", "msg1", "msg2", "msg5", "msg7"})
        EXPECT_FALSE(row.contains(cleared)) << cleared;
    EXPECT_EQ(row.value("ownchg1"), "A");
}

TEST(KvdAdpRules, FlagsAndSuffixesBelongToTheirOwnRecord) {
    KvdAdpPlugin plugin;
    // One plug-in serves all three rows, so a flag left over from the first would show up in the
    // next.
    auto row = fixUp(plugin, {{"Own1LastName", "SMITH"}}, {{'1', "A"}, {'4', "SR"}});
    EXPECT_EQ(row.value("trademodel"), "XAXXXXXXXXXXXX");
    EXPECT_EQ(row.value("own1lastname"), "SMITH SR");
    // An empty flag column gives "X" back.
    row = fixUp(plugin, {{"Own1LastName", "JONES"}}, {{'1', ""}});
    EXPECT_EQ(row.value("trademodel"), "XXXXXXXXXXXXXX");
    // Only A and C count.
    row = fixUp(plugin, {}, {{'1', "Z"}, {'3', "c"}});
    EXPECT_EQ(row.value("trademodel"), "XXXXXXXXXXXXXX");
}

TEST(KvdAdpRules, ARecordWithoutTheFlagColumnsDoesNotInheritThem) {
    QTemporaryDir dir;
    // Columns 3 and 4 carry a flag and a suffix and name no field. The second data line ends after
    // two columns, so it brings no value that could replace C and JR; they must be forgotten
    // between the records.
    writeFile(dir.filePath("Kvd_ADP.csv"), "1,X,Control\n2,X,Own1LastName\n3,1,\n4,4,\n");
    writeFile(dir.filePath("d.txt"), "A1,SMITH,C,JR\nA2,JONES\n");
    MemoryImportTable table(stagingColumns());
    TQelImport importer;
    KvdAdpPlugin plugin;
    plugin.Run(importer, table, dir.filePath("d.txt"), dir.filePath("Kvd_ADP.csv"));
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.at(0, "TradeModel"), "XCXXXXXXXXXXXX");
    EXPECT_EQ(table.at(0, "Own1LastName"), "SMITH JR");
    EXPECT_EQ(table.at(1, "TradeModel"), "XXXXXXXXXXXXXX");
    EXPECT_EQ(table.at(1, "Own1LastName"), "JONES");
}

// ---- pre-conversion ------------------------------------------------------------

TEST(KvdAdpRules, HeaderAndDealDataFileBecomesPlainLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath("deals.txt");
    // Cut at the quote marks, the first line gives HEADER:, DEALER, a comma and STORE 1. That
    // fourth token goes before the deal lines that follow, until the next header replaces it.
    // Other lines are dropped, and lines that ended in a bare line feed come out with a carriage
    // return too.
    writeFile(path, "HEADER:\"DEALER\",\"STORE 1\",\"X\"\r\n"
                    "DEAL DATA:A1,VIN1\r\n"
                    "some other line\r\n"
                    "DEAL DATA:A2,VIN2\n"
                    "HEADER:\"DEALER\",\"STORE 2\"\r\n"
                    "DEAL DATA:A3,VIN3\r\n");
    KvdAdpPlugin::PrepareDealFile(path);
    EXPECT_EQ(readFile(path), "STORE 1,A1,VIN1\r\nSTORE 1,A2,VIN2\r\nSTORE 2,A3,VIN3\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"deals.txt"})); // no temporary file left
    // Converted once, the file is plain and stays as it is.
    KvdAdpPlugin::PrepareDealFile(path);
    EXPECT_EQ(readFile(path), "STORE 1,A1,VIN1\r\nSTORE 1,A2,VIN2\r\nSTORE 2,A3,VIN3\r\n");

    // Deal lines above the first header line get no prefix; the header layout
    // is recognised by the first line only.
    writeFile(path, "HEADER:\"a\"\nDEAL DATA:B1\n");
    KvdAdpPlugin::ConvertDealFile(path);
    EXPECT_EQ(readFile(path), ",B1\r\n"); // a header without a fourth token gives an empty prefix
    // ConvertDealFile is called directly because this file does not begin with a header. C1 comes
    // out without a comma, unlike B1 above, whose header was seen but gave an empty prefix.
    writeFile(path, "DEAL DATA:C1\nHEADER:\"a\",\"H\"\nDEAL DATA:C2\n");
    KvdAdpPlugin::ConvertDealFile(path);
    EXPECT_EQ(readFile(path), "C1\r\nH,C2\r\n");
}

TEST(KvdAdpRules, UnreadableDealFileFailsPreparation) {
    QTemporaryDir dir;
    EXPECT_ANY_THROW(KvdAdpPlugin::PrepareDealFile(dir.filePath("missing.txt")));
    // A folder exists but cannot be read as a file, so finding the path is not enough.
    EXPECT_ANY_THROW(KvdAdpPlugin::PrepareDealFile(dir.path())); // a folder
}

TEST(KvdAdpRules, ProfileLineSetsTheOptions) {
    QTemporaryDir dir;
    MemoryImportTable table(stagingColumns());
    struct Case {
        QByteArray firstLine;
        // The second word sets encryption and the third quoting, in either case of letters. A bare
        // PROFILE turns quoting off, whereas a first line that is no profile, or an empty file,
        // leaves it on.
        bool encrypted, quoted, line1;
    } cases[] = {
        {"profile,encrypted,double\n", true, true, true},
        {"PROFILE,PLAIN,SINGLE\n", false, false, true},
        {"PROFILE\n", false, false, true},
        {"1,A,Control\n", false, true, false},
        {"", false, true, false},
    };
    for (const Case& c : cases) {
        writeFile(dir.filePath("Kvd_ADP.csv"), c.firstLine);
        TQelImport importer;
        KvdAdpPlugin plugin;
        // The data file d.txt is never written here: setting the options does not need it. A new
        // importer for each case keeps the options of the last one out.
        plugin.ConfigureImport(importer, table, dir.filePath("d.txt"), dir.filePath("Kvd_ADP.csv"));
        EXPECT_EQ(importer.Encrypted, c.encrypted) << c.firstLine.constData();
        EXPECT_EQ(importer.FieldsQuoted, c.quoted) << c.firstLine.constData();
        EXPECT_EQ(importer.Line1FieldNames, c.line1) << c.firstLine.constData();
        EXPECT_EQ(importer.FieldDelimiter, ',');
        EXPECT_EQ(importer.Table, &table);
    }
    TQelImport importer;
    KvdAdpPlugin plugin;
    // An empty definition path must throw, unlike an empty definition file, which gives the
    // defaults above.
    EXPECT_ANY_THROW(plugin.ConfigureImport(importer, table, dir.filePath("d.txt"), QString()));
}

} // namespace
