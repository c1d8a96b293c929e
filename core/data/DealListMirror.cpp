#include "core/data/DealListMirror.h"

#include "core/data/TGenTable.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/TextMirror.h"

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

void EstablishDealListMirror(const QString& companyFolder) {
    if (!TGenTable::TableExists(companyFolder, QStringLiteral("Regt.db"))) return;
    try {
        DealListMirror().establish(db::Database::atPath(companyFolder).connection());
    } catch (const db::Error& e) {
        // Busy or not writable: the list reads the deal table until a later start makes it.
        LogTableError(QStringLiteral("The registration list's copy of the deals in %1 was not made: %2")
                          .arg(companyFolder, e.message()));
    }
}
