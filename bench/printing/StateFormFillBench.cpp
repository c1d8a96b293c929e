// One state form through the fill: VR-005's fields made on its template, a
// value written into every field, the filled PDF saved, and its print copy
// (flattened, one copy) handed to a printer catalogue that keeps the job.
// The baseline is qpdf alone reading the same template and writing it out
// again, the least any fill must do. Target: the fill at most 10 times the
// baseline.
#include "platform/UiServices.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "printing/printers/PrinterCatalogue.h"
#include "printing/dmv/FormKit.h"
#include "printing/dmv/PdfFill.h"
#include "printing/dmv/TFldDefs.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

struct Form {
    QTemporaryDir dir;
    QString pdx, flds, output;
    TKVList pairs;
    FakePrinterCatalogue printers;
    QString error;

    Form() {
        pdx = dir.filePath("VR-005.pdx");
        flds = dir.filePath("VR-005.flds");
        output = dir.filePath("VR-005-filled.pdf");
        try {
            QFile sheetFile(QStringLiteral(PLOVAN_FORM_SHEETS "/VR-005.json"));
            if (!sheetFile.open(QIODevice::ReadOnly))
                throw formkit::SheetError(QStringLiteral("no sheet at ") + sheetFile.fileName());
            const formkit::Sheet sheet = formkit::ParseSheet(sheetFile.readAll());
            formkit::WritePicture(sheet, pdx);
            QFile out(flds);
            const QByteArray bytes = formkit::FieldDescriptors(sheet);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                throw formkit::SheetError(QStringLiteral("cannot write ") + flds);
            for (const formkit::Field& f : sheet.fields) {
                if (f.kind == 1)
                    pairs.Add(f.name, QStringLiteral("SAMPLE VALUE OF ") + f.name.toUpper());
                else if (f.kind == 3)
                    pairs.Add(f.name, QStringLiteral("On"));
                else if (f.kind == 4 && !f.buttons.isEmpty())
                    pairs.Add(f.name, f.buttons.last().first);
            }
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        printers.addPrinter(QStringLiteral("Forms"));
    }
};

Form& form() {
    static Form f;
    return f;
}

void BM_StateFormFillSavePrint(benchmark::State& state) {
    Form& f = form();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    plat::ScopedScriptedUi ui;
    setPrinterCatalogue(&f.printers);
    TPrtInfo info;
    info.PrinterName = QStringLiteral("Forms");
    info.Copies = 1;
    bool ok = true;
    for (auto _ : state) {
        ok = FillPdfForm(f.pdx, f.flds, f.output, false, f.pairs) && ok;
        ok = PrintPdfDirect(f.output, info) && ok;
        f.printers.clearJobs();
    }
    setPrinterCatalogue(nullptr);
    if (!ok || !ui->texts().isEmpty())
        state.SkipWithError("the fill or the print failed");
    state.counters["fields"] = double(f.pairs.Count());
}
BENCHMARK(BM_StateFormFillSavePrint)->Unit(benchmark::kMillisecond);

void BM_StateFormFillSavePrint_QpdfRewrite(benchmark::State& state) {
    Form& f = form();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    const std::string in = f.pdx.toStdString();
    const std::string out = f.dir.filePath("VR-005-rewritten.pdf").toStdString();
    for (auto _ : state) {
        QPDF pdf;
        pdf.processFile(in.c_str());
        QPDFWriter writer(pdf, out.c_str());
        writer.write();
    }
}
BENCHMARK(BM_StateFormFillSavePrint_QpdfRewrite)->Unit(benchmark::kMillisecond);

} // namespace
