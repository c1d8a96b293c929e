#pragma once

#include <QString>
#include <memory>

class TIniDocument;

// The old settings key under HKEY_LOCAL_MACHINE. Here it is an INI-format file
// ("REGISTRY.INI" in the data root) with one section per key path
// ("[\Software\QEL\plovan]") and one line per value, all values held as text.
// Key paths and value names match without regard to case.
class TRegistryStandIn {
public:
    explicit TRegistryStandIn(QString fileName);
    ~TRegistryStandIn();
    TRegistryStandIn(const TRegistryStandIn&) = delete;
    TRegistryStandIn& operator=(const TRegistryStandIn&) = delete;

    const QString& FileName() const { return fileName_; }
    // Whether the key could be opened for writing (the file can be replaced).
    bool CanOpenForWrite() const;
    bool ValueExists(const QString& key, const QString& name) const;
    // The value's text; empty when missing.
    QString ReadString(const QString& key, const QString& name) const;
    // Writes at once; raises plat::IoError when the file cannot be written.
    void WriteString(const QString& key, const QString& name, const QString& value);
    // Removes the value; true when it existed and the file was written.
    bool DeleteValue(const QString& key, const QString& name);

private:
    QString fileName_;
    std::unique_ptr<TIniDocument> doc_;
};
