/*
 * Carries a deal request from the entry form's service interface to the web-service library and
 * brings the answer back. The one service object is registered by the install call and withdrawn
 * by the uninstall call; in between, a send copies the request into a TJyvParams, runs it and
 * copies the results out.
 */
#include "shell/mainwindow/JyvDealSender.h"

#include "entry/model/actions/JyvDealExport.h"
#include "host/exchange/TCacheValues.h"
#include "host/exchange/Vorcom32.h"
#include "services/web/TJyvParams.h"
#include "services/web/WebServiceFrame.h"

namespace {

class WebJyvDealServices : public JyvDealServices {
public:
    QString region() const override { return VorcomGetRegion(); }
    // send looks nothing up here: it passes on the client ID found in the request, so that must be
    // filled in beforehand.
    QString clientIdFor(const QString& region) const override { return JyvClientIdForRegion(region); }

    JyvDealReply send(const JyvDealRequest& r) override {
        // The request object fills its identity and proxy from the
        // credential cache; it is released on every path.
        TJyvParams params(CacheValues());
        params.UserID() = r.userId;
        params.AppCredential() = r.appCredential;
        params.TestMode() = r.testMode;
        params.ShowXML() = r.showXml;
        params.ApplicationCode() = r.applicationCode;
        params.CMF() = r.cmf;
        params.ProgramVersion() = r.productKey;
        params.EnterpriseID() = r.enterpriseId;
        params.DmsType() = r.dmsType;
        params.SourceSystem() = r.sourceSystem;
        params.StoreID() = r.storeId;
        params.VIN() = r.vin;
        params.DealData() = r.dealData;
        params.UserKey() = r.userKey;
        params.CompanyKey() = r.companyKey;
        params.ServiceFlag() = r.serviceFlag;
        params.ClientId() = r.clientId;
        params.OpenSite = quint8(r.openSite);
        // Everything above is input and must be set before this call; the results are read after
        // it, while params still exists.
        params.Send();
        JyvDealReply reply;
        reply.launchUrl = params.LaunchURL();
        reply.linked = params.Linked;
        reply.linkMessage = params.LinkMessage();
        reply.success = params.Success;
        reply.errorMessage = params.ErrorMessage();
        return reply;
    }

    bool openAddress(const QString& address) override { return OpenServiceAddress(address); }
};

// Registered by address, so it has static storage and outlives the functions that install it.
WebJyvDealServices g_services;

} // namespace

void InstallJyvDealServices() {
    setJyvDealServices(&g_services);
}
void UninstallJyvDealServices() {
    setJyvDealServices(nullptr);
}
