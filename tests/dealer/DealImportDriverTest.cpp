// The import run over the plug-ins: which files are converted, kept or
// deleted, how the staged deals reach the deal table, and the failures.

#include "DealImportFixture.h"
#include "core/data/LesseeColumns.h"
#include "dealer/import/TQUZDirectImport.h"
#include "platform/ImportPluginLoader.h"
#include "platform/StationLock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <chrono>

namespace {

class DealImport : public DealImportFixture {};

TEST_F(DealImport, RealAdpAndLsdPluginsImportTheirFiles) {
    for (const QString& ext : QStringList{"ADP", "LSD"}) {
        const QString lower = ext.toLower();
        installPlugin(testing_support::programDir() + "/IMPORT/kvd_" + lower + ".so", ext);
        QFile::copy(testing_support::testDataPath("plugins/" + lower + "/Kvd_" + ext + ".csv"),
                    AppPaths->AppImportDir + "Kvd_" + ext + ".csv");
        QFile::copy(testing_support::testDataPath("plugins/" + lower + "/DEALS1." + ext), importDir_ + "DEALS1." + ext);
        Settings->SetImportExtension(ext);
        QStringList controls;
        EXPECT_EQ(run(controls), 3) << ext.toStdString();
        EXPECT_EQ(controls.size(), 3);
        EXPECT_TRUE(importFiles().isEmpty()); // converted files are deleted
        EXPECT_TRUE(controlsOf("RegtImport").isEmpty());
    }
    EXPECT_EQ(controlsOf("Regt"), QStringList({"A0000001", "A0000002", "A0000003", "L0000001", "L0000002",
                                               "L0000003"}));
    // Completed: the company's values and the run's deal type.
    EXPECT_EQ(dealValue("A0000001", "CompanyCode"), "QEL00001");
    EXPECT_EQ(dealValue("A0000001", "Dealer"), "LIC1");
    EXPECT_EQ(dealValue("A0000001", "StateCode"), "MD01");
    EXPECT_EQ(dealValue("A0000001", "PlateTagCode"), "T");
    EXPECT_EQ(dealValue("A0000001", "TransType"), "PEND");
    EXPECT_EQ(dealValue("A0000001", "TransactionStatus"), "I");
    EXPECT_EQ(dealValue("A0000001", "Own1LastName"), "SMITH JR");
}

// A lease's co-owner in a dealer's deal file (with the dealer's definition
// giving the buyers' licences and dates of birth) becomes the deal's second
// lessee, kept where the Lessee page shows it: the name after "#" in
// LeaseName, the customer ID and date of birth in the second lessee's
// columns, two lessees; the import table's own second-lessee columns are
// left empty. A sale's co-buyer stays its second owner.
TEST_F(DealImport, ALeasesCoOwnerInADealFileIsItsSecondLessee) {
    const struct {
        const char* extension;
        const char* lease;
        const char* sale;
        QStringList leaseRow;
        QStringList saleRow;
    } cases[] = {
        {"ADP",
         "A0000010",
         "A0000011",
         {"Own1Type=L", "Own1LastName=TOYOTA LEASE TRUST", "OwnNames=1", "LeaseNames=2", "LeaseNameType=I",
          "LeaseName=Mary JONES#Paul JONES SR", "Lease1Id=J52055501234", "Own2ID=19750314",
          "LeaseFirstName=J52055509876", "LeaseMiddleName=19781102"},
         {"OwnNames=2", "Own2FirstName=Ann", "Own2LastName=SMITH", "OwnSupp2=S53055502222",
          "LeaseNames=", "LeaseName=", "LeaseFirstName=", "LeaseMiddleName="}},
        {"LSD",
         "L0000010",
         "L0000011",
         {"Own1Type=L", "Own1LastName=ABC BANK ", "OwnNames=1", "LeaseNames=2",
          "LeaseName=ANNA M WHITE#BRIAN K WHITE", "Lease1Id=W12345678901", "Own2ID=19800506",
          "LeaseFirstName=W98765432109", "LeaseMiddleName=19810910"},
         {"Own1Type=I", "OwnNames=2", "Own2FirstName=SUE", "Own2LastName=BROWN", "OwnSupp2=B98765432109",
          "Own2ID=19720304", "LeaseNames=", "LeaseName=", "LeaseFirstName=", "LeaseMiddleName="}},
    };
    const QStringList secondLesseeColumns{"Lease2NameType", "Lease2FirstName", "Lease2MiddleName",
                                          "Lease2Name",     "Lease2DOB",       "Lease2Id"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const QString ext = c.extension;
        const QString lower = ext.toLower();
        installPlugin(testing_support::programDir() + "/IMPORT/kvd_" + lower + ".so", ext);
        QFile::remove(AppPaths->AppImportDir + "Kvd_" + ext + ".csv");
        ASSERT_TRUE(
            QFile::copy(testing_support::testDataPath("plugins/" + lower + "/Kvd_" + ext + "_lessees.csv"),
                        AppPaths->AppImportDir + "Kvd_" + ext + ".csv"));
        ASSERT_TRUE(QFile::copy(testing_support::testDataPath("plugins/" + lower + "/LESSEES." + ext),
                                importDir_ + "LESSEES." + ext));
        Settings->SetImportExtension(ext);
        QStringList controls;
        ASSERT_EQ(run(controls), 2);
        for (const auto& [control, expected] :
             {std::pair{c.lease, c.leaseRow}, std::pair{c.sale, c.saleRow}}) {
            QStringList row;
            for (const QString& column : expected)
                row << column.section('=', 0, 0) + "=" +
                           dealValue(control, qPrintable(column.section('=', 0, 0)));
            EXPECT_EQ(row, expected) << control;
            for (const QString& column : secondLesseeColumns)
                EXPECT_EQ(dealValue(control, qPrintable(column)), "")
                    << control << " " << column.toStdString();
        }
    }
}

// A lease's two lessees whose names are too long for LeaseName together
// (51 and 60 characters with the "#"): the first lessee is the deal's whole,
// the second stays whole in the import's second-lessee columns, nothing cut,
// and the run tells the clerk which deal's second lessee to type shortened.
TEST_F(DealImport, TwoLesseesTooLongTogetherAreKeptWholeAndTold) {
    const struct {
        const char* extension;
        const char* control;
        std::pair<const char*, const char*> namesInFile; // the lessees as the file had them, and as rewritten
        std::pair<const char*, const char*> secondInFile;
        const char* first;
        const char* second;
    } cases[] = {
        {"ADP", "A0000010", {"Mary,,JONES", "Alexandra,Magdalena,CONSTANTINOPOLOUS"}, {"Paul,JONES,SR", "Paul,JONES,SR"},
         "Alexandra Magdalena CONSTANTINOPOLOUS", "Paul JONES SR"},
        {"LSD", "L0000010", {"ANNA|M|WHITE", "ALEXANDRA|M|CONSTANTINOPOLOUS"},
         {"BRIAN|K|WHITE", "BARTHOLOMEW|K|FITZGERALD-WHITE"}, "ALEXANDRA M CONSTANTINOPOLOUS",
         "BARTHOLOMEW K FITZGERALD-WHITE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const QString ext = c.extension;
        const QString lower = ext.toLower();
        installPlugin(testing_support::programDir() + "/IMPORT/kvd_" + lower + ".so", ext);
        QFile::remove(AppPaths->AppImportDir + "Kvd_" + ext + ".csv");
        ASSERT_TRUE(
            QFile::copy(testing_support::testDataPath("plugins/" + lower + "/Kvd_" + ext + "_lessees.csv"),
                        AppPaths->AppImportDir + "Kvd_" + ext + ".csv"));
        QString file = QString::fromLatin1(
            testing_support::readFile(testing_support::testDataPath("plugins/" + lower + "/LESSEES." + ext)));
        ASSERT_TRUE(file.contains(c.namesInFile.first) && file.contains(c.secondInFile.first));
        file.replace(c.namesInFile.first, c.namesInFile.second).replace(c.secondInFile.first, c.secondInFile.second);
        writeDeal("LESSEES." + ext, file.toLatin1());
        Settings->SetImportExtension(ext);
        ui_->clear();
        QStringList controls;
        ASSERT_EQ(run(controls), 2);
        EXPECT_EQ(dealValue(c.control, "LeaseName"), c.first);
        EXPECT_EQ(LesseeColumns::WholeName(dealValue(c.control, "Lease2FirstName"),
                                           dealValue(c.control, "Lease2MiddleName"), dealValue(c.control, "Lease2Name")),
                  c.second)
            << "the second lessee is kept whole";
        EXPECT_EQ(dealValue(c.control, "LeaseNames"), "2");
        const QString told = QStringLiteral(
            "The second lessee of these imported deals is not on their Lessee page: the deal keeps both lessees' "
            "names together in 45 characters, and these names take more.\n\n%1: %2\n\nOpen each deal and type its "
            "second lessee's name, shortened, on its Lessee page.");
        EXPECT_EQ(ui_->texts(), QStringList{told.arg(c.control, c.second)});
    }
}

TEST_F(DealImport, NoFileStillLoadsAndFreesThePluginAndCopiesEarlierRows) {
    installTestPlugin();
    Settings->SetImportExtension("TST");
    stage({{"Control", "E0000001"}, {"VehVIN", "1FAHP2E86GG100247"}});
    QStringList controls;
    EXPECT_EQ(run(controls), 1);
    EXPECT_EQ(controls, QStringList({"E0000001"}));
    EXPECT_EQ(pluginLog(), QStringList({"load", "unload"}));
    EXPECT_TRUE(controlsOf("RegtImport").isEmpty());
}

TEST_F(DealImport, MissingDefinitionGivesAnEmptyArgumentAndFilesMatchWithoutCase) {
    installTestPlugin();
    Settings->SetImportExtension("TST");
    writeDeal("b.tst", "Control=B0000001\n");
    writeDeal("A.TST", "Control=A0000001\n");
    writeDeal("C.TXT", "Control=C0000001\n");
    QDir().mkpath(importDir_ + "D.TST"); // a folder is no deal file
    QStringList controls;
    EXPECT_EQ(run(controls), 2);
    const QStringList log = pluginLog();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[1], "ProcessFile|" + importDir_ + "A.TST||" + companyFolder() + "RegtImport.DB");
    EXPECT_TRUE(log[2].startsWith("ProcessFile|" + importDir_ + "b.tst||"));
    EXPECT_EQ(importFiles(), QStringList({"C.TXT"}));
}

TEST_F(DealImport, AFailingFileEndsTheRunWithEveryFileKept) {
    installTestPlugin();
    Settings->SetImportExtension("TST");
    QFile::copy(testing_support::testDataPath("plugins/adp/Kvd_ADP.csv"), AppPaths->AppImportDir + "Kvd_TST.csv");
    writeDeal("1.TST", "Control=F0000001\nControl=F0000002\n");
    writeDeal("2.TST", "FAIL\n");
    writeDeal("3.TST", "Control=F0000003\n");
    QStringList controls;
    try {
        run(controls);
        FAIL() << "no error";
    } catch (const plat::EDllLoadError& e) {
        EXPECT_EQ(e.message(), "Import File Convert Error: " + importDir_ + "2.TST");
    }
    EXPECT_EQ(importFiles(), QStringList({"1.TST", "2.TST", "3.TST"}));
    EXPECT_EQ(controlsOf("RegtImport"), QStringList({"F0000001", "F0000002"}));
    EXPECT_TRUE(controlsOf("Regt").isEmpty());
    const QStringList log = pluginLog();
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[1].contains("|" + AppPaths->AppImportDir + "Kvd_TST.csv|"));
    EXPECT_EQ(log.last(), "unload");
    EXPECT_TRUE(controls.isEmpty());
}

TEST_F(DealImport, PluginsThatCannotBeUsed) {
    Settings->SetImportExtension("TST");
    writeDeal("1.TST", "Control=G0000001\n");
    QStringList controls;
    testing_support::writeFile(AppPaths->AppImportDir + "kvd_tst.so", "not a library");
    try {
        run(controls);
        FAIL() << "no error";
    } catch (const plat::EDllLoadError& e) {
        EXPECT_EQ(e.message(), "DLL Load Error: " + AppPaths->AppImportDir + "kvd_tst.so");
    }
    installPlugin(testing_support::testProgramDir() + "/dealer_plugins/kvd_noexp.so", "TST");
    try {
        run(controls);
        FAIL() << "no error";
    } catch (const plat::EOSError& e) {
        EXPECT_TRUE(e.message().contains("ProcessFile")) << e.message().toStdString();
    }
    EXPECT_EQ(importFiles(), QStringList({"1.TST"}));
}

TEST_F(DealImport, WithoutAConverterTheFilesStayAndTheRunSaysSo) {
    Settings->SetImportExtension("ZZZ");
    writeDeal("1.ZZZ", "x");
    writeDeal("2.zzz", "x");
    stage({{"Control", "S0000001"}});
    QStringList controls;
    EXPECT_EQ(run(controls), 1); // staged rows are copied as they are
    EXPECT_EQ(importFiles(), QStringList({"1.ZZZ", "2.zzz"}));
    EXPECT_EQ(ui_->texts(), QStringList({"No import converter for extension ZZZ; 2 file(s) kept."}));
    EXPECT_EQ(dealValue("S0000001", "StateCode"), ""); // not completed
}

// A file import that cannot find deals says what to set in the options,
// and still copies what was staged before.
TEST_F(DealImport, AnImportNotSetUpSaysWhatToSet) {
    Settings->SetImportExtension("ZZZ");
    stage({{"Control", "S0000002"}});
    QStringList controls;
    EXPECT_EQ(run(controls), 1);
    ASSERT_EQ(ui_->texts().size(), 1);
    EXPECT_EQ(ui_->texts().first(), DealImportDriver::FileImportSetupText(importDir_, true, "ZZZ", false, 0));
    EXPECT_TRUE(ui_->texts().first().contains("\"ZZZ\"")) << ui_->texts().first().toStdString();
    EXPECT_TRUE(ui_->texts().first().contains("Options, General page, Import/Export"));

    const QString missing = importDir_ + "gone/";
    Settings->SetImportDir(missing);
    installTestPlugin();
    Settings->SetImportExtension("TST");
    ui_->clear();
    run(controls);
    ASSERT_EQ(ui_->texts().size(), 1);
    EXPECT_TRUE(ui_->texts().first().startsWith("The folder of the deal files, \"" + missing + "\", does not exist."))
        << ui_->texts().first().toStdString();
}

// A run that finds no deal file and nothing staged says so and where it
// looked; one with staged deals to copy does not.
TEST_F(DealImport, NothingWaitingIsToldWithTheFolder) {
    installTestPlugin();
    Settings->SetImportExtension("TST");
    QStringList controls;
    EXPECT_EQ(run(controls), 0);
    EXPECT_EQ(ui_->texts(),
              QStringList({QString::fromLatin1(DealImportDriver::NoDealsWaitingText).arg(importDir_, "TST")}));
    EXPECT_TRUE(ui_->texts().value(0).contains("\"" + importDir_ + "\"")) << ui_->texts().value(0).toStdString();

    ui_->clear();
    stage({{"Control", "S0000003"}});
    EXPECT_EQ(run(controls), 1);
    EXPECT_TRUE(ui_->texts().isEmpty()) << ui_->texts().join('|').toStdString();
}

TEST(DealImportSetup, TextsByWhatIsMissing) {
    EXPECT_EQ(DealImportDriver::FileImportSetupText("/deals/", true, "ADP", true, 0), "");
    EXPECT_EQ(DealImportDriver::FileImportSetupText("/deals/", true, "ZZZ", false, 2), ""); // the run names those
    EXPECT_TRUE(DealImportDriver::FileImportSetupText("/deals/", true, "ZZZ", false, 0).startsWith("No import plug-in"));
    EXPECT_TRUE(DealImportDriver::FileImportSetupText("", false, "ADP", true, 0).startsWith("The folder of the deal files"));
}

TEST_F(DealImport, ExtensionMustBeLettersOrDigits) {
    for (const QString& bad : QStringList{"../x", "", "ABCDEFGHI", "A B", "x*"}) {
        Settings->SetImportExtension(bad);
        QStringList controls;
        try {
            run(controls);
            ADD_FAILURE() << bad.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("ImportExtension")) << e.what();
        }
    }
}

TEST_F(DealImport, DirectModeRunsOnlyTheRequest) {
    installTestPlugin();
    Settings->SetImportExtension("TST");
    Settings->SetImportType("D");
    writeDeal("1.TST", "Control=H0000001\n");
    bool asked = false;
    prepare_ = [&asked](DealImportDriver& d) {
        d.RunDirectImport = [&asked](TDealImportParams& p) {
            asked = true;
            EXPECT_EQ(p.ApplicationCode, "21");
            EXPECT_EQ(p.SourceSystem, "QEL");
            EXPECT_EQ(p.CompanyCode, "QEL00001");
            stage({{"Control", "H0000002"}});
        };
    };
    QStringList controls;
    EXPECT_EQ(run(controls), 1);
    EXPECT_TRUE(asked);
    EXPECT_EQ(controls, QStringList({"H0000002"}));
    EXPECT_TRUE(pluginLog().isEmpty());
    EXPECT_EQ(importFiles(), QStringList({"1.TST"}));
}

// Another station's run keeps this one out, and the clerk is told which
// station holds the lock and where its file is; a lock whose holder is gone
// (a process of this machine that ended, a station of another machine that
// stopped renewing it a day ago) is taken over and the run goes on.
TEST_F(DealImport, AnotherStationsRunIsWaitedForAnAbandonedOneTakenOver) {
    installTestPlugin();
    Settings->SetImportExtension("TST");
    const QString lockFile = companyFolder() + DealImportDriver::LockFileName;
    struct Case {
        const char* name;
        qint64 pid;
        const char* machine;
        qint64 ageSecs;
        bool takenOver;
    };
    const Case cases[] = {
        {"a station of another machine, renewed just now", 4321, "FAR-STATION", 0, false},
        {"a station of another machine that lost power a day ago", 4321, "FAR-STATION", 24 * 3600, true},
        {"a process of this machine that ended", testing_support::DeadProcessId, "", 0, true},
    };
    int control = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_->clear();
        const QString staged = QStringLiteral("K%1").arg(++control, 7, 10, QChar('0'));
        stage({{"Control", staged}});
        testing_support::writeStationLock(lockFile, c.pid, QString::fromLatin1(c.machine), c.ageSecs);
        QStringList controls;
        EXPECT_EQ(run(controls), c.takenOver ? 1 : 0);
        if (c.takenOver) {
            EXPECT_TRUE(ui_->texts().isEmpty()) << ui_->texts().join('|').toStdString();
            EXPECT_EQ(controls, QStringList({staged}));
            EXPECT_FALSE(QFile::exists(lockFile)); // released after the run
        } else {
            EXPECT_EQ(ui_->texts(),
                      QStringList({"Deals are being imported at another station.\nHeld by machine FAR-STATION, "
                                   "process 4321 (lock file " + lockFile + ")."}));
            EXPECT_EQ(controlsOf("RegtImport"), QStringList({staged}));
            QFile::remove(lockFile);
            EXPECT_EQ(run(controls), 1); // its run over, this one goes on
        }
        EXPECT_TRUE(controlsOf("RegtImport").isEmpty());
    }
}

// A damaged entry where the run's lock file belongs (a 300 MB sparse file, a
// named pipe, a folder, a link) never blocks the station: while it is fresh
// the run stops at once, the clerk told the file and what lies there, the
// staged deal kept; once it has not changed for the lock time it is taken
// over and the run goes on.
TEST_F(DealImport, ADamagedLockFileNeverHangsAndIsTakenOverOnceStale) {
    installTestPlugin();
    Settings->SetImportExtension("TST");
    const QString lockFile = companyFolder() + DealImportDriver::LockFileName;
    int control = 0;
    for (const auto& [kind, what] : testing_support::DamagedLocks) {
        for (const bool stale : {false, true}) {
            SCOPED_TRACE(std::string(what) + (stale ? ", stale" : ", fresh"));
            ui_->clear();
            const QString staged = QStringLiteral("L%1").arg(++control, 7, 10, QChar('0'));
            stage({{"Control", staged}});
            QFile::remove(lockFile + ".pipe"); // the pipe a link points to
            ASSERT_TRUE(testing_support::makeStrayEntry(kind, lockFile));
            ASSERT_TRUE(testing_support::setEntryAge(lockFile, stale ? 3 * 60 : 0));
            QStringList controls;
            EXPECT_EQ(run(controls), stale ? 1 : 0);
            if (stale) {
                EXPECT_TRUE(ui_->texts().isEmpty()) << ui_->texts().join('|').toStdString();
                EXPECT_EQ(controls, QStringList({staged}));
                EXPECT_FALSE(QFileInfo::exists(lockFile));
                continue;
            }
            ASSERT_EQ(ui_->texts().size(), 1) << ui_->texts().join('|').toStdString();
            // Named as damaged first, before what the caller says of its work.
            EXPECT_TRUE(ui_->texts().first().startsWith("The lock file " + lockFile + " is damaged"))
                << ui_->texts().first().toStdString();
            EXPECT_TRUE(ui_->texts().first().contains(what)) << ui_->texts().first().toStdString();
            EXPECT_EQ(controlsOf("RegtImport"), QStringList({staged}));
            ASSERT_TRUE(plat::StationLock::ClearDamaged(lockFile));
            EXPECT_EQ(run(controls), 1); // the entry gone, the run goes on
        }
    }
}

TEST_F(DealImport, ReplaceAsksForIAndJAndRefusesOthers) {
    db::Table regt(db::Database::CompanyAlias, "Regt");
    addDeal(regt, {{"Control", "R0000001"}, {"TransactionStatus", "I"}, {"Own1LastName", "OLD"}});
    addDeal(regt, {{"Control", "R0000002"}, {"TransactionStatus", "J"}, {"Own1LastName", "OLD"}});
    addDeal(regt, {{"Control", "R0000003"}, {"TransactionStatus", "T"}, {"Own1LastName", "OLD"}});
    regt.close();
    for (const char* c : {"R0000001", "R0000002", "R0000003"}) stage({{"Control", c}, {"Own1LastName", "NEW"}});
    installTestPlugin();
    Settings->SetImportExtension("TST");
    ui_->queueAnswer(plat::BtnYes);
    ui_->queueAnswer(plat::BtnNo);
    QStringList controls;
    EXPECT_EQ(run(controls), 1);
    EXPECT_EQ(controls, QStringList({"R0000001"}));
    EXPECT_EQ(ui_->texts(), QStringList({"(R0000001) Registration exists!, Replace it?",
                                         "(R0000002) Registration exists!, Replace it?",
                                         "(R0000003) Registration exists and cannot be replaced"}));
    EXPECT_EQ(dealValue("R0000001", "Own1LastName"), "NEW");
    EXPECT_EQ(dealValue("R0000002", "Own1LastName"), "OLD");
    EXPECT_EQ(dealValue("R0000003", "Own1LastName"), "OLD");
    EXPECT_TRUE(controlsOf("RegtImport").isEmpty());
}

TEST_F(DealImport, AFailureBetweenCopyAndDeleteLeavesTheDealInExactlyOneTable) {
    Settings->SetImportExtension("ZZZ");
    stage({{"Control", "X0000001"}});
    stage({{"Control", "X0000002"}});
    prepare_ = [](DealImportDriver& d) {
        d.BetweenCopyAndDelete = [](const QString& control) {
            if (control == "X0000002") throw std::runtime_error("power cut");
        };
    };
    QStringList controls;
    EXPECT_THROW(run(controls), std::runtime_error);
    EXPECT_EQ(controlsOf("Regt"), QStringList({"X0000001"}));
    EXPECT_EQ(controlsOf("RegtImport"), QStringList({"X0000002"}));
    prepare_ = nullptr;
    EXPECT_EQ(run(controls), 1); // the next run picks it up
    EXPECT_EQ(controlsOf("Regt"), QStringList({"X0000001", "X0000002"}));
    EXPECT_TRUE(controlsOf("RegtImport").isEmpty());
}

TEST_F(DealImport, HeaderFilesAreFlattened) {
    const QString header = importDir_ + "H.ADP";
    QFile::copy(testing_support::testDataPath("plugins/adp/HDR.ADP"), header);
    QFile::setPermissions(header, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(DealImportDriver::FlattenHeaderFile(header));
    EXPECT_TRUE(testing_support::readFile(header).startsWith("S02,B0000001,WDDGF8AB0EA123456,"));
    EXPECT_FALSE(DealImportDriver::FlattenHeaderFile(header)); // plain now: left alone
}

// ---- two stations ------------------------------------------------------------------------------

constexpr const char* kStationFolder = "PLOVAN_DEALIMPORT_COMPANY";
constexpr const char* kStationName = "PLOVAN_DEALIMPORT_STATION";
constexpr int kDealsPerStation = 12;

// A second station: its own program and import folders, the company folder of
// the test below. It converts its deal file through kvd_tst, retrying while
// the other station's run holds the lock, and prints the Controls it added and
// the times its run held the lock. Runs only when started by the test below.
TEST_F(DealImport, StationChildImportsItsFile) {
    const QString folder = QString::fromLocal8Bit(qgetenv(kStationFolder));
    const QString station = QString::fromLocal8Bit(qgetenv(kStationName));
    if (folder.isEmpty()) GTEST_SKIP() << "started only as a station of the two-station test";
    company_->Folder = folder;
    db::Database::dbCompany().setPath(folder);
    installTestPlugin();
    Settings->SetImportExtension("TST");
    QByteArray deals;
    for (int i = 1; i <= kDealsPerStation; ++i)
        deals += QStringLiteral("Control=%1%2;VehVIN=1FAHP2E86GG100247\n")
                     .arg(station)
                     .arg(i, 6, 10, QChar('0'))
                     .toLatin1();
    writeDeal("DEALS.TST", deals);
    int busy = 0;
    for (int attempt = 0; attempt < 2000 && !importFiles().isEmpty(); ++attempt) {
        ui_->clear();
        QStringList controls;
        // Stamped while the run holds the lock: the file is listed after the
        // lock is taken, and the copy ends before it is given back. The
        // machine's monotonic clock, which the stations' processes share.
        const auto monotonicMs = [] {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
        };
        qint64 start = 0, end = 0;
        prepare_ = [&](DealImportDriver& d) {
            d.FileListed = [&](const QString&) { start = monotonicMs(); };
            d.CopyEnd = [&] { end = monotonicMs(); };
        };
        run(controls);
        if (!ui_->texts().isEmpty() && ui_->texts().first().startsWith(DealImportDriver::BusyText)) {
            ++busy;
            QThread::msleep(5);
            continue;
        }
        printf("RUN %lld %lld\n", static_cast<long long>(start), static_cast<long long>(end));
        for (const QString& c : controls)
            printf("C %s\n", qPrintable(c));
    }
    printf("BUSY %d\n", busy);
    fflush(stdout);
    EXPECT_TRUE(importFiles().isEmpty());
}

TEST_F(DealImport, TwoStationsImportingAtOnceAreSerialisedByTheLock) {
    const QString folder = company_->Folder;
    QList<QProcess*> stations;
    for (const char* name : {"A", "B"}) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kStationFolder, folder);
        env.insert(kStationName, name);
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=DealImport.StationChildImportsItsFile"});
        stations << p;
    }
    QStringList added;
    QList<std::pair<qint64, qint64>> runs;
    int busy = 0;
    for (QProcess* p : stations) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QByteArray out = p->readAllStandardOutput();
        EXPECT_EQ(p->exitCode(), 0) << out.right(800).constData() << p->readAllStandardError().constData();
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.first() == "C") added << QString::fromLatin1(parts.value(1));
            if (parts.first() == "RUN")
                runs.append({parts.value(1).toLongLong(), parts.value(2).toLongLong()});
            if (parts.first() == "BUSY") busy += parts.value(1).toInt();
        }
        delete p;
    }
    // Every deal of both files reached the deal table once, and was reported
    // by exactly one station.
    EXPECT_EQ(added.size(), 2 * kDealsPerStation);
    EXPECT_EQ(QSet<QString>(added.begin(), added.end()).size(), 2 * kDealsPerStation);
    QStringList regt = controlsOf("Regt");
    EXPECT_EQ(regt.size(), 2 * kDealsPerStation);
    std::sort(added.begin(), added.end());
    std::sort(regt.begin(), regt.end());
    EXPECT_EQ(regt, added);
    EXPECT_TRUE(controlsOf("RegtImport").isEmpty());
    // Each station's file went in one run; the runs that held the lock never
    // overlapped.
    EXPECT_EQ(runs.size(), 2);
    RecordProperty("busy", busy);
    std::sort(runs.begin(), runs.end());
    for (int i = 1; i < runs.size(); ++i)
        EXPECT_LE(runs[i - 1].second, runs[i].first) << "runs " << i - 1 << " and " << i << " overlap";
}

} // namespace
