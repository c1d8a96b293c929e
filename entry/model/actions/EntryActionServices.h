#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What the entry form's actions need from the layers the entry model may not
// include: the inventory, the host, the report hub, the state forms and the
// dialogs of the host layer. The window fills it from the host seams
// (InventoryServices, THost, ReportServices); tests use fakes.
class EntryActionServices {
public:
    virtual ~EntryActionServices() = default;

    // One inventory item's status for a deal (InventoryServices). The Quiet
    // variant shows no inventory messages. An error is thrown to the caller.
    virtual void setItemStatus(QChar newStat, int& detailId, const QString& serial, const QString& tagCode,
                               const QString& reasonCode, const QString& controlId, const QDateTime& when) = 0;
    virtual void setItemStatusQuiet(QChar newStat, int& detailId, const QString& serial, const QString& tagCode,
                                    const QString& reasonCode, const QString& controlId,
                                    const QDateTime& when) = 0;

    // Gives the stock items of the deal `controlId` back (ids 0: none): the
    // inventory's one give-back of a deal's items
    // (InventoryServices::ReleaseDealItems). An error is thrown to the caller.
    virtual void releaseDealItems(int plateId, int stickerId, int unstickerId, int otherId,
                                  const QString& controlId) = 0;

    // Sends the deals (THost::Transmit). True when the session opened.
    virtual bool transmit(QStringList& controls) = 0;

    // Prints the deal `control` with the report hub's print-out `kind`
    // (0 full transaction report, 27/28 60-day temporary tag) and `output`
    // (0 preview, 1 print with prompts); the deal is asked for by a bound value.
    virtual void printDeal(const QString& control, int kind, int output) = 0;

    // The state forms (TDmvPrint): whether they are installed, and the print.
    virtual bool stateFormsInstalled() const = 0;
    virtual void printForms(const QString& companyTable, const QString& regTable, int remaining,
                            const QString& control) = 0;

    // "New Transaction": 1 made, 5 an existing deal named, 2 cancelled.
    struct NewDeal {
        int result = 2;
        QString control;
        bool preloadFailed = false;
    };
    virtual NewDeal newRegistration() = 0;

    // "Registration Backout" (with or without its inventory-disposition
    // group; the pre-cutover group in pre-cutover mode) and "Salvage
    // Certificate Backout". ok false: cancelled.
    struct BackoutChoice {
        bool ok = false;
        QString reasonCode;
        QString reasonText;
        int disposition = 3;
    };
    virtual BackoutChoice registrationBackout(bool showDisposition, bool preCutover) = 0;
    // OK gives disposition 2; false when cancelled.
    virtual bool salvageCertificateBackout() = 0;
};
