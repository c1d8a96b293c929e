// The night writes its archives with the clerk's own writer: off the window
// thread, whose events run meanwhile, with the progress window showing the
// company; the night's log says the archive began and ended.
#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "shell/admin/backup/CompanyArchive.h"
#include "shell/daily/TDailySteps.h"
#include "tests/common/RegFixture.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <zip.h>

namespace {

class NightlyArchiveTest : public RegFixture {};

// Set by the window thread once it has seen the progress window while the
// worker copies the tables; the worker's copy waits for it.
std::atomic<bool> progressSeen{false};

void waitUntilTheWindowThreadSawTheProgress(const QString&) {
    while (!progressSeen)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

TEST_F(NightlyArchiveTest, TheNightsArchiveIsWrittenOffTheWindowThreadWithItsProgressShown) {
    progressSeen = false;
    QString companyShown;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() != "RestoBacForm" || !window->isVisible())
                continue;
            companyShown = window->findChild<QLabel*>("CompanyNamePanel")->text();
            progressSeen = true;
        }
    });
    look.start();
    CompanyArchive::WhileCopying = waitUntilTheWindowThreadSawTheProgress;
    TDailySteps steps;
    TLogFile log(AppPaths->LogsDir, "OvrNight.Log");
    const bool written = steps.Backup("20260314", true, log);
    CompanyArchive::WhileCopying = nullptr;
    look.stop();
    ASSERT_TRUE(written);
    EXPECT_TRUE(progressSeen);
    EXPECT_EQ(companyShown, "First Motors");
    // Its window goes once the archive is written.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->objectName() == "RestoBacForm" && window->isVisible());
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(ActiveCompany->Folder + "/Backup/20260314post.zip").constData(),
                        ZIP_RDONLY | ZIP_CHECKCONS, &err);
    ASSERT_NE(z, nullptr) << "no archive, zip error " << err;
    EXPECT_GE(zip_name_locate(z, "DATA/plovan.sqlite", 0), 0);
    zip_close(z);
    const QString text = QString::fromUtf8(testing_support::readFile(AppPaths->LogsDir + "/OvrNight.Log"));
    EXPECT_TRUE(text.contains("Doing final database backup for First Motors")) << text.toStdString();
    EXPECT_TRUE(text.contains("Final backup complete")) << text.toStdString();
}
