/*
 * Opens the descriptor INI at folder plus name, joined without a separator; the default table
 * lookup reads DataModule when called, so that may be set later, and yields null for non-table
 * datasets.
 */
#include "shell/daily/TQELBaseUpdater.h"

#include "core/config/TQELIniFile.h"
#include "core/data/TRegDataModule.h"
#include "platform/db/Table.h"

TQELBaseUpdater::TQELBaseUpdater(const QString& appDir, const QString& descriptorName)
    : Descriptor(std::make_unique<TQELIniFile>(0, QString(), appDir + descriptorName)), AppDir(appDir),
      descriptorName_(descriptorName) {
    FindTable = [this](const QString& componentName) -> db::Table* {
        if (!DataModule)
            return nullptr;
        return dynamic_cast<db::Table*>(DataModule->FindDataSet(componentName));
    };
}

TQELBaseUpdater::~TQELBaseUpdater() = default;
