#pragma once

#include "core/config/DealerSystemIds.h"

#include <QString>
#include <functional>

class DealSession;

// The entry form's "&Send To Jyv": a temporary-tag deal handed to the maker's
// title-processing service, which answers with a web address the form opens
// in the browser. This unit builds the deal's JSON object and the request,
// sends it through JyvDealServices and acts on the reply; it needs no screen.

// The request fields of one deal send (the service's request object).
struct JyvDealRequest {
    QString userId;
    QString appCredential;
    QString testMode;
    QString showXml;
    QString applicationCode;
    QString cmf;
    QString productKey;
    QString enterpriseId;
    QString dmsType;
    QString sourceSystem;
    QString storeId;
    QString vin;
    QString dealData;
    QString userKey;
    QString companyKey;
    QString serviceFlag;
    QString clientId;
    int openSite = 0;
};

// What the service answered.
struct JyvDealReply {
    QString launchUrl;
    bool linked = false;
    QString linkMessage;
    bool success = false;
    QString errorMessage;
};

// The title-processing service as the entry form sees it. The program
// installs the web-service implementation; while none is installed the
// action says the service is not available and sends nothing.
class JyvDealServices {
public:
    virtual ~JyvDealServices() = default;
    // The host region ("PROD" in production).
    virtual QString region() const = 0;
    // The service's client identifier for a region (a setting).
    virtual QString clientIdFor(const QString& region) const = 0;
    // Sends the deal; a failure of the call itself is reported by the
    // implementation and leaves the reply unsuccessful.
    virtual JyvDealReply send(const JyvDealRequest& request) = 0;
    // Opens a returned address in the browser; false when it was refused.
    virtual bool openAddress(const QString& address) = 0;
};
JyvDealServices* jyvDealServices();
// Installs `services` (not owned); nullptr removes it.
void setJyvDealServices(JyvDealServices* services);

namespace JyvDealJson {
// A value for a JSON string: `"` and `\` escaped, control characters as
// \n, \r, \t, \b, \f or \u00XX; any other text unchanged.
QString Escaped(const QString& value);
// A stored amount in cents as dollars with a point: "12345" gives "123.45",
// "150000" gives "1500". Text that does not read as a number is tried once
// more with its first comma made a point (or, without a comma, its first
// point made a comma); still unreadable it is 0.
QString Dollars(const QString& cents);
// A stored "yyyymmdd" date as "YYYY-MM-DD", cut by position without checking
// the digits; an empty or blank value is returned unchanged.
QString Date(const QString& stored);
} // namespace JyvDealJson

// Reads one field of the deal's Regt row.
using RegtFieldReader = std::function<QString(const QString& field)>;
// The deal's JSON object: one line, 67 members, every value a string.
QString BuildDealJson(const RegtFieldReader& field);

// Who sends: the company's host code and the program's identity.
struct JyvSender {
    QString hostCode;
    QString userId;
    QString versionText;
    QString programVersion;
};
// The sender from the active company and the settings.
JyvSender JyvSenderNow();

JyvDealRequest MakeJyvDealRequest(const JyvSender& sender, const DealerSystemIds& ids, const QString& region,
                                  const QString& clientId, const QString& vin, const QString& dealJson);

// Acts on the reply: opens a returned address (an error box when it is
// refused); without one, the link message (information) when the company is
// not linked and the message is not blank, then the error message (error)
// when the call failed and the message is not blank.
void ShowJyvReply(const JyvDealReply& reply, JyvDealServices& services);

class JyvDealExport {
public:
    explicit JyvDealExport(DealSession& session);

    // Saves the shown deal (the focused field's exit first), builds its JSON
    // object and request from the row as saved, sends it and acts on the
    // reply. Returns true when the service was called. Exceptions reach the
    // caller.
    bool actSendToJyvExecute();

private:
    DealSession& session_;
};
