// The print-outs outside the report forms follow the station as every
// print-out does, in the running program: on a station without any printer,
// the clerk's first print - Tools > View Logs > Daily > Print Log - asks the
// one question of a station without a printer, answered "Write to a PDF
// file" for every slot; the log is then written as a PDF file into the
// folder typed there, and Reports > Inventory's Print writes its report
// beside it without asking again. Both are read back from the PDFs.
#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "platform/Clock.h"
#include "printing/dealerinventory/TfrmDealerInvRpt.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/PrintWithoutPrinter.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "shell/mainwindow/TLogViewerForm.h"
#include "shell/mainwindow/TMainForm.h"
#include "tests/common/ListClicks.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <QToolBox>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

namespace {

// The text of every page of a written PDF, a line a page.
QString writtenPdfText(const QString& path) {
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(path));
    if (!doc)
        return QStringLiteral("(no PDF at %1)").arg(path);
    QString text;
    for (int p = 0; p < doc->numPages(); ++p)
        text += std::unique_ptr<Poppler::Page>(doc->page(p))->text(QRectF()).simplified() + "\n";
    return text;
}

QStringList writtenPdfs(const QString& folder) { return QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Name); }

// The clerk of the two prints: Print Log in the log viewer; in "Inventory
// Reporting" each report of `inventoryReports` picked and printed in turn
// (the Status report alone unless told), then Exit; the question of a
// station without a printer answered "Write to a PDF file" (its letter W)
// on every slot, the folder typed, OK. Each button is clicked from a timer
// of its own, so the clerk goes on answering what the click brings up; each
// window is answered once.
struct LogAndInventoryClerk {
    QString folder;
    QList<TfrmDealerInvRpt::Type> inventoryReports{TfrmDealerInvRpt::Status};
    int questions = 0, logsPrinted = 0, inventoryPrints = 0;

    bool operator()(QWidget* modal) {
        if (auto* viewer = qobject_cast<TLogViewerForm*>(modal)) {
            if (!ProgramClerk::FirstAsked(viewer))
                return true;
            ++logsPrinted;
            QTimer::singleShot(0, viewer, [viewer] { clicks::clickButton(viewer->PrintBtn); });
            return true;
        }
        if (auto* reports = qobject_cast<TfrmDealerInvRpt*>(modal)) {
            if (!ProgramClerk::FirstAsked(reports))
                return true;
            QTimer::singleShot(0, reports, [this, reports] {
                for (const TfrmDealerInvRpt::Type type : inventoryReports) {
                    clicks::clickButton(reports->ReportType[type]);
                    ++inventoryPrints;
                    clicks::clickButton(reports->RptPrintBtn); // returns once printed
                }
                clicks::clickButton(reports->RptExitBtn);
            });
            return true;
        }
        auto* question = qobject_cast<TdlgPrintWithoutPrinter*>(modal);
        if (!question)
            return false;
        if (ProgramClerk::FirstAsked(question)) ++questions;
        return ProgramClerk::WritePdfFilesInto(modal, folder);
    }
};

} // namespace

// The log's every line, the long one whole over two lines, and the
// inventory's Status report of the demonstration stock, each in a PDF file
// of the folder the clerk typed, after one question.
TEST(LogAndInventoryPrintsInTheProgram, AStationAnsweringPdfFileWritesTheLogAndTheInventoryReport) {
    QTemporaryDir out;
    LogAndInventoryClerk prints{out.filePath("print-outs")};
    ProgramClerk clerk([&prints](QWidget* modal, QStringList&) { return prints(modal); });
    RunningProgram program; // no printer at all
    ASSERT_TRUE(program.start());
    PdfFilePrinter::ForgetRunFolder();
    for (int slot = 1; slot <= 6; ++slot)
        ASSERT_FALSE(PrintWithoutPrinter::HasPrinter(slot));

    // The day's log as the nightly run writes it.
    const QString wide = "Purge: " + QString(60, 'x') + " files older than the retained days were removed from "
                                                       "the reports folder";
    {
        TLogFile night(AppPaths->LogsDir, "OvrNight.Log");
        night.Open("Daily Processing");
        night.WriteEntry("Daily processing started");
        night.WriteEntry(wide);
        night.WriteEntry("Daily processing ended");
        night.Close();
    }
    clerk.boxes.clear();
    clicks::chooseFromMenu(program.form().ViewLogsMenu, program.form().Command("DailyLogItem"));
    ASSERT_TRUE(waitFor([&] { return writtenPdfs(prints.folder).size() == 1 && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(prints.logsPrinted, 1);
    EXPECT_EQ(prints.questions, 1);
    EXPECT_EQ(clerk.boxes, QStringList{TdlgPrintWithoutPrinter::Caption}); // and no error
    const QString logFile = writtenPdfs(prints.folder).value(0);
    EXPECT_TRUE(logFile.startsWith("Daily Log ")) << logFile.toStdString();
    const QString log = writtenPdfText(QDir(prints.folder).filePath(logFile));
    EXPECT_TRUE(log.contains("Daily Processing - ")) << log.toStdString();
    EXPECT_LT(log.indexOf("Daily processing started"), log.indexOf("Daily processing ended")) << log.toStdString();
    // The line wider than the page, whole: it goes on in the next line.
    QString joined = log;
    joined.remove(' ');
    EXPECT_TRUE(joined.contains(QString(wide).remove(' '))) << log.toStdString();
    for (int slot = 1; slot <= 6; ++slot)
        EXPECT_EQ(PrintWithoutPrinter::StoredAnswer(slot), PrintWithoutPrinter::Output::PdfFile) << slot;

    // Reports > Inventory by its key: Status, Print.
    clerk.boxes.clear();
    typeCommandKey(program.form(), "actInventoryReports");
    ASSERT_TRUE(waitFor([&] { return writtenPdfs(prints.folder).size() == 2 && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString() << writtenPdfs(prints.folder).join('|').toStdString();
    EXPECT_EQ(prints.inventoryPrints, 1);
    EXPECT_EQ(prints.questions, 1);
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    QStringList files = writtenPdfs(prints.folder);
    files.removeAll(logFile);
    ASSERT_EQ(files.size(), 1);
    const QString report = writtenPdfText(QDir(prints.folder).filePath(files[0]));
    EXPECT_TRUE(report.contains(ActiveCompany->Name1.trimmed() + " Master Inventory Status")) << report.toStdString();
    EXPECT_TRUE(report.contains("Available")) << report.toStdString();
    PdfFilePrinter::ForgetRunFolder();
}

// Several print-outs written one after the other, with no key or click of
// the clerk in the main window between them (three reports printed from
// "Inventory Reporting"): the status bar keeps its one line, the newest
// file named there and the earlier ones counted and listed in its tip, and
// the panes above keep their height.
TEST(LogAndInventoryPrintsInTheProgram, SeveralPrintOutsKeepTheStatusBarOneLine) {
    // A print-out's file is named by the program's time to the second: on
    // its clock standing still the three are written in the same second, and
    // the second Status report's file is told apart by its number.
    const plat::ScopedFixedClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
    QTemporaryDir out;
    LogAndInventoryClerk prints{out.filePath("print-outs")};
    prints.inventoryReports = {TfrmDealerInvRpt::Status, TfrmDealerInvRpt::Summary, TfrmDealerInvRpt::Status};
    ProgramClerk clerk([&prints](QWidget* modal, QStringList&) { return prints(modal); });
    RunningProgram program; // no printer at all
    ASSERT_TRUE(program.start());
    PdfFilePrinter::ForgetRunFolder();
    TMainForm& form = program.form();
    const int barHeight = form.statusBar()->height();
    const int panesHeight = form.centralWidget()->height();
    const int leftPaneHeight = form.napMain->height();

    typeCommandKey(form, "actInventoryReports");
    ASSERT_TRUE(waitFor([&] { return writtenPdfs(prints.folder).size() == 3 && !QApplication::activeModalWidget(); }))
        << clerk.boxes.join('|').toStdString() << writtenPdfs(prints.folder).join('|').toStdString();
    EXPECT_EQ(prints.inventoryPrints, 3);
    const QStringList announced = form.Announcements();
    ASSERT_EQ(announced.size(), 3) << announced.join('|').toStdString();
    // The newest, as written last: the second Status report's file, named
    // as the first with its number.
    const auto fileOf = [](const QString& announcement) {
        return QFileInfo(announcement.mid(QString("Print-out written to ").size())).fileName();
    };
    const QString newest = fileOf(announced.last());
    EXPECT_TRUE(fileOf(announced.first()).endsWith(" 2026-12-17 09.30.00.pdf"))
        << announced.join('|').toStdString();
    EXPECT_EQ(newest, fileOf(announced.first()).chopped(4) + " (2).pdf") << announced.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return form.statusBar()->height() == barHeight; }))
        << form.statusBar()->height() << " instead of " << barHeight;
    EXPECT_EQ(form.centralWidget()->height(), panesHeight);
    EXPECT_EQ(form.napMain->height(), leftPaneHeight);
    const QString shown = form.AnnouncementLbl->text();
    EXPECT_FALSE(shown.contains('\n')) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("Print-out written to ")) << shown.toStdString();
    // The line may shorten the folder in its middle; the newest file's name
    // ends it, and it stands whole in the bar.
    EXPECT_TRUE(shown.endsWith(newest.right(24) + " (2 earlier: see the tip)")) << shown.toStdString();
    EXPECT_GE(form.AnnouncementLbl->width(), form.AnnouncementLbl->sizeHint().width()) << shown.toStdString();
    EXPECT_LE(form.AnnouncementLbl->geometry().right(), form.statusBar()->contentsRect().right());
    EXPECT_EQ(form.AnnouncementLbl->toolTip(), announced.join('\n'));
    EXPECT_TRUE(form.AnnouncementLbl->isVisible());
    form.grab().save(entry_keys::screenFile("three-print-outs-announced"));
    PdfFilePrinter::ForgetRunFolder();
}
