/*
 * Drives KvdLsdPlugin's rules directly on a MemoryImportTable, without loading the built plug-in.
 * Single values are checked first, through the date conversion and FieldValueHook. Whole records
 * then go through fixUp, which fills one record, lets BeforePostHook rewrite it and returns the
 * row as posted. The last tests write a definition file into a temporary folder and check what its
 * first line does to the importer, or that the import is refused. Each test builds its own table
 * and plug-in, so the tests can run in any order.
 */
#include "MemoryImportTable.h"
#include "StagingColumns.h"
#include "plugins/KvdLsdPlugin.h"
#include "plugins/TQelImport.h"
#include "tests/common/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

TEST(KvdLsdRules, Dates) {
    // Two-digit years use a window around the year passed in, so the results do not depend on the
    // clock: with 2024, year 33 becomes 2033 but 34 becomes 1934. Text that is no valid date comes
    // back unchanged, except that six digits still get slashes: 123456 has no month 12 with day
    // 34, so it becomes 12/34/56.
    const std::pair<QString, QString> cases[] = {
        {"070421", "20210704"},    {"07/04/21", "20210704"}, {"07042021", "20210704"},
        {"7/4/2021", "20210704"},  {"13/45/99", "13/45/99"}, {"02/30/2020", "02/30/2020"},
        {"123456", "12/34/56"},    {"2021-07-04", "2021-07-04"}, {"0704", "0704"},
        {"", ""},                  {"07/04/34", "19340704"}, {"07/04/33", "20330704"},
        {"12/31/99", "19991231"},  {"1/1/00", "20000101"},   {"7/4/x", "7/4/x"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(KvdLsdPlugin::NormalizeLsdDate(in, 2024), out) << in.toStdString();
    // The window moves with the year.
    EXPECT_EQ(KvdLsdPlugin::NormalizeLsdDate("07/04/35", 2026), "20350704");
    EXPECT_EQ(KvdLsdPlugin::NormalizeLsdDate("07/04/36", 2026), "19360704");
}

TEST(KvdLsdRules, ValuesByDataType) {
    MemoryImportTable table(stagingColumns());
    KvdLsdPlugin plugin;
    table.append();
    // The hook changes its value argument in place, so each call works on a copy and returns what
    // the hook left. The field is "Cost" throughout; only the type letter selects the rule.
    auto hook = [&](QChar type, const QString& in) {
        QString value = in, field = "Cost";
        plugin.FieldValueHook(table, value, field, type);
        return value;
    };
    // Type A drops leading zeros only: 0A0 keeps its last zero, and a value of nothing but zeros
    // becomes empty.
    EXPECT_EQ(hook('A', "000050"), "50");
    EXPECT_EQ(hook('A', "0000"), "");
    EXPECT_EQ(hook('A', "0A0"), "A0");
    // The expected date is computed with the current year, as a fixed one would stop matching once
    // the window had moved far enough.
    EXPECT_EQ(hook('D', "070421"), KvdLsdPlugin::NormalizeLsdDate("070421", KvdLsdPlugin::CurrentYear()));
    // Type letters are case-sensitive: a small a leaves the zeros that a capital A removes.
    EXPECT_EQ(hook('a', "000050"), "000050");
    table.setFieldText("Own1LastName", "SMITH");
    // Type x also appends the value to Own1LastName after a blank, whatever field it was given.
    // SMITH and JR make SMITH JR, and the empty value that follows must not add another blank.
    EXPECT_EQ(hook('x', "JR"), "JR");
    EXPECT_EQ(hook('x', ""), "");
    EXPECT_EQ(table.fieldText("Own1LastName"), "SMITH JR");
}

// Returns the posted row with lower-case field names. A field that is empty when posted is missing
// from the row, so the tests use contains() to show that a field was cleared or never filled.
QHash<QString, QString> fixUp(const QHash<QString, QString>& row) {
    MemoryImportTable table(stagingColumns());
    table.append();
    for (auto it = row.begin(); it != row.end(); ++it)
        table.setFieldText(it.key(), it.value());
    KvdLsdPlugin plugin;
    // Starts as true so that the check below proves the hook itself sets it to false.
    bool cancel = true;
    plugin.BeforePostHook(table, cancel);
    EXPECT_FALSE(cancel);
    table.post();
    return table.rows.first();
}

TEST(KvdLsdRules, OwnersAndTypes) {
    auto row = fixUp({{"Own1FirstName", "JOHN"},
                      {"Own1MiddleName", "Q"},
                      {"Own1LastName", "SMITH"},
                      {"Own2LastName", "ACME"},
                      {"Own2MiddleName", "X"},
                      {"VehOdom", "12345"},
                      {"TradeMake", "FORD"},
                      {"OwnChg1", "Z"}});
    EXPECT_EQ(row.value("msgind"), "D");
    EXPECT_EQ(row.value("ownnames"), "2");
    EXPECT_EQ(row.value("own1type"), "I");
    // A name without a first name counts as a company, even when a middle name is present, as with
    // ACME and X here.
    EXPECT_EQ(row.value("own2type"), "C");
    // The middle name is joined to the first name and its own field is then emptied.
    EXPECT_EQ(row.value("own1firstname"), "JOHN Q");
    EXPECT_FALSE(row.contains("own1middlename"));
    // The joining blank is added even when there is no first name, so the value starts with it.
    EXPECT_EQ(row.value("own2firstname"), " X");
    EXPECT_EQ(row.value("platetagcode"), "T");
    EXPECT_EQ(row.value("vehodomstatus"), "A");
    // A missing field reads as a null string, which Qt treats as equal to "", so this holds for a
    // record without lienholders.
    EXPECT_EQ(row.value("liennames"), "");
    EXPECT_EQ(row.value("ownchg1"), "Z"); // left as imported for an individual

    row = fixUp({{"Own1LastName", "ACME"}, {"Own2FirstName", "ANN"}, {"Own2LastName", "LEE"},
                 {"Lien1LastName", "BANK"}, {"VehOdomStatus", "E"}, {"VehOdom", "5"}});
    EXPECT_EQ(row.value("own1type"), "C");
    EXPECT_EQ(row.value("own2type"), "I");
    EXPECT_EQ(row.value("liennames"), "1");
    // A status that came with the record is kept; only an odometer value without a status gets A,
    // as in the first record.
    EXPECT_EQ(row.value("vehodomstatus"), "E");
    // An empty OwnChg1 becomes A for a company owner, while the next record shows that a value
    // already there stays.
    EXPECT_EQ(row.value("ownchg1"), "A");
    EXPECT_FALSE(row.contains("platetagcode"));

    row = fixUp({{"Own1LastName", "ACME"}, {"OwnSupp1", "S"}, {"Lien2LastName", "B2"}, {"OwnChg1", "Q"}});
    EXPECT_EQ(row.value("ownnames"), "1");
    // Only the second lienholder is filled, yet the result is 2: the number follows the last slot
    // in use, not how many are filled.
    EXPECT_EQ(row.value("liennames"), "2");
    EXPECT_EQ(row.value("ownchg1"), "Q");
    EXPECT_FALSE(row.contains("vehodomstatus"));
}

TEST(KvdLsdRules, LeaseTurnsTheLienholderIntoTheOwner) {
    const auto row = fixUp({{"Own1Type", "L"},
                            {"Own1FirstName", "JOHN"},
                            {"Own1MiddleName", "Q"},
                            {"Own1LastName", "SMITH"},
                            {"Own1ID", "S123"},
                            {"OwnSupp1", "SUP"},
                            {"OwnAddress1", "1 ELM ST"},
                            {"OwnCity", "TOWSON"},
                            {"OwnState", "MD"},
                            {"OwnZIP", "21204"},
                            {"OwnCounty", "BALTIMORE"},
                            {"Own2FirstName", "ANN"},
                            {"Own2LastName", "SMITH"},
                            {"Lien1LastName", " ABC BANK (LESSOR) "},
                            {"Lien1Address", "9 BANK RD"},
                            {"Lien1City", "DOVER"},
                            {"Lien1State", "DE"},
                            {"Lien1ZIP", "19901"}});
    EXPECT_EQ(row.value("own1type"), "L");
    EXPECT_EQ(row.value("ownnames"), "1"); // a lease has one owner
    EXPECT_EQ(row.value("leasename"), "JOHN Q SMITH");
    EXPECT_EQ(row.value("leaseaddress"), "1 ELM ST");
    EXPECT_EQ(row.value("leasecity"), "TOWSON");
    EXPECT_EQ(row.value("leasestate"), "MD");
    EXPECT_EQ(row.value("leasezip"), "21204");
    // The text from the parenthesis on is cut and the leading blank removed, but the blank before
    // the parenthesis stays.
    EXPECT_EQ(row.value("own1lastname"), "ABC BANK ");
    EXPECT_EQ(row.value("ownaddress1"), "9 BANK RD");
    EXPECT_EQ(row.value("owncity"), "DOVER");
    EXPECT_EQ(row.value("ownstate"), "DE");
    EXPECT_EQ(row.value("ownzip"), "19901");
    EXPECT_EQ(row.value("liennames"), "1"); // counted before the rewrite
    // The customer's ID and date of birth are the lessee's; the co-owner is
    // the second lessee.
    EXPECT_EQ(row.value("lease1id"), "SUP");
    // Own1ID moves to own2id and OwnSupp1 to lease1id, so S123 and SUP end up in fields of
    // different groups.
    EXPECT_EQ(row.value("own2id"), "S123");
    EXPECT_EQ(row.value("leasenames"), "2");
    EXPECT_EQ(row.value("lease2nametype"), "I");
    EXPECT_EQ(row.value("lease2firstname"), "ANN");
    EXPECT_EQ(row.value("lease2name"), "SMITH");
    // The lienholder's address has replaced the owner's, so whatever it does not overwrite, such
    // as the county, must be emptied or it would describe the wrong party.
    for (const char* cleared : {"own1firstname", "own1middlename", "owncounty", "own1id", "ownsupp1",
                                "own2firstname", "own2lastname", "lien1lastname", "lien1address", "lien1zip"})
        EXPECT_FALSE(row.contains(cleared)) << cleared;
    EXPECT_EQ(row.value("ownchg1"), "A");
}

// A co-owner's customer ID and date of birth (a dealer's definition can give
// them) go with the second lessee; a company co-owner has no first name.
TEST(KvdLsdRules, ALeasesCoOwnerIsItsSecondLessee) {
    auto row = fixUp({{"Own1Type", "L"},
                      {"Own1FirstName", "JOHN"},
                      {"Own1LastName", "SMITH"},
                      {"Own1ID", "19700102"},
                      {"Own2FirstName", "ANN"},
                      {"Own2MiddleName", "B"},
                      {"Own2LastName", "SMITH"},
                      {"Own2ID", "19720304"},
                      {"OwnSupp2", "S2"},
                      {"Lien1LastName", "ABC BANK"}});
    EXPECT_EQ(row.value("lease2firstname"), "ANN B");
    EXPECT_EQ(row.value("lease2name"), "SMITH");
    EXPECT_EQ(row.value("lease2dob"), "19720304");
    EXPECT_EQ(row.value("lease2id"), "S2");
    // Own2ID is both a source and a target. Its 19720304 has to reach lease2dob before Own1ID's
    // 19700102 is written over it, which is also why own2id is not among the cleared fields below.
    EXPECT_EQ(row.value("own2id"), "19700102");
    for (const char* cleared : {"own2firstname", "own2middlename", "own2lastname", "ownsupp2"})
        EXPECT_FALSE(row.contains(cleared)) << cleared;

    row = fixUp({{"Own1Type", "L"}, {"Own1LastName", "SMITH"}, {"Own2LastName", "SMITH FARMS"}});
    EXPECT_EQ(row.value("lease2nametype"), "C");
    EXPECT_EQ(row.value("lease2name"), "SMITH FARMS");
    EXPECT_EQ(row.value("leasenames"), "2");
    // Without a co-owner, one lessee and nothing of a second.
    row = fixUp({{"Own1Type", "L"}, {"Own1LastName", "SMITH"}});
    EXPECT_EQ(row.value("leasenames"), "1");
    for (const char* none : {"lease2nametype", "lease2firstname", "lease2name", "lease2dob", "lease2id"})
        EXPECT_FALSE(row.contains(none)) << none;
}

TEST(KvdLsdRules, LeaseNameWithoutFirstNamesAndLessorWithLeadingParenthesis) {
    const auto row = fixUp({{"Own1Type", "L"}, {"Own1LastName", "ACME"}, {"Lien1LastName", "(LESSOR) BANK"}});
    EXPECT_EQ(row.value("leasename"), "ACME");
    // A parenthesis at the very start does not cut the name, since nothing would be left of it.
    EXPECT_EQ(row.value("own1lastname"), "(LESSOR) BANK");
}

// ---- PROFILE line ------------------------------------------------------------

TEST(KvdLsdRules, ProfileLineSetsOptionsAndDelimiters) {
    QTemporaryDir dir;
    MemoryImportTable table(stagingColumns());
    // The fourth and fifth tokens give the delimiters. Their first character is skipped, whatever
    // it is: ~; gives a semicolon. For the record delimiter the rest is a decimal character code,
    // so x13 gives a carriage return. A first line without PROFILE leaves comma, newline and
    // quoted fields in force.
    struct Case {
        QByteArray firstLine;
        bool encrypted, quoted;
        char field, record;
    } cases[] = {
        {"PROFILE,ENCRYPTED,DOUBLE,x|,x13\n", true, true, '|', '\r'},
        {"profile,no,Control,~;,x9\n", false, false, ';', '\t'},
        {"Profile,,,x^,xab\n", false, false, '^', '\0'}, // not a number: code 0
        {"1,A,Control\n", false, true, ',', '\n'},
    };
    for (const Case& c : cases) {
        writeFile(dir.filePath("Kvd_LSD.csv"), c.firstLine);
        TQelImport importer;
        KvdLsdPlugin plugin;
        plugin.ConfigureImport(importer, table, dir.filePath("d.txt"), dir.filePath("Kvd_LSD.csv"));
        EXPECT_EQ(importer.Encrypted, c.encrypted) << c.firstLine.constData();
        EXPECT_EQ(importer.FieldsQuoted, c.quoted) << c.firstLine.constData();
        EXPECT_EQ(importer.FieldDelimiter, c.field) << c.firstLine.constData();
        EXPECT_EQ(importer.RecordDelimiter, c.record) << c.firstLine.constData();
        EXPECT_FALSE(importer.Line1FieldNames);
    }
}

TEST(KvdLsdRules, ProfileWithoutDelimitersIsRefused) {
    QTemporaryDir dir;
    MemoryImportTable table(stagingColumns());
    // Each line lacks something after the skipped first character: the field delimiter, the record
    // delimiter, or both tokens altogether.
    for (const QByteArray line : {"PROFILE,ENCRYPTED,DOUBLE,|,x13\n", "PROFILE,ENCRYPTED,DOUBLE,x|,1\n",
                                  "PROFILE,ENCRYPTED,DOUBLE\n"}) {
        writeFile(dir.filePath("Kvd_LSD.csv"), line);
        TQelImport importer;
        KvdLsdPlugin plugin;
        EXPECT_ANY_THROW(plugin.Run(importer, table, dir.filePath("d.txt"), dir.filePath("Kvd_LSD.csv")))
            << line.constData();
    }
    // The three runs share one folder, so their messages add up in the same log.
    EXPECT_TRUE(table.rows.isEmpty());
    EXPECT_EQ(QString::fromUtf8(readFile(dir.filePath("ImpError.log"))).count("Invalid delimiters in definition file: "),
              3);
}

} // namespace
