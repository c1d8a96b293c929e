#pragma once

#include <QString>

// The dealer-system identifiers a company sends to the maker's services: with
// a direct-import system and extension both set for the company, its
// direct-import store (enterprise and store id of that settings file);
// otherwise the generic system "GEN" with enterprise "EMD0001" and the
// company's host code as the store.
struct DealerSystemIds {
    QString dmsType;
    QString storeId;
    QString enterpriseId;
};
DealerSystemIds GetDealerSystemIds(const QString& hostCode);
