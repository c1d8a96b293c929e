#include "core/config/DealerSystemIds.h"

#include "core/config/TGlobal.h"

DealerSystemIds GetDealerSystemIds(const QString& hostCode) {
    DealerSystemIds ids;
    if (Settings) {
        const QString dms = Settings->QuzImpDms(hostCode);
        const QString extn = Settings->DMSExtn(hostCode);
        if (!dms.trimmed().isEmpty() && !extn.trimmed().isEmpty()) {
            bool multiStore = false;
            ids.dmsType = dms;
            Settings->ReadQuzIniStore(hostCode, extn, ids.enterpriseId, ids.storeId, multiStore);
            return ids;
        }
    }
    ids.enterpriseId = QStringLiteral("EMD0001");
    ids.storeId = hostCode;
    ids.dmsType = QStringLiteral("GEN");
    return ids;
}
