#pragma once

#include <QString>

namespace folvex {

// How a PDF to TIFF conversion ended.
enum class TiffConversion {
    Written,    // every page was written to the TIFF file
    MissingPdf, // the PDF file does not exist; nothing was written
    Failed,     // the PDF could not be read or the TIFF not written; nothing was written
};

// The resolution the pages are rendered at, in dots per inch.
inline constexpr int kTiffPageDpi = 150;

// Writes every page of `pdfFile`, in page order, as one multi-page TIFF file at
// `tiffFile`, every page JPEG-compressed. An existing TIFF file is replaced,
// and only once the new one is complete: a failed conversion leaves no
// half-written file behind. `message` receives the reason when not Written.
TiffConversion ConvertPdfToTiffFile(const QString& pdfFile, const QString& tiffFile, QString* message = nullptr);

} // namespace folvex
