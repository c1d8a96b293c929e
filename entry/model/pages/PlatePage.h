#pragma once

#include "core/forms/validation/ValTypes.h"
#include "entry/model/fields/ControlRegistry.h"

#include <QDate>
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
// Its rules without a screen are PlateRules', the classes it offers from
// stock PlateClassStock's. "today" comes from the screen context, so the
// date rules are tested at a fixed date.
class PlatePage : public QObject {
    Q_OBJECT
public:
    PlatePage(DealSession& session, TRegDataModule* dataModule);

    // The registration periods a deal type offers: one to three years
    // ("1YEAR", without a blank) for renewal transfers, the current
    // registration for transfers, the box's own five items for the others.
    static QStringList PeriodItems(const QString& plateTagCode);

    // ---- operations of the form ----
    bool InventoryFromHost() const;
    void BuildRegistrationTypeList(const QString& code, const QString& specialUse);
    void TagStickerSheetShow();
    void TagStickerSheetEnter();
    // Today's issue date (shown in its box unless `showDate` is false) and
    // the new expiration and period that follow from it.
    void ResetIssueDate(bool showDate = true);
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

    static const char* const kExpiredTooLong;
    static const char* const kExpiredRenew;
    static const char* const kTooFarAhead;
    static const char* const kExpiresSoon;
    static const char* const kNotValidDate;
    static const char* const kMustBeRenewed;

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
    // The deal shown is unsent (I, J) and its plate not the host's: it is
    // issued today, which its dates follow whatever its issue date box
    // shows yet (the box takes the date with the clerk's work).
    bool issuedToday_ = false;
    EntryPage lastPage_ = EntryPage::Shell;
};
