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
#include "platform/db/Database.h"
#include "services/imaging/DocImageStore.h"
#include "services/imaging/TDocImageSetting.h"
#include "services/imaging/TfraDocImageOptions.h"
#include "services/imaging/TframeDocImaging.h"
#include "services/imaging/TfrmScanSettings.h"
#include "platform/Scanner.h"
#include "services/imaging/DocScanRules.h"
#include "shell/admin/options/TfOptions.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/shell/program/EntryWindowKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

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
    if (!frame)
        return nullptr;
    entry_keys::clickTab(entry, EntryPage::Documents);
    waitFor([&] { return frame->Control() == QLatin1String(kDeal); });
    return frame;
}

void closeProgram(RunningProgram& program) {
    if (RegEntryWindow* entry = RegEntryWindow::Instance())
        entry->close();
    waitFor([] { return RegEntryWindow::Instance() == nullptr; });
    program.stop();
    QCoreApplication::processEvents();
}

} // namespace

TEST(DocImagingInTheProgram, ScanImportReorderSaveThenRestartAndDownload) {
    // Only the "test" backend, set before the scanning library starts.
    QTemporaryDir sane;
    QFile conf(sane.filePath("dll.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("test\n");
    conf.close();
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(sane.path()));

    ProgramClerk clerk;
    RunningProgram program;
    {
        TQELIniFile ini(0, QString(), TDocImageSetting::IniPath(AppPaths->DataRoot));
        ini.WriteString("SCANNER", "NAME", "Noname frontend-tester (test:0)");
        ini.WriteString("SCANNER", "INSERTIMAGEPLACE", "4");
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

    ASSERT_TRUE(program.start());
    addImagingDeal();
    TframeDocImaging* frame = openDocuments(program);
    ASSERT_NE(frame, nullptr) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(frame->PageCount(), 0);

    // The feeder of the test backend gives ten pages, in black and white.
    frame->button(DocImagingFrame::Button::Scan)->click();
    ASSERT_EQ(frame->PageCount(), 10) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(frame->pages().at(0).image.depth(), 1);
    frame->ImportFiles({imported});
    ASSERT_EQ(frame->PageCount(), 11);
    // The imported page moves up to the top.
    frame->IEMVImageViewImageSelect(10);
    for (int i = 0; i < 10; ++i)
        frame->bbMoveUpClick();
    const QStringList saved = pageNames(frame);
    ASSERT_EQ(frame->pages().at(0).image.height() > frame->pages().at(0).image.width(), true);
    QCoreApplication::processEvents();
    program.form().grab().save(screens() + QString("documents-page-%1.png").arg(QGuiApplication::platformName()));

    clerk.boxes.clear();
    frame->button(DocImagingFrame::Button::Save)->click();
    ASSERT_TRUE(frame->SaveOk()) << frame->SaveMessage().toStdString();
    EXPECT_TRUE(clerk.boxes.contains("Documents saved successfully")) << clerk.boxes.join('|').toStdString();
    const QString bundle = field("Regt2", "BundleID");
    EXPECT_FALSE(bundle.isEmpty());
    EXPECT_EQ(field("Regt", "VehWeightOverride"), "1");

    // The scanner options in the options dialog: the devices are listed once
    // the page is shown.
    {
        TfOptions options;
        options.resize(900, 650);
        options.show();
        QWidget* page = options.findChild<QWidget*>("tsScan");
        ASSERT_TRUE(page);
        options.pcOptions->setCurrentWidget(page);
        auto* scanFrame = page->findChild<TfraDocImageOptions*>();
        ASSERT_TRUE(scanFrame);
        ASSERT_TRUE(waitFor([&] { return scanFrame->cbScannerList->count() >= 2; }));
        EXPECT_EQ(scanFrame->cbScannerList->currentText(), "Noname frontend-tester (test:0)");
        QCoreApplication::processEvents();
        options.grab().save(screens() + QString("scanner-options-%1.png").arg(QGuiApplication::platformName()));
        options.btnCancel->click();
    }
    // The settings dialog a scan asks with "Scanner dialog visible".
    {
        const plat::ScannerCaps caps = plat::scanner().Capabilities("test:0");
        const plat::ScanRequest planned =
            DocScanRules::PlanBatch("test:0", "Noname frontend-tester (test:0)", caps, false);
        TfrmScanSettings dialog("Noname frontend-tester (test:0)", caps, DocScanRules::ChoiceOf(planned, caps));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.cbSource->currentText(), planned.source);
        QCoreApplication::processEvents();
        dialog.grab().save(screens() + QString("scan-settings-%1.png").arg(QGuiApplication::platformName()));
        dialog.reject();
    }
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
