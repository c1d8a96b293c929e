#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace plat {

// A deal-import plug-in that cannot be loaded ("DLL Load Error: " + path) or a
// deal file it could not convert ("Import File Convert Error: " + path).
// detail() holds the system's own text, for logs.
class EDllLoadError : public std::runtime_error {
public:
    explicit EDllLoadError(const QString& message, const QString& detail = {})
        : std::runtime_error(message.toStdString()), message_(message), detail_(detail) {}
    const QString& message() const { return message_; }
    const QString& detail() const { return detail_; }

private:
    QString message_;
    QString detail_;
};

// A failed call of the operating system, with its error code and its text.
class EOSError : public std::runtime_error {
public:
    EOSError(int code, const QString& message)
        : std::runtime_error(message.toStdString()), code_(code), message_(message) {}
    int code() const { return code_; }
    const QString& message() const { return message_; }

private:
    int code_;
    QString message_;
};

// Loads a deal-import plug-in (Kvd_ADP, Kvd_LSD) from the program's IMPORT
// folder and calls its export ProcessFile. The plug-in "Kvd_<extension>.DLL"
// of the dealer systems' set-up is the file "kvd_<extension>.so" here.
//
// The contract of the export: three pointers, each to a length-prefixed string
// owned by the caller (one length byte, then at most 255 bytes of the path),
// and a one-byte Boolean result. A path that does not fit is refused, never
// cut. The library is only ever loaded by absolute path.
class ImportPluginLoader {
public:
    using ProcessFileProc = unsigned char (*)(const unsigned char* importFile, const unsigned char* dataDefFile,
                                              const unsigned char* tableName);
    static constexpr int MaxPathLength = 255;
    static constexpr const char* ExportName = "ProcessFile";

    // "kvd_adp.so" for the import extension "ADP".
    static QString pluginFileName(const QString& importExtension);
    // "Kvd_ADP.csv" for "ADP".
    static QString definitionFileName(const QString& importExtension);
    // The absolute path of the plug-in of `importExtension` in `importDir`,
    // matched without regard to case (whether or not the file exists).
    static QString pluginPath(const QString& importDir, const QString& importExtension);
    // The same for the definition file.
    static QString definitionPath(const QString& importDir, const QString& importExtension);

    // The 256-byte argument block of `text` (length byte, bytes, zeros).
    // Raises EDllLoadError when the text is longer than MaxPathLength bytes.
    static QByteArray shortString(const QString& text);

    ImportPluginLoader() = default;
    ~ImportPluginLoader();
    ImportPluginLoader(const ImportPluginLoader&) = delete;
    ImportPluginLoader& operator=(const ImportPluginLoader&) = delete;

    // Loads the library at the absolute path `path` and looks up ProcessFile.
    // A library that cannot be loaded (missing, relative path, not a library)
    // raises EDllLoadError "DLL Load Error: " + path; a library without the
    // export raises EOSError with the system's text, and stays unloaded.
    void load(const QString& path);
    bool isLoaded() const { return handle_ != nullptr; }
    QString path() const { return path_; }
    ProcessFileProc processFileEntry() const { return entry_; }

    // Converts one deal file into the staging table `tableName` (a full path).
    // Returns the plug-in's result. Raises EDllLoadError when a path is too long.
    bool processFile(const QString& importFile, const QString& dataDefFile, const QString& tableName);

    void unload();

private:
    void* handle_ = nullptr;
    ProcessFileProc entry_ = nullptr;
    QString path_;
};

} // namespace plat
