// The local load of a deal's 30 pages (folder listing, page INI, Base64
// decoding, PNG decoding) against decoding the same 30 PNG images from
// memory. Target: the local load within 2x the baseline.

#include "core/config/TQELApplication.h"
#include "services/imaging/DocImageStore.h"
#include "services/imaging/DocPageCodec.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Both cases work on this many pages, and BM_LocalLoad takes any other number of loaded pages as a
// failure.
constexpr int PageCount = 30;
const QString Control = QStringLiteral("C1001");

// A letter page at 200 dpi in black and white, with lines of text like a
// scanned form.
QImage formPage(int n) {
    // 8.5 by 11 inches at 200 dpi gives 1700 by 2200 pixels. The page is painted in 32-bit color
    // and reduced to one bit per pixel only at the end.
    QImage image(1700, 2200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 11));
    for (int line = 0; line < 60; ++line)
        p.drawText(120, 150 + line * 32,
                   QStringLiteral("Page %1 line %2: APPLICATION FOR CERTIFICATE OF TITLE 4T1B11HK5KU%3")
                       .arg(n)
                       .arg(line)
                       .arg(100000 + n * 100 + line));
    p.drawRect(100, 100, 1500, 2000);
    p.end();
    return image.convertToFormat(QImage::Format_Mono);
}

struct Data {
    QTemporaryDir root;
    QList<QByteArray> png;
};

// Built on the first call and shared by both cases. The text drawing needs the QGuiApplication,
// which main has made by then.
Data& data() {
    static Data d = [] {
        Data made;
        const QString folder = DocImageStore::DealFolder(made.root.path(), Control);
        QDir().mkpath(folder);
        for (int i = 0; i < PageCount; ++i) {
            const QImage page = formPage(i + 1);
            // The same picture goes to disk through the page codec and to memory as a plain PNG,
            // so both cases decode equal images. Files run from IMG_000.PNG to IMG_029.PNG.
            DocPageCodec::WriteFile(folder + QStringLiteral("IMG_%1.PNG").arg(i, 3, 10, QLatin1Char('0')), page);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            page.save(&buffer, "PNG");
            made.png << bytes;
        }
        return made;
    }();
    return d;
}

void BM_DecodePngFromMemory(benchmark::State& state) {
    Data& d = data();
    for (auto _ : state) {
        for (const QByteArray& bytes : d.png) {
            QImage image;
            image.loadFromData(bytes, "PNG");
            benchmark::DoNotOptimize(image);
        }
    }
}
BENCHMARK(BM_DecodePngFromMemory)->Unit(benchmark::kMillisecond);

void BM_LocalLoad(benchmark::State& state) {
    Data& d = data();
    // Stays false, so the load runs to its end.
    const std::atomic<bool> cancelled{false};
    for (auto _ : state) {
        // A new list in each pass, so the size check counts this load alone.
        QList<DocImagePage> pages;
        const auto result = DocImageStore::LoadLocal(d.root.path(), Control, cancelled, pages);
        if (result != DocImageStore::LocalLoad::Loaded || pages.size() != PageCount)
            state.SkipWithError("the local load failed");
        benchmark::DoNotOptimize(pages);
    }
}
BENCHMARK(BM_LocalLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must be set before QGuiApplication is constructed, which picks the platform plug-in; with it
    // the benchmark runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
