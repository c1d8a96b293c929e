// stateformkit: builds a sample state form from its JSON sheet.
//   stateformkit build <sheet.json> <output folder>
// writes <name>.pdx (the page picture) and <name>.flds (the field
// descriptors) into the output folder.
#include "printing/dmv/FormKit.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4 || args[1] != QLatin1String("build")) {
        std::fprintf(stderr, "usage: stateformkit build <sheet.json> <output folder>\n");
        return 2;
    }
    try {
        QFile in(args[2]);
        if (!in.open(QIODevice::ReadOnly))
            throw formkit::SheetError(QStringLiteral("Unable to read ") + args[2]);
        const formkit::Sheet sheet = formkit::ParseSheet(in.readAll());
        const QString dir = QDir(args[3]).absolutePath() + QLatin1Char('/');
        QDir().mkpath(dir);
        QSaveFile flds(dir + sheet.name + QStringLiteral(".flds"));
        const QByteArray bytes = formkit::FieldDescriptors(sheet);
        if (!flds.open(QIODevice::WriteOnly) || flds.write(bytes) != bytes.size() || !flds.commit())
            throw formkit::SheetError(QStringLiteral("Unable to write to ") + flds.fileName());
        formkit::WritePicture(sheet, dir + sheet.name + QStringLiteral(".pdx"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stateformkit: %s: %s\n", qPrintable(args[2]), e.what());
        return 1;
    }
    return 0;
}
