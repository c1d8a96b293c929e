/*
 * Runs the plovan-progress executable on its own and through ProgressProgram, checking a normal
 * end on terminate and that the wrapper reports a missing program as not running.
 */
#include "core/MainWindowServices.h"
#include "services/imaging/ProgressProgram.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

TEST(ProgressProgramTest, EndsWithExitCodeZeroOnTerminate) {
    const QString path = QDir(testing_support::programDir()).filePath("plovan-progress");
    ASSERT_TRUE(QFileInfo(path).isExecutable()) << path.toStdString();
    QProcess process;
    process.start(path, {});
    ASSERT_TRUE(process.waitForStarted(5000));
    // Terminating before the program handles the signal would kill it, and exitStatus would then
    // be CrashExit.
    ASSERT_TRUE(process.waitForReadyRead(10000)); // its window is up
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(ProgressProgramTest, ShownForItsLifetimeAndSkippedWhenMissing) {
    ProgressProgram::SetPath(QDir(testing_support::programDir()).filePath("plovan-progress"));
    {
        ProgressProgram progress;
        EXPECT_TRUE(progress.running());
    }
    ProgressProgram::SetPath("/nonexistent/plovan-progress");
    {
        ProgressProgram missing;
        EXPECT_FALSE(missing.running());
    }
    // The path is static and outlives the test, so it is emptied for later tests.
    ProgressProgram::SetPath(QString());
}
