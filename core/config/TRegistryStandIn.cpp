/*
 * Reads and changes text values in an INI file through one in-memory document. Reads, writes and
 * deletes refresh that document from the file before using it, and a change goes back to the file
 * within the same call. The constructor touches no file.
 */
#include "core/config/TRegistryStandIn.h"

#include "core/config/TIniDocument.h"
#include "platform/IoError.h"

#include <QFileInfo>

TRegistryStandIn::TRegistryStandIn(QString fileName)
    : fileName_(std::move(fileName)), doc_(std::make_unique<TIniDocument>()) {}

TRegistryStandIn::~TRegistryStandIn() = default;

bool TRegistryStandIn::CanOpenForWrite() const {
    const QFileInfo file(fileName_);
    if (file.exists() && !file.isWritable())
        return false;
    // The folder must be writable even when the file exists; a missing file needs only this.
    return QFileInfo(file.absolutePath()).isWritable();
}

bool TRegistryStandIn::ValueExists(const QString& key, const QString& name) const {
    doc_->refreshFrom(fileName_);
    return doc_->value(key, name).has_value();
}

QString TRegistryStandIn::ReadString(const QString& key, const QString& name) const {
    doc_->refreshFrom(fileName_);
    return doc_->value(key, name).value_or(QString());
}

void TRegistryStandIn::WriteString(const QString& key, const QString& name, const QString& value) {
    doc_->refreshFrom(fileName_);
    // The file is rewritten only when setValue returns true.
    if (doc_->setValue(key, name, value))
        doc_->storeTo(fileName_);
}

bool TRegistryStandIn::DeleteValue(const QString& key, const QString& name) {
    doc_->refreshFrom(fileName_);
    // Both checks come before removeKey, so a refused delete leaves the document unchanged.
    if (!doc_->value(key, name) || !CanOpenForWrite())
        return false;
    doc_->removeKey(key, name);
    try {
        doc_->storeTo(fileName_);
    } catch (const plat::IoError&) {
        return false;
    }
    return true;
}
