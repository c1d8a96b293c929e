/*
 * Exercises the imaging frame from import to print: files become pages in a list, edits are made
 * on a viewer copy and reach the list with Apply, and saving writes the pages where another frame
 * can load them. The tests follow pages by size or by file name, since both survive reordering.
 * Thumbnails, the page number box and the move buttons work on the same list and the same current
 * page. Indexes in the list count from 0, while the page number shown to the clerk counts from 1.
 */
#include "tests/imaging/ImagingFixture.h"

#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "platform/CiPath.h"
#include "services/imaging/DocImageReducer.h"
#include "services/imaging/DocPagePrinter.h"
#include "services/imaging/TframeDocImaging.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using TframeDocImagingTest = ImagingFixture;

namespace {

// Gives the file names in list order, so one comparison of two results covers both the set of
// pages and their order.
QStringList names(const DocPageList& list) {
    QStringList n;
    for (const auto& p : list.pages())
        n << p.record.FileName;
    return n;
}

} // namespace

TEST_F(TframeDocImagingTest, ThreePageTiffEntersInFileOrderFirstSelected) {
    const QString tiff = root_.path() + "/three.tif";
    QList<QImage> tiffPages;
    for (int i = 0; i < 3; ++i) {
        // Each page gets its own width, 300, 330 and 360, so its place in the list can be told
        // afterwards. Going from 300 to 200 dpi multiplies by two thirds, which gives 200, 220 and
        // 240.
        tiffPages << pageImage(i + 1, false, {300 + 30 * i, 300});
        // The reduction goes by the resolution stored in the image, so it has to be set before the
        // file is written.
        DocImageReducer::SetDpi(tiffPages.last(), 300);
    }
    ASSERT_TRUE(DocImageReducer::WriteTiffPages(tiff, tiffPages));
    TframeDocImaging frame(nullptr, true);
    frame.LoadTransaction(baseDir_, kControl);
    frame.ImportFiles({tiff});
    ASSERT_EQ(frame.PageCount(), 3);
    EXPECT_EQ(frame.pages().current(), 0);
    // 300 dpi pages come down to 200 dpi in black and white.
    EXPECT_EQ(frame.pages().at(0).image.width(), 200);
    EXPECT_EQ(frame.pages().at(1).image.width(), 220);
    EXPECT_EQ(frame.pages().at(2).image.width(), 240);
    EXPECT_EQ(frame.pages().at(0).image.depth(), 1);
    const QStringList pageNames = names(frame.pages());
    // A set drops repeated names, so a size of 3 proves that the three pages of one file got three
    // different names.
    EXPECT_EQ(QSet<QString>(pageNames.begin(), pageNames.end()).size(), 3);
    EXPECT_EQ(frame.IEMVImageView->count(), 3);
    EXPECT_EQ(frame.edCurrentPage->text(), "1");
}

TEST_F(TframeDocImagingTest, TwoPagePdfEntersPageByPageAndTheTempTiffGoes) {
    const QString pdf = root_.path() + "/two.pdf";
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        // At 100 dots per inch the black square of 300 dots is 3 inches wide. It covers 9 of the
        // 93.5 square inches of a Letter page, about 9.6 percent, well above the 5 percent used
        // below.
        writer.setResolution(100);
        QPainter p(&writer);
        p.setFont(QFont(QStringLiteral("Liberation Sans"), 40));
        p.drawText(QRect(0, 0, 600, 300), Qt::AlignCenter, QStringLiteral("Page one"));
        writer.newPage();
        p.fillRect(QRect(50, 50, 300, 300), Qt::black);
        p.end();
    }
    // The directory is static. It is cleared right after the import and before the first ASSERT,
    // which could leave the test early and pass the setting on to later tests.
    TframeDocImaging::companionDir = testing_support::programDir();
    TframeDocImaging frame(nullptr, true);
    frame.LoadTransaction(baseDir_, kControl);
    frame.ImportFiles({pdf});
    TframeDocImaging::companionDir.clear();
    ASSERT_EQ(frame.PageCount(), 2) << ui_->texts().join("|").toStdString();
    EXPECT_TRUE(ui_->texts().isEmpty()) << ui_->texts().join("|").toStdString();
    // Letter pages, portrait, in black and white at most at 200 dpi.
    for (int i = 0; i < 2; ++i) {
        const QImage& page = frame.pages().at(i).image;
        EXPECT_GT(page.height(), page.width());
        // 8.5 inches at 200 dpi make 1700 pixels.
        EXPECT_LE(page.width(), 1700);
        EXPECT_EQ(page.depth(), 1);
    }
    // The second page is the one with the black square.
    const QImage second = frame.pages().at(1).image.convertToFormat(QImage::Format_Grayscale8);
    const QImage first = frame.pages().at(0).image.convertToFormat(QImage::Format_Grayscale8);
    // Share of pixels darker than mid grey. It reads one byte per pixel, so the images must be
    // converted to Grayscale8 first; one-bit pages would be read wrongly.
    const auto darkShare = [](const QImage& img) {
        qint64 dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += img.constScanLine(y)[x] < 128;
        return double(dark) / (qint64(img.width()) * img.height());
    };
    EXPECT_GT(darkShare(second), 0.05);
    EXPECT_LT(darkShare(first), 0.05);
    EXPECT_FALSE(QFile::exists(plat::ciPath(AppPaths->DataRoot + "/IMGTEMP/TEMP.TIFF")));
    const QStringList pageNames = names(frame.pages());
    EXPECT_EQ(QSet<QString>(pageNames.begin(), pageNames.end()).size(), 2);
}

TEST_F(TframeDocImagingTest, SaveReloadDeleteThroughTheFrame) {
    TframeDocImaging frame(nullptr, true);
    frame.LoadTransaction(baseDir_, kControl);
    QImage colour(200, 150, QImage::Format_RGB32);
    colour.fill(Qt::white);
    const QString png = root_.path() + "/scan.png";
    ASSERT_TRUE(colour.save(png));
    // The same file given twice makes two pages; duplicates are not merged.
    frame.ImportFiles({png, png});
    ASSERT_EQ(frame.PageCount(), 2);
    frame.bbSaveImagesClick();
    ASSERT_TRUE(frame.SaveOk()) << frame.SaveMessage().toStdString();
    EXPECT_EQ(field("Regt2", "BundleID"), frame.BundleID());
    EXPECT_EQ(field("Regt", "VehWeightOverride"), "1");
    const QStringList saved = names(frame.pages());

    // Another frame (a restart) finds the same pages in the same order.
    TframeDocImaging again(nullptr, true);
    // Removing the local folder forces the new frame to fetch the saved pages, which the download
    // count of 1 confirms.
    QDir(folder()).removeRecursively();
    again.LoadTransaction(baseDir_, kControl);
    EXPECT_EQ(names(again.pages()), saved);
    EXPECT_EQ(downloads(), 1);

    // Deletes the current page, which is the first one after loading. Its file and its ini section
    // go at once, without another save.
    again.bbDeleteClick();
    EXPECT_EQ(again.PageCount(), 1);
    EXPECT_FALSE(QFile::exists(folder() + saved[0]));
    EXPECT_FALSE(TQELIniFile(0, QString(), DocImageStore::PageIniPath(baseDir_, kControl)).SectionExists(saved[0]));
}

TEST_F(TframeDocImagingTest, RotateApplyCropUndoMoveAndDrag) {
    TframeDocImaging frame(nullptr, true);
    frame.resize(800, 600);
    frame.show();
    frame.LoadTransaction(baseDir_, kControl);
    QList<QString> files;
    for (int i = 1; i <= 3; ++i) {
        QImage img(100 + i, 60, QImage::Format_RGB32);
        img.fill(Qt::white);
        const QString path = root_.path() + QString("/p%1.png").arg(i);
        img.save(path);
        files << path;
    }
    frame.ImportFiles(files); // each at the top: 3 2 1
    ASSERT_EQ(frame.PageCount(), 3);
    frame.IEMVImageViewImageSelect(0);
    // The width is read from the page, so the size checks below hold whatever the import made of
    // it.
    const int w = frame.pages().at(0).image.width();

    frame.bbRotateRightClick();
    // A quarter turn swaps the sides: w by 60 becomes 60 by w, at first in the viewer alone.
    EXPECT_EQ(frame.viewerImage().size(), QSize(60, w));
    EXPECT_EQ(frame.pages().at(0).image.width(), w); // the list changes only with Apply
    frame.bbApplyEditsClick();
    EXPECT_EQ(frame.pages().at(0).image.size(), QSize(60, w));

    frame.trkRotate->setValue(180);
    EXPECT_EQ(frame.lblRotate->text(), QString("180°"));
    frame.bbApplyEditsClick();
    // Apply takes the turn into the page and puts the slider back to 0. A half turn leaves the
    // size as it was.
    EXPECT_EQ(frame.trkRotate->value(), 0);

    frame.bbCropClick();
    // The crop button is off while a selection is being made and comes back with Apply.
    EXPECT_FALSE(frame.bbCrop->isEnabled());
    frame.setCropSelection(QRect(5, 5, 20, 30));
    frame.bbApplyEditsClick();
    EXPECT_EQ(frame.pages().at(0).image.size(), QSize(20, 30));
    EXPECT_TRUE(frame.bbCrop->isEnabled());
    frame.bbUndoClick();
    // Undo takes back the last Apply, the crop, and not the earlier turns: the page is 60 by w
    // again.
    EXPECT_EQ(frame.pages().at(0).image.size(), QSize(60, w));

    const QStringList before = names(frame.pages());
    frame.bbMoveUpClick(); // first page: nothing
    EXPECT_EQ(names(frame.pages()), before);
    frame.bbMoveDownClick();
    EXPECT_EQ(names(frame.pages()), QStringList({before[1], before[0], before[2]}));
    // The selection goes with the moved page, from index 0 to 1.
    EXPECT_EQ(frame.pages().current(), 1);

    // A drag in the thumbnail list moves the page the same way.
    frame.IEMVImageView->model()->moveRow(QModelIndex(), 0, QModelIndex(), 3);
    // The target row of moveRow counts before the row is taken out, so 3 means behind the last of
    // three. With the original order A B C, the list was B A C after the button and is now A C B.
    EXPECT_EQ(names(frame.pages()), QStringList({before[0], before[2], before[1]}));

    // A number past the end is brought back to the last page: 9 becomes 3, which is index 2.
    frame.edCurrentPage->setText("9");
    QTest::keyClick(frame.edCurrentPage, Qt::Key_Return);
    EXPECT_EQ(frame.edCurrentPage->text(), "3");
    EXPECT_EQ(frame.pages().current(), 2);
    // A letter is refused by the box, so the text stays as it was.
    QTest::keyClick(frame.edCurrentPage, Qt::Key_A);
    EXPECT_EQ(frame.edCurrentPage->text(), "3");
}

namespace {
// Stands in for a real printer: it keeps the size, printer name and title of each page, or throws
// when fail is set, before anything is recorded.
class RecordingPrinter : public DocPagePrinter {
public:
    QStringList Printers() const override { return {"Desk"}; }
    QString DefaultPrinter() const override { return "Desk"; }
    void PrintPage(const QImage& page, const QString& printer, const QString& title) override {
        if (fail)
            throw std::runtime_error("The printer is out of paper.");
        printed << std::make_tuple(page.size(), printer, title);
    }
    bool fail = false;
    QList<std::tuple<QSize, QString, QString>> printed;
};
} // namespace

TEST_F(TframeDocImagingTest, PrintsTheSelectedPageThroughTheRegisteredPrinter) {
    RecordingPrinter printer;
    // The printer is registered by address. The inner block ends the frame before the printer is
    // unregistered, and that happens before the local object is gone.
    setDocPagePrinter(&printer);
    {
        TframeDocImaging frame(nullptr, true);
        // isHidden is asked because the frame is never shown here; isVisible would be false with
        // or without a printer.
        EXPECT_FALSE(frame.bbPrint->isHidden());
        frame.LoadTransaction(baseDir_, kControl);
        EXPECT_FALSE(frame.PrintSelectedPage("Desk")); // no page
        QImage img(80, 90, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.save(root_.path() + "/p.png");
        frame.ImportFiles({root_.path() + "/p.png"});
        EXPECT_TRUE(frame.PrintSelectedPage("Desk"));
        ASSERT_EQ(printer.printed.size(), 1);
        EXPECT_EQ(std::get<0>(printer.printed[0]), QSize(80, 90));
        EXPECT_EQ(std::get<2>(printer.printed[0]), "C1001 page 1");
        printer.fail = true;
        // The exception from PrintPage does not leave the frame: the call returns false and the
        // text of the exception is shown to the clerk.
        EXPECT_FALSE(frame.PrintSelectedPage("Desk"));
        EXPECT_TRUE(ui_->texts().contains("The printer is out of paper."));
    }
    setDocPagePrinter(nullptr);
    // A frame made with no printer registered hides its print button.
    TframeDocImaging without(nullptr, true);
    EXPECT_TRUE(without.bbPrint->isHidden());
}
