/*
 * Three starts share one temporary data root: the first lays out the folders and keeps running,
 * the second must give way to it, and the third must come up after the first was killed.
 */
#include "tests/app/ProgramProcess.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <csignal>

TEST(ProgramStart, LaysOutFoldersAndKeepsOneInstance) {
    TempDataRoot root;
    auto first = startProgram(root);
    ASSERT_TRUE(first->waitForStarted(10000));
    const QString dataRoot = root.dataRoot();
    // The folders below are checked without waiting, so the test counts on UPDATES being made
    // after them.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(dataRoot + "UPDATES").isDir(); }, 20000))
        << first->readAllStandardError().toStdString();
    for (const char* folder : {"DATA", "DATA/BASE", "DATA/NET", "DATA/PRIV", "TBLS", "TEMP", "CRF", "LOGS"})
        EXPECT_TRUE(QFileInfo(dataRoot + folder).isDir()) << folder;
    EXPECT_TRUE(QFileInfo(root.path() + "/QelImport").isDir());

    // A second start ends at once, without a window.
    auto second = startProgram(root);
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    // A start after the first one was killed runs normally.
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    // Until the killed process is gone, the third start could still meet it.
    ASSERT_TRUE(first->waitForFinished(10000));
    auto third = startProgram(root);
    ASSERT_TRUE(third->waitForStarted(10000));
    // False means still running after 1.5 seconds.
    EXPECT_FALSE(third->waitForFinished(1500));
    EXPECT_EQ(third->state(), QProcess::Running);
    third->kill();
    third->waitForFinished(10000);
}
