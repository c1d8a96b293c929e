#pragma once

#include "tests/common/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <functional>
#include <memory>

// The built program started as a process of its own on a temporary data
// root, headless, for the tests of its start.
using testing_support::TempDataRoot;

namespace program_process {

// Starts the built program on the temporary data root, headless.
inline std::unique_ptr<QProcess> startProgram(const TempDataRoot& root, const QStringList& arguments = {}) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PLOVAN_COMMON_DATA", root.path());
    env.insert("XDG_RUNTIME_DIR", root.path() + "/run");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->start(testing_support::programDir() + "/plovan", arguments);
    return p;
}

// Polls `condition` every 20 ms for up to `ms` milliseconds, times the
// build's time factor (the program runs several times slower under the
// sanitizers).
inline bool waitFor(const std::function<bool()>& condition, int ms) {
    const int bound = testing_support::scaledBound(ms);
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > bound)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// A file's text ("" when it cannot be read).
inline QString readText(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace program_process

using namespace program_process;
