/*
 * Describes the deal list's mirror once and brings it into a company's database in one of two
 * ways. EstablishDealListMirror does all the work on the folder's own connection.
 * DealListMirrorProof splits it: For collects the path and timeout, Make does the walk, Take hands
 * over the outcome. They run in that order, and Take must wait until Make has ended, because the
 * members passed between them have no lock.
 */
#include "core/data/DealListMirror.h"

#include "core/data/TGenTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/TextMirror.h"

const db::TextMirror& DealListMirror() {
    static const db::TextMirror mirror(QStringLiteral("Regt"),
                                       [] {
                                           QStringList fields;
                                           // The size is passed along because a string_view does
                                           // not promise a terminating zero.
                                           for (std::string_view field : DealListFields)
                                               fields << QString::fromLatin1(field.data(), qsizetype(field.size()));
                                           return fields;
                                       }(),
                                       QStringLiteral("plovan_reglist"));
    return mirror;
}

namespace {

void LogMirrorNotMade(const QString& companyFolder, const QString& why) {
    // Busy or not writable: the list reads the deal table until a later start makes it.
    LogTableError(QStringLiteral("The registration list's copy of the deals in %1 was not made: %2").arg(companyFolder, why));
}

} // namespace

void EstablishDealListMirror(const QString& companyFolder) {
    if (!TGenTable::TableExists(companyFolder, QStringLiteral("Regt.db"))) return;
    try {
        DealListMirror().establish(db::Database::atPath(companyFolder).connection());
    } catch (const db::Error& e) {
        LogMirrorNotMade(companyFolder, e.message());
    }
}

std::optional<DealListMirrorProof> DealListMirrorProof::For(const QString& companyFolder) {
    if (!TGenTable::TableExists(companyFolder, QStringLiteral("Regt.db"))) return std::nullopt;
    DealListMirror(); // made here, read by the walk
    const db::Database& database = db::Database::atPath(companyFolder);
    DealListMirrorProof proof;
    proof.folder_ = companyFolder;
    proof.file_ = database.filePath();
    proof.busyTimeoutMs_ = database.busyTimeout();
    return proof;
}

void DealListMirrorProof::Make() {
    try {
        // This connection closes with the try block; only the schema version or the error text
        // outlives it.
        db::Connection own(file_, busyTimeoutMs_);
        // If establish returns false, provenAt_ stays -1 and Take then neither logs nor notes
        // anything.
        if (DealListMirror().establish(own))
            provenAt_ = DealListMirror().notedProof(own);
    } catch (const db::Error& e) {
        error_ = e.message();
    }
}

void DealListMirrorProof::Take() const {
    if (!error_.isEmpty())
        LogMirrorNotMade(folder_, error_);
    else if (provenAt_ >= 0)
        DealListMirror().takeProof(db::Database::atPath(folder_).connection(), provenAt_);
}
