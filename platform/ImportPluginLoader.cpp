#include "platform/ImportPluginLoader.h"

#include "platform/CiPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dlfcn.h>

namespace plat {

QString ImportPluginLoader::pluginFileName(const QString& importExtension) {
    return QStringLiteral("kvd_") + importExtension.toLower() + QStringLiteral(".so");
}

QString ImportPluginLoader::definitionFileName(const QString& importExtension) {
    return QStringLiteral("Kvd_") + importExtension + QStringLiteral(".csv");
}

QString ImportPluginLoader::pluginPath(const QString& importDir, const QString& importExtension) {
    return ciPath(QDir(importDir).absoluteFilePath(pluginFileName(importExtension)));
}

QString ImportPluginLoader::definitionPath(const QString& importDir, const QString& importExtension) {
    return ciPath(QDir(importDir).absoluteFilePath(definitionFileName(importExtension)));
}

QByteArray ImportPluginLoader::shortString(const QString& text) {
    const QByteArray bytes = QFile::encodeName(text);
    if (bytes.size() > MaxPathLength)
        throw EDllLoadError(QStringLiteral("Path longer than %1 characters: ").arg(MaxPathLength) + text);
    QByteArray block(MaxPathLength + 1, '\0');
    block[0] = static_cast<char>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.begin() + 1);
    return block;
}

ImportPluginLoader::~ImportPluginLoader() { unload(); }

void ImportPluginLoader::load(const QString& path) {
    unload();
    const QString loadError = QStringLiteral("DLL Load Error: ") + path;
    // Only an absolute path: a bare name would be searched for along the
    // library paths.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        throw EDllLoadError(loadError, QStringLiteral("not an absolute path"));
    dlerror();
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        throw EDllLoadError(loadError, text ? QString::fromLocal8Bit(text) : QString());
    }
    dlerror();
    void* symbol = dlsym(handle, ExportName);
    if (!symbol) {
        const char* text = dlerror();
        const QString message = text ? QString::fromLocal8Bit(text)
                                     : QStringLiteral("%1: undefined symbol: %2").arg(path, QLatin1String(ExportName));
        dlclose(handle);
        throw EOSError(ENOENT, message);
    }
    handle_ = handle;
    entry_ = reinterpret_cast<ProcessFileProc>(symbol);
    path_ = path;
}

bool ImportPluginLoader::processFile(const QString& importFile, const QString& dataDefFile,
                                     const QString& tableName) {
    if (!entry_)
        throw EDllLoadError(QStringLiteral("DLL Load Error: ") + path_);
    const QByteArray deal = shortString(importFile);
    const QByteArray definition = shortString(dataDefFile);
    const QByteArray table = shortString(tableName);
    return entry_(reinterpret_cast<const unsigned char*>(deal.constData()),
                  reinterpret_cast<const unsigned char*>(definition.constData()),
                  reinterpret_cast<const unsigned char*>(table.constData())) != 0;
}

void ImportPluginLoader::unload() {
    entry_ = nullptr;
    if (handle_) {
        dlclose(handle_);
        handle_ = nullptr;
    }
    path_.clear();
}

} // namespace plat
