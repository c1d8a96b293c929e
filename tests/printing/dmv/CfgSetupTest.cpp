/*
 * Covers the state form configuration: reading DealTypes.csv, Forms.csv and Configs.csv, bringing
 * the last in line with the other two, saving it, and finding the default printer and bin. A
 * TCfgSetup is built first, and Load() then asks for the printers and reads the lists. In
 * CfgFixture, make() does both steps in one go, so lists() and other preparations on disk have to
 * come before it. A table of cases drives the load and upgrade rules through one parameterised
 * test.
 */
#include "tests/common/FakePrinterCatalogue.h"
#include "printing/printers/PrinterCatalogue.h"
#include "printing/dmv/CfgPrinters.h"
#include "printing/dmv/TCfgSetup.h"
#include "printing/printers/ReportError.h"

#include "platform/UiServices.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

// A program folder with "DMVForms.ini" and the configuration folder, and a
// data root, both temporary; printers P (bins B, C) and Q (bin Q1).
struct CfgFixture : ::testing::Test {
    CfgFixture() {
        printers->addPrinter("P", {{"B", 1}, {"C", 2}});
        printers->addPrinter("Q", {{"Q1", 256}});
        printers->setDefaultPrinter("P");
        writeFile(program() + "DMVForms.ini", "[Configuration]\r\nDMVDebug=0\r\nDealKey=PlateTagCode\r\n");
        QDir().mkpath(configs());
    }
    QString program() const { return programDir.path() + "/"; }
    QString root() const { return dataDir.path() + "/"; }
    QString configs() const { return program() + "DMVForms/Configs/"; }
    void lists(const QByteArray& dealTypes, const QByteArray& forms) {
        writeFile(configs() + "DealTypes.csv", dealTypes);
        writeFile(configs() + "Forms.csv", forms);
    }
    // The configuration as its first use finds it.
    std::unique_ptr<TCfgSetup> make() {
        auto setup = std::make_unique<TCfgSetup>("PLOVAN", root(), program());
        setup->Load();
        return setup;
    }

    QTemporaryDir programDir;
    QTemporaryDir dataDir;
    ScopedFakePrinters printers;
    plat::ScopedScriptedUi ui;
};

const QByteArray kTwoDeals = "Code,Description\r\nN,New\r\nT,Transfer\r\n";
const QByteArray kTwoForms = "FormName,Title\r\nVR-005,Title Application\r\nVR-009,Temporary Registration\r\n";

// One row of the load table: the input files, the check on the loaded set, and whether loading
// must write Configs.csv. The check is a function because the cases look at different parts of the
// set.
struct LoadCase {
    const char* name;
    QByteArray dealTypes;
    QByteArray forms;
    std::optional<QByteArray> configs; // nullopt: no "Configs.csv"
    std::function<void(TCfgSetup&)> check;
    bool rewritten; // "Configs.csv" written at start-up
};

// The values a choice gets when none is stored for its form: not printed, direct, one copy, on the
// default printer P and its first bin B.
void expectNewChoice(const TChoiceItem& c, int index, const QString& form) {
    EXPECT_EQ(c.Index, index);
    EXPECT_FALSE(c.Print);
    EXPECT_EQ(c.FormName, form);
    EXPECT_EQ(c.PrinterName, "P");
    EXPECT_EQ(c.PaperBin, "B");
    EXPECT_EQ(c.Copies, 1);
    EXPECT_TRUE(c.Direct);
}

// Configs.csv starts with the number of deal types; each one follows as a code and description
// line, its number of choices and one line per choice. A choice line holds index, print, title,
// form, printer, bin, copies and direct, so 0,1,Title Application,VR-005,Q,Q1,2,0 is choice 0,
// printed as 2 copies from bin Q1 of Q, not direct.
const LoadCase kLoadCases[] = {
    {"AFormMore", kTwoDeals, kTwoForms + "VR-018,Inspection\r\n",
     QByteArray("2\r\nN,New\r\n2\r\n0,1,Title Application,VR-005,Q,Q1,2,0\r\n1,0,Temporary Registration,VR-009,P,B,1,1\r\n"
                "T,Transfer\r\n2\r\n0,0,Title Application,VR-005,P,C,1,1\r\n1,1,Temporary Registration,VR-009,P,B,3,1\r\n"),
     [](TCfgSetup& s) {
         ASSERT_EQ(s.ConfigSet->Count(), 2);
         for (int c = 0; c < 2; ++c) {
             ASSERT_EQ(s.ConfigSet->Items(c).Choices.Count(), 3);
             expectNewChoice(s.ConfigSet->Items(c).Choices.Items(2), 2, "VR-018");
         }
         EXPECT_EQ(s.ConfigSet->Items(0).Choices.Items(0).PrinterName, "Q"); // earlier choices kept
         EXPECT_EQ(s.ConfigSet->Items(1).Choices.Items(1).Copies, 3);
     },
     true},
    {"ADealTypeMore", kTwoDeals + "R,Renewal\r\n", kTwoForms,
     QByteArray("2\r\nN,New\r\n2\r\n0,0,Title Application,VR-005,P,B,1,1\r\n1,0,Temporary Registration,VR-009,P,B,1,1\r\n"
                "T,Transfer\r\n2\r\n0,0,Title Application,VR-005,P,B,1,1\r\n1,0,Temporary Registration,VR-009,P,B,1,1\r\n"),
     [](TCfgSetup& s) {
         ASSERT_EQ(s.ConfigSet->Count(), 3);
         EXPECT_EQ(s.ConfigSet->Items(2).DealType.Code, "R");
         EXPECT_EQ(s.ConfigSet->Items(2).DealType.Description, "Renewal");
         ASSERT_EQ(s.ConfigSet->Items(2).Choices.Count(), 2);
         expectNewChoice(s.ConfigSet->Items(2).Choices.Items(1), 1, "VR-009");
     },
     true},
    {"MissingConfigs", kTwoDeals, kTwoForms, std::nullopt,
     [](TCfgSetup& s) {
         ASSERT_EQ(s.ConfigSet->Count(), 2);
         EXPECT_EQ(s.ConfigSet->Items(1).DealType.Code, "T");
         ASSERT_EQ(s.ConfigSet->Items(1).Choices.Count(), 2);
         expectNewChoice(s.ConfigSet->Items(1).Choices.Items(0), 0, "VR-005");
     },
     true},
    {"EmptyConfigs", kTwoDeals, kTwoForms, QByteArray(),
     [](TCfgSetup& s) {
         ASSERT_EQ(s.ConfigSet->Count(), 2);
         ASSERT_EQ(s.ConfigSet->Items(0).Choices.Count(), 2);
     },
     true},
    {"UnevenCountsAndExtraChoices", kTwoDeals, kTwoForms,
     QByteArray("2\r\nN,New\r\n1\r\n0,1,Title Application,VR-005,P,B,1,1\r\n"
                "T,Transfer\r\n3\r\n0,0,Title Application,VR-005,P,B,1,1\r\n1,0,Temporary Registration,VR-009,P,B,1,1\r\n"
                "2,1,Gone,VR-999,P,B,1,1\r\n"),
     [](TCfgSetup& s) {
         // The deal types are completed one by one: New has 1 choice and gets the second form,
         // while Transfer has 3 and keeps the extra one although VR-999 is not in the form list.
         ASSERT_EQ(s.ConfigSet->Items(0).Choices.Count(), 2);
         expectNewChoice(s.ConfigSet->Items(0).Choices.Items(1), 1, "VR-009");
         ASSERT_EQ(s.ConfigSet->Items(1).Choices.Count(), 3); // kept, not shown
         EXPECT_EQ(s.ConfigSet->Items(1).Choices.Items(2).FormName, "VR-999");
     },
     true},
    {"BadIndexAndCopies", "Code,Description\r\nN,New\r\n", "FormName,Title\r\nA,A\r\nB,B\r\nC,C\r\nD,D\r\n",
     QByteArray("1\r\nN,New\r\n4\r\n7,1,A,A,P,B,x,1\r\nnone,1,B,B,P,B,25,1\r\n2,1,C,C,P,B,0,1\r\n"
                "3,1,Title,D,,,2,0\r\n"),
     [](TCfgSetup& s) {
         const TChoiceList& c = s.ConfigSet->Items(0).Choices;
         ASSERT_EQ(c.Count(), 4);
         // The position decides the index: 7 at position 0 becomes 0, and none at position 1
         // becomes 1. Copies are brought into 1 to 10, so x and 0 give 1 and 25 gives 10. These
         // corrections stay in memory, since the case expects the file unchanged.
         EXPECT_EQ(c.Items(0).Index, 0);
         EXPECT_EQ(c.Items(0).Copies, 1);
         EXPECT_EQ(c.Items(1).Index, 1);
         EXPECT_EQ(c.Items(1).Copies, 10);
         EXPECT_EQ(c.Items(2).Copies, 1);
         // Empty printer and bin fields take the default printer and bin.
         const TChoiceItem& d = c.Items(3);
         EXPECT_EQ(d.Index, 3);
         EXPECT_TRUE(d.Print);
         EXPECT_EQ(d.PrinterName, "P");
         EXPECT_EQ(d.PaperBin, "B");
         EXPECT_EQ(d.Copies, 2);
         EXPECT_FALSE(d.Direct);
         const QByteArray log = readFile(s.LogDir + "DMVForms.log");
         EXPECT_TRUE(log.contains("Configs.csv(4): index \"7\" replaced by 0")) << log.constData();
         EXPECT_TRUE(log.contains("Configs.csv(5): index \"none\" replaced by 1"));
         EXPECT_TRUE(log.contains("Configs.csv(5): copies \"25\" replaced by 10"));
     },
     false},
    {"SkipRulesQuotesAndLongCode",
     "Code,Description\r\n\r\n,,\r\n// a comment\r\n\"N\",\"New\"\r\nABC,A description longer than thirty characters\r\nX\r\n",
     kTwoForms, std::nullopt,
     [](TCfgSetup& s) {
         // The empty line, the line of bare commas and the comment are skipped, which leaves 3 of
         // the 6 lines after the header. Quotes are removed, codes are cut to 2 characters (ABC to
         // AB) and descriptions to 30, and a line without a comma has an empty description.
         ASSERT_EQ(s.DealTypes->Count(), 3);
         EXPECT_EQ(s.DealTypes->Columns, QStringList({"Code", "Description"}));
         EXPECT_EQ(s.DealTypes->Items(0).Code, "N");
         EXPECT_EQ(s.DealTypes->Items(0).Description, "New");
         EXPECT_EQ(s.DealTypes->Items(1).Code, "AB");
         EXPECT_EQ(s.DealTypes->Items(1).Description, "A description longer than thir");
         EXPECT_EQ(s.DealTypes->Items(2).Code, "X");
         EXPECT_EQ(s.DealTypes->Items(2).Description, "");
         EXPECT_EQ(s.ConfigSet->Count(), 3);
     },
     true},
};

// GoogleTest finds this function by its argument type and prints the case name in messages instead
// of the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class CfgLoadTest : public CfgFixture, public ::testing::WithParamInterface<LoadCase> {};

} // namespace

TEST_P(CfgLoadTest, LoadsAndUpgrades) {
    const LoadCase& c = GetParam();
    lists(c.dealTypes, c.forms);
    // A case without configs leaves Configs.csv absent instead of writing an empty one, which is a
    // case of its own.
    if (c.configs)
        writeFile(configs() + "Configs.csv", *c.configs);
    auto setup = make();
    c.check(*setup);
    const QByteArray after = readFile(configs() + "Configs.csv");
    if (c.rewritten) {
        // New choices are written without printer and bin (they take the
        // defaults when read); what was written reads back as the set.
        ASSERT_FALSE(after.isEmpty());
        // For a case with no stored file the optional is empty, which differs from any content;
        // for the others this proves that the text on disk did change.
        EXPECT_NE(std::optional<QByteArray>(after), c.configs);
        TConfigSet again;
        again.LoadFromFile(setup->ConfigsPath, "P", "B");
        EXPECT_EQ(std::string(again.ToBytes().constData()), std::string(setup->ConfigSet->ToBytes().constData()));
    } else {
        // configs is dereferenced here, so a case with rewritten set to false must supply one.
        EXPECT_EQ(std::string(after.constData()), std::string(c.configs->constData()));
    }
    EXPECT_TRUE(ui->shown().isEmpty());
}

// The case name becomes part of the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CfgLoadTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CfgFixture, SaveWritesTheHandWrittenFileByteForByte) {
    // The third deal type, a code without comma or description, must be written back as X and not
    // as X with a trailing comma.
    lists(kTwoDeals + "X\r\n", kTwoForms);
    const QByteArray file = "3\r\n"
                            "N,New\r\n2\r\n"
                            "0,1,Title Application,VR-005,Q,Q1,2,0\r\n"
                            "1,0,Temporary Registration,VR-009,P,B,1,1\r\n"
                            "T,Transfer\r\n2\r\n"
                            "0,0,Title Application,VR-005,Laser  2nd floor,B,1,1\r\n"
                            "1,1,Temporary Registration,VR-009,P,C,10,1\r\n"
                            "X\r\n2\r\n"
                            "0,0,Title Application,VR-005,P,B,1,1\r\n"
                            "1,0,Temporary Registration,VR-009,P,B,1,1\r\n";
    writeFile(configs() + "Configs.csv", file);
    auto setup = make();
    EXPECT_EQ(setup->ConfigSet->Items(2).DealType.Description, "");
    EXPECT_EQ(setup->ConfigSet->ToBytes(), file);

    // A comma or quote in a name becomes a blank on save.
    setup->ConfigSet->Items(1).Choices.Items(0).PrinterName = "Laser, 2nd floor";
    setup->ConfigSet->Items(0).Choices.Items(1).Title = "Temporary \"Registration\"";
    // The comma in the printer name becomes a blank next to the one already there, which gives the
    // double blank the file has for this choice. So just the title edit changes the saved bytes.
    setup->SaveConfigs();
    QByteArray expected = file;
    // The same choice line stands under N and under X. The T at the end of the pattern ties the
    // replacement to the first, whose next line is T,Transfer.
    expected.replace("1,0,Temporary Registration,VR-009,P,B,1,1\r\nT", "1,0,Temporary  Registration ,VR-009,P,B,1,1\r\nT");
    EXPECT_EQ(readFile(setup->ConfigsPath), expected);
    setup->ReloadConfigs();
    EXPECT_EQ(setup->ConfigSet->Items(1).Choices.Items(0).PrinterName, "Laser  2nd floor");
    EXPECT_EQ(setup->ConfigSet->Items(0).Choices.Items(1).Title, "Temporary  Registration ");
}

TEST_F(CfgFixture, ReloadDropsUnsavedEdits) {
    lists(kTwoDeals, kTwoForms);
    auto setup = make();
    setup->ConfigSet->Items(0).Choices.Items(0).Print = true;
    setup->ReloadConfigs();
    EXPECT_FALSE(setup->ConfigSet->Items(0).Choices.Items(0).Print);
}

TEST_F(CfgFixture, MissingListsAreReportedAndStartUpGoesOn) {
    // No lists() call comes before this. Each missing list gives one message, deal types first,
    // and the load still ends with an empty ConfigSet rather than none.
    auto setup = make();
    ASSERT_EQ(ui->shown().size(), 2);
    EXPECT_TRUE(ui->shown()[0].text.startsWith("No such file: "));
    EXPECT_TRUE(ui->shown()[0].text.endsWith("DealTypes.csv"));
    EXPECT_TRUE(ui->shown()[1].text.endsWith("Forms.csv"));
    EXPECT_EQ(setup->ConfigSet->Count(), 0);
}

TEST_F(CfgFixture, OptionsReadTheirFilesAndSettersWriteAtOnce) {
    lists(kTwoDeals, kTwoForms);
    auto setup = make();
    EXPECT_FALSE(setup->DMVDebug());
    EXPECT_EQ(setup->DealKey(), "PlateTagCode");
    // DMVDebug and DealKey have entries in the program's ini; this option and the next two have
    // none there and read as false until they are set.
    EXPECT_FALSE(setup->PrintOnCompletion());
    EXPECT_FALSE(setup->ShowConfigOnPrint());
    EXPECT_FALSE(setup->AutoSizeFonts());
    setup->SetPrintOnCompletion(true);
    setup->SetShowConfigOnPrint(true);
    // The file is read with no save call in between, so it shows that the setters write by
    // themselves, and to the data folder rather than the program folder.
    const QByteArray ini = readFile(root() + "DMVFormsCfg.Ini");
    EXPECT_TRUE(ini.contains("[Options]"));
    EXPECT_TRUE(ini.contains("PrintOnCompletion=1"));
    EXPECT_TRUE(ini.contains("ShowConfigOnPrint=1"));
    EXPECT_TRUE(setup->PrintOnCompletion());
}

TEST_F(CfgFixture, StartUpFaultsCarryTheirExitCodes) {
    QFile::remove(program() + "DMVForms.ini");
    try {
        make();
        FAIL() << "no fault";
    } catch (const TCfgSetupFatal& e) {
        EXPECT_EQ(e.exitCode(), 1);
        EXPECT_TRUE(e.text().startsWith("Missing file: "));
        EXPECT_TRUE(e.text().endsWith("DMVForms.ini"));
    }
    // A program folder where the configuration folder cannot be made.
    QTemporaryDir other;
    writeFile(other.path() + "/DMVForms.ini", "[Configuration]\r\n");
    // A plain file with the name of the folder blocks the way to DMVForms/Configs, so creating it
    // fails even for a user with full rights.
    writeFile(other.path() + "/DMVForms", "a file, not a folder");
    try {
        TCfgSetup setup("PLOVAN", root(), other.path());
        FAIL() << "no fault";
    } catch (const TCfgSetupFatal& e) {
        EXPECT_EQ(e.exitCode(), 3);
        EXPECT_EQ(e.text(), "Unable to create report config directory");
    }
}

TEST_F(CfgFixture, ClearReportPdfsSparesSubfoldersAndLinks) {
    lists(kTwoDeals, kTwoForms);
    const QString reports = root() + "DMV/Reports/";
    QDir().mkpath(reports + "sub");
    QTemporaryDir outside;
    writeFile(reports + "a.pdf", "%PDF");
    writeFile(reports + "B.PDF", "%PDF");
    writeFile(reports + "keep.txt", "x");
    writeFile(reports + "sub/c.pdf", "%PDF");
    writeFile(outside.path() + "/target.pdf", "%PDF");
    // The folder is cleaned while make() runs, so the entries must exist before it. The match
    // ignores case, as B.PDF shows, and a link is left alone even though its name ends in .pdf.
    ASSERT_TRUE(QFile::link(outside.path() + "/target.pdf", reports + "link.pdf"));
    auto setup = make();
    EXPECT_FALSE(QFile::exists(reports + "a.pdf"));
    EXPECT_FALSE(QFile::exists(reports + "B.PDF"));
    EXPECT_TRUE(QFile::exists(reports + "keep.txt"));
    EXPECT_TRUE(QFile::exists(reports + "sub/c.pdf"));
    EXPECT_TRUE(QFile::exists(outside.path() + "/target.pdf"));
    // exists() would follow the link and answer for the target, so the link itself is tested with
    // isSymLink().
    EXPECT_TRUE(QFileInfo(reports + "link.pdf").isSymLink());
}

TEST_F(CfgFixture, DefaultPrinterAndBins) {
    lists(kTwoDeals, kTwoForms);
    printers->setDefaultPrinter("q"); // matched ignoring case
    auto setup = make();
    EXPECT_EQ(setup->DefaultPrinter, "Q");
    EXPECT_EQ(setup->DefaultBin, "Q1");
    EXPECT_TRUE(setup->PrintersLoaded);
    // The two printers and "PDF file" after them.
    ASSERT_EQ(setup->PrinterSet->Count(), 3);
    EXPECT_EQ(setup->PrinterSet->Items(2).PrinterName, "PDF file");

    // LoadPrinters() can be called again and replaces what it found: the default falls from Q to
    // the first printer, and the bin list goes from the one bin of Q to the two of P.
    printers->setDefaultPrinter("Gone"); // not installed: the first
    setup->LoadPrinters();
    EXPECT_EQ(setup->DefaultPrinter, "P");
    EXPECT_EQ(setup->DefaultBin, "B");
    EXPECT_EQ(setup->BinList->Count(), 2);
}

// The start makes the configuration without asking the printing system
// (which loads its library) or reading the lists; the first use reads both,
// once, with the default printer in the choices that name none.
TEST_F(CfgFixture, PrintersAndListsAreReadAtTheFirstUse) {
    lists(kTwoDeals, kTwoForms);
    TCfgSetup setup("PLOVAN", root(), program());
    EXPECT_EQ(printers->asked().printers, 0);
    EXPECT_EQ(printers->asked().defaultPrinter, 0);
    EXPECT_TRUE(printers->asked().bins.isEmpty());
    EXPECT_FALSE(setup.PrintersLoaded);
    EXPECT_FALSE(setup.ConfigSet);
    EXPECT_FALSE(QFile::exists(configs() + "Configs.csv"));

    setup.Load();
    EXPECT_EQ(setup.DefaultPrinter, "P");
    EXPECT_EQ(setup.DefaultBin, "B");
    ASSERT_EQ(setup.PrinterSet->Count(), 3);
    ASSERT_EQ(setup.ConfigSet->Count(), 2);
    EXPECT_EQ(setup.ConfigSet->Items(1).Choices.Items(1).PrinterName, "P");
    EXPECT_EQ(setup.ConfigSet->Items(1).Choices.Items(1).PaperBin, "B");
    EXPECT_TRUE(QFile::exists(configs() + "Configs.csv"));

    // A second Load() changes nothing: the printer count stays, and the unsaved Print edit
    // survives, which a reread of the file would have dropped.
    const int asked = printers->asked().printers;
    setup.ConfigSet->Items(0).Choices.Items(0).Print = true;
    setup.Load();
    EXPECT_EQ(printers->asked().printers, asked);
    EXPECT_TRUE(setup.ConfigSet->Items(0).Choices.Items(0).Print);
}

TEST(CfgPrinters, NoPrinterLeavesChoicesWithoutOne) {
    ScopedFakePrinters none;
    plat::ScopedScriptedUi ui;
    QTemporaryDir program, data;
    writeFile(program.path() + "/DMVForms.ini", "");
    QDir().mkpath(program.path() + "/DMVForms/Configs");
    writeFile(program.path() + "/DMVForms/Configs/DealTypes.csv", kTwoDeals);
    writeFile(program.path() + "/DMVForms/Configs/Forms.csv", kTwoForms);
    TCfgSetup setup("PLOVAN", data.path() + "/", program.path());
    setup.Load();
    // Only "PDF file" is listed, and it is never the default.
    ASSERT_EQ(setup.PrinterSet->Count(), 1);
    EXPECT_EQ(setup.PrinterSet->Items(0).PrinterName, "PDF file");
    EXPECT_EQ(setup.DefaultPrinter, "");
    EXPECT_EQ(setup.DefaultBin, "");
    EXPECT_EQ(setup.ConfigSet->Items(0).Choices.Items(0).PrinterName, "");
    EXPECT_EQ(setup.ConfigSet->Items(0).Choices.Items(0).PaperBin, "");
}

TEST(CfgPrinters, BinsAndBrokenPrinters) {
    ScopedFakePrinters printers;
    printers->addPrinter("Laser", {{"Tray 1", 1}, {"Tray 2", 15}});
    printers->addPrinter("Broken");
    printers->setBroken("Broken");
    TBinList bins;
    // Bins carry the printer's own numbers, not their positions: Tray 2 is second in the list but
    // has number 15. Names match with exact case, so tray 1 gives -1 just as an unknown name does.
    LoadBins(TPrinterDef{"Laser"}, bins);
    ASSERT_EQ(bins.Count(), 2);
    EXPECT_EQ(bins.FirstName(), "Tray 1");
    EXPECT_EQ(BinNumberOf(bins, "Tray 2"), 15);
    EXPECT_EQ(BinNumberOf(bins, "tray 1"), -1);
    EXPECT_EQ(BinNumberOf(bins, "Tray 3"), -1);
    EXPECT_THROW(bins.Items(2), std::out_of_range);
    try {
        // bins still holds the two trays of Laser, so the count after the error shows that a
        // failed load neither clears nor extends the list.
        LoadBins(TPrinterDef{"Broken"}, bins);
        FAIL() << "no error";
    } catch (const rpt::ReportError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Printer device load failure: "));
    }
    EXPECT_EQ(bins.Count(), 2); // unchanged

    TBinList laser;
    LoadBins(TPrinterDef{"Laser"}, laser);
    EXPECT_EQ(BinNumberOf(laser, "Tray 2"), 15);
    EXPECT_EQ(BinNumberOf(laser, "Envelope"), -1);

    QTemporaryDir dir;
    writeFile(dir.path() + "/f.pdf", "x");
    EXPECT_TRUE(RegularFileExists(dir.path() + "/f.pdf"));
    EXPECT_FALSE(RegularFileExists(dir.path()));
    EXPECT_FALSE(RegularFileExists(dir.path() + "/none.pdf"));
}

// A list of deal types shows each one so it can be told from the others: a
// description two deal types share gets the code, a missing one is the code.
TEST(DealTypeCaptions, SharedDescriptionsGetTheirCodes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("DealTypes.csv");
    testing_support::writeFile(path, "Code,Description\r\nT,Transfer\r\nLD,Title Only\r\nL,title only \r\nX,\r\n");
    TDealTypeList types;
    ASSERT_TRUE(types.LoadFromFile(path));
    // Descriptions are compared without regard to case and outer blanks, so LD and L count as
    // sharing one and both get their code, each keeping its own capitals. X has a comma but
    // nothing after it and shows its code.
    EXPECT_EQ(types.Captions(), QStringList({"Transfer", "Title Only (LD)", "title only (L)", "X"}));
}
