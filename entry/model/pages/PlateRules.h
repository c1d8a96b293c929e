#pragma once

#include "core/forms/validation/ValTypes.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The Tag/Sticker page's rules without a screen (PlatePage binds them): the
// deal-type list, issue-date caption, expiration dates and registration
// periods, the class changes a renewal transfer accepts, and the validators
// of the page's own fields. All month counts compare calendar months only.
class PlateRules {
public:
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
};
