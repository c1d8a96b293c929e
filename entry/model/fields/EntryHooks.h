#pragma once

#include "core/forms/loader/TLoaderControlItem.h"
#include "core/forms/validation/ValTypes.h"
#include "entry/model/fields/ControlRegistry.h"
#include "entry/model/fields/DealBinding.h"
#include "entry/model/fields/VehicleServices.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

class FieldModel;
class QMetaObject;

// Where the page packages of the entry form plug their per-field behaviour
// into the field model, and the named hook points later parts call. Each
// entry has a stated default that holds until a page registers its own.
//
// Per field:
// - list builder (OnBuildList): fills a combo's items when its list is
//   built. Default: the fixed items of the registry; a map combo without
//   them runs with its list off (the code shown and stored as typed), so a
//   load and save never empties a coded field.
// - validator (OnValidate): the field's rule in its page's validation group.
//   Default: the named shared validator where the binding names one, else
//   the framework's blank test (required while enabled).
// - enter / change / exit handlers, run in registration order on the
//   model's focus moves and change events; drop-down handlers, each time
//   the clerk opens a combo's list.
// Per loader item marked "events": the item's load and save handlers.
// Default: the plain copy of the value (as an item without events).
class EntryHooks : public QObject {
    Q_OBJECT
public:
    using ListBuilder = std::function<void(FieldModel& model, FieldId id)>;
    using FieldHandler = std::function<void(FieldModel& model, FieldId id)>;

    struct LoaderItemEvents {
        // Moves the field into the control itself (value = the field's text).
        std::function<void(FieldModel& model, FieldId id, const QString& value)> onLoad;
        // Supplies the value to store; save false skips the item.
        TLoadSaveEvent onSaveEx;
    };

    explicit EntryHooks(QObject* parent = nullptr);

    void setListBuilder(FieldId id, ListBuilder builder) { builders_[int(id)] = std::move(builder); }
    bool hasListBuilder(FieldId id) const { return builders_.contains(int(id)); }
    // Runs the field's list builder; without one, restores the fixed items.
    void buildList(FieldModel& model, FieldId id) const;

    void setValidator(FieldId id, TValidateEvent validator) { validators_[int(id)] = std::move(validator); }
    TValidateEvent validator(FieldId id) const { return validators_.value(int(id)); }

    void addEnterHandler(FieldId id, FieldHandler h) { enter_[int(id)].append(std::move(h)); }
    void addChangeHandler(FieldId id, FieldHandler h) { change_[int(id)].append(std::move(h)); }
    void addExitHandler(FieldId id, FieldHandler h) { exit_[int(id)].append(std::move(h)); }
    // Runs each time the clerk drops the field's list down, before it shows.
    void addDropDownHandler(FieldId id, FieldHandler h) { dropDown_[int(id)].append(std::move(h)); }
    void runEnter(FieldModel& model, FieldId id) const { run(enter_, model, id); }
    void runChange(FieldModel& model, FieldId id) const { run(change_, model, id); }
    void runExit(FieldModel& model, FieldId id) const { run(exit_, model, id); }

    void setLoaderEvents(LoaderId loader, FieldId id, LoaderItemEvents events);
    const LoaderItemEvents* loaderEvents(LoaderId loader, FieldId id) const;

    // Connects the handlers to a model's focus moves and change events.
    void attach(FieldModel& model);

    // Named hook points (later parts register them as they call them).
    // Whether a fee estimate must be made before transmitting. Default: false.
    std::function<bool()> feeEstimateRequired;
    // The shared tag-type list (the plate page's list builder); it fills the
    // Admin Flags page's tag-type box (mcbAFTagTypeBuildList). Default: none,
    // the box keeps its items and runs with its list off.
    std::function<QStringList()> tagTypeList;
    // The clerk's sentence for the first character of `text` that deal field
    // `field` cannot carry to the host ("’ in the owner name cannot be sent;
    // use '"); empty when every character can go. A field holding one is
    // invalid (EntryValGroups). Default: none, nothing is checked.
    std::function<QString(const QString& field, const QString& text)> unsendableText;
    // The clerk's sentence when box `id` holds a name its list does not
    // offer (a Maryland county spelled otherwise than the county list, as a
    // deal brought in from a dealer system may hold it); empty otherwise.
    // The box keeps showing the name, and is invalid until the clerk
    // chooses from the list (EntryValGroups). Default: none.
    std::function<QString(FieldId id)> unlistedChoice;

    // The entry form's actions (New, Delete, Print, Correction ...).
    // Whether the print button drops down its menu (Full Report, Reprint
    // Temp Tag). Default: none, the actions' own rule (EntryActions).
    std::function<bool()> printDropDown;
    // Whether the shown deal holds inventory (InventoryHeld). Default: none,
    // a plate, sticker, unsticker or salvage certificate id above 0.
    std::function<bool()> inventoryHeld;
    // Gives the shown deal's held inventory back (ReleaseDealInventory).
    // Default: none, the actions' ReleaseDealItems.
    std::function<void()> releaseDealInventory;

    // The stock items a deal holds, by item id (0: none): plate, sticker (or
    // permit), unsticker and salvage certificate.
    struct DealItems {
        int plateId = 0;
        int stickerId = 0;
        int unstickerId = 0;
        int otherId = 0;
        bool operator==(const DealItems&) const = default;
    };
    // Keeping the deal row and the stock in step (two stations share them);
    // each gives back through the inventory's one give-back. Defaults: none,
    // nothing is given back or taken again.
    // Gives back the items of `items` still reserved for the deal `control`;
    // the number given back.
    std::function<int(const DealItems& items, const QString& control)> giveBackHeldItems;
    // Gives back the items reserved for `control` that `kept` (the deal
    // row's) does not hold: an edit that never reached the row.
    std::function<int(const QString& control, const DealItems& kept)> giveBackOrphans;
    // Before the deal is saved: items given back meanwhile are reserved for
    // it again; the ids it cannot keep (another deal holds them now).
    std::function<QList<int>(const DealItems& items, const QString& control)> retakeDealItems;
    // Shows the issued inventory numbers again (ShowIssuedInventory). Default: none.
    std::function<void()> showIssuedInventory;
    // Reserves what the deal's scenario needs from stock (IssueInventory),
    // called by the plate page once the fields deciding the series are
    // valid. Default: none, nothing is reserved.
    std::function<void()> issueInventory;
    // The reservations the form tried so far (a count), and whether the
    // shown deal stays open on Exit because the sticker its period asks for
    // is not in stock (tried once more unless the count moved past
    // `triedBefore` while it was being left; told; the focus on the
    // period). Defaults: none, the deal may go.
    std::function<int()> reservationsTried;
    std::function<bool(int triedBefore)> keepOpenForMissingSticker;
    // Empties the issued-number boxes of the deal type being left
    // (ClearIssuedNumbers; with true also the disabled ones). Default: none.
    std::function<void(bool forceAll)> clearIssuedNumbers;
    // Marks the deal's unsticker as printed, not taken from stock
    // (MarkUnstickerUnassigned). Default: none.
    std::function<void()> markUnstickerUnassigned;
    // Whether a transferred plate must be switched: the previous plate class
    // does not fit the vehicle class and is a plate-switch class (the plate
    // page's rule). Default: none, no switch.
    std::function<bool()> plateSwitchNeeded;
    // Reprints the temporary tag of a deal carrying the host's preliminary
    // reference (LienA1MiddleName) by transmitting it; true when it ran.
    // Default: none, Reprint Temp Tag is offered only for deals without it.
    std::function<bool(const QString& control)> reprintThroughHost;
    // The correction-swap mark: set when a new sticker was issued during a
    // correction; a correction's start and end clear it.
    bool correctionSwapMark = false;

    bool FeeEstimateRequired() const { return feeEstimateRequired ? feeEstimateRequired() : false; }

    // ---- the vehicle page's seams ----
    // The VIN decoder and the host's VIN and title inquiries (the entry
    // window registers them over the host layer). Defaults: VehicleServices.
    VehicleServices vehicle;
    // The inventory guard of a vehicle change (question "Do you wish to
    // change the <subject>..."): true lets the change stand. Default: the
    // change stands on deals in status I (or none yet), J, N, O, Y or Z,
    // without a question.
    std::function<bool(const QString& subject)> confirmInventoryChange;
    // The make change step of a make combo: the resolved make code becomes
    // the deal's make. Default: the combo's text as the code (VinEntry).
    std::function<void(FieldModel& model, FieldId makeCombo)> makeChange;
    // The use types of a body ("description|code"). Default: the data module's list.
    std::function<QStringList(const QString& body)> useTypeList;
    // The classes of a body and use type. Default: the data module's list.
    std::function<QStringList(const QString& body, const QString& useType)> useClassList;
    // The warning of a class change during a correction. Default: none.
    std::function<void()> warnClassChangeInCorrection;
    // The CAL LEV list rebuilt for the page's year, class and code
    // (VehicleDescription). Default: none.
    std::function<void()> rebuildCalLevList;
    // The historic and street-rod age check of the model year
    // (VehicleClassRules). Default: none.
    std::function<void()> checkHistoricAge;
    // The normal tax-exemption list restored (VehicleClassRules). Default: none.
    std::function<void()> fillTaxExemptList;
    // The renewal history check with the decoded body, the vehicle type, the
    // current tag type, the year and the weight. Default: none.
    std::function<void(const QString& body, const QString& vehicleType, const QString& tagType,
                       const QString& year, const QString& weight)>
        renewalHistoryCheck;
    // The ZIP look-up of an address block: state, city list and (when
    // setCounty) county from the ZIP. Default: none.
    std::function<void(FieldModel& model, FieldId zip, FieldId city, FieldId state, FieldId county,
                       bool setCounty)>
        fillFromZip;
    // Insurer look-ups by name and by code. Default: not found (empty).
    std::function<QString(const QString& name)> insurerCodeOfName;
    std::function<QString(const QString& code)> insurerNameOfCode;

private:
    using HandlerMap = QHash<int, QList<FieldHandler>>;
    static void run(const HandlerMap& map, FieldModel& model, FieldId id);

    QHash<int, ListBuilder> builders_;
    QHash<int, TValidateEvent> validators_;
    HandlerMap enter_, change_, exit_, dropDown_;
    QHash<int, LoaderItemEvents> loaderEvents_;
};
