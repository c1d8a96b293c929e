#pragma once

#include "services/web/StandInBundleStore.h"
#include "services/web/WebServices.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <functional>
#include <mutex>
#include <optional>

// The in-process stand-in of the maker's web services. Every operation first
// runs the checks of the remote side, in this order:
//  1. a call the test asked to fail raises WebServiceError;
//  2. incomplete identity (CMF, application credential or user ID empty; the
//     jurisdiction too, except for centralized inventory);
//  3. an authentication failure the test asked for, or a token that the host
//     library stand-in (HostStandIn, the installed host link) did not issue,
//     that has expired or that a test expired. An empty token is accepted
//     where the ticket proves the identity (every operation but centralized
//     inventory, whose wrapper renews no ticket);
//  4. a service ticket ("POLK"; "NMVTIS" for the report) that the host stand-in
//     did not issue for that service, or that has expired (centralized
//     inventory uses no ticket);
//  5. the service made ineffective.
// A failed check answers with the reply text the wrappers look for
// ("AUTHENTICATION ERROR", "EXPIRED", "TICKET IS EXPIRED", "FAILED TO
// AUTHENTICATE", "INEFFECTIVE"). Then each operation answers from a small
// store. Result files go to WebServiceResultDir(). Safe to call from any thread.
class WebServiceStandIn : public WebServices {
public:
    enum class Op { CentralizedInv, NMVTIS, Vintelligence, KuxPostRnR, QuzDealImport, DocImageService, SSOInJyv,
                    SendToJyv };
    static constexpr int OpCount = 8;

    WebServiceStandIn();

    void CentralizedInv(TCIParams& params) override;
    void NMVTIS(TNMVTISParams& params) override;
    void Vintelligence(TVinParams& params) override;
    void KuxPostRnR(TKuxParams& params) override;
    void QuzDealImport(TQuzParams& params) override;
    void DocImageService(TDOCIMAGINGParams& params) override;
    void SSOInJyv(TJyvParams& params) override;
    void SendToJyv(TJyvParams& params) override;

    // ---- test controls -----------------------------------------------------
    // The next n calls (any operation) fail their authentication.
    void FailNextAuthentications(int n);
    // The next call (any operation) raises WebServiceError.
    void ThrowOnNextCall(const QString& message = QStringLiteral("The web service could not be reached."));
    void SetIneffective(Op op, bool ineffective);
    // The token or ticket expires now (the cache's current one, say).
    void ExpireToken(const QString& token);
    void ExpireTicket(const QString& ticket);

    // A request as the service received it: every text slot (from 1) and
    // the request byte (RequestType, Operation or OpenSite; -1 none).
    struct Captured {
        Op op;
        QStringList values;
        int requestByte = -1;
    };
    int CallCount(Op op) const;
    int TotalCalls() const;
    QList<Captured> Requests() const;
    // Forgets counters, captured requests and test controls (not the store).
    void ResetControls();
    // Empties the store too and seeds the default deals.
    void Reset();

    // ---- the store -----------------------------------------------------------
    // An inventory change reported for `date`. The centralized inventory
    // answers these together with the changes the stations reported to the
    // host stand-in (InventoryStateRecords::Changes of the request's CMF).
    void AddInventoryChange(const QDate& date, const QString& status, int count, const QString& serialBegin,
                            const QString& serialEnd, const QString& inventoryType);
    // NMVTIS: the first request for the VIN answers "D009" (report being made).
    void SetNmvtisPending(const QString& vin);
    // NMVTIS: the VIN's report is given as an address instead of a file.
    void SetNmvtisReportUrl(const QString& vin, const QString& url);
    // NMVTIS: no report exists for the VIN.
    void SetNmvtisNoReport(const QString& vin);

    // The VIN data: the values of a TVinParams reply by slot name
    // (VehicleType, Make, Model, Series, ModelYear, BodyCode, FuelCode, Weight,
    // Description), or nothing for an unknown VIN. The VIN decoder installs
    // its own data set; the default knows a few manufacturers.
    using VinDataSource = std::function<std::optional<QHash<QString, QString>>(const QString& vin)>;
    void SetVinDataSource(VinDataSource source);
    static std::optional<QHash<QString, QString>> DefaultVinData(const QString& vin);

    // Posting: every journal is rejected with `text` (empty: accepted).
    void SetPostingRejection(const QString& text);
    // Posting: the reply's fields as given instead of the default answer
    // (nullopt: the default again). `accepted` is the call's success;
    // `doctype` puts a document-type line after the XML declaration.
    struct PostingReply {
        QString statusCode, status, genTransStatus, error, severity;
        bool accepted = true;
        bool doctype = false;
    };
    void SetPostingReply(const std::optional<PostingReply>& reply);

    // Deal import: one deal with its NAME=VALUE fields (DealNumber and
    // StockNumber among them).
    void AddImportDeal(const QMap<QString, QString>& fields);

    // Document images: the bundle of a deal (StandInBundleStore).
    using StoredBundle = StandInBundleStore::StoredBundle;
    std::optional<StoredBundle> Bundle(const QString& control) const;
    // Keeps the bundles on disk in `folder` (one sub-folder per deal, read at
    // every call), so two program processes and a restart see the same
    // store; empty: in memory only.
    void SetDocumentStoreFolder(const QString& folder);
    static constexpr int StoreLockWaitMs = StandInBundleStore::StoreLockWaitMs;

    // Title service: a customer account companies link to.
    void AddJyvAccount(const QString& customerName, const QString& user, const QString& password);
    bool JyvLinked(const QString& companyKey) const;
    // Links a company key ("MD_" + host code) without the sign-on dialog.
    void LinkJyvCompany(const QString& companyKey);
    // Where launch addresses point (default https://jyv.plovan.example/launch).
    void SetJyvLaunchBase(const QString& base);
    QStringList JyvDeals() const;

private:
public:
    // What the identity slots of a request hold, for the remote side's checks.
    struct GateIdentity {
        QString jurisdiction, cmf, userId, appCredential, token, ticket;
    };
    struct Refusal;

private:
    // The remote side's checks (the class comment) by the operation's row of
    // the gate table; false when the call is refused, after `refuse` wrote the
    // operation's refusal into its reply.
    bool admit(Op op, const GateIdentity& id, const std::function<void(const Refusal&)>& refuse);
    void record(Op op, const QStringList& values, int requestByte);

    struct InventoryChange {
        QDate date;
        QString status;
        int count;
        QString serialBegin, serialEnd, inventoryType;
    };

    mutable std::recursive_mutex mutex_;
    int callCounts_[OpCount] = {};
    QList<Captured> captured_;
    int failAuthentications_ = 0;
    bool throwNext_ = false;
    QString throwMessage_;
    QSet<int> ineffective_;
    QSet<QString> revokedTokens_;
    QSet<QString> revokedTickets_;

    QList<InventoryChange> inventory_;
    QSet<QString> nmvtisPending_;
    QHash<QString, QString> nmvtisUrls_;
    QSet<QString> nmvtisNone_;
    VinDataSource vinSource_;
    QString postingRejection_;
    std::optional<PostingReply> postingReply_;
    QList<QMap<QString, QString>> deals_;
    StandInBundleStore bundles_;
    struct JyvAccount {
        QString customerName, user, password;
    };
    QList<JyvAccount> jyvAccounts_;
    QSet<QString> jyvLinked_;
    QString jyvLaunchBase_;
    QStringList jyvDeals_;
    int nextSession_ = 1;
};

// The stand-in that webServices() uses unless another library is installed
// (the VIN decoder gives it its data set through SetVinDataSource).
WebServiceStandIn& DefaultWebServiceStandIn();
