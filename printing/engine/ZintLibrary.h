#pragma once

#include <zint.h>

namespace rpt {

// The barcode library's functions, loaded at the first barcode drawn rather
// than at every start (plat::OnDemandLibrary): most starts print none.
struct ZintLibrary {
    decltype(&::ZBarcode_Create) ZBarcode_Create;
    decltype(&::ZBarcode_Clear) ZBarcode_Clear;
    decltype(&::ZBarcode_Delete) ZBarcode_Delete;
    decltype(&::ZBarcode_Encode_and_Buffer) ZBarcode_Encode_and_Buffer;
};

// Throws plat::LibraryMissing when the library or one of its functions is
// missing.
const ZintLibrary& zint();

} // namespace rpt
