#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

// The calls deal loading and the deal switch make into the page parts of the
// entry form (list builders, page steps, the document loader). A call does
// nothing while no page registered its handler (has() tells); the calls can
// be recorded in order.
enum class DealHook {
    ClearPlatePage,            // the plate page empties itself before a switch
    FillFromZip,               // field: the city box, arg: the ZIP
    FillVehicleClassList,      // arg: VehType "/" body class
    FillMakeList,
    BuildRegistrationTypeList, // arg: PlateTagCode "/" VehicleClass
    FillGvwList,
    LoadCalLevList,            // arg: recall "/" year "/" class group "/" gross weight
    ShowMakeText,              // arg: the make code
    FillInsurers,              // fills the insurer boxes and shows InsCo/InsCode
    FillSpecialList,           // arg: VehicleClass (and CopySpecialToPages)
    FillPurposeList,           // arg: VINOverride
    LoadVehBodyList,           // arg: VehBody
    BuildVehicleUseTypeList,   // arg: ExtraTax
    PlateGvwChange,
    RebuildPlateTypeList,
    IssueSalvageCertInventory,
    RefreshOwnerPage,
    EstimateExciseTax,
    ApplyComboDefault,         // field: the combo
    ShowFirstOpenPage,
    TagStickerSheetShow,
    SetRenewalCaptions,
    SetPrintButtonState,
    StartDocumentLoad,
    StartProgressWindow,
    RefreshStateToBeTitled,
    ShowMessages,
    Count
};

struct DealHookCall {
    DealHook hook;
    FieldId field = FieldId::Count;
    QString arg;
};

class DealPageHooks {
public:
    using Handler = std::function<void(const DealHookCall&)>;

    static QString nameOf(DealHook hook);

    void set(DealHook hook, Handler handler) { handlers_[size_t(hook)] = std::move(handler); }
    // Whether a page registered its handler.
    bool has(DealHook hook) const { return bool(handlers_[size_t(hook)]); }
    // The handler a page registered (empty when none).
    const Handler& handler(DealHook hook) const { return handlers_[size_t(hook)]; }
    void call(DealHook hook, FieldId field = FieldId::Count, const QString& arg = {});
    void call(DealHook hook, const QString& arg) { call(hook, FieldId::Count, arg); }

    // Recording of the calls ("Name" or "Name(field)"), for diagnostics and tests.
    void setRecording(bool on) { recording_ = on; }
    QStringList& recorded() { return recorded_; }

private:
    std::array<Handler, size_t(DealHook::Count)> handlers_{};
    bool recording_ = false;
    QStringList recorded_;
};
