#pragma once

#include "services/web/TCachedIdentityParams.h"

#include <QStringList>

class TCacheValues;

// Deal import from the dealer system through the deal-import service
// (operation QuzDealImport).
class TQuzParams : public TCachedIdentityParams<29> {
public:
    explicit TQuzParams(TCacheValues& cache);

    PLOVAN_WS_SLOT(ApplicationCode, 10)
    PLOVAN_WS_SLOT(Status, 18)
    PLOVAN_WS_SLOT(DmsType, 20)
    PLOVAN_WS_SLOT(EnterpriseID, 21)
    PLOVAN_WS_SLOT(StoreID, 22)
    PLOVAN_WS_SLOT(DealNumbers, 24)
    PLOVAN_WS_SLOT(KeyField, 25)
    PLOVAN_WS_SLOT(SourceSystem, 27)
    PLOVAN_WS_SLOT(ServiceFlag, 28)
    PLOVAN_WS_SLOT(ReplyMessage, 29)

    bool Success = false;
    // The lines of "RESULTLIST.TXT" (one deal a line) and of "QUZMESSAGE.TXT".
    QStringList ResultList;
    QStringList MessageList;

    // The outer wrapper with its report, then the result files are read.
    int ImportDeals();

};

// The direct import's request.
struct DirectImportRequest {
    QString dmsType;
    QString enterpriseId;
    QString storeId;
    QString dealNumbers; // comma-separated
    QString keyField;    // "StockNumber" or "DealNumber"
};

struct DirectImportResult {
    bool success = false;
    QStringList deals;    // one NAME=VALUE line per deal (staging-table rows)
    QStringList messages; // the service's messages
};

// Runs the import; then shows a non-empty reply as information (after a
// failure the wrapper showed it as an error first) and the service's messages
// in another box. The caller turns `deals` into staging rows.
DirectImportResult ImportDealsDirect(TCacheValues& cache, const DirectImportRequest& request);
