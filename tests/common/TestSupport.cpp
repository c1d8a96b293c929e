#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testing_support {

TempDataRoot::TempDataRoot()
    : oldCommon_(qgetenv("PLOVAN_COMMON_DATA")), oldRuntime_(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("PLOVAN_COMMON_DATA", dir_.path().toUtf8());
    QDir().mkpath(dir_.path() + "/run");
    QFile::setPermissions(dir_.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (dir_.path() + "/run").toUtf8());
}

TempDataRoot::~TempDataRoot() {
    if (oldCommon_.isNull())
        qunsetenv("PLOVAN_COMMON_DATA");
    else
        qputenv("PLOVAN_COMMON_DATA", oldCommon_);
    if (oldRuntime_.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime_);
}

QString TempDataRoot::dataRoot(const QString& programBase) const { return dir_.path() + "/" + programBase + "/"; }

QString programDir() { return QStringLiteral(PLOVAN_BUILT_PROGRAM_DIR); }

QString testProgramDir() { return QStringLiteral(PLOVAN_BUILT_TESTS_DIR); }

QString testDataPath(const QString& relative) { return QStringLiteral(PLOVAN_SOURCE_TEST_DATA) + "/" + relative; }

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace testing_support
