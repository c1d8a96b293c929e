#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// The limits a page is held to (settings maxdocdpi, maxdocsize in bytes,
// maxdocdimention).
struct DocImageLimits {
    int maxDpi = 200;
    int maxSize = 1024;
    int maxDimension = 2000;
    // The limits of the settings in force.
    static DocImageLimits FromSettings();
};

// Turning scanned and imported images into black-and-white pages of the
// standard size. Safe on any thread.
class DocImageReducer {
public:
    // Black and white (1 bit) of a colour or grey image: a pixel whose grey
    // value is below `threshold` turns black.
    static QImage ToBlackWhite(const QImage& image, int threshold);
    // Scales so that the larger side becomes `maxDimension` (the other in
    // proportion) when a side exceeds it.
    static QImage CapDimension(const QImage& image, int maxDimension);
    // The image's horizontal resolution in dpi (0: unknown).
    static int Dpi(const QImage& image);
    static void SetDpi(QImage& image, int dpi);

    // A scanned page at `dpi` (the larger of its two resolutions): colour to
    // black and white at 128, then resampled to maxDpi and capped at
    // maxDimension.
    static QImage ReduceScanned(const QImage& image, int dpi, const DocImageLimits& limits);
    // An imported page (a single image file with `threshold` 128, a TIFF or
    // PDF page with 150): when its resolution exceeds maxDpi or its data is
    // at least maxSize bytes, black and white, resolution lowered to maxDpi,
    // larger side capped; otherwise unchanged.
    static QImage ReduceImported(const QImage& image, qint64 byteSize, int threshold, const DocImageLimits& limits);

    // Every page of a TIFF file in order (read through libtiff, loaded at
    // the first call); empty with `error` set when the file cannot be read or
    // the library cannot be loaded.
    static QList<QImage> ReadTiffPages(const QString& path, QString* error = nullptr);
    // Writes the images as one multi-page TIFF (used to make test files and
    // by nothing else of the program's). Throws plat::LibraryMissing when
    // libtiff cannot be loaded.
    static bool WriteTiffPages(const QString& path, const QList<QImage>& pages);
};
