#include "core/data/DealListMirror.h"

#include "core/data/TGenTable.h"
#include "platform/OffThread.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/TextMirror.h"

#include <vector>

const db::TextMirror& DealListMirror() {
    static const db::TextMirror mirror(QStringLiteral("Regt"),
                                       [] {
                                           QStringList fields;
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
    LogTableError(QStringLiteral("The registration list's copy of the deals in %1 was not made: %2")
                      .arg(companyFolder, why));
}

// One company's mirror, made or proven off the window thread.
struct MirrorProof {
    QString folder;
    QString file;
    int busyTimeoutMs = 0;
    qint64 provenAt = -1; // the schema version it was proven at; -1: not proven
    QString error;
};

void ProveOnOwnConnection(MirrorProof& proof) {
    try {
        db::Connection own(proof.file, proof.busyTimeoutMs);
        if (DealListMirror().establish(own))
            proof.provenAt = DealListMirror().notedProof(own);
    } catch (const db::Error& e) {
        proof.error = e.message();
    }
}

} // namespace

void EstablishDealListMirrors(const QStringList& companyFolders) {
    std::vector<MirrorProof> proofs;
    for (const QString& folder : companyFolders) {
        if (!TGenTable::TableExists(folder, QStringLiteral("Regt.db"))) continue;
        const db::Database& database = db::Database::atPath(folder);
        proofs.push_back({folder, database.filePath(), database.busyTimeout()});
    }
    if (proofs.empty()) return;
    DealListMirror(); // made here, read by the worker
    plat::runOffThread([&proofs] {
        for (MirrorProof& proof : proofs)
            ProveOnOwnConnection(proof);
    });
    for (const MirrorProof& proof : proofs) {
        if (!proof.error.isEmpty())
            LogMirrorNotMade(proof.folder, proof.error);
        else if (proof.provenAt >= 0)
            DealListMirror().takeProof(db::Database::atPath(proof.folder).connection(), proof.provenAt);
    }
}

void EstablishDealListMirror(const QString& companyFolder) {
    if (!TGenTable::TableExists(companyFolder, QStringLiteral("Regt.db"))) return;
    try {
        DealListMirror().establish(db::Database::atPath(companyFolder).connection());
    } catch (const db::Error& e) {
        LogMirrorNotMade(companyFolder, e.message());
    }
}
