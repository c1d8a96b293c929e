#pragma once

#include "core/forms/validation/ValTypes.h"
#include "entry/model/fields/ControlRegistry.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class DealSession;
class FieldModel;
class TRegDataModule;

// The Tag/Sticker page of the entry form on a deal session: the type of
// registration (the deal's PlateTagCode, chosen from the list the deal type
// allows), the issue date, the registration being transferred or renewed
// (current expiration, period, tag number, VIN of the plate's vehicle), the
// previous plate class and the new registration (expiration date and the
// plate class, listed from the dealer's stock for new issues and from the
// plate types for transfers). Its handlers keep dates, periods and classes
// consistent with the deal type and hand the reservation and return of stock
// to the inventory seams of EntryHooks; the page's own controls are checked
// in PlateValGroup. The session owns it; the deal switch reaches it through
// the page hooks (ClearPlatePage, BuildRegistrationTypeList,
// TagStickerSheetShow, PlateGvwChange, RebuildPlateTypeList).
//
// All month counts compare calendar months only. "today" comes from the
// screen context, so the date rules are tested at a fixed date.
class PlatePage : public QObject {
    Q_OBJECT
public:
    PlatePage(DealSession& session, TRegDataModule* dataModule);

    // ---- rules without a screen ----
    // The items ("DESCRIPTION|CODE") of the deal-type box for a deal's
    // PlateTagCode. `transferAllowed`: neither temporary-title mark of the
    // deal is "Y" and the vehicle is no lease-end buyout (special use "L").
    static QStringList RegistrationTypeItems(const QString& plateTagCode, bool transferAllowed);
    // The description the deal-type box shows for a code before it has an
    // entry value: N "NEW ISSUE", W "RENEWAL TRANSFER", T "TRANSFER", NR "TAG
    // ONLY", GT "TAG TRANSFER", GW "TAG TRANSFER RENEWAL", any other the code.
    static QString EntryDescriptionOf(const QString& plateTagCode);
    // The caption of the issue-date label for a deal kind.
    static QString IssueDateCaption(quint8 dealKind);
    // -1 when `later` is before `earlier`, else the calendar months between.
    static int MonthsBetween(const QDate& later, const QDate& earlier);
    // Temporary title: today + 30 days; otherwise the last day of the month
    // `months` months after the month of `base` (no 1990 rule).
    static QDate NewExpirationFrom(int months, const QDate& base, bool temporaryTitle, const QDate& today);

    // What the default registration period of a new issue depends on.
    struct PeriodInputs {
        int classGroup = 22;     // of the vehicle's class
        int grossWeight = 0;     // the vehicle's GVW (0 when not a number)
        bool oneTonTruck = false;
        QDate newExpiration;     // null when none
        QDate today;
    };
    // The period code DefaultRegistrationPeriod chooses for N and NR deals
    // ("12", "24", "36", "0", "00" or a number no item carries, which selects
    // nothing).
    static QString NewIssuePeriodCode(const PeriodInputs& in);

    // True when Previous or VehicleClass + Previous[1..2] is "GGA" and they differ.
    static bool GGAChange(const QString& previous, const QString& vehicleClass);
    // The class changes a renewal transfer far from its expiration accepts.
    static bool ClassChangeAllowed(const QString& previous, const QString& next, const QString& vehicleClass);
    // With laser registration certificates the unsticker is printed, not
    // taken from stock.
    static bool UnstickerNotFromInventory(const QString& text, bool laserRegCert);

    // Validators of the page's own fields.
    static TValStatus NewExpirationStatus(const QString& text);
    struct CurrentExpirationInputs {
        quint8 dealKind = 0;
        QString text;            // as typed
        QDate date;              // when readable
        QString previousClass;
        QString newClass;
        QString vehicleClass;
        QDate today;
    };
    static TValStatus CurrentExpirationStatus(const CurrentExpirationInputs& in);
    struct NewClassInputs {
        quint8 dealKind = 0;
        bool classChosen = false;
        bool inventoryHeld = false;
        bool backedOut = false;  // VehTransmissionType "Y" or "N"
        bool laserRegCert = true;
    };
    static TValStatus NewClassStatus(const NewClassInputs& in);

    // The tag codes that may be offered as plate classes, in table order:
    // every plate series of IvSelect, the boxes of plates a purchase order
    // delivers (kind "B") included, so plates ordered and received can be
    // issued; never stickers ("Y"), unstickers ("X"), permits ("VR"),
    // salvage certificates ("SA") nor the kinds C and AT.
    static QStringList AllowedTagCodes();
    // What the stock holds of those codes: one row per tag code with a
    // batch, by description.
    struct ClassStock {
        QString code;
        QString description;
        int available = 0;
    };
    static QList<ClassStock> PlateStock(const QStringList& tagCodes);
    // The new plate class box's hint: the classes received but not offered
    // (nothing available), by code, description and count available; when
    // the box offers nothing, what is missing and what to do (kNoStock when
    // no plate class was ever received). `offered`: the tag codes listed.
    static QString StockHint(const QList<ClassStock>& stock, const QStringList& offered);
    // The stock series of those codes ("PAD DESCRIPTION|CODE" with the series
    // id), by description: with `pendingOnly` only series with items
    // available or the batch `heldBatchId` the deal holds its plate from.
    struct Series {
        QString item;
        int seriesId = 0;
    };
    static QList<Series> PlateSeries(const QStringList& tagCodes, bool availableOnly, int heldBatchId);
    // The registration periods a deal type offers: one to three years
    // ("1YEAR", without a blank) for renewal transfers, the current
    // registration for transfers, the box's own five items for the others.
    static QStringList PeriodItems(const QString& plateTagCode);

    // ---- operations of the form ----
    bool InventoryFromHost() const;
    void BuildRegistrationTypeList(const QString& code, const QString& specialUse);
    void TagStickerSheetShow();
    void TagStickerSheetEnter();
    void ResetIssueDate();
    void DefaultRegistrationPeriod();
    void ClearPlatePage();
    // The new plate class list for the deal type: the dealer's stock series
    // for new issues (the plate types once the deal is printed or sent),
    // the plate types for transfers.
    void RebuildPlateTypeList();
    // Snaps a date field to the last day of its month.
    void SnapToMonthEnd(FieldId date);
    void CheckNewExpirationDate();

    // ---- handlers ----
    void mcbPlateTagCodeChange();
    void mcbPlateTagCodeExit();
    void deTagStickerCurrentExpirationDateChange();
    void deTagStickerCurrentExpirationDateExit();
    void mcbTagStickerCurrentRegistrationPeriodChange();
    void mcbTagStickerCurrentRegistrationPeriodExit();
    void deTagStickerNewExpirationDateExit();
    void mcbTagStickerNewVehicleClassChange();
    void mcbTagStickerNewVehicleClassExit();
    void edTagStickerNewTagNumberExit();
    void edTagStickerCurrentTagNumberExit();
    void edTagStickerPlateGVWChange();

    // The stock series id of a tag code of the new plate class list (0 when
    // the list holds no series of it): what a plate is reserved from.
    int seriesIdOf(const QString& tagCode) const;

    static const char* const kExpiredTooLong;
    static const char* const kExpiredRenew;
    static const char* const kTooFarAhead;
    static const char* const kExpiresSoon;
    static const char* const kNotValidDate;
    static const char* const kMustBeRenewed;
    // The new plate class box's hint while no plate class was ever received.
    static const char* const kNoStock;

private:
    QDate today() const;
    quint8 dealKind();
    QString status() const;
    bool statusIn(const char* letters) const;
    bool temporaryTitle() const;
    bool backedOut() const;
    bool inventoryHeld() const;
    bool laserRegCert() const;
    bool periodShown() const;
    QStringList plateTypes() const;
    // The previous plate's class does not fit the vehicle's and is listed
    // in the plate-switch list.
    bool plateSwitchNeeded() const;
    bool countsAsValid(FieldId id);
    QDate dateOf(FieldId id) const;
    void setDate(FieldId id, const QDate& date);
    void recheck(const QList<FieldId>& ids);
    void release();
    void issue();
    void markUnstickerUnassigned();
    void switchTransferToRenewal();
    // The new expiration date for the selected period (the period change's
    // computation for deal kinds N, NR, T, W, GT, GW, X and XI).
    void applyPeriod();
    void installHandlers();
    void installValidators();

    DealSession& s_;
    FieldModel& m_;
    TRegDataModule* dm_;
    bool showing_ = false;
    QHash<QString, int> series_; // tag code -> series id of the new plate class list
    EntryPage lastPage_ = EntryPage::Shell;
};
