#pragma once

#include "core/forms/validation/ValTypes.h"
#include "entry/model/fields/ControlRegistry.h"
#include "platform/Clock.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class DealSession;
class LoaderRow;
class PlaceLookup;
class TRegDataModule;

// The Renewal/Sub page (standard renewals SR and SW, substitute tags ST and
// stickers SS, duplicate registrations D) and the Duplicate page (duplicate
// titles, LR) on a deal session: their loader events, handlers, validators,
// the renewal windows and the dealer mailing address.
//
// Calls into other parts of the form go through the hook members below;
// each has a stated default until the part that owns it registers it.
class RenewalPages : public QObject {
    Q_OBJECT
public:
    RenewalPages(DealSession& session, TRegDataModule& dataModule, PlaceLookup& place, QObject* parent = nullptr);

    // Today's date (tests inject a clock).
    std::function<QDate()> today = [] { return plat::clock().today(); };

    // ---- hook points ----
    // Reserves the inventory the deal needs. Default: reserves nothing.
    std::function<void()> issueInventory;
    // Gives the held inventory back. Default: nothing.
    std::function<void()> releaseDealInventory;
    // Asks whether a change that returns inventory may go ahead; on Yes the
    // inventory is given back. Default: no inventory held: yes without a
    // question; else the question, releasing on Yes.
    std::function<bool(const QString& subject)> confirmInventoryChange;
    // The plate series in stock for the new tag type. Default: every plate type.
    std::function<QStringList()> plateSeriesList;
    // The inventory series tag type of a tag code (empty when none). Default: none.
    std::function<QString(const QString& tagCode)> seriesTagType;
    // The vehicle-history rules: body, vehicle type, current tag type, model
    // year, rated weight. Default: nothing.
    std::function<void(const QString&, const QString&, const QString&, const QString&, const QString&)> checkHistoryRules;
    // The renewal VIN's check (the vehicle page's VIN rule). Default: the blank test.
    std::function<TValStatus()> vinStatus;

    // ---- state ----
    int renewalYears() const { return years_; }
    QString expirationText() const { return expText_; }
    QString keptInsurerName() const { return insName_; }
    QString keptInsurerCode() const { return insCode_; }

    // ---- the renewal page ----
    QString type() const;
    bool inventoryHeld() const;
    int renewalClassGroup() const;
    int defaultRenewalYear() const;
    QStringList typeItems() const;
    // The type list with the deal's type, the captions of the type
    // (SetRenewalCaptions of the deal switch).
    void SetRenewalCaptions();
    // Showing the page: its captions, the kept insurance, the tag type list.
    void RenewSheetShow();
    void applyCaptions();
    void mcbTypeOfRenewalExit();
    void mcbRenCurrentTagTypeExit();
    void mcbRenCurrentTagTypeChange();
    void OverrideVinExplosionDataUsing();
    // The vehicle-history check (checkHistoryRules, its failures logged and
    // ignored), then the renewal tag type list is rebuilt.
    void CheckHistory(const QString& body, const QString& vehicleType, const QString& tagType, const QString& year,
                      const QString& weight);
    void dmeRenCurrentTagExpirationDateExit();
    void edRenNewExpirationYearExit();
    void mcbRenTagTypeExit();
    void insurerNameExit();
    void insurerCodeExit();
    // The insurer look-up of either box (InsurerLookup::LeaveBox).
    void insurerExit(bool byName);
    void ckbAddressChangeExit(bool mailing);
    void edZipChange(bool mailing);
    void VehSafetyInspectionDateExit();
    // The year check; refreshes the period box.
    bool yearCheck();
    void buildCurrentTagTypeList();
    void buildRenewalTagTypeList();

    // ---- the duplicate page ----
    void DuplicateTitleSheetShow();
    void edDlrMailZipChange();
    void edDlrMailZipExit();
    void dealerMailChange(FieldId sender);

private:
    QDate currentExpiration() const;
    void stSetNewExpiration();
    void revalidate(const QList<FieldId>& ids);
    void install();
    // The Renewal/Sub and Duplicate loaders' events: what the pages show of
    // the deal's row and what they write back.
    void installRenewalLoader();
    void renewalBeforeLoad(LoaderRow* row);
    void renewalBeforeSave(LoaderRow* row);
    void installDuplicateLoader();
    // The pages' show, change and exit handlers.
    void installPageEvents();
    void installExitHandlers();
    void installValidators();
    bool confirm(const QString& subject);
    void release();
    void issue();

    DealSession& session_;
    TRegDataModule& dm_;
    PlaceLookup& place_;
    int years_ = 0;
    QString expText_;
    QString tradeMake_;
    bool issuedToday_ = false; // the deal shown is unsent: issued today
    QString insName_, insCode_;
    bool inHandler_ = false;
};
