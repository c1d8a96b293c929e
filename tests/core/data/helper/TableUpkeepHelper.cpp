// A station's start-up table work on a data root, run as a child process by
// the tests of two stations starting together.
//   tableupkeep_helper <common folder> <seed folder>
// Ends 0 when every table pass ran without an error, else prints the errors
// and ends 1.

#include "core/data/TGenTable.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "core/data/TableUpkeep.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tableupkeep_helper <common folder> <seed folder>\n");
        return 2;
    }
    plat::ScopedScriptedUi ui;
    QStringList errors;
    int rc = 0;
    try {
        TQELApplication paths(QStringLiteral("/opt/prog/plovan"), args.at(1));
        AppPaths = &paths;
        ConfigIniFileAt(AppPaths->DataRoot);
        TGlobal settings;
        Settings = &settings;
        TableUpkeepHooks hooks;
        hooks.logError = [&errors](const QString& text) { errors << text; };
        SetTableUpkeepHooks(hooks);
        TableUpkeepRun run;
        run.seedFolder = args.at(2);
        run.onWait = [](const QString& text, const QString&) { std::printf("%s\n", text.toUtf8().constData()); };
        RunTableUpkeep(run);
        db::Database::closeAll();
        Settings = nullptr;
        AppPaths = nullptr;
        FreeIniFiles();
    } catch (const std::exception& e) {
        errors << QString::fromUtf8(e.what());
    }
    for (const auto& shown : ui->shown())
        errors << "shown: " + shown.text;
    for (const QString& e : errors) {
        std::fprintf(stderr, "%s\n", e.toUtf8().constData());
        rc = 1;
    }
    return rc;
}
