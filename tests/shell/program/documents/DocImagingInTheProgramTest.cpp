// The Documents page in the running program on the demonstration company,
// with the scanning library's "test" backend as the only scanner: a deal's
// pages scanned from the feeder, a file imported, reordered and saved;
// after a restart of the main window the pages come back in the saved
// order, and with the deal's folder removed they come down from the image
// service. Pictures of the page and of the scanner options are kept beside
// the test program (screens/).
#include "core/config/TQELIniFile.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "platform/Scanner.h"
#include "platform/db/Database.h"
#include "services/imaging/DocImageStore.h"
#include "services/imaging/DocScanRules.h"
#include "services/imaging/TDocImageSetting.h"
#include "services/imaging/TfraDocImageOptions.h"
#include "services/imaging/TframeDocImaging.h"
#include "services/imaging/TfrmScanSettings.h"
#include "shell/admin/options/TfOptions.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/shell/program/PrinterChoiceClicks.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <string>

namespace {

const char* const kDeal = "D0000063";

void addImagingDeal() {
    RunningProgram::addDeal({{"Control", kDeal}, {"TransactionStatus", "T"}, {"TransType", "REGT"},
                             {"PlateTagCode", "N"}, {"Own1Type", "I"}, {"OwnNames", "1"}, {"Own1FirstName", "IDA"},
                             {"Own1LastName", "MOSS"}});
}

QString field(const char* table, const char* name) {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select %1 from %2 where Control = ?").arg(QLatin1String(name), QLatin1String(table)),
                {QString::fromLatin1(kDeal)})
        .toString();
}

QStringList pageNames(const TframeDocImaging* frame) {
    QStringList names;
    for (const auto& page : frame->pages().pages())
        names << page.record.FileName;
    return names;
}

QString screens() {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder;
}

// Opens the deal from the registration list and shows its Documents page.
TframeDocImaging* openDocuments(RunningProgram& program) {
    RegEntryWindow* entry = entry_keys::openDeals(program, {QString::fromLatin1(kDeal)});
    if (!entry)
        return nullptr;
    auto* frame = entry->findChild<TframeDocImaging*>();
    if (!frame) {
        ADD_FAILURE() << "the entry window has no Documents page";
        return nullptr;
    }
    entry_keys::clickTab(entry, EntryPage::Documents);
    if (!testing_support::waitForStep("the Documents page on the deal " + std::string(kDeal),
                                      [&] { return frame->Control() == QLatin1String(kDeal); }))
        return nullptr;
    return frame;
}

void closeProgram(RunningProgram& program) {
    if (RegEntryWindow* entry = RegEntryWindow::Instance()) {
        EXPECT_TRUE(entry_keys::exitDeal(entry));
    }
    program.stop();
    QCoreApplication::processEvents();
}

// The clerk's answers on the Documents page: the file dialog of Import
// gets the file typed into it; the settings a scan asks ("Scanner dialog
// visible") are looked at, pictured and taken with Scan; the options opened
// from the Tools menu (once `armed`) show the Scanner page, pictured once
// its devices are listed, and are left with Cancel.
struct DocumentsClerk {
    QString file;
    bool armed = false;
    int scanSettingsAsked = 0;
    QString scanSource, plannedSource;
    QString scannerShown;
    int scannersListed = 0;
    int optionsAnswered = 0;
    QPointer<QWidget> pendingOptions;

    bool operator()(QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            answerFolderQuestion(dialog, file);
            return true;
        }
        if (auto* settings = qobject_cast<TfrmScanSettings*>(modal)) {
            ++scanSettingsAsked;
            const plat::ScannerCaps caps = plat::scanner().Capabilities("test:0");
            plannedSource = DocScanRules::PlanBatch("test:0", "Noname frontend-tester (test:0)", caps, false).source;
            scanSource = settings->cbSource->currentText();
            settings->grab().save(screens() + QString("scan-settings-%1.png").arg(QGuiApplication::platformName()));
            clicks::clickButton(settings->buttons->button(QDialogButtonBox::Ok));
            return true;
        }
        auto* options = qobject_cast<TfOptions*>(modal);
        if (!options || !armed)
            return false;
        if (pendingOptions == modal)
            return true;
        pendingOptions = modal;
        QTimer::singleShot(0, options, [this, options] {
            QWidget* page = options->findChild<QWidget*>("tsScan");
            auto* scanFrame = page ? page->findChild<TfraDocImageOptions*>() : nullptr;
            if (scanFrame && printer_clicks::clickTab(options->pcOptions, page) &&
                testing_support::waitForStep("the scanners listed on the Scan page", [scanFrame] {
                    return scanFrame->cbScannerList->count() >= 2;
                })) {
                scannersListed = scanFrame->cbScannerList->count();
                scannerShown = scanFrame->cbScannerList->currentText();
                QCoreApplication::processEvents();
                options->grab().save(screens() +
                                     QString("scanner-options-%1.png").arg(QGuiApplication::platformName()));
            }
            clicks::clickButton(options->btnCancel);
            ++optionsAnswered;
        });
        return true;
    }
};

} // namespace

TEST(DocImagingInTheProgram, ScanImportReorderSaveThenRestartAndDownload) {
    // Only the "test" backend, set before the scanning library starts.
    QTemporaryDir sane;
    QFile conf(sane.filePath("dll.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("test\n");
    conf.close();
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(sane.path()));

    DocumentsClerk documents;
    ProgramClerk clerk([&documents](QWidget* modal, QStringList&) { return documents(modal); });
    RunningProgram program;
    {
        TQELIniFile ini(0, QString(), TDocImageSetting::IniPath(AppPaths->DataRoot));
        ini.WriteString("SCANNER", "NAME", "Noname frontend-tester (test:0)");
        ini.WriteString("SCANNER", "INSERTIMAGEPLACE", "4");
        ini.WriteString("SCANNER", "SHOWSCANNERDIALOG", "1");
    }
    QImage paper(850, 1100, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter p(&paper);
        p.setFont(QFont("Liberation Sans", 60));
        p.drawText(paper.rect(), Qt::AlignCenter, "BILL OF SALE");
    }
    const QString imported = program.root() + "/billofsale.png";
    ASSERT_TRUE(paper.save(imported));
    documents.file = imported;

    ASSERT_TRUE(program.start());
    addImagingDeal();
    TframeDocImaging* frame = openDocuments(program);
    ASSERT_NE(frame, nullptr) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(frame->PageCount(), 0);

    // The feeder of the test backend gives ten pages, in black and white,
    // after the scan's settings were shown with the planned source.
    clicks::clickButton(frame->button(DocImagingFrame::Button::Scan));
    ASSERT_TRUE(waitFor([frame] { return frame->PageCount() == 10; }, 60000))
        << frame->PageCount() << " " << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(documents.scanSettingsAsked, 1);
    EXPECT_EQ(documents.scanSource, documents.plannedSource);
    EXPECT_EQ(frame->pages().at(0).image.depth(), 1);
    // A file imported with Import, typed into its file dialog.
    clicks::clickButton(frame->bbFile);
    ASSERT_TRUE(waitFor([frame] { return frame->PageCount() == 11; }, 60000))
        << frame->PageCount() << " " << clerk.boxes.join('|').toStdString();
    // The imported page, clicked in the thumbnails, moves up to the top.
    QListWidget* thumbs = frame->IEMVImageView;
    clicks::clickIndex(thumbs, thumbs->model()->index(10, 0));
    ASSERT_TRUE(waitFor([thumbs] { return thumbs->currentRow() == 10; }));
    for (int row = 9; row >= 0; --row) {
        clicks::clickButton(frame->bbMoveUp);
        ASSERT_TRUE(waitFor([thumbs, row] { return thumbs->currentRow() == row; })) << row;
    }
    const QStringList saved = pageNames(frame);
    ASSERT_EQ(frame->pages().at(0).image.height() > frame->pages().at(0).image.width(), true);
    QCoreApplication::processEvents();
    program.form().grab().save(screens() + QString("documents-page-%1.png").arg(QGuiApplication::platformName()));

    clerk.boxes.clear();
    clicks::clickButton(frame->button(DocImagingFrame::Button::Save));
    ASSERT_TRUE(waitFor([&clerk] { return clerk.boxes.contains("Documents saved successfully"); }, 60000))
        << frame->SaveMessage().toStdString() << " " << clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(frame->SaveOk()) << frame->SaveMessage().toStdString();
    const QString bundle = field("Regt2", "BundleID");
    EXPECT_FALSE(bundle.isEmpty());
    EXPECT_EQ(field("Regt", "VehWeightOverride"), "1");

    // The scanner options in the options dialog: the devices are listed once
    // the page is shown.
    documents.armed = true;
    printer_clicks::openOptions(program.form());
    ASSERT_TRUE(waitFor([&] { return documents.optionsAnswered == 1 && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_GE(documents.scannersListed, 2);
    EXPECT_EQ(documents.scannerShown, "Noname frontend-tester (test:0)");
    closeProgram(program);

    // After a restart the pages come back from the deal's folder in the saved order.
    ASSERT_TRUE(program.start());
    frame = openDocuments(program);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(pageNames(frame), saved);
    EXPECT_EQ(frame->BundleID(), bundle);
    closeProgram(program);

    // With the folder gone they come down from the image service.
    ASSERT_TRUE(QDir(DocImageStore::DealFolder(AppPaths->DataRoot, kDeal)).removeRecursively());
    ASSERT_TRUE(program.start());
    frame = openDocuments(program);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(pageNames(frame), saved);
    EXPECT_TRUE(QFileInfo::exists(DocImageStore::DealFolder(AppPaths->DataRoot, kDeal)));
    closeProgram(program);
}
