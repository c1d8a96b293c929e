#pragma once

#include "entry/model/fields/ControlRegistry.h"
#include "entry/model/rules/DealPredicates.h"
#include "platform/Clock.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

class EntryValGroups;
enum class ChangeOrigin;
class FieldModel;
struct DealSnapshot;
class ScreenPass;

// The settings the screen rules read (filled from TGlobal by the form).
struct ScreenSettings {
    bool removeUnusedCorrection = false;
    int stationType = 0;
    bool mdidDateReached = false;
    bool addressChangeAllowed = true;
};

// The form state around the field model that the screen rules read.
struct ScreenContext {
    QChar companyType = 'D';  // ActiveCompany's type letter
    ScreenSettings settings;
    bool inCorrection = false;
    bool tempTagCorrection = false;
    bool hostBusy = false;
    bool classBeingEdited = false;  // set while mcbVehicleClass has the focus
    bool historicNoticeShown = false;
    bool beneficiaryAllowed = false; // the page layout showed the Beneficiary page
    int origStickerId = 0;
    int origUnstickerId = 0;
    QDate today;                     // null: the system date
    // A field of the deal row (Regt) of the given control number. Default: empty.
    std::function<QString(const QString& control, const QString& field)> dealField;
    // The report engine's courtesy-class test (TdmReport::IsCourtesyClass),
    // registered by the form. Default: the codes B and C.
    std::function<bool(const QString& code)> isCourtesyClass;
    // Whether a fee estimate must be made before transmitting. Default: false.
    std::function<bool()> feeEstimateRequired;
};

// What one pass reads once: the deal's status, type and row fields.
struct ScreenInputs {
    QString S;              // status letter, empty counts as "I"
    QString PTC;            // PlateTagCode
    QString transType;
    bool renewal = false;
    quint8 dealKind = 0;
    bool courtesy = false;
    bool hostPlateData = false;
    bool inventoryFromHost = false;
    DealPredicates::Scenario inventoryScenario = DealPredicates::Scenario::NewIssue;
    QString multiDate, tempTagStatus, lease2Sex, own1Sex, vehTransmissionType, lienA1MiddleName;
    QStringList msg;        // Msg1..Msg10
    bool tagIssuedExpired = false; // the temporary tag would be issued expired by the deal's stored dates
};

// One change a pass made: the rule row, the control and what changed.
struct ScreenTraceEntry {
    QString row;
    FieldId control;
    QString change;
};

// Decides which controls of the entry form the shown deal lets the clerk
// edit: the rule tables by status and type run over the field model after
// every field change (ValChange) and when a deal is loaded (SetScreenReady).
//
// Rules only enable, disable, empty, show, hide and caption controls. The
// change events raised by the engine's own writes are queued while a pass
// runs and delivered after it in order; the pass repeats while it changed a
// value (at most MaxPasses). A queued ValChange re-checks its sender and
// runs its sender steps only.
//
// Keys typed into an edit (text, date and money boxes) do not each run the
// rules: the typed box is re-checked at once and the pass waits until the
// event loop is idle, so a burst of keys costs one pass. A waiting pass runs
// before anything that depends on the screen state: a focus change, a page
// change, any direct ApplyDealStateToScreen or RefreshAndRecheck, and
// flushPending() (save, transmit, validation of the whole deal). Changes
// made while a typed box is re-checked (the fill of the page from a VIN)
// wait for the same pass. After it, the boxes whose pass waited are
// re-checked again, so every box ends validated against the state the rules
// left, as if the pass had run on every change.
//
// What the passes change of a control's state reaches the screen when they
// end (FieldModel::holdStateChanges): a control one row disables and a later
// row enables again keeps the clerk's focus and keys.
class ScreenStateEngine : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxPasses = 5;
    using Recheck = std::function<void(FieldId)>;

    ScreenStateEngine(FieldModel& model, DealSnapshot& snapshot, ScreenContext context = {},
                      QObject* parent = nullptr);

    ScreenContext& context() { return ctx_; }
    const ScreenContext& context() const { return ctx_; }
    FieldModel& model() { return model_; }
    DealSnapshot& snapshot() { return snap_; }

    // Re-validation of one control (TValForm re-check). Default: none.
    void setRecheck(Recheck recheck) { recheck_ = std::move(recheck); }
    // Validation of a named group (DisableAllPages validates OwnerValGroup). Default: none.
    void setGroupValidator(std::function<void(const QString&)> v) { validateGroup_ = std::move(v); }
    // Switching a named validation group on or off (UpdateLesseePage). Default: none.
    void setGroupEnabler(std::function<void(const QString&, bool)> e) { enableGroup_ = std::move(e); }
    // Binds ValChange to the change event of every value control of the
    // model, and ClassBeingEdited to the focus of the vehicle class box.
    void bindChangeEvents();
    // Re-checks through the entry form's validation groups (TValForm re-check).
    void useValidation(EntryValGroups& groups);

    // Operations.
    void ApplyDealStateToScreen();
    void SetControlsEnabled(bool enabled, const QList<FieldId>& controls, bool clearWhenDisabled,
                            const QString& row = {});
    void ClearControls(const QList<FieldId>& controls, bool force, const QString& row = {});
    void SetChildControlsEnabled(FieldId container, bool enabled);
    void DisableAllPages();
    void SetScreenReady(bool ready);
    bool screenReady() const { return ready_; }
    void RefreshAndRecheck(const QList<FieldId>& controls);
    void ValChange(FieldId sender);
    // Runs the pass a typed key left waiting, if any.
    void flushPending();
    // Whether typed keys wait for one pass (on by default).
    void setCoalescing(bool on);
    // The vehicle page's group visibility (loaner, inspection, odometer, ...).
    void RefreshVehicleGroups();
    QString GetComboCode(FieldId combo) const;
    bool IsLeaseDeal() const;
    // The Lessee tab, the lessee group and LesseeValGroup are shown and
    // enabled exactly for lease deals.
    void UpdateLesseePage();
    bool HasInventoryChangeFlag() const;
    void ScanHostMessages(bool& expDateRequired, bool& regFeeRequired) const;
    // A field of the deal row of the snapshot's control number.
    QString dealField(const QString& field) const;

    // The seams of the owner page's predicates.
    void SetOwnershipDocumentEnabled(bool on);
    bool ownershipDocEnabled() const { return ownershipDocEnabled_; }
    void ShowSendToTitleService(bool on);
    void UpdateFeinVisibility();
    // ClassGroupOf for the deal's class (the empty code) or a given code.
    int ClassGroupOf(const QString& code = {}) const;
    void UpdateOneTonTruck();
    bool stateToBeTitledNotMD() const { return stateNotMD_; }
    // True for a box the last run left disabled by a row that empties it
    // when it disables it: a box that holds nothing of the form's, from
    // which a save writes nothing (DealSave).
    bool keptEmpty(FieldId id) const { return keptEmpty_.contains(id); }
    // True for a box the run under way enabled after it had been disabled:
    // a default goes only into a box that opens, never under the clerk's
    // keys in one that was open already.
    bool enabledInRun(FieldId id) const { return enabledInRun_.contains(id); }

    // Diagnostics: the trace of the last run (when on), passes and re-checks.
    void setTracing(bool on) { tracing_ = on; }
    const std::vector<ScreenTraceEntry>& trace() const { return trace_; }
    int lastPassCount() const { return lastPasses_; }
    int recheckCount() const { return rechecks_; }
    void resetCounters() { rechecks_ = 0; trace_.clear(); }
    ScreenInputs gatherInputs();
    // Records one change of a pass in the trace (when tracing).
    void note(const QString& row, FieldId id, const QString& change);
    QDate today() const { return ctx_.today.isValid() ? ctx_.today : plat::clock().today(); }

private:
    friend class ScreenPass;
    void runPass();
    void applyOnce();
    void recheck(FieldId id);
    void senderSteps(FieldId sender, bool before);
    void onChangeEvent(FieldId id, ChangeOrigin origin);
    void deferredValChange(FieldId sender);
    void postFlush();
    // The pass's record of the boxes its rows leave disabled and cleared.
    void keepEmpty(FieldId id, bool empty);

    FieldModel& model_;
    DealSnapshot& snap_;
    ScreenContext ctx_;
    Recheck recheck_;
    std::function<void(const QString&)> validateGroup_;
    std::function<void(const QString&, bool)> enableGroup_;
    bool ready_ = true;
    bool ownershipDocEnabled_ = false;
    bool stateNotMD_ = false;
    bool inPass_ = false;
    bool changedInPass_ = false;
    QList<FieldId> queued_;
    bool coalescing_ = true;
    bool pending_ = false;
    bool flushPosted_ = false;
    int deferring_ = 0;           // inside the re-check of a typed box
    QList<FieldId> typedSenders_; // typed boxes re-checked after the waiting pass
    bool tracing_ = false;
    std::vector<ScreenTraceEntry> trace_;
    int lastPasses_ = 0;
    int rechecks_ = 0;
    QString currentRow_;
    QSet<FieldId> passKeptEmpty_; // boxes the rows of the pass under way keep empty
    QSet<FieldId> keptEmpty_;     // those of the last run
    QSet<FieldId> enabledInRun_;  // boxes the run under way opened (enabledInRun)
};
