#include "printing/engine/ZintLibrary.h"

#include "platform/OnDemandLibrary.h"
#include "platform/RuntimeLibraries.h"

namespace rpt {

const ZintLibrary& zint() {
    static const ZintLibrary library = [] {
        const plat::OnDemandLibrary loaded(plat::runtime_library::Zint, "barcode");
        ZintLibrary functions{};
        loaded.bind(functions.ZBarcode_Create, "ZBarcode_Create");
        loaded.bind(functions.ZBarcode_Clear, "ZBarcode_Clear");
        loaded.bind(functions.ZBarcode_Delete, "ZBarcode_Delete");
        loaded.bind(functions.ZBarcode_Encode_and_Buffer, "ZBarcode_Encode_and_Buffer");
        return functions;
    }();
    return library;
}

} // namespace rpt
