/*
 * Shrinks document pages to the configured limits of resolution, file size and pixel dimension,
 * and reads and writes multi-page TIFF files. Reduction turns a page into black and white first
 * and then scales it; the shared helper scaled() works on grey values and applies the threshold
 * again, so the page stays 1-bit. The resolution travels inside the QImage as dots per metre,
 * which each step must carry over by hand or set anew. The TIFF functions are bound at run time
 * through tiffLibrary(), which both TIFF methods call first.
 */
#include "services/imaging/DocImageReducer.h"

#include "core/config/TGlobal.h"
#include "platform/OnDemandLibrary.h"
#include "platform/RuntimeLibraries.h"

#include <QFile>
#include <QtMath>
#include <cstring>
#include <memory>
#include <cmath>
#include <tiffio.h>

DocImageLimits DocImageLimits::FromSettings() {
    DocImageLimits limits;
    if (Settings) {
        limits.maxDpi = Settings->MaxDocDpi();
        limits.maxSize = Settings->MaxDocSize();
        limits.maxDimension = Settings->MaxDocDimention();
    }
    // Zero or negative settings count as unset, as does a missing Settings object whose limits are
    // not positive. maxSize gets no such fallback here.
    if (limits.maxDpi <= 0)
        limits.maxDpi = 200;
    if (limits.maxDimension <= 0)
        limits.maxDimension = 2000;
    return limits;
}

QImage DocImageReducer::ToBlackWhite(const QImage& image, int threshold) {
    // A 1-bit image comes back as it is, with its own colour table and whatever the threshold.
    if (image.isNull() || image.depth() == 1)
        return image;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QImage out(grey.size(), QImage::Format_Mono);
    out.setColorCount(2);
    out.setColor(0, qRgb(0, 0, 0));
    out.setColor(1, qRgb(255, 255, 255));
    // A newly made QImage does not know the source's resolution, and Dpi() would report a wrong
    // value later.
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* src = grey.constScanLine(y);
        uchar* dst = out.scanLine(y);
        // The loop below only sets bits, so the line must start as all black, padding included.
        std::memset(dst, 0, size_t(out.bytesPerLine()));
        // Eight pixels share a byte, the leftmost in the highest bit: x = 10 is byte 1, mask 0x20.
        // With threshold 128, grey 127 stays black and 128 turns white.
        for (int x = 0; x < grey.width(); ++x)
            if (src[x] >= threshold)
                dst[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    return out;
}

// Reads the horizontal resolution only. Rounding undoes the loss of whole dots per metre: 200 dpi
// is stored as 7874, which gives 199.9996 and so 200 again.
int DocImageReducer::Dpi(const QImage& image) { return qRound(image.dotsPerMeterX() * 0.0254); }

void DocImageReducer::SetDpi(QImage& image, int dpi) {
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
}

namespace {

// Scales keeping a 1-bit page 1-bit (smooth scaling of the grey values, then
// the threshold again).
QImage scaled(const QImage& image, QSize size, int threshold) {
    // A size with a zero side would yield a null image, so the page is returned unscaled instead.
    if (size == image.size() || size.isEmpty())
        return image;
    // Noted before the conversion to grey, after which the depth no longer tells.
    const bool mono = image.depth() == 1;
    QImage src = mono ? image.convertToFormat(QImage::Format_Grayscale8) : image;
    QImage out = src.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Keeps the old resolution although the pixel count changed. A caller that scales to a new dpi
    // has to call SetDpi() itself.
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    return mono ? DocImageReducer::ToBlackWhite(out, threshold) : out;
}

QSize capped(QSize size, int maxDimension) {
    const int larger = qMax(size.width(), size.height());
    if (larger <= maxDimension || larger == 0)
        return size;
    const double f = double(maxDimension) / larger;
    // Both sides shrink by one factor: 3400 x 4400 capped at 2000 becomes 1545 x 2000. The minimum
    // of 1 keeps a very thin strip from vanishing, as 3 x 30000 would round to a width of 0.
    return {qMax(1, qRound(size.width() * f)), qMax(1, qRound(size.height() * f))};
}

} // namespace

QImage DocImageReducer::CapDimension(const QImage& image, int maxDimension) {
    return scaled(image, capped(image.size(), maxDimension), 128);
}

QImage DocImageReducer::ReduceScanned(const QImage& image, int dpi, const DocImageLimits& limits) {
    QImage page = ToBlackWhite(image, 128);
    if (dpi > limits.maxDpi) {
        const double f = double(limits.maxDpi) / dpi;
        QSize target(qRound(page.width() * f), qRound(page.height() * f));
        // The cap is worked out from the full page, not from the rounded target, and replaces it,
        // so the page is scaled just once. At 300 dpi with limits 200 and 2000, 2550 x 3300 would
        // become 1700 x 2200, which is too tall, so it goes to 1545 x 2000.
        if (qMax(target.width(), target.height()) > limits.maxDimension)
            target = capped(page.size(), limits.maxDimension);
        page = scaled(page, target, 128);
        // Must follow the scaling, which copies the old resolution onto its result.
        SetDpi(page, limits.maxDpi);
    } else {
        page = CapDimension(page, limits.maxDimension);
    }
    return page;
}

QImage DocImageReducer::ReduceImported(const QImage& image, qint64 byteSize, int threshold,
                                       const DocImageLimits& limits) {
    const int dpi = Dpi(image);
    // Either limit is enough to start the reduction. A file within both is returned untouched, in
    // colour and without a check of its dimension.
    if (!(dpi > limits.maxDpi || byteSize >= limits.maxSize))
        return image;
    QImage page = ToBlackWhite(image, threshold);
    if (dpi > limits.maxDpi) {
        const double f = double(limits.maxDpi) / dpi;
        page = scaled(page, QSize(qMax(1, qRound(page.width() * f)), qMax(1, qRound(page.height() * f))), threshold);
    }
    // Set before the last scaling, which carries it over to the final page.
    SetDpi(page, limits.maxDpi);
    return scaled(page, capped(page.size(), limits.maxDimension), threshold);
}

namespace {

// The TIFF library's functions, loaded at the first TIFF file read or written
// rather than at every start.
struct TiffLibrary {
    decltype(&::TIFFSetErrorHandler) TIFFSetErrorHandler;
    decltype(&::TIFFSetWarningHandler) TIFFSetWarningHandler;
    decltype(&::TIFFOpen) TIFFOpen;
    decltype(&::TIFFClose) TIFFClose;
    decltype(&::TIFFGetField) TIFFGetField;
    decltype(&::TIFFGetFieldDefaulted) TIFFGetFieldDefaulted;
    decltype(&::TIFFReadRGBAImageOriented) TIFFReadRGBAImageOriented;
    decltype(&::TIFFReadDirectory) TIFFReadDirectory;
    decltype(&::TIFFSetField) TIFFSetField;
    decltype(&::TIFFWriteScanline) TIFFWriteScanline;
    decltype(&::TIFFWriteDirectory) TIFFWriteDirectory;
};

// Throws plat::LibraryMissing when the library or one of its functions is missing.
const TiffLibrary& tiffLibrary() {
    // Bound once, on first use, and safely so across threads. If binding throws, the static stays
    // uninitialised and the next call tries again.
    static const TiffLibrary library = [] {
        const plat::OnDemandLibrary loaded(plat::runtime_library::Tiff, "TIFF image");
        TiffLibrary functions{};
        loaded.bind(functions.TIFFSetErrorHandler, "TIFFSetErrorHandler");
        loaded.bind(functions.TIFFSetWarningHandler, "TIFFSetWarningHandler");
        loaded.bind(functions.TIFFOpen, "TIFFOpen");
        loaded.bind(functions.TIFFClose, "TIFFClose");
        loaded.bind(functions.TIFFGetField, "TIFFGetField");
        loaded.bind(functions.TIFFGetFieldDefaulted, "TIFFGetFieldDefaulted");
        loaded.bind(functions.TIFFReadRGBAImageOriented, "TIFFReadRGBAImageOriented");
        loaded.bind(functions.TIFFReadDirectory, "TIFFReadDirectory");
        loaded.bind(functions.TIFFSetField, "TIFFSetField");
        loaded.bind(functions.TIFFWriteScanline, "TIFFWriteScanline");
        loaded.bind(functions.TIFFWriteDirectory, "TIFFWriteDirectory");
        return functions;
    }();
    return library;
}

// Swallows libtiff's messages; failures are told from return values instead.
void silentTiff(const char*, const char*, va_list) {}

struct TiffCloser {
    void operator()(TIFF* t) const {
        // A handle exists only after the library was loaded, so this call cannot throw here.
        if (t)
            tiffLibrary().TIFFClose(t);
    }
};

} // namespace

// All or nothing: one bad page gives an empty list, even if earlier pages were read. `error` is
// written only on failure.
QList<QImage> DocImageReducer::ReadTiffPages(const QString& path, QString* error) {
    const TiffLibrary* loaded = nullptr;
    try {
        loaded = &tiffLibrary();
    } catch (const plat::LibraryMissing& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return {};
    }
    const TiffLibrary& lib = *loaded;
    lib.TIFFSetErrorHandler(silentTiff);
    lib.TIFFSetWarningHandler(silentTiff);
    std::unique_ptr<TIFF, TiffCloser> tif(lib.TIFFOpen(QFile::encodeName(path).constData(), "r"));
    QList<QImage> pages;
    if (!tif) {
        if (error)
            *error = QStringLiteral("The file %1 cannot be read as a TIFF image.").arg(path);
        return pages;
    }
    do {
        uint32_t w = 0, h = 0;
        lib.TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
        lib.TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
        // A missing tag leaves 0. The product is taken in 64 bits, as 70000 x 70000 would overflow
        // 32. The limit also keeps each side within int and the pixels of a page, at four bytes
        // each, within 800 million bytes.
        if (w == 0 || h == 0 || quint64(w) * h > 200'000'000ULL) {
            if (error)
                *error = QStringLiteral("A page of %1 has no usable size.").arg(path);
            return {};
        }
        QImage image(int(w), int(h), QImage::Format_ARGB32);
        if (!lib.TIFFReadRGBAImageOriented(tif.get(), w, h, reinterpret_cast<uint32_t*>(image.bits()),
                                           ORIENTATION_TOPLEFT, 0)) {
            if (error)
                *error = QStringLiteral("A page of %1 cannot be read.").arg(path);
            return {};
        }
        // libtiff gives ABGR in memory order R,G,B,A; Qt wants B,G,R,A.
        image = image.rgbSwapped().convertToFormat(QImage::Format_RGB32);
        float xres = 0;
        uint16_t unit = RESUNIT_INCH;
        // Set after the conversions, on the final image. Without a resolution tag the image keeps
        // Qt's own value. A file in dots per centimetre is converted: 78.74 becomes 200 dpi.
        if (lib.TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xres) && xres > 0) {
            lib.TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
            SetDpi(image, qRound(unit == RESUNIT_CENTIMETER ? xres * 2.54 : xres));
        }
        pages << image;
    } while (lib.TIFFReadDirectory(tif.get()));
    return pages;
}

bool DocImageReducer::WriteTiffPages(const QString& path, const QList<QImage>& pages) {
    // Unlike ReadTiffPages(), this lets plat::LibraryMissing pass to the caller; false stands for
    // a failed open or write.
    const TiffLibrary& lib = tiffLibrary();
    std::unique_ptr<TIFF, TiffCloser> tif(lib.TIFFOpen(QFile::encodeName(path).constData(), "w"));
    if (!tif)
        return false;
    for (const QImage& page : pages) {
        // Every page, 1-bit ones included, is written as 24-bit RGB, because the sample tags below
        // describe exactly three bytes a pixel.
        const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
        // The tags belong to the current page and must be set before its first line is written, so
        // they are repeated for each page.
        lib.TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, uint32_t(rgb.width()));
        lib.TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, uint32_t(rgb.height()));
        lib.TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 3);
        lib.TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 8);
        lib.TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        lib.TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        lib.TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, uint32_t(rgb.height()));
        // At least 1, since a page without a resolution would otherwise be written with 0.
        lib.TIFFSetField(tif.get(), TIFFTAG_XRESOLUTION, float(qMax(1, Dpi(page))));
        lib.TIFFSetField(tif.get(), TIFFTAG_YRESOLUTION, float(qMax(1, Dpi(page))));
        lib.TIFFSetField(tif.get(), TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        lib.TIFFSetField(tif.get(), TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // Lines go out from top to bottom into the page's single strip. A failure ends the whole
        // write and leaves the file incomplete.
        for (int y = 0; y < rgb.height(); ++y)
            if (lib.TIFFWriteScanline(tif.get(), const_cast<uchar*>(rgb.constScanLine(y)), uint32_t(y), 0) < 0)
                return false;
        // Completes this page and starts an empty directory for the next one.
        if (!lib.TIFFWriteDirectory(tif.get()))
            return false;
    }
    return true;
}
