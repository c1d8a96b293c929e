#include "printing/dealdocuments/TRegBarcode.h"

#include "platform/OnDemandLibrary.h"
#include "printing/engine/ZintLibrary.h"

using rpt::zint;

bool TRegBarcode::Create() {
    Free();
    missing_.clear();
    try {
        symbol_ = zint().ZBarcode_Create();
    } catch (const plat::LibraryMissing& e) {
        missing_ = QString::fromStdString(e.what());
    }
    return symbol_ != nullptr;
}

void TRegBarcode::Free() {
    if (symbol_)
        zint().ZBarcode_Delete(symbol_);
    symbol_ = nullptr;
}

bool TRegBarcode::Draw(const QByteArray& data, QImage& modules, QString& error) {
    modules = QImage();
    error.clear();
    if (!symbol_) {
        error = missing_.isEmpty() ? QStringLiteral("No barcode object") : missing_;
        return false;
    }
    if (data.isEmpty()) {
        error = QStringLiteral("No text to encode");
        return false;
    }
    // A drawing starts from a clean object with the certificate's settings.
    zint().ZBarcode_Clear(symbol_);
    zint_symbol* s = symbol_;
    s->symbology = BARCODE_PDF417;
    s->input_mode = DATA_MODE;
    s->option_1 = EccLevel;
    s->option_2 = Columns;
    s->scale = 0.5f; // one bitmap pixel a module
    s->whitespace_width = 0;
    s->whitespace_height = 0;
    s->border_width = 0;
    s->show_hrt = 0;
    const int rc = zint().ZBarcode_Encode_and_Buffer(s, reinterpret_cast<const unsigned char*>(data.constData()),
                                              static_cast<int>(data.size()), 0);
    if (rc >= ZINT_ERROR || !s->bitmap || s->bitmap_width <= 0 || s->bitmap_height <= 0) {
        error = QString::fromLatin1(s->errtxt).trimmed();
        if (error.isEmpty())
            error = QStringLiteral("The barcode encoder failed (%1)").arg(rc);
        return false;
    }
    QImage image(s->bitmap_width, s->bitmap_height, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < s->bitmap_height; ++y) {
        const unsigned char* line = s->bitmap + static_cast<std::size_t>(y) * s->bitmap_width * 3;
        for (int x = 0; x < s->bitmap_width; ++x)
            image.setPixel(x, y, line[3 * x] < 128 ? 1 : 0);
    }
    modules = std::move(image);
    return true;
}
