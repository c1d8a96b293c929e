#pragma once

#include <QString>
#include <functional>
#include <memory>

class TQELIniFile;
class TLogFile;
class TRegDataModule;
namespace db {
class Table;
}

// One run of a reference-file updater: its descriptor INI (file types, remote
// and local names, stamps, field layouts), its log and the host region. The
// caller sets Log, StateCode, DataModule and FullCheck, calls Run and drops it.
// Outcomes are only logged.
class TQELBaseUpdater {
public:
    // `appDir`: the folder of the descriptor, its "Source_" copies and the
    // default targets (the data root's AppData folder), with a trailing "/".
    TQELBaseUpdater(const QString& appDir, const QString& descriptorName);
    virtual ~TQELBaseUpdater();
    TQELBaseUpdater(const TQELBaseUpdater&) = delete;
    TQELBaseUpdater& operator=(const TQELBaseUpdater&) = delete;

    virtual void Run() = 0;

    std::unique_ptr<TQELIniFile> Descriptor;
    TLogFile* Log = nullptr; // nothing is logged without one
    QString Region;          // "PROD" or "TEST"
    QString BaseUrl;
    QString AppDir;
    QString StateCode;
    bool FullCheck = false;
    TRegDataModule* DataModule = nullptr;
    // The target table of a descriptor's DataModuleTableName; the default looks
    // the component up in DataModule. Tests put their own tables here.
    std::function<db::Table*(const QString& componentName)> FindTable;

    const QString& DescriptorFileName() const { return descriptorName_; }

private:
    QString descriptorName_;
};
