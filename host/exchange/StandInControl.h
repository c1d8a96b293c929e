#pragma once

#include <QDate>
#include <QList>
#include <QString>

// What the program and the web-service stand-in ask of the stand-in host
// beyond the library's calls: it learns a company's clerks, loads the
// demonstration's records, and answers for the tokens, tickets and inventory
// changes it keeps. Only the stand-in implements it; the program reaches it
// through hostStandInControl() and never names the stand-in itself.
class StandInControl {
public:
    virtual ~StandInControl() = default;

    // The two clerks every company the stand-in serves starts with.
    virtual void ensureCompanyClerks(const QString& cmf) = 0;
    // The state records and deal answers of the demonstration company `cmf`,
    // from the files shipped in `appDir`, unless the stand-in holds some.
    virtual void loadDemonstrationRecords(const QString& cmf, const QString& appDir) = 0;

    // Whether a token or a ticket this host issued is valid now.
    virtual bool checkToken(const QString& token) = 0;
    virtual bool checkTicket(const QString& ticket, const QString& serviceName) = 0;

    // A change of stock the state's centralized inventory service reports:
    // items marked missing, damaged or returned and ranges received damaged
    // or missing, with the day the host took them.
    struct InventoryChange {
        QDate date;
        QString status; // the service's word: "Missing", "Damaged", "Returned", "Issued"
        int count = 0;
        QString serialBegin, serialEnd;
        QString inventoryType; // the tag code
        QString terminal;      // the terminal id that reported it
    };
    // The account's changes dated `from` to `to`, in the order they came.
    virtual QList<InventoryChange> inventoryChanges(const QString& account, const QDate& from, const QDate& to) = 0;
    // Goods the dealership `account` received, as a receipt records them:
    // `count` items of `tagCode` from `first`, on hand at `terminal`.
    virtual void recordReceivedStock(const QString& account, const QString& tagCode, const QString& first,
                                     int count, const QString& terminal) = 0;
};

// The installed link's stand-in control; nullptr when that link is no stand-in.
StandInControl* hostStandInControl();
