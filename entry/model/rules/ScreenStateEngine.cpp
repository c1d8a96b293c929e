/*
 * Works out which entry controls are enabled, visible, captioned or emptied for the deal on
 * screen, and repeats the work whenever a value changes. A change event arrives in onChangeEvent
 * and leads to ApplyDealStateToScreen, either at once through ValChange or later through a posted
 * flush when keys are being typed. That method repeats runPass, which gathers fresh inputs and
 * runs the rule blocks for the deal's status and tag code, until a pass changes no value or
 * MaxPasses is reached. Rows act on the screen through SetControlsEnabled and ClearControls, which
 * hand changed controls to the validation callbacks. Nothing is applied until
 * SetScreenReady(true), and inPass_ keeps changes made by a pass from starting another inside it.
 */
#include "entry/model/rules/ScreenStateEngine.h"

#include "core/data/TempTagColumns.h"
#include "core/data/TempTagExpiry.h"
#include "entry/model/fields/EntryValidation.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/rules/DealPredicates.h"
#include "entry/model/rules/DealSnapshot.h"
#include "entry/model/rules/ScreenRules.h"

#include <QDebug>
#include <QScopedValueRollback>
#include <QTimer>

using F = FieldId;
using namespace DealPredicates;

// Value changes count here only while a pass runs: changedInPass_ is what makes
// ApplyDealStateToScreen go round again. The wider reaction to a change starts with
// bindChangeEvents.
ScreenStateEngine::ScreenStateEngine(FieldModel& model, DealSnapshot& snapshot, ScreenContext context, QObject* parent)
    : QObject(parent), model_(model), snap_(snapshot), ctx_(std::move(context)) {
    connect(&model_, &FieldModel::valueChanged, this, [this](FieldId, ChangeOrigin) {
        if (inPass_)
            changedInPass_ = true;
    });
}

void ScreenStateEngine::bindChangeEvents() {
    connect(&model_, &FieldModel::changeEvent, this, [this](FieldId id, ChangeOrigin origin) { onChangeEvent(id, origin); });
    // ClassBeingEdited: set while the vehicle class box has the focus. A pass
    // left waiting by typed keys runs first, while the typed box still has
    // the focus, before the exit and enter handlers read the screen.
    connect(&model_, &FieldModel::fieldEntered, this, [this](FieldId id) {
        flushPending();
        if (id == F::mcbVehicleClass)
            ctx_.classBeingEdited = true;
    });
    connect(&model_, &FieldModel::fieldExited, this, [this](FieldId id) {
        flushPending();
        // Cleared after the flush, so a pass left waiting by typing in the class box still runs
        // with the flag set.
        if (id == F::mcbVehicleClass)
            ctx_.classBeingEdited = false;
    });
    connect(&model_, &FieldModel::activePageChanged, this, [this](EntryPage) { flushPending(); });
}

// The callbacks hold the groups by reference, so the groups must outlive their use by this engine.
// A group name that isn't found is skipped without effect.
void ScreenStateEngine::useValidation(EntryValGroups& groups) {
    setRecheck([&groups](FieldId id) { groups.recheck(id); });
    setGroupValidator([&groups](const QString& name) {
        if (TValGroup* g = groups.group(name))
            g->Validate();
    });
    setGroupEnabler([&groups](const QString& name, bool on) {
        if (TValGroup* g = groups.group(name))
            g->SetEnabled(on);
    });
}

void ScreenStateEngine::onChangeEvent(FieldId id, ChangeOrigin origin) {
    const ControlType type = ControlRegistry::def(id).type;
    if (!ControlRegistry::holdsValue(type))
        return;
    // Only typed boxes changed by the user can wait, and only when the screen is ready and no pass
    // is running. A combo or check box, or a value set by code, goes to ValChange directly.
    const bool typed = type == ControlType::Edit || type == ControlType::DateEdit || type == ControlType::CurrencyEdit;
    if (coalescing_ && typed && origin == ChangeOrigin::User && ready_ && !inPass_)
        deferredValChange(id);
    else
        ValChange(id);
}

// Switching coalescing off runs a waiting pass at once, so the caller finds the screen settled.
void ScreenStateEngine::setCoalescing(bool on) {
    coalescing_ = on;
    if (!on)
        flushPending();
}

// Checks the typed box now but leaves the rule pass for later, so a burst of keys can share one
// pass. pending_ is set before the re-check because a pass run inside that re-check clears it,
// which is how the code below knows whether one is still owed.
void ScreenStateEngine::deferredValChange(FieldId sender) {
    senderSteps(sender, true);
    pending_ = true;
    // What the re-check changes in turn (a VIN's fill of the page) waits for
    // the same pass; a pass the re-check runs itself settles it.
    {
        const QScopedValueRollback deferring(deferring_, deferring_ + 1);
        recheck(sender);
    }
    // Each sender is kept once, however many keys were typed, and is validated again after the
    // pass. If the re-check already ran a pass, there is nothing to remember or post.
    if (pending_) {
        if (!typedSenders_.contains(sender))
            typedSenders_.append(sender);
        postFlush();
    }
    senderSteps(sender, false);
}

// Keeps at most one timer outstanding. The zero delay lets the current event handler return before
// the pass runs.
void ScreenStateEngine::postFlush() {
    if (flushPosted_)
        return;
    flushPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        flushPosted_ = false;
        // A message box the re-check of a typed box shows runs the event
        // loop inside it: the pass waits until that re-check has returned,
        // which posts it again.
        if (deferring_ == 0)
            flushPending();
    });
}

// Does nothing when no pass is owed, so a timer that fires after another path has run the pass is
// harmless.
void ScreenStateEngine::flushPending() {
    if (pending_)
        ApplyDealStateToScreen();
}

QString ScreenStateEngine::dealField(const QString& field) const {
    return ctx_.dealField ? ctx_.dealField(snap_.Control.str(), field) : QString();
}

ScreenInputs ScreenStateEngine::gatherInputs() {
    ScreenInputs in;
    // A deal without a status is treated as "I", one of the editable statuses in runPass.
    in.S = snap_.TransactionStatus.str().isEmpty() ? QStringLiteral("I") : snap_.TransactionStatus.str();
    in.PTC = snap_.PlateTagCode.str();
    in.transType = snap_.TransType.str();
    in.renewal = snap_.isRenewal();
    // Must come before DealKind is read on the next line, so the pass gets the kind worked out
    // from the current snapshot.
    SetDealKind(snap_);
    in.dealKind = snap_.DealKind;
    const QString special = GetComboCode(F::mcbVehSpecial);
    in.courtesy = ctx_.isCourtesyClass ? ctx_.isCourtesyClass(special) : IsCourtesyClass(special);
    in.multiDate = dealField(QStringLiteral("MultiDate"));
    in.tempTagStatus = dealField(QString::fromLatin1(TempTagColumns::CurrentStatus));
    in.lease2Sex = dealField(QStringLiteral("Lease2Sex"));
    in.own1Sex = dealField(QStringLiteral("Own1Sex"));
    in.vehTransmissionType = dealField(QStringLiteral("VehTransmissionType"));
    in.lienA1MiddleName = dealField(QStringLiteral("LienA1MiddleName"));
    for (int i = 1; i <= 10; ++i)
        in.msg.append(dealField(QStringLiteral("Msg%1").arg(i)));
    in.hostPlateData = in.multiDate == QLatin1String("20");
    in.inventoryFromHost = InventoryFromHost(in.own1Sex, snap_.PlateIssueDate.str(), in.S, in.lienA1MiddleName);
    in.inventoryScenario = InventoryScenario(in.transType, in.PTC);
    // The refusal comes back as text: an empty string means no refusal, so any text makes the flag
    // true.
    in.tagIssuedExpired = !TempTagExpiry::FirstIssueRefusal(in.PTC, in.S, dealField(QStringLiteral("NotaryDate")),
                                                            dealField(QStringLiteral("PlateExpDate")), today())
                               .isEmpty();
    return in;
}

// The counter goes up even when no validation callback has been set.
void ScreenStateEngine::recheck(FieldId id) {
    ++rechecks_;
    if (recheck_)
        recheck_(id);
}

void ScreenStateEngine::note(const QString& row, FieldId id, const QString& change) {
    if (tracing_)
        trace_.push_back({row.isEmpty() ? currentRow_ : row, id, change});
}

// Without force, a disabled control keeps its value. With force, disabled controls are emptied
// too, except date boxes, which are skipped whenever they are disabled.
void ScreenStateEngine::ClearControls(const QList<FieldId>& controls, bool force, const QString& row) {
    for (FieldId id : controls) {
        const bool on = model_.enabled(id);
        if (!on && !force)
            continue;
        const ControlType type = ControlRegistry::def(id).type;
        if (type == ControlType::DateEdit && !on)
            continue;
        if (!ControlRegistry::holdsValue(type))
            continue;
        // Compares both the entry value and the stored form, so the trace gets a line only when
        // clearing really changed something.
        const QString before = model_.entryValueOf(id) + model_.storage(id);
        model_.clear(id);
        if (before != model_.entryValueOf(id) + model_.storage(id))
            note(row, id, QStringLiteral("emptied"));
    }
}

void ScreenStateEngine::SetControlsEnabled(bool enabled, const QList<FieldId>& controls, bool clearWhenDisabled,
                                           const QString& row) {
    // Emptying comes before disabling because ClearControls, called without force, skips disabled
    // controls. It follows that a control which was already disabled isn't emptied by this call.
    if (clearWhenDisabled && !enabled)
        ClearControls(controls, false, row);
    // Recorded for the whole list, including controls already in the wanted state. The last row to
    // touch a control decides: a later row that enables it takes it out of the set again.
    if (inPass_)
        for (FieldId id : controls)
            keepEmpty(id, clearWhenDisabled && !enabled);
    // Controls already in the wanted state are left alone, so repeated passes don't validate them
    // again or add trace lines.
    for (FieldId id : controls) {
        if (model_.enabled(id) == enabled)
            continue;
        model_.setEnabled(id, enabled);
        note(row, id, enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
        if (enabled && inPass_)
            enabledInRun_.insert(id);
        recheck(id);
    }
}

void ScreenStateEngine::keepEmpty(FieldId id, bool empty) {
    if (empty)
        passKeptEmpty_.insert(id);
    else
        passKeptEmpty_.remove(id);
}

// Walks the registry by parent name and recurses through every child. Labels and panels are not
// switched themselves, but the controls inside them are.
void ScreenStateEngine::SetChildControlsEnabled(FieldId container, bool enabled) {
    const QString name = ControlRegistry::nameOf(container);
    for (const ControlDef& d : ControlRegistry::all()) {
        if (d.parent != name)
            continue;
        if (d.type != ControlType::Label && d.type != ControlType::Panel)
            model_.setEnabled(d.id, enabled);
        SetChildControlsEnabled(d.id, enabled);
    }
}

// Sets the controls directly, with no re-check for each one. The owner group is validated as a
// whole once the first five pages are off, before the remaining pages are disabled.
void ScreenStateEngine::DisableAllPages() {
    for (F page : {F::OwnerSheet, F::VehicleSheet, F::LesseeSheet, F::LienSheet, F::TagStickerSheet})
        SetChildControlsEnabled(page, false);
    if (validateGroup_)
        validateGroup_(QStringLiteral("OwnerValGroup"));
    for (F page : {F::RenewSheet, F::DuplicateTitleSheet, F::SafetyInspectionSheet, F::BeneficiarySheet, F::tsAddCh})
        SetChildControlsEnabled(page, false);
}

// Making the screen ready starts from everything disabled, so the pass that follows enables what
// the rules allow for this deal instead of inheriting the previous deal's state. ready_ has to be
// set before that call, which returns at once otherwise.
void ScreenStateEngine::SetScreenReady(bool ready) {
    // A pass still waiting belongs to the deal shown until now, which was
    // saved with its state before another is loaded: it is dropped.
    pending_ = false;
    typedSenders_.clear();
    ready_ = ready;
    if (ready) {
        DisableAllPages();
        ApplyDealStateToScreen();
    }
}

void ScreenStateEngine::RefreshAndRecheck(const QList<FieldId>& controls) {
    ApplyDealStateToScreen();
    for (FieldId id : controls)
        recheck(id);
}

// Extra work for a few particular controls, split into steps before the sender's re-check and
// steps after it. Callers invoke it twice around the re-check, first with true and then with
// false.
void ScreenStateEngine::senderSteps(FieldId sender, bool before) {
    if (before) {
        if (sender == F::chkDEMA)
            recheck(F::edtACMAdd);
        if (sender == F::edVehYear)
            ctx_.historicNoticeShown = false;
        return;
    }
    if (sender == F::mcbStateToBeTitled) {
        stateNotMD_ = model_.text(F::mcbStateToBeTitled) != QLatin1String("MD");
        const bool required = ctx_.feeEstimateRequired ? ctx_.feeEstimateRequired() : false;
        model_.setCaption(F::lblTmpTagFeeEstMsg,
                          required ? QStringLiteral("Fee Estimate must be completed before Transmit.") : QString());
    }
    if (sender == F::mcbOwnershipDocType)
        recheck(F::edVehMileage);
}

// Takes one of three routes. During a pass the sender is queued until the pass ends; during the
// re-check of a typed box it joins the deferred pass; otherwise the pass runs now. In the last
// case the sender is re-checked after the pass, so validation sees the new enabled states.
void ScreenStateEngine::ValChange(FieldId sender) {
    if (inPass_) {
        queued_.append(sender);
        return;
    }
    if (deferring_ > 0 && ready_) {
        deferredValChange(sender);
        return;
    }
    senderSteps(sender, true);
    ApplyDealStateToScreen();
    recheck(sender);
    senderSteps(sender, false);
}

void ScreenStateEngine::ApplyDealStateToScreen() {
    if (!ready_ || inPass_)
        return;
    if (tracing_)
        trace_.clear();
    // This run settles any waiting pass. A timer still posted will find nothing to do.
    pending_ = false;
    int passes = 0;
    inPass_ = true;
    enabledInRun_.clear();
    // The screen shows where the passes end: a box one row disables and a
    // later row enables again (the delivery date of an in-transit deal)
    // keeps the clerk's focus and keys.
    model_.holdStateChanges();
    try {
        do {
            // Rows read live values, so a value changed by a late row can alter what an earlier
            // row would decide. If pass 1 empties a box and pass 2 changes no value, the loop ends
            // with two passes. The kept-empty set is rebuilt each time, so it describes the last
            // pass alone.
            changedInPass_ = false;
            passKeptEmpty_.clear();
            ++passes;
            runPass();
        } while (changedInPass_ && passes < MaxPasses);
    } catch (...) {
        model_.releaseStateChanges();
        throw;
    }
    // Released while inPass_ is still true, so a change event raised by the release is queued by
    // ValChange and doesn't start a new run.
    model_.releaseStateChanges();
    keptEmpty_ = passKeptEmpty_;
    if (changedInPass_)
        qWarning().noquote() << "Screen state still changing after" << MaxPasses << "passes for deal" << snap_.Control.str();
    inPass_ = false;
    lastPasses_ = passes;
    // Change events raised by the passes: re-check the sender and run its steps only.
    const QList<FieldId> queued = std::exchange(queued_, {});
    // The list was moved out before this loop because inPass_ is now false: a re-check here may
    // change a value and start a complete nested run, which fills and drains queued_ itself.
    for (FieldId sender : queued) {
        senderSteps(sender, true);
        recheck(sender);
        senderSteps(sender, false);
    }
    // Boxes typed into while the pass waited: validated again against the
    // state it left.
    const QList<FieldId> typed = std::exchange(typedSenders_, {});
    for (FieldId sender : typed)
        recheck(sender);
}

// Runs a prologue for buttons and FEIN fields on every deal, then picks rule blocks. Renewal is
// tested first, so a renewal with status "T" gets the prologue and no block. Statuses outside the
// editable, pending and "T" sets also stop after the prologue.
void ScreenStateEngine::runPass() {
    ScreenPass p(*this, gatherInputs());
    const ScreenInputs& in = p.in;
    p.row = QStringLiteral("prologue");
    UpdateFeinVisibility();

    // Correction button.
    bool n = false;
    // Text that isn't a number counts as zero reprints. With tag code "X" and a tag status other
    // than "5", a count of "4" still allows the reprint and "5" doesn't.
    const int reprints = in.lease2Sex.trimmed().toInt(&n);
    const bool tempTagReprint = in.PTC == QLatin1String("X") && in.tempTagStatus != QLatin1String("5") && (n ? reprints : 0) < 5;
    const bool remove = ctx_.settings.removeUnusedCorrection;
    // With removeUnusedCorrection on, only a "T" deal with a reprint left qualifies. With it off,
    // the pending statuses qualify as well, so a "P" deal has the button enabled.
    const bool correction = remove ? (in.S == "T" && tempTagReprint)
                                   : (QStringLiteral("PRYZ").contains(in.S) && in.S.size() == 1)
                                         || (in.S == "T" && tempTagReprint);
    p.direct(F::CorrectionBtn, correction);
    if (remove && !model_.enabled(F::CorrectionBtn)) {
        p.show(F::CorrectionBtn, false);
        model_.setWidth(F::CorrectionBtn, 1);
    } else if (remove) {
        // A deal the rule allows shows the button again after one that hid it.
        p.show(F::CorrectionBtn, true);
        model_.setWidth(F::CorrectionBtn, 0);
    }
    if (ctx_.settings.stationType == 1) {
        for (F b : {F::DocumentTransmitBtn, F::ManualDocumentTransmitBtn}) {
            p.show(b, false);
            model_.setWidth(b, 1);
        }
    }
    const QString state = model_.text(F::edOwn1State);
    // "XI" always offers the action. "X" needs an owner state that is filled in and isn't MD, so
    // an empty state box keeps it hidden.
    ShowSendToTitleService(in.PTC == QLatin1String("XI")
                           || (in.PTC == QLatin1String("X") && !state.isEmpty() && state != QLatin1String("MD")));
    p.direct(F::DeleteBtn, !(in.S == "T" && (in.PTC == "CP" || in.PTC == "MA")));

    // The length test is needed because contains() finds substrings: an empty status or "IJ" would
    // otherwise count as editable. The pending test has the same guard.
    const bool editable = in.S.size() == 1 && QStringLiteral("IJNO").contains(in.S);
    const bool pending = in.S.size() == 1 && QStringLiteral("PRYZ").contains(in.S);
    p.classGroup = ClassGroupOf();
    if (in.renewal) {
        if (editable)
            ScreenRules::run(RuleBlock::RenewalEditable, p);
        else if (pending)
            ScreenRules::run(RuleBlock::RenewalPending, p);
        return;
    }
    if (pending) {
        if (p.xOrXi())
            ScreenRules::run(RuleBlock::PendingTempTag, p);
        // The lienholder rule comes after the temp-tag rows, so it sees what they did. It applies
        // to pending deals of any tag code unless a temp-tag correction is under way or the
        // inventory came from the host.
        if (!ctx_.tempTagCorrection && !in.inventoryFromHost) {
            p.row = QStringLiteral("lienholder");
            ScreenRules::lienholderRule(p);
        }
        return;
    }
    if (in.S == "T") {
        if (p.xOrXi())
            ScreenRules::run(RuleBlock::CompleteTempTag, p);
        return;
    }
    if (!editable)
        return;
    // A duplicate title has its own rule block and runs none of the owner, vehicle or plate rows
    // below.
    if (in.PTC == QLatin1String("LR")) {
        ScreenRules::run(RuleBlock::DuplicateTitle, p);
        return;
    }
    // The owner block runs first and the rest follow in this fixed order. Since rows read live
    // control values, changing the order can change what a later block decides within a pass.
    ScreenRules::run(ctx_.companyType == 'S' ? RuleBlock::SalvageOwner : RuleBlock::Owner, p);
    for (RuleBlock b : {RuleBlock::Vehicle, RuleBlock::Inspection, RuleBlock::Deal, RuleBlock::Lessee, RuleBlock::Lien,
                        RuleBlock::Plate})
        ScreenRules::run(b, p);
}

// Shows or hides the groups of the vehicle page from the tag code and company type. Tag code "CP"
// hides odometer, miscellaneous, deal, trade-in and insurance, while "GT" and "GW" lose only deal
// and trade-in from those five. This sets the model directly, without re-checks or trace lines.
void ScreenStateEngine::RefreshVehicleGroups() {
    const QString ptc = snap_.PlateTagCode.str();
    const bool salvage = ctx_.companyType == 'S';
    model_.setVisible(F::gbLoaner, GetComboCode(F::mcbUseType) == QLatin1String("LOANER"));
    model_.setVisible(F::gbInspection, ptc != QLatin1String("NR"));
    model_.setCaption(F::gbInspection, ptc == QLatin1String("NR") ? QStringLiteral("Inspection/Title") : QStringLiteral("Inspection"));
    model_.setVisible(F::gbOdometer, ptc != QLatin1String("CP"));
    model_.setVisible(F::gbMiscellaneous, ptc != QLatin1String("CP"));
    const bool deal = !salvage && ptc != QLatin1String("CP") && ptc != QLatin1String("GT") && ptc != QLatin1String("GW");
    model_.setVisible(F::gbDeal, deal);
    model_.setVisible(F::gbTradeIn, deal);
    model_.setVisible(F::gbInsurance, !salvage && ptc != QLatin1String("CP"));
    model_.setVisible(F::gbPreviousTitle, false);
    model_.setVisible(F::gbSalvageCertificateInv, salvage && ptc == QLatin1String("UN"));
}

// No selection gives an empty code, so callers can compare without testing the index. The
// exception is a combo whose map list is off: its code is read even with a negative index.
QString ScreenStateEngine::GetComboCode(FieldId combo) const {
    if (model_.index(combo) < 0 && !model_.mapListOff(combo))
        return {};
    return model_.code(combo);
}

bool ScreenStateEngine::IsLeaseDeal() const { return snap_.Own1Type.str() == QLatin1String("L"); }

// The validation group is switched along with the page, so lessee checks are enabled exactly when
// the deal is a lease.
void ScreenStateEngine::UpdateLesseePage() {
    const bool lease = IsLeaseDeal();
    for (F id : {F::LesseeSheet, F::gbLessee}) {
        model_.setVisible(id, lease);
        model_.setEnabled(id, lease);
    }
    if (enableGroup_)
        enableGroup_(QStringLiteral("LesseeValGroup"), lease);
}

bool ScreenStateEngine::HasInventoryChangeFlag() const {
    const QString v = dealField(QStringLiteral("VehTransmissionType"));
    return v == QLatin1String("Y") || v == QLatin1String("N");
}

// Looks through Msg1 to Msg10 and stops early once both messages have been found. The whole
// trimmed text must match, ignoring case; a message with extra words around it doesn't count.
void ScreenStateEngine::ScanHostMessages(bool& expDateRequired, bool& regFeeRequired) const {
    expDateRequired = false;
    regFeeRequired = false;
    for (int i = 1; i <= 10 && !(expDateRequired && regFeeRequired); ++i) {
        const QString m = dealField(QStringLiteral("Msg%1").arg(i)).trimmed();
        if (m.compare(QLatin1String("0702F Field Edit Error Expiration Date Required"), Qt::CaseInsensitive) == 0)
            expDateRequired = true;
        if (m.compare(QLatin1String("0712F Field Edit Error Registration Fee Required"), Qt::CaseInsensitive) == 0)
            regFeeRequired = true;
    }
}

// The group box stays enabled even when `on` is false, and the two dates left out of the list keep
// whatever state they have. The list is built on the first call and covers direct children only.
// The owner Soundex box is re-checked every time, even if nothing changed.
void ScreenStateEngine::SetOwnershipDocumentEnabled(bool on) {
    // The group's controls, once: every child except labels and the two dates.
    static const QList<FieldId> controls = [] {
        QList<FieldId> out;
        const QString group = ControlRegistry::nameOf(F::gbOwnershipDocument);
        for (const ControlDef& d : ControlRegistry::all())
            if (d.parent == group && d.type != ControlType::Label && d.id != F::dePaperworkReceivedDate
                && d.id != F::deDeliveryDate)
                out.append(d.id);
        return out;
    }();
    ownershipDocEnabled_ = on;
    model_.setEnabled(F::gbOwnershipDocument, true);
    for (FieldId id : controls)
        model_.setEnabled(id, on);
    recheck(F::edOwn1Soundex);
}

// When shown, the button takes its width from TransmitBtn. If that name isn't in the registry,
// idOf gives Count and the width is 1, the same as when it is off.
void ScreenStateEngine::ShowSendToTitleService(bool on) {
    model_.setEnabled(F::actSendToJyv, on);
    model_.setVisible(F::actSendToJyv, on);
    const FieldId transmit = ControlRegistry::idOf(QStringLiteral("TransmitBtn"));
    model_.setWidth(F::JyvBtn, on && transmit != F::Count ? model_.width(transmit) : 1);
}

// Names the registry doesn't know are left out when the list is first built, so the loop below
// never passes Count to the model.
void ScreenStateEngine::UpdateFeinVisibility() {
    static const QList<FieldId> fein = [] {
        QList<FieldId> out;
        for (const char* name : {"flFEIN", "edFEIN", "flFEINL", "edFEINL", "FocusLabel106", "Edit6"}) {
            const FieldId id = ControlRegistry::idOf(QString::fromLatin1(name));
            if (id != F::Count)
                out.append(id);
        }
        return out;
    }();
    const bool on = !ctx_.settings.mdidDateReached;
    for (FieldId id : fein)
        model_.setVisible(id, on);
}

// A code passed in wins. An empty or blank one is replaced from the screen: the current tag type
// for the renewal tag codes listed here, the vehicle class box for the others.
int ScreenStateEngine::ClassGroupOf(const QString& code) const {
    const QString ptc = snap_.PlateTagCode.str();
    QString c = code.trimmed();
    if (c.isEmpty()) {
        static const QStringList renewalTypes{"SR", "SW", "ST", "SS", "D"};
        c = renewalTypes.contains(ptc) ? GetComboCode(F::mcbRenCurrentTagType) : GetComboCode(F::mcbVehicleClass);
    }
    return ClassGroupOfCode(c, ptc);
}

// Row V19: the emissions box is available only for a GroupE vehicle with a weight of exactly 10000
// while both the class and weight boxes are enabled. "10000" qualifies; "10001" doesn't, nor does
// "10,000", which toInt rejects.
void ScreenStateEngine::UpdateOneTonTruck() {
    bool ok = false;
    const int gvw = model_.text(F::edVehGVW).trimmed().toInt(&ok);
    const bool on = ClassGroupOf() == GroupE && ok && gvw == 10000 && model_.enabled(F::mcbVehicleClass)
                    && model_.enabled(F::edVehGVW);
    if (on) {
        if (!model_.enabled(F::ckbEmisInspInd)) {
            model_.setEnabled(F::ckbEmisInspInd, true);
            note(QStringLiteral("V19"), F::ckbEmisInspInd, QStringLiteral("enabled"));
            recheck(F::ckbEmisInspInd);
        }
        // Restores a tick saved with the deal, since the branch below unticks the box whenever the
        // rule stops applying. It never ticks a box the snapshot doesn't hold as "Y".
        if (!model_.checked(F::ckbEmisInspInd) && snap_.EmisInspInd.str() == QLatin1String("Y"))
            model_.setChecked(F::ckbEmisInspInd, true);
    } else {
        // The box is disabled and then unticked, so no tick stays behind on a vehicle the rule no
        // longer covers. The two tests are separate because a box that is already disabled may
        // still be ticked.
        if (model_.enabled(F::ckbEmisInspInd)) {
            model_.setEnabled(F::ckbEmisInspInd, false);
            note(QStringLiteral("V19"), F::ckbEmisInspInd, QStringLiteral("disabled"));
            recheck(F::ckbEmisInspInd);
        }
        if (model_.checked(F::ckbEmisInspInd))
            model_.setChecked(F::ckbEmisInspInd, false);
    }
}
