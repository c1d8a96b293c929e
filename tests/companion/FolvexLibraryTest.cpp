#include "platform/FolvexLibrary.h"
#include "tests/common/TestSupport.h"
#include "tests/companion/PdfFixtures.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <tiffio.h>

using plat::FolvexLibrary;
using testing_support::programDir;
using testing_support::writeFile;

namespace {
int tiffPageCount(const QString& path) {
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return 0;
    int count = 0;
    do
        ++count;
    while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return count;
}
} // namespace

TEST(FolvexLibraryTest, ConvertsThroughTheLibraryInTheProgramFolder) {
    ASSERT_TRUE(QFile::exists(FolvexLibrary::libraryPath(programDir())));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("three.pdf");
    const QString tiff = dir.filePath("Bild ü.tiff");
    writeFile(pdf, companion_fixtures::plainPdf(3));
    EXPECT_EQ(FolvexLibrary::ConvertPDFToTiff(pdf, tiff, programDir()), FolvexLibrary::Result::Called);
    EXPECT_EQ(tiffPageCount(tiff), 3);

    // A missing PDF: the call is made, nothing is written.
    const QString none = dir.filePath("none.tiff");
    EXPECT_EQ(FolvexLibrary::ConvertPDFToTiff(dir.filePath("none.pdf"), none, programDir()), FolvexLibrary::Result::Called);
    EXPECT_FALSE(QFile::exists(none));

    // A token that cannot be built (no times) reports in the library and opens nothing;
    // an address that is not a web address is never opened.
    EXPECT_EQ(FolvexLibrary::ExecuteServiceConnect(QStringLiteral("URL=file:///bin/sh?\r\niat=1\r\nexp=2\r\n"), programDir()),
              FolvexLibrary::Result::Called);
}

TEST(FolvexLibraryTest, OpenPdfShowsTheViewerModallyUntilItCloses) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("form.pdf");
    writeFile(pdf, companion_fixtures::formPdf());
    // Plays the user: closes whatever modal window the library shows.
    QStringList seen;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&seen] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen.append(modal->windowTitle());
            modal->close();
        }
    });
    closer.start(20);
    EXPECT_EQ(FolvexLibrary::OpenPDF(pdf, programDir()), FolvexLibrary::Result::Called);
    closer.stop();
    EXPECT_EQ(seen, QStringList({"QEL - PDF"}));
}

TEST(FolvexLibraryTest, MissingLibraryOrExportDoesNothing) {
    QTemporaryDir empty;
    const QString tiff = empty.filePath("out.tiff");
    writeFile(empty.filePath("in.pdf"), companion_fixtures::plainPdf(1));
    EXPECT_EQ(FolvexLibrary::ConvertPDFToTiff(empty.filePath("in.pdf"), tiff, empty.path()),
              FolvexLibrary::Result::MissingLibrary);
    EXPECT_EQ(FolvexLibrary::OpenPDF(empty.filePath("in.pdf"), empty.path()), FolvexLibrary::Result::MissingLibrary);
    EXPECT_EQ(FolvexLibrary::ExecuteServiceConnect(QString(), empty.path()), FolvexLibrary::Result::MissingLibrary);
    EXPECT_FALSE(QFile::exists(tiff));

    // A library of that name without the exports: libtiff in disguise.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&TIFFOpen), &info), 0);
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(info.dli_fname), FolvexLibrary::libraryPath(empty.path())));
    EXPECT_EQ(FolvexLibrary::OpenPDF(empty.filePath("in.pdf"), empty.path()), FolvexLibrary::Result::MissingExport);
    EXPECT_EQ(FolvexLibrary::ConvertPDFToTiff(empty.filePath("in.pdf"), tiff, empty.path()),
              FolvexLibrary::Result::MissingExport);
    EXPECT_EQ(FolvexLibrary::ExecuteServiceConnect(QString(), empty.path()), FolvexLibrary::Result::MissingExport);
    EXPECT_FALSE(QFile::exists(tiff));
}

TEST(FolvexLibraryTest, DefaultsToTheProgramFolder) {
    EXPECT_EQ(FolvexLibrary::libraryPath(), QCoreApplication::applicationDirPath() + "/libfolvex.so");
}
