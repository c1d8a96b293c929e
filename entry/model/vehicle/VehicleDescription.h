#pragma once

#include "core/forms/validation/ValTypes.h"
#include "entry/model/fields/ControlRegistry.h"

#include <QObject>
#include <QString>
#include <QStringList>

class DealSession;
class FieldModel;
class TRegDataModule;

// The vehicle page's description: new or used, special processing, year,
// make, body, use type, class list, vehicle type, odometer, previous title,
// CAL LEV status and courtesy delivery. It keeps the code lists of these
// boxes per deal (the deal switch calls the list builders through the page
// hooks), runs their change and exit handlers and registers their rules.
//
// The item lists and rules are plain functions of their inputs; the member
// functions bind them to the session's field model. Reference lists come
// from the data module (Make, Body, VehicleClass and the body/use/class
// mapping); without one the boxes keep what they hold.
class VehicleDescription : public QObject {
    Q_OBJECT
public:
    VehicleDescription(DealSession& session, TRegDataModule* dataModule, QObject* parent = nullptr);

    // Registers the page hooks, the handlers, the make change step and the
    // validators on the session.
    void install();

    // ---- item lists ----
    // FillSpecialList's items for the deal type, transaction type, company
    // type letter and whether the vehicle is used.
    static QStringList SpecialItems(const QString& plateTagCode, const QString& transType, QChar companyType,
                                    bool used);
    // LoadCalLevList's items: none unless the year is above 2010, the class
    // group takes CAL LEV and the use type is neither DUMP nor TOW.
    static QStringList CalLevItems(const QString& year, int classGroup, const QString& useType);

    // ---- list builders and steps ----
    void FillSpecialList(const QString& code);
    void CopySpecialToPages();
    void LoadCalLevList(const QString& code, const QString& year, int classGroup);
    // The CAL LEV list for the page's own values (selected code, year, class).
    void RebuildCalLevList();
    void FillMakeList(FieldId combo);
    void ShowMakeText(const QString& code, FieldId combo);
    QString ResolveMakeCode(const QString& text, FieldId combo);
    void CommitMakeEntry(FieldId combo);
    void VehMakeChange(FieldId combo);
    void LoadVehBodyList(const QString& bodyCode);
    void FillUseTypeList(const QString& bodyCode);
    void BuildVehicleUseTypeList(const QString& useType);
    void FillVehicleClassList(const QString& classCode);
    void FillUseClassList(const QString& classCode, const QString& bodyCode, const QString& useType);
    void ReloadVehicleLists();

    // ---- handlers ----
    void edVehYearExit();
    void mcbVehBodyExit();
    void mcbUseTypeExit();
    void mcbVehTypeExit();
    void mcbVehSpecialExit();
    void mcbVehPrevTitleStateChange();

    // ---- rules ----
    // What the description's validation rules read of the deal and the page.
    struct RuleInputs {
        FieldId control = FieldId::Count;
        int classGroup = 0;
        QString plateTagCode;
        QString status;        // the status letter
        QString classCode;
        QString vehicleType;   // mcbVehicleType's code
        QString odometerStatus;
        QString ownershipDocType;
        QString acquisitionType;
        QString mileage;
        bool affidavitInLieu = false;
        bool hasItems = true;  // the CAL LEV list holds items
        bool enabled = true;   // the radio group is enabled
        bool selected = false; // the radio group has a selection
        bool blank = true;     // the control is blank
    };
    // The state of one validated control of the description (see the table
    // in the .cpp); vsInvalid for a control outside it.
    static TValStatus Validate(const RuleInputs& in);
    static const QList<FieldId>& validatedControls();

private:
    RuleInputs inputsFor(FieldId id) const;
    // The class box takes the classes (when there are any) and the code; a
    // single class is selected.
    void showClasses(const QStringList& classes, const QString& classCode);
    bool changedAndRefused(FieldId id, const QString& subject);
    void restoreEntryValue(FieldId id);
    void recheck(const QList<FieldId>& ids);
    void valChange(FieldId id);
    QChar companyType() const;
    QString statusLetter() const;

    DealSession& s_;
    FieldModel& m_;
    TRegDataModule* dm_;
};
