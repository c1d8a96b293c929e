// stateformkit: the state forms' maintenance tool.
//   stateformkit build <sheet.json> <output folder>
//     writes <name>.pdx (the page picture) and <name>.flds (the field
//     descriptors) of a sample sheet into the output folder;
//   stateformkit check <sources folder> <name>...
//     checks each form's triple; exit code 1 when any has a problem;
//   stateformkit import <fillable.pdf> <output folder> <name>
//     turns a fillable PDF as the state publishes it into the triple of form
//     <name>: <name>.flds from its fields, <name>.pdx without them and a
//     skeleton <name>.rptd (every field unchecked, to be mapped); what had to
//     be renamed or left out is listed;
//   stateformkit try <data root> <sources folder> <name> <control> [company]
//     fills the form for the deal into <data root>/DMV/Try/ and shows the
//     log lines; nothing is printed.
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "platform/UiServices.h"
#include "printing/dmv/FormCheck.h"
#include "printing/dmv/FormImport.h"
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
    if (args.size() >= 4 && args[1] == QLatin1String("check")) {
        int bad = 0;
        for (const QString& name : args.mid(3)) {
            const QStringList problems = formkit::CheckForm(args[2], name);
            for (const QString& p : problems)
                std::fprintf(stderr, "%s\n", qPrintable(p));
            std::printf("%s: %s\n", qPrintable(name), problems.isEmpty() ? "ok" : "PROBLEMS");
            bad += problems.isEmpty() ? 0 : 1;
        }
        return bad ? 1 : 0;
    }
    if (args.size() == 5 && args[1] == QLatin1String("import")) {
        try {
            const formkit::ImportResult result = formkit::ImportForm(args[2], args[3], args[4]);
            for (const QString& note : result.notes)
                std::printf("note: %s\n", qPrintable(note));
            std::printf("%s: %d field(s) imported into %s\n", qPrintable(args[4]), result.fields,
                        qPrintable(QDir(args[3]).absolutePath()));
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "stateformkit: %s: %s\n", qPrintable(args[2]), e.what());
            return 1;
        }
    }
    if ((args.size() == 6 || args.size() == 7) && args[1] == QLatin1String("try")) {
        plat::ScopedScriptedUi ui;
        TQELApplication paths(QCoreApplication::applicationFilePath(), args[2]);
        AppPaths = &paths;
        const QString root = QDir(args[2]).absolutePath() + QLatin1Char('/');
        const QString pdf = formkit::TryForm(args[3], args[4], args[5], args.size() == 7 ? args[6].toInt() : 1,
                                             root + QStringLiteral("DMV/Try/"), root + QStringLiteral("LOGS/"),
                                             [](const QString& line) { std::printf("log: %s\n", qPrintable(line)); });
        for (const QString& text : ui->texts())
            std::printf("message: %s\n", qPrintable(text));
        if (pdf.isEmpty())
            return 1;
        std::printf("filled: %s\n", qPrintable(pdf));
        return 0;
    }
    if (args.size() != 4 || args[1] != QLatin1String("build")) {
        std::fprintf(stderr, "usage: stateformkit build <sheet.json> <output folder>\n"
                             "       stateformkit check <sources folder> <name>...\n"
                             "       stateformkit import <fillable.pdf> <output folder> <name>\n"
                             "       stateformkit try <data root> <sources folder> <name> <control> [company]\n");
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
