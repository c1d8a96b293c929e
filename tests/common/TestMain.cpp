#include "host/standin/StandInInstall.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every suite runs under a QApplication on the offscreen platform, with the
// stand-in host there to be made as in the program.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    InstallHostStandIn();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
