/*
 * Adds the fee estimate button to the sheet toolbar and links the estimate model to its dialog,
 * the host and the toolbars. A click runs the model, which asks for the values through askValues,
 * sends through transmit and locks or unlocks the window through setBarsEnabled. refresh() alone
 * decides whether the action is enabled; it runs at construction, on relevant model or session
 * changes, and after each estimate.
 */
#include "entry/ui/FeeEstimateAction.h"

#include "core/data/TRegDataModule.h"
#include "core/forms/validation/EntryControl.h"
#include "core/forms/controls/SlotGuard.h"
#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/controls/TMapComboBox.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/EntryTransmitAction.h"
#include "entry/ui/RegEntryActionList.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/transmit/THost.h"
#include "host/workflow/dialogs/TTempTagFrm.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

using F = FieldId;

namespace {
// Gives the value the control stores, not the text it shows. A widget without an entry control
// gives an empty string.
QString code(QWidget* box) {
    EntryControl* control = EntryControl::forWidget(box);
    return control ? control->storageValue() : QString();
}
} // namespace

FeeEstimateAction::FeeEstimateAction(RegEntryWindow& window) : QObject(&window), window_(window) {
    setObjectName(QStringLiteral("FeeEstimateAction"));
    model_ = std::make_unique<FeeEstimate>(window.session(), window.controller());

    actEstimatedFees = new QAction(QStringLiteral("Estimate Fees"), &window);
    actEstimatedFees->setObjectName(QStringLiteral("actEstimatedFees"));
    RegEntryActionList::setHint(actEstimatedFees,
                                QStringLiteral("Estimate Fees|Ask the host what the state will charge for this deal"));
    btnEstimatedFees = new QToolButton(window.SheetToolBar);
    btnEstimatedFees->setObjectName(QStringLiteral("btnEstimatedFees"));
    // The button takes its text and enabling from the action, so refresh() has to set only the
    // action.
    btnEstimatedFees->setDefaultAction(actEstimatedFees);
    // Beside the control-number panel, before the fee-estimate notice.
    QAction* notice = nullptr;
    // A toolbar inserts before an action, not before a widget, so the action that carries the
    // notice label is searched for. If there is none, notice stays null and the button goes to the
    // end of the bar.
    for (QAction* a : window.SheetToolBar->actions())
        if (window.SheetToolBar->widgetForAction(a) == window.lblTmpTagFeeEstMsg)
            notice = a;
    window.SheetToolBar->insertWidget(notice, btnEstimatedFees);
    connect(actEstimatedFees, &QAction::triggered, this, &FeeEstimateAction::btnEstimatedFeesClick);

    FeeEstimate::Port& port = model_->port;
    port.askValues = [this](RunDealCursor& deal, const QString& cost,
                            const QString& tradeAmount) -> std::optional<FeeEstimateValues> {
        TTempTagFrm dialog(window_.dataModule(), deal, &window_);
        // Both amounts arrive as text in whole cents: "1250" fills the box with 12.50. Empty or
        // non-numeric text converts to 0.
        dialog.ceCost->SetCents(cost.trimmed().toLongLong());
        dialog.ceTradeAmount->SetCents(tradeAmount.trimmed().toLongLong());
        // Cancelling gives no value at all, which the model can tell apart from a confirmed dialog
        // with empty fields.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return ValuesOf(dialog);
    };
    port.transmit = [](QStringList& controls) { return THost::Transmit(controls); };
    port.setBarsEnabled = [this](bool enabled) {
        // A window may have no Transmit action, in which case only the toolbars are switched.
        if (EntryTransmitAction* transmit = EntryTransmitAction::of(&window_)) {
            transmit->TransmitBtn->setEnabled(enabled);
            transmit->actTransmit->setEnabled(enabled);
        }
        window_.RegEntryToolBar->setEnabled(enabled);
        window_.SheetToolBar->setEnabled(enabled);
        // Unlocking the bars does not settle whether this deal may be estimated, so the action's
        // own state is worked out again.
        if (enabled)
            refresh();
    };

    // Other fields' state changes are ignored, because the enabling reads only the button's own
    // field and the control shown.
    connect(&window.session().model(), &FieldModel::stateChanged, this, [this](FieldId id) {
        if (id == F::btnEstimatedFees || id == F::ControlCombo)
            refresh();
    });
    connect(&window.session(), &DealSession::statusChanged, this, &FeeEstimateAction::refresh);
    refresh();
}

FeeEstimateAction::~FeeEstimateAction() = default;

// Reads the widgets directly, so it must be called while the dialog still exists. Coded boxes give
// their stored value, plain edits their trimmed text, and the two amounts come back as text in
// cents, the unit they were filled in with.
FeeEstimateValues FeeEstimateAction::ValuesOf(TTempTagFrm& d) {
    FeeEstimateValues v;
    v.plateTagCode = code(d.mcbPlateTagCode);
    v.cost = d.ceCost->GetCentsText();
    v.tradeAmount = d.ceTradeAmount->GetCentsText();
    v.exemptNumber = code(d.mcbVehTaxExempt);
    v.lienNames = code(d.mcbLienNames);
    v.grossWeight = code(d.mcbVehGVW);
    v.transferVin = d.edtVINOriginal->text().trimmed();
    v.lienCheck = code(d.cbOwnerTypeLienReleasePaperwork);
    v.ownershipDocType = code(d.cbOwnerTypeOwnershipDocType);
    v.ownershipDocJurisdiction = code(d.cbOwnerTypeOwnershipDocJurisdiction);
    v.previousTitle = d.edtOOSTitleNum->text().trimmed();
    v.acquisitionType = code(d.cbOwnerTypeAcquisitionType);
    v.plate = d.edtPlate->text().trimmed();
    v.regMonths = code(d.mcbRegistrationPeriod);
    v.sticker = d.edtSticker->text().trimmed();
    v.newClass = code(d.mcbTagStickerNewVehicleClass);
    v.previousClass = code(d.mcbTagStickerPreviousVehicleClass);
    v.expirationDate = d.deTagStickerCurrentExpirationDate->GetDate();
    v.lien1Code = d.edtLien1->text().trimmed();
    v.lien2Code = d.edtLien2->text().trimmed();
    return v;
}

void FeeEstimateAction::refresh() {
    // A control number of blanks counts as no deal. All three conditions must hold: with a deal
    // shown and the field enabled, a busy host still keeps the action off.
    const bool dealShown = !window_.session().currentControl().trimmed().isEmpty();
    actEstimatedFees->setEnabled(dealShown && !window_.controller().hostBusy()
                                 && window_.session().model().enabled(F::btnEstimatedFees));
}

void FeeEstimateAction::btnEstimatedFeesClick() {
    // This method is public, so a caller can reach it without going through the disabled action;
    // the busy check is therefore made here as well.
    if (window_.controller().hostBusy())
        return;
    SlotGuard::run([&] { model_->btnEstimatedFeesClick(); });
    // hostBusy() is only read when asked, so the enabling is worked out once more after the
    // estimate ends.
    refresh();
}
