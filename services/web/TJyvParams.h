#pragma once

#include "services/web/TCachedIdentityParams.h"

class TCacheValues;

// The title-processing service Jyv: linking a company to its account
// (operation SSOInJyv) and signing on or sending a deal (operation SendToJyv).
class TJyvParams : public TCachedIdentityParams<37> {
public:
    explicit TJyvParams(TCacheValues& cache);

    PLOVAN_WS_SLOT(ApplicationCode, 10)
    PLOVAN_WS_SLOT(ProgramVersion, 18)
    PLOVAN_WS_SLOT(VIN, 19)
    PLOVAN_WS_SLOT(SourceSystem, 20)
    PLOVAN_WS_SLOT(DmsType, 21)
    PLOVAN_WS_SLOT(StoreID, 22)
    PLOVAN_WS_SLOT(DealData, 23)
    PLOVAN_WS_SLOT(EnterpriseID, 24)
    PLOVAN_WS_SLOT(LinkMessage, 25)
    PLOVAN_WS_SLOT(ClientId, 26)
    PLOVAN_WS_SLOT(UserKey, 27)
    PLOVAN_WS_SLOT(LaunchURL, 28)
    PLOVAN_WS_SLOT(ServiceFlag, 29)
    PLOVAN_WS_SLOT(CompanyKey, 31)
    PLOVAN_WS_SLOT(ErrorMessage, 32)
    PLOVAN_WS_SLOT(ReplyMessage, 33)
    PLOVAN_WS_SLOT(Status, 34)
    PLOVAN_WS_SLOT(CustomerName, 35)
    PLOVAN_WS_SLOT(ServiceUser, 36)
    PLOVAN_WS_SLOT(ServicePassword, 37)

    bool Linked = false;
    bool Success = false;
    // 1 = sign on and return LaunchURL only; 0 = send DealData.
    quint8 OpenSite = 0;

    // The outer wrappers with their report; each returns the library calls made.
    int SignOn();
    int Send();

private:
    int run(bool signOn);
};

// The title-processing service's client identifier for the host region:
// the settings "JyvClientIdProd" (the production region "PROD") and
// "JyvClientIdTest" (any other region) of the program settings file, section
// APPLICATION, whose defaults are these.
inline constexpr char JyvClientIdProd[] = "7E4C2A91-5D3B-4F08-9A6E-C1B7D2E84F53";
inline constexpr char JyvClientIdTest[] = "2B9D6F14-8C7A-4E25-B3D1-6A0F9C57E2B8";
QString JyvClientIdForRegion(const QString& region);

// What the requests take from the company and the settings.
struct JyvCompany {
    QString qelCode;
    QString userId;         // the user ID setting
    QString versionText;    // the program's version text (sent as AppCredential)
    QString programVersion; // the program version
    QString enterpriseId;
    QString storeId;
    QString dmsType;
};
// From the settings: with QUZIMPDMS and DMSExtn both set, the direct-import
// store of the company; otherwise "EMD0001", the QELCode and "GEN".
JyvCompany JyvCompanyOf(const QString& qelCode);

// Fills the request values both operations share.
void BuildJyvRequest(TJyvParams& params, const JyvCompany& company);

// Links the company (company maintenance); true when the link dialog may
// close with OK.
bool LinkCompanyToJyv(TCacheValues& cache, const JyvCompany& company, const QString& customerName,
                      const QString& serviceUser, const QString& servicePassword);

// Signs on (openSite, the main window's "Jyv" command) or sends the deal
// (the entry form's "&Send To Jyv"). Opens a returned http/https LaunchURL.
// Returns the LaunchURL (empty when none).
QString SendToJyv(TCacheValues& cache, const JyvCompany& company, bool openSite, const QString& vin = QString(),
                  const QString& dealJson = QString());
