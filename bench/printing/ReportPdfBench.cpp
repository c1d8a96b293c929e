// Renders a 500-page report to PDF through the report engine (prepare, then
// draw the prepared pages) and, as the baseline, draws the same texts at the
// same places with QPdfWriter directly. Pages per second are reported as the
// "pages" rate of each. A second pair prints one registration certificate a
// page with its PDF417 symbol: through the engine, and as the baseline zint's
// bitmap drawn straight to QPdfWriter.
#include "printing/engine/Barcode.h"
#include "printing/engine/ReportDataSource.h"
#include "printing/engine/ReportForm.h"
#include "printing/engine/ReportRenderer.h"

#include <QApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zint.h>

using namespace rpt;

namespace {

constexpr int kPages = 500;
constexpr double kRow = 14;

// Page header 30, column header 16, footer 20: (792 - 72 - 66) / 14 = 46 rows a page.
constexpr int kRowsPerPage = 46;

MemoryDataSource& rows() {
    static MemoryDataSource data({"Control", "Own1LastName", "VehVIN", "Fee3"});
    if (data.rowCount() == 0)
        for (int i = 0; i < kPages * kRowsPerPage; ++i)
            data.addRow({QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("OWNER %1").arg(i % 977),
                         QStringLiteral("1HGCM82633A%1").arg(i % 1000000, 6, 10, QLatin1Char('0')),
                         QString::number(1000 + i % 5000)});
    return data;
}

class BenchForm : public ReportForm {
public:
    BenchForm() : ReportForm("qrBench") {
        baseFont = QFont("Courier New", 9);
        setDataSource(&rows());
        auto* ph = addBand(BandKind::PageHeader, "PageHeader", 30);
        ph->addLabel("lblTitle", QRectF(0, 0, 300, 14), "TRANSACTION LOG");
        ph->addSysData("lblPage", QRectF(440, 0, 100, 14), SysDataKind::PageNumber, "PAGE  ");
        auto* ch = addBand(BandKind::ColumnHeader, "ColumnHeader", 16);
        ch->addLabel("c1", QRectF(0, 0, 80, 12), "CONTROL");
        ch->addLabel("c2", QRectF(90, 0, 150, 12), "OWNER");
        ch->addLabel("c3", QRectF(250, 0, 150, 12), "VIN");
        ch->addLabel("c4", QRectF(430, 0, 100, 12), "FEE");
        auto* d = addBand(BandKind::Detail, "Detail", kRow);
        d->addDBText("t1", QRectF(0, 0, 80, 12), "Control");
        d->addDBText("t2", QRectF(90, 0, 150, 12), "Own1LastName");
        d->addDBText("t3", QRectF(250, 0, 150, 12), "VehVIN");
        auto* fee = d->addDBText("t4", QRectF(430, 0, 100, 12), "Fee3");
        fee->alignment = Qt::AlignRight | Qt::AlignTop;
        fee->onPrint = [](ReportElement&, QString& v) {
            const int c = v.toInt();
            v = QStringLiteral("%1.%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0'));
        };
        auto* pf = addBand(BandKind::PageFooter, "PageFooter", 20);
        pf->addSysData("lblFoot", QRectF(0, 0, 100, 12), SysDataKind::PageNumber, "Page ");
    }
};

void BM_EnginePdf(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("engine.pdf");
    int pages = 0;
    for (auto _ : state) {
        BenchForm form;
        const PreparedReport r = form.prepare();
        ReportRenderer::writePdf(r, path);
        pages = r.pageCount();
    }
    state.counters["pages"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pagesInReport"] = pages;
}

void drawText(QPainter& p, const QRectF& r, const QString& text, Qt::Alignment a) { p.drawText(r, int(a), text); }

// The baseline: the same texts at the same places, drawn straight to a
// QPdfWriter page by page.
void BM_QPdfWriterDirect(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("direct.pdf");
    MemoryDataSource& data = rows();
    for (auto _ : state) {
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        p.scale(600 / 72.0, 600 / 72.0);
        QFont font("Courier New");
        font.setPixelSize(9);
        p.setFont(font);
        const double left = 36, top = 36;
        data.first();
        for (int page = 1; page <= kPages; ++page) {
            if (page > 1)
                writer.newPage();
            drawText(p, QRectF(left, top, 300, 14), "TRANSACTION LOG", Qt::AlignLeft);
            drawText(p, QRectF(left + 440, top, 100, 14), QStringLiteral("PAGE  %1").arg(page), Qt::AlignLeft);
            const double ch = top + 30;
            drawText(p, QRectF(left, ch, 80, 12), "CONTROL", Qt::AlignLeft);
            drawText(p, QRectF(left + 90, ch, 150, 12), "OWNER", Qt::AlignLeft);
            drawText(p, QRectF(left + 250, ch, 150, 12), "VIN", Qt::AlignLeft);
            drawText(p, QRectF(left + 430, ch, 100, 12), "FEE", Qt::AlignLeft);
            double y = ch + 16;
            for (int r = 0; r < kRowsPerPage && !data.eof(); ++r, y += kRow) {
                const int c = data.fieldText("Fee3").toInt();
                drawText(p, QRectF(left, y, 80, 12), data.fieldText("Control"), Qt::AlignLeft);
                drawText(p, QRectF(left + 90, y, 150, 12), data.fieldText("Own1LastName"), Qt::AlignLeft);
                drawText(p, QRectF(left + 250, y, 150, 12), data.fieldText("VehVIN"), Qt::AlignLeft);
                drawText(p, QRectF(left + 430, y, 100, 12),
                         QStringLiteral("%1.%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0')), Qt::AlignRight);
                data.next();
            }
            drawText(p, QRectF(left, 792 - 36 - 20, 100, 12), QStringLiteral("Page %1").arg(page), Qt::AlignLeft);
        }
        p.end();
    }
    state.counters["pages"] = benchmark::Counter(double(kPages) * state.iterations(), benchmark::Counter::kIsRate);
}

constexpr int kCertificates = 200;

QString certificateText(MemoryDataSource& data) {
    return QStringLiteral("@ANSI 636003RGRAM%1   RGB%2RGCFORD RGISMITH,%3")
        .arg(data.fieldText("Control"), data.fieldText("VehVIN"), data.fieldText("Own1LastName"));
}

class CertificateForm : public ReportForm {
public:
    CertificateForm() : ReportForm("qrCertBench") {
        baseFont = QFont("Arial", 9);
        static MemoryDataSource certs({"Control", "Own1LastName", "VehVIN"});
        if (certs.rowCount() == 0) {
            MemoryDataSource& all = rows();
            all.first();
            for (int i = 0; i < kCertificates; ++i, all.next())
                certs.addRow({all.fieldText("Control"), all.fieldText("Own1LastName"), all.fieldText("VehVIN")});
        }
        setDataSource(&certs);
        auto* d = addBand(BandKind::Detail, "Detail", 700);
        d->forceNewPage = true;
        d->addDBText("t1", QRectF(0, 0, 80, 12), "Control");
        d->addDBText("t2", QRectF(90, 0, 150, 12), "Own1LastName");
        d->addDBText("t3", QRectF(250, 0, 150, 12), "VehVIN");
        auto* bc = d->addBarcode("imgBarCodeTop", QRectF(0, 40, 300, 120), BarcodeStyle{});
        bc->onPrint = [](ReportElement&, QString& v) {
            v = QStringLiteral("@ANSI 636003RGRAM%1   RGB%2RGCFORD RGISMITH,%3")
                    .arg(certs.fieldText("Control"), certs.fieldText("VehVIN"), certs.fieldText("Own1LastName"));
        };
    }
};

void BM_EngineCertificatesPdf(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("certs.pdf");
    int pages = 0;
    for (auto _ : state) {
        CertificateForm form;
        const PreparedReport r = form.prepare();
        ReportRenderer::writePdf(r, path);
        pages = r.pageCount();
    }
    state.counters["pages"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
}

// The baseline: the texts and zint's bitmap of the same symbol (one pixel a
// module) drawn straight to QPdfWriter.
void BM_QPdfWriterCertificatesDirect(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("direct-certs.pdf");
    MemoryDataSource& data = rows();
    for (auto _ : state) {
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        p.setRenderHint(QPainter::LosslessImageRendering);
        p.scale(600 / 72.0, 600 / 72.0);
        QFont font("Arial");
        font.setPixelSize(9);
        p.setFont(font);
        const double left = 36, top = 36;
        data.first();
        for (int page = 1; page <= kCertificates; ++page, data.next()) {
            if (page > 1)
                writer.newPage();
            drawText(p, QRectF(left, top, 80, 12), data.fieldText("Control"), Qt::AlignLeft);
            drawText(p, QRectF(left + 90, top, 150, 12), data.fieldText("Own1LastName"), Qt::AlignLeft);
            drawText(p, QRectF(left + 250, top, 150, 12), data.fieldText("VehVIN"), Qt::AlignLeft);
            const QByteArray text = certificateText(data).toLatin1();
            zint_symbol* s = ZBarcode_Create();
            s->symbology = BARCODE_PDF417;
            s->option_1 = 5;
            s->scale = 0.5f;
            ZBarcode_Encode_and_Buffer(s, reinterpret_cast<const unsigned char*>(text.constData()),
                                       int(text.size()), 0);
            const QImage bitmap(s->bitmap, s->bitmap_width, s->bitmap_height, s->bitmap_width * 3,
                                QImage::Format_RGB888);
            p.drawImage(QRectF(left, top + 40, s->bitmap_width * 0.72, s->bitmap_height * 0.72),
                        bitmap.convertToFormat(QImage::Format_Mono));
            ZBarcode_Delete(s);
        }
        p.end();
    }
    state.counters["pages"] = benchmark::Counter(double(kCertificates) * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_QPdfWriterCertificatesDirect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineCertificatesPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QPdfWriterDirect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EnginePdf)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
