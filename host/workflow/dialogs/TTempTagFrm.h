#pragma once

#include "core/forms/validation/TValForm.h"
#include "host/workflow/dialogs/FeeEstimateRules.h"

#include <QMap>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class RunDealCursor;
class TCurrencyEdit;
class TDateMaskEdit;
class TLoader;
class TMapComboBox;
class TRegDataModule;
class TValControlItem;
class TValGroup;
class TValMasterGroup;

// "Fee Estimation": the values a host fee estimate needs, collected for the
// deal the estimate's own deal cursor stands on (its Regt row and its Regt2
// row; never the windows' deal cursor, which the dialog's events may move).
// One validation group enables OK; the first loader moves the deal row, the
// second the two vehicle classes of the deal's second row (loaded only).
// The rules (items, enabling, which field is required, the relation work
// value, TradeBody) are FeeEstimateRules; this form binds them.
//
// Use: fill ceCost and ceTradeAmount (cents), exec(); on OK read the boxes.
// Whenever the dialog is deactivated or closed (Cancel included) the deal
// row is saved: the changed fields, TradeBody (today + "/" + acquisition
// jurisdiction) and RepPlateType (the relation work value).
class TTempTagFrm : public TValForm {
    Q_OBJECT
public:
    // `module` gives the lists; `deal` stands on the deal estimated.
    TTempTagFrm(TRegDataModule& module, RunDealCursor& deal, QWidget* owner = nullptr);
    ~TTempTagFrm() override;

    TCurrencyEdit* ceCost = nullptr;
    TCurrencyEdit* ceTradeAmount = nullptr;
    TMapComboBox* mcbVehTaxExempt = nullptr;
    TMapComboBox* mcbLienNames = nullptr;
    TMapComboBox* mcbPlateTagCode = nullptr;
    TMapComboBox* mcbRegistrationPeriod = nullptr;
    TMapComboBox* mcbTagStickerPreviousVehicleClass = nullptr;
    TMapComboBox* mcbTagStickerNewVehicleClass = nullptr;
    TDateMaskEdit* deTagStickerCurrentExpirationDate = nullptr;
    TMapComboBox* mcbVehGVW = nullptr;
    QLineEdit* edtPlate = nullptr;
    QLineEdit* edtSticker = nullptr;
    QLineEdit* edtVINOriginal = nullptr;
    QLineEdit* edtLien1 = nullptr;
    QLineEdit* edtLien2 = nullptr;
    TMapComboBox* cbOwnerTypeAcquisitionType = nullptr;
    TMapComboBox* cbOwnerTypeAcquJudiriction = nullptr;
    TMapComboBox* cbOwnerTypeAcquisitionRelation = nullptr;
    TMapComboBox* cbOwnerTypeOwnershipDocType = nullptr;
    TMapComboBox* cbOwnerTypeOwnershipDocJurisdiction = nullptr;
    QLineEdit* edtOOSTitleNum = nullptr;
    TMapComboBox* cbOwnerTypeLienReleasePaperwork = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // The relation work value that becomes RepPlateType.
    QString WorkValue() const { return workValue_; }

    // The clerk's choices (what the boxes' change events run).
    void PlateTagCodeChanged();
    void LienNamesChanged();
    void RelationChanged();
    // Saves the deal row (the first loader with TradeBody and RepPlateType).
    void SaveDeal();

protected:
    void showEvent(QShowEvent* event) override;
    void Deactivated() override;
    void done(int result) override;

private:
    // The dialog made in steps: its boxes, their rows, the buttons, the
    // validation group, the two loaders, the boxes' events.
    void Build();
    void buildControls();
    QGridLayout* layOutRows();
    QHBoxLayout* buildButtons();
    void buildValidation();
    void buildLoaders();
    void connectEvents();
    void LoadDeal();
    TValControlItem* validate(QWidget* control, FeeEstimateRules::Field field);
    void Recheck(std::initializer_list<QWidget*> controls);

    TRegDataModule& module_;
    RunDealCursor& deal_;
    TLoader* loader_ = nullptr;
    TLoader* classLoader_ = nullptr;
    TValMasterGroup* master_ = nullptr;
    TValGroup* group_ = nullptr;
    QString workValue_;
    bool loaded_ = false;
};
