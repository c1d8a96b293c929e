/*
 * Links a company to the JYV service and sends deals to it. JyvCompanyOf gathers the company's
 * data and BuildJyvRequest puts it into the request; LinkCompanyToJyv then signs on, while
 * SendToJyv sends a deal or asks for the site. Both requests go through run(), which holds the
 * web-service lock and shows the text of ReplyMessage itself. Success, Linked and their messages
 * are left for the two functions to judge.
 */
#include "services/web/TJyvParams.h"

#include "core/config/DealerSystemIds.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "host/exchange/TCacheValues.h"
#include "host/exchange/Vorcom32.h"
#include "services/web/WebServices.h"

// The hourglass only while a request runs.
TJyvParams::TJyvParams(TCacheValues& cache) : TCachedIdentityParams(cache) { busy_.drop(); }

int TJyvParams::run(bool signOn) {
    std::lock_guard lock(WebServiceLock());
    WrappedCall call;
    call.id = IdentitySlotsOf(*this);
    call.status = &Status();
    call.innerReply = &ReplyMessage();
    call.innerTrigger = TriggerFailedToAuthenticate;
    call.outerReply = &ReplyMessage();
    call.outerTrigger = TriggerFailedToAuthenticate;
    call.successFlag = &Success;
    call.successIsEmptyReply = true;
    // Sign-on and sending differ only in the service operation; the identity, the authentication
    // trigger and the error report are the same.
    if (signOn)
        call.call = [this] { webServices().SSOInJyv(*this); };
    else
        call.call = [this] { webServices().SendToJyv(*this); };
    RunOuterWrapper(cache_, call);

    // A reply with Status "3" is cleared without a message. Any other reply text is shown here and
    // stays in the slot.
    if (!ReplyMessage().trimmed().isEmpty() && Status() != QLatin1String("3"))
        ShowWebServiceMessage(ReplyMessage(), WebBox::Error);
    else
        ReplyMessage().clear();
    return call.calls;
}

int TJyvParams::SignOn() { return run(true); }
int TJyvParams::Send() { return run(false); }

// Only the exact text "PROD" selects the production id; any other region, "prod" included, gets
// the test id. The settings file can replace either one.
QString JyvClientIdForRegion(const QString& region) {
    const bool prod = region == QLatin1String("PROD");
    const QString def = QLatin1String(prod ? JyvClientIdProd : JyvClientIdTest);
    QString value;
    try {
        // Before the folders are known there is no settings file to read.
        if (TQELIniFile* ini = (AppPaths || ConfigIni) ? ConfigIniFile() : nullptr)
            value = ini->ReadString(QStringLiteral("APPLICATION"),
                                    prod ? QStringLiteral("JyvClientIdProd") : QStringLiteral("JyvClientIdTest"), def)
                        .trimmed();
    } catch (const std::exception&) {
    }
    // An entry that is missing, blank or unreadable because of a standard exception falls back to
    // the built-in id.
    return value.isEmpty() ? def : value;
}

JyvCompany JyvCompanyOf(const QString& qelCode) {
    JyvCompany company;
    company.qelCode = qelCode;
    // Without settings the user and version fields stay empty, but the dealer system ids are still
    // looked up from the code.
    if (Settings) {
        company.userId = Settings->UserID();
        company.versionText = Settings->VersionText();
        company.programVersion = Settings->ProgramVersion();
    }
    const DealerSystemIds ids = GetDealerSystemIds(qelCode);
    company.enterpriseId = ids.enterpriseId;
    company.storeId = ids.storeId;
    company.dmsType = ids.dmsType;
    return company;
}

// Overwrites the user, credential and CMF that the constructor took from the cache, so it must run
// after construction and before SignOn() or Send().
void BuildJyvRequest(TJyvParams& params, const JyvCompany& company) {
    params.UserID() = company.userId;
    params.AppCredential() = company.versionText;
    params.TestMode() = TestModeOfRegion();
    params.ShowXML() = QStringLiteral("0");
    params.ApplicationCode() = QStringLiteral("21");
    params.CMF() = company.qelCode;
    params.ProgramVersion() = company.programVersion;
    params.EnterpriseID() = company.enterpriseId;
    params.DmsType() = company.dmsType;
    params.SourceSystem() = QStringLiteral("QEL");
    params.StoreID() = company.storeId;
    // Code "100" and user "7" give the user key "MD_1007" and the company key "MD_100".
    params.UserKey() = QStringLiteral("MD_") + company.qelCode + company.userId;
    params.CompanyKey() = QStringLiteral("MD_") + company.qelCode;
}

// Returns true only when the call succeeded and the service reports the link. A successful call
// without a link shows the service's reason, or a standard sentence when it gave none.
bool LinkCompanyToJyv(TCacheValues& cache, const JyvCompany& company, const QString& customerName,
                      const QString& serviceUser, const QString& servicePassword) {
    TJyvParams params(cache);
    BuildJyvRequest(params, company);
    params.ServiceUser() = serviceUser;
    params.ServicePassword() = servicePassword;
    params.CustomerName() = customerName;
    params.SignOn();
    if (!params.Success) {
        ShowWebServiceMessage(params.ErrorMessage(), WebBox::Information);
        return false;
    }
    if (params.Linked) {
        ShowWebServiceMessage(QStringLiteral("Linkage has been established!"), WebBox::Information);
        return true;
    }
    ShowWebServiceMessage(params.LinkMessage().isEmpty() ? QStringLiteral("Unable to establish the link with JYV")
                                                         : params.LinkMessage(),
                          WebBox::Information);
    return false;
}

QString SendToJyv(TCacheValues& cache, const JyvCompany& company, bool openSite, const QString& vin,
                  const QString& dealJson) {
    TJyvParams params(cache);
    BuildJyvRequest(params, company);
    params.ServiceFlag() = QStringLiteral("True");
    // The region is asked for at each send, so the client id follows the region in use now.
    params.ClientId() = JyvClientIdForRegion(VorcomGetRegion());
    params.OpenSite = openSite ? 1 : 0;
    // Opening the site sends no deal: VIN and DealData are left unfilled.
    if (!openSite) {
        params.VIN() = vin;
        params.DealData() = dealJson;
    }
    params.Send();
    // An address counts as the result whatever Success and Linked say, and it is returned even if
    // it could not be opened.
    if (!params.LaunchURL().isEmpty()) {
        if (!OpenServiceAddress(params.LaunchURL()))
            ShowWebServiceMessage(QStringLiteral("The address the service returned cannot be opened: ") +
                                      params.LaunchURL(),
                                  WebBox::Error);
        return params.LaunchURL();
    }
    // Without an address both messages can appear, first the link's and then the error, and the
    // caller gets an empty string.
    if (!params.Linked && !params.LinkMessage().isEmpty())
        ShowWebServiceMessage(params.LinkMessage(), WebBox::Information);
    if (!params.Success && !params.ErrorMessage().isEmpty())
        ShowWebServiceMessage(params.ErrorMessage(), WebBox::Error);
    return QString();
}
