/*
 * Passes a named call from deal loading to the one handler registered for it, noting the call
 * first when recording is on.
 */
#include "entry/model/fields/DealPageHooks.h"

QString DealPageHooks::nameOf(DealHook hook) {
    // Indexed by the enum's value, so a new hook needs its name at the same position. The
    // assertion below catches a missing name but not two swapped ones.
    static const char* const names[] = {
        "ClearPlatePage",     "FillFromZip",       "FillVehicleClassList",    "FillMakeList",
        "BuildRegistrationTypeList", "FillGvwList", "LoadCalLevList",         "ShowMakeText",
        "FillInsurers",       "FillSpecialList",   "FillPurposeList",         "LoadVehBodyList",
        "BuildVehicleUseTypeList", "PlateGvwChange", "RebuildPlateTypeList",  "IssueSalvageCertInventory",
        "RefreshOwnerPage",   "EstimateExciseTax", "ApplyComboDefault",       "ShowFirstOpenPage",
        "TagStickerSheetShow", "SetRenewalCaptions", "SetPrintButtonState",   "StartDocumentLoad",
        "StartProgressWindow", "RefreshStateToBeTitled", "ShowMessages",
    };
    static_assert(sizeof(names) / sizeof(names[0]) == size_t(DealHook::Count));
    return QString::fromLatin1(names[size_t(hook)]);
}

void DealPageHooks::call(DealHook hook, FieldId field, const QString& arg) {
    // Recorded before the handler is looked up, so calls without a handler appear too; arg is left
    // out.
    if (recording_)
        recorded_ << (field == FieldId::Count ? nameOf(hook)
                                              : nameOf(hook) + u'(' + ControlRegistry::nameOf(field) + u')');
    if (const Handler& h = handlers_[size_t(hook)])
        h({hook, field, arg});
}
