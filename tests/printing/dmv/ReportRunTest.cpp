// One state-form run on a data root: the sample VR-009 filled for a deal,
// printed on a recording printer catalogue, logged; the checks that end a
// form; the log's trim; the builder's local handlers.

#include "platform/StationLock.h"
#include "platform/db/Query.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "printing/printers/PdfFormDocument.h"
#include "printing/dmv/TLocalReports.h"
#include "printing/dmv/TLogger.h"
#include "printing/dmv/TReportPrint.h"
#include "printing/dmv/TReportProgress.h"
#include "printing/dmv/TfrmProgress.h"

#include <QLineEdit>
#include <QProgressBar>
#include "tests/common/RegFixture.h"
#include "tests/common/StrayLogEntries.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString kRunControl = QStringLiteral("00000001");

class RecordingProgress : public TReportProgress {
public:
    void SetControl(const QString& t) override { texts << "control:" + t; }
    void SetDealType(const QString& t) override { texts << "type:" + t; }
    void SetPrinting(const QString& t) override { texts << "printing:" + t; }
    void Start() override { steps << 0; }
    void Step(int n) override { steps << n; }
    void Finish() override { steps << 100; }
    QStringList texts;
    QList<int> steps;
};

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class ReportRun : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        sources_ = root_.path() + "/Sources/";
        QDir().mkpath(sources_);
        for (const char* ext : {".pdx", ".flds", ".rptd"})
            QFile::copy(testing_support::programDir() + "/DMVForms/Sources/VR-009" + ext, sources_ + "VR-009" + ext);
        db::Database& company = db::Database::atPath(TCompany::FolderOf(1));
        db::Transaction tx(company);
        company.execSql("DELETE FROM Regt");
        db::Table t(company, "Regt");
        addDeal(t, {{"Control", kRunControl}, {"Plate", "3AB1234"}, {"VehVIN", "1HGCM82633A004352"},
                    {"Own1LastName", "SMITH"}, {"Own1FirstName", "JOHN"}});
        t.close();
        tx.commit();
        printers_->addPrinter("Office", {{"Tray 1", 1}, {"Tray 2", 2}});
    }

    TReportInfo info() const {
        TReportInfo i;
        i.LogDir = root_.path() + "/LOGS/";
        i.SourcesDir = sources_;
        i.ReportsDir = root_.path() + "/DMV/Reports/";
        i.CompanyCMF = "QEL00001";
        i.CompanyDBN = AppPaths->DataDir;
        i.CompanySRC = "Company.db";
        i.QueryTBLS = AppPaths->TblsDir;
        i.QueryDBN = TCompany::FolderOf(1);
        i.QuerySRC = "Regt.db";
        i.Control = kRunControl;
        i.DealType = "T";
        i.DealTypeDesc = "Transfer";
        return i;
    }

    TChoiceItem choice(const QString& form = "VR-009") const {
        TChoiceItem c;
        c.Print = true;
        c.Title = "Registration Card";
        c.FormName = form;
        c.PrinterName = "office"; // case differs from the installed name
        c.PaperBin = "Tray 2";
        c.Copies = 2;
        c.Direct = true;
        return c;
    }

    void run(const TReportInfo& i, const TChoiceItem& c) {
        TReportPrint print;
        print.Setup(i, c, {}, {}, &progress_);
        print.Clock = [] { return QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7)); };
        print.ShowPdf = [this](const QString& path) { shown_ << path; };
        print.Run();
    }

    QString log() const { return readAll(root_.path() + "/LOGS/DMVForms.log"); }
    QString output() const { return root_.path() + "/DMV/Reports/QEL00001_" + kRunControl + "_VR-009.pdf"; }

    QString sources_;
    ScopedFakePrinters printers_;
    RecordingProgress progress_;
    plat::ScopedScriptedUi ui;
    QStringList shown_;
};

TEST_F(ReportRun, FillsPrintsAndLogsTheSampleForm) {
    run(info(), choice());
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join("|").toStdString();
    ASSERT_TRUE(QFile::exists(output()));
    QHash<QString, QString> values;
    for (const PdfFormField& f : PdfFormDocument::open(output()).fields())
        values.insert(f.name, f.value);
    EXPECT_EQ(values.value("Plate"), "3AB1234");
    EXPECT_EQ(values.value("VIN"), "1HGCM82633A004352");

    ASSERT_EQ(printers_->jobs().size(), 1);
    EXPECT_EQ(printers_->jobs()[0].job.printer, "Office");
    EXPECT_EQ(printers_->jobs()[0].job.paperBin, 2);
    EXPECT_EQ(printers_->jobs()[0].job.pageCount, 2);
    EXPECT_EQ(progress_.texts, QStringList({"control:" + kRunControl, "type:Transfer", "printing:Registration Card"}));
    EXPECT_EQ(progress_.steps, QList<int>({0, 10, 15, 50, 25, 100}));
    const QString text = log();
    EXPECT_TRUE(text.contains("03/15/2024 09:05:07 - --- Log Started ---\r\n"));
    EXPECT_TRUE(text.contains("03/15/2024 09:05:07 - Processing: Registration Card\r\n"));
    EXPECT_TRUE(text.endsWith("--- Log stopped ---\r\n"));

    // Not direct: shown, not printed.
    TChoiceItem viewer = choice();
    viewer.Direct = false;
    run(info(), viewer);
    EXPECT_EQ(shown_, QStringList{output()});
    EXPECT_EQ(printers_->jobs().size(), 1);
    EXPECT_TRUE(log().contains("--- Log Continued ---"));
}

TEST_F(ReportRun, MissingFilesAndBadNamesEndTheFormInOrder) {
    QFile::remove(sources_ + "VR-009.rptd");
    run(info(), choice());
    ASSERT_EQ(ui->texts().size(), 1);
    EXPECT_EQ(ui->texts()[0], "RptDef File Missing: " + sources_ + "VR-009.rptd");
    EXPECT_TRUE(log().contains("RptDef File Missing: "));
    EXPECT_FALSE(QFile::exists(output()));

    QFile::remove(sources_ + "VR-009.pdx");
    ui->clear();
    run(info(), choice());
    EXPECT_EQ(ui->texts().value(0), "Form File Missing: " + sources_ + "VR-009.pdx");

    ui->clear();
    TReportInfo bad = info();
    bad.Control = "../x";
    run(bad, choice());
    ASSERT_EQ(ui->texts().size(), 1);
    EXPECT_TRUE(ui->texts()[0].contains("../x"));
    EXPECT_TRUE(printers_->jobs().isEmpty());
}

// A form the builder cannot fill is named in its one box with each cause in
// plain words (the log keeps the builder's own texts and the count); nothing
// is saved or printed, and the file an earlier run of the form left is gone.
TEST_F(ReportRun, AFormThatCannotBeFilledIsNamedWithItsCauses) {
    const QString header =
        "GroupName,EFormFieldName,SubGroupName,Caption,TableName,DataName,StaticVal,FieldCode,Checked\n";
    const QString tail = ".\nNothing was saved or printed; DMVForms.log in the LOGS folder holds the details.";
    struct Case {
        const char* rows;
        QString box;
        const char* logged;
    };
    const Case cases[] = {
        {"G,Plate,,,,NoSuchField1,,Normal,1\n", "VR-009 could not be filled: the field Regt.NoSuchField1 is missing",
         "Unfortunately, there was 1 error."},
        {"G,Plate,,,,NoSuchField1,,Normal,1\nG,VIN,,,,NoSuchField2,,Normal,1\n",
         "VR-009 could not be filled (2 errors): the field Regt.NoSuchField1 is missing; "
         "the field Regt.NoSuchField2 is missing",
         "Unfortunately, there were 2 errors."},
        // The body-class table no installation here has, read by two rows:
        // the cause once.
        {"G,Class,,,,VehBody,,VehClass,1\nG,Pass,,,,,,CheckPasngr,1\n",
         "VR-009 could not be filled (2 errors): the table FlBody is not installed",
         "no such table: FlBody"},
        {"G,Plate,,,,Plate,,Normal,0\n", "VR-009 could not be filled: its definition gave no key-value pairs", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        testing_support::writeFile(sources_ + "VR-009.rptd", (header + c.rows).toUtf8());
        // What an earlier run of the form left.
        QDir().mkpath(QFileInfo(output()).path());
        testing_support::writeFile(output(), "%PDF-1.4 earlier\n");
        ui->clear();
        run(info(), choice());
        EXPECT_EQ(ui->texts(), QStringList{c.box + tail});
        if (c.logged) {
            EXPECT_TRUE(log().contains(c.logged)) << log().toStdString();
        }
        EXPECT_FALSE(QFile::exists(output()));
        EXPECT_TRUE(printers_->jobs().isEmpty());
    }
}

// The file an earlier run left cannot be removed: the run stops before
// anything is built, naming the form and the file.
TEST_F(ReportRun, AnEarlierFileThatCannotBeReplacedStopsTheRun) {
    QDir().mkpath(output() + "/held");
    run(info(), choice());
    ASSERT_EQ(ui->texts().size(), 1);
    EXPECT_TRUE(ui->texts()[0].startsWith("VR-009 could not be filled: the file of an earlier run, ")) << ui->texts()[0].toStdString();
    EXPECT_TRUE(printers_->jobs().isEmpty());
}

// A damaged entry where the log's lock file belongs (a 300 MB sparse file, a
// named pipe, a folder, a link) never holds the form up: the form is filled
// and printed, and no log line waits for the lock (with the waits the run
// would take at least LockWaitMs per line). While the entry is fresh the log
// names the lock file and what lies there, once; once it has not changed for
// the lock time it is taken over and removed.
TEST_F(ReportRun, ADamagedLogLockNeverHoldsTheFormUpAndIsNamedInTheLog) {
    const QString logPath = root_.path() + "/LOGS/DMVForms.log";
    const QString path = logPath + ".lock";
    ASSERT_TRUE(QDir().mkpath(root_.path() + "/LOGS"));
    for (const auto& [kind, what] : testing_support::DamagedLocks) {
        for (const bool stale : {false, true}) {
            SCOPED_TRACE(std::string(what) + (stale ? ", stale" : ", fresh"));
            QFile::remove(logPath);
            QFile::remove(path + ".pipe"); // the pipe a link points to
            ASSERT_TRUE(testing_support::makeStrayEntry(kind, path));
            ASSERT_TRUE(testing_support::setEntryAge(path, stale ? 3 * 60 : 0));
            const qsizetype jobs = printers_->jobs().size();
            QElapsedTimer took;
            took.start();
            run(info(), choice());
            const qint64 ms = took.elapsed();
            EXPECT_EQ(printers_->jobs().size(), jobs + 1);
            const QString text = log();
            const qsizetype lines = text.count("\r\n");
            ASSERT_GE(lines, 4) << text.toStdString();
            EXPECT_LT(ms, (lines - 1) * TLogger::LockWaitMs);
            EXPECT_TRUE(text.endsWith("--- Log stopped ---\r\n"));
            if (stale) {
                EXPECT_FALSE(text.contains("without its lock")) << text.toStdString();
                EXPECT_FALSE(QFileInfo::exists(path));
                continue;
            }
            const QString named = " - The lock file " + path + " is damaged (" + what;
            EXPECT_EQ(text.count(named), 1) << text.toStdString();
            EXPECT_EQ(text.count("without its lock"), 1) << text.toStdString();
            ASSERT_TRUE(plat::StationLock::ClearDamaged(path));
        }
    }
}

// Something that is no plain file where the log belongs (a named pipe
// nobody reads, a folder, a link to a pipe or to a device) is refused at
// once: the clerk is told what lies at the log's path, and the form is
// neither filled nor printed. Nothing waits on a pipe.
TEST_F(ReportRun, AStrayEntryWhereTheLogBelongsIsNamedAndNeverWaitedOn) {
    const QString logPath = root_.path() + "/LOGS/DMVForms.log";
    ASSERT_TRUE(QDir().mkpath(root_.path() + "/LOGS"));
    for (const auto& [kind, what] : testing_support::StrayLogEntries) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(testing_support::makeStrayEntry(kind, logPath));
        ui->clear();
        EXPECT_TRUE(testing_support::endsWithoutAPipeReader({logPath, logPath + ".pipe"},
                                                            [&] { run(info(), choice()); }));
        EXPECT_EQ(ui->texts(), QStringList{"Cannot open the log " + logPath + ": it is " + what +
                                           ", not a plain file. Move it out of the way, then try again."
                                           "\r\nReport cancelled."});
        EXPECT_TRUE(printers_->jobs().isEmpty());
        EXPECT_FALSE(QFile::exists(output()));
        ASSERT_TRUE(plat::StationLock::ClearDamaged(logPath));
        QFile::remove(logPath + ".pipe");
    }
}

TEST_F(ReportRun, UnknownPrinterKeepsThePdf) {
    TChoiceItem c = choice();
    c.PrinterName = "Gone";
    run(info(), c);
    EXPECT_EQ(ui->texts(), QStringList{"No such printer: Gone"});
    EXPECT_TRUE(QFile::exists(output()));
    EXPECT_EQ(progress_.steps.last(), 100);
}

TEST_F(ReportRun, CountyText) {
    db::Database& tbls = db::Database::atPath(AppPaths->TblsDir);
    db::SchemaOps::createTable(tbls, TableDefs::ExtraDefinition(TableDefs::ExtraTable::County));
    tbls.execSql("INSERT INTO County (CountyCode, CountyName) VALUES ('03', 'BALTIMORE'), ('24', 'BALTIMORE CITY')");
    EXPECT_EQ(TLocalReports::CountyText(AppPaths->TblsDir, 3), "BALTIMORE");
    EXPECT_EQ(TLocalReports::CountyText(AppPaths->TblsDir, 24), "BALTIMORE CITY");
    EXPECT_EQ(TLocalReports::CountyText(AppPaths->TblsDir, 99), "99");
}

TEST(LocalReports, AcquiredTruthTable) {
    struct Case {
        const char* cond;
        const char* type;
        const char* expected;
    };
    for (const Case& c : {Case{"", "I", "P"}, Case{"G", "IN", "P"}, Case{"N", "IM", "P"}, Case{"D", "T", "P"},
                          Case{"Y", "WT", "P"}, Case{"G", "WR", "G"}, Case{"G", "N", ""}, Case{"N", "T", ""},
                          Case{"U", "", ""}, Case{"", "", ""}})
        EXPECT_EQ(TLocalReports::Acquired(c.cond, c.type), c.expected) << c.cond << "/" << c.type;
}

TEST(Logger, TrimsAtEightKilobytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("DMVForms.log");
    auto clock = [] { return QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)); };
    struct Case {
        int lines;
        qint64 size;
        bool trimmed;
    };
    for (const Case& c : {Case{50, 8191, false}, Case{50, 8192, true}, Case{300, 9000, true}}) {
        QByteArray bytes;
        for (int i = 0; i < c.lines; ++i)
            bytes += QByteArray("line ") + QByteArray::number(i).rightJustified(3, '0') + "\r\n";
        // Pads the first line so the file has exactly the size asked for.
        bytes.insert(0, QByteArray(c.size - bytes.size(), 'x'));
        testing_support::writeFile(path, bytes);
        { TLogger log(dir.path(), {}, clock); }
        const QString text = readAll(path);
        EXPECT_EQ(text.contains("--- Log Trimmed ---"), c.trimmed) << c.size;
        EXPECT_EQ(text.contains("--- Log Continued ---"), !c.trimmed) << c.size;
        if (c.trimmed) {
            const int kept = qMin(c.lines, TLogger::KeptLines);
            EXPECT_TRUE(text.contains(QStringLiteral("line %1\r\n").arg(c.lines - kept, 3, 10, QChar('0'))));
            EXPECT_FALSE(text.contains(QStringLiteral("line %1\r\n").arg(c.lines - kept - 1, 3, 10, QChar('0'))) &&
                         kept < c.lines);
            EXPECT_TRUE(text.contains("01/02/2024 03:04:05 - --- Log Resumed ---\r\n"));
            EXPECT_EQ(text.count("\r\n"), 3 + kept + 2);
        }
    }
}

TEST_F(ReportRun, ProgressWindowFollowsTheRun) {
    TfrmProgress window;
    window.show();
    TReportPrint print;
    print.Setup(info(), choice(), {}, {}, &window);
    print.Clock = [] { return QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7)); };
    EXPECT_EQ(window.edtControl->text(), kRunControl);
    EXPECT_EQ(window.edtDealType->text(), "Transfer");
    EXPECT_EQ(window.edtPrinting->text(), "Registration Card");
    print.Run();
    EXPECT_EQ(window.pBar->value(), 100);
    EXPECT_EQ(window.windowTitle(), "Print Progress");
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // A picture for a look.
    window.grab().save(QDir::currentPath() + "/print-progress.png");
}
