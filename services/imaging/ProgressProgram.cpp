/*
 * Runs a separate program for as long as a ProgressProgram object lives. The constructor starts it
 * and the destructor ends it, so a caller decides by scope how long the window shows. If the start
 * fails, process_ is null and the object does nothing.
 */
#include "services/imaging/ProgressProgram.h"

#include "core/MainWindowServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <mutex>

namespace {
QString& overridePath() {
    static QString path;
    return path;
}
std::atomic<bool> g_logged{false};
} // namespace

QString ProgressProgram::Path() {
    if (!overridePath().isEmpty())
        return overridePath();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plovan-progress"));
}

void ProgressProgram::SetPath(const QString& path) { overridePath() = path; }

ProgressProgram::ProgressProgram() {
    const QString path = Path();
    if (!QFileInfo(path).isExecutable()) {
        // exchange returns the old value, so just the first failure is logged, even with several
        // threads.
        if (!g_logged.exchange(true))
            MainWindow().LogError(QStringLiteral("The progress window %1 is missing; it is not shown.").arg(path));
        return;
    }
    process_ = std::make_unique<QProcess>();
    process_->setProgram(path);
    process_->start();
    if (!process_->waitForStarted(2000))
        process_.reset();
}

ProgressProgram::~ProgressProgram() {
    if (!process_)
        return;
    process_->terminate();
    // Each wait lasts up to 2 seconds, so the destructor can block for about 4.
    if (!process_->waitForFinished(2000)) {
        process_->kill();
        process_->waitForFinished(2000);
    }
}

bool ProgressProgram::running() const { return process_ && process_->state() == QProcess::Running; }
