#include "printing/dmv/PdfFill.h"

#include "platform/FolvexLibrary.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/PdfFormDocument.h"
#include "printing/printers/PrinterCatalogue.h"
#include "printing/printers/ReportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

void logLine(const PdfFillEnv& env, const QString& text) {
    if (env.Log)
        env.Log(text);
}

void errorBox(const PdfFillEnv& env, const QString& text) {
    logLine(env, text);
    plat::ui().showMessage(text, plat::MsgIcon::Error);
}

QRectF rectOf(const TKidFld& f) { return QRectF(f.Left, f.Top - f.Height, f.Width, f.Height); }

void checkPage(const TKidFld& f, int pages, const QString& what) {
    if (f.Page < 1 || f.Page > pages)
        throw TFldDefsError(QStringLiteral(": %1 is on page %2 of a template of %3").arg(what).arg(f.Page).arg(pages));
}

} // namespace

void CreateFormFields(PdfFormDocument& pdf, const TFldDefs& defs, bool autoSize) {
    const int pages = pdf.pageCount();
    QList<PdfNewField> fields;
    for (const TFldDef& d : defs) {
        if (d.Kind < TKidFld::Text || d.Kind > TKidFld::RadioGroup)
            continue;
        checkPage(d, pages, QStringLiteral("field \"%1\"").arg(d.FieldName));
        PdfNewField f;
        f.name = d.FieldName;
        f.pageIndex = d.Page - 1;
        f.rect = rectOf(d);
        f.fontSize = autoSize ? 0 : d.TextSize;
        f.fallbackSize = d.TextSize;
        switch (d.Kind) {
        case TKidFld::Text: f.kind = PdfNewField::Kind::Text; break;
        case TKidFld::PushButton: f.kind = PdfNewField::Kind::CircleBox; break;
        case TKidFld::CheckBox: f.kind = PdfNewField::Kind::CheckBox; break;
        default:
            f.kind = PdfNewField::Kind::RadioGroup;
            for (const TKidFld& k : d.KidFlds) {
                checkPage(k, pages, QStringLiteral("button \"%1\" of \"%2\"").arg(k.ButtonName, d.FieldName));
                f.buttons.append({k.ButtonName, k.Page - 1, rectOf(k)});
            }
        }
        fields.append(f);
    }
    pdf.createFields(fields);
}

void LoadAndCreateFields(PdfFormDocument& pdf, const QString& fieldsPath, bool debug, bool autoSize) {
    QFile file(fieldsPath);
    if (!file.open(QIODevice::ReadOnly))
        throw TFldDefsError(QStringLiteral(": ") + file.errorString());
    TFldDefs defs;
    defs.LoadFromStream(file);
    if (debug)
        plat::ui().showMessage(QStringLiteral("There were %1 field descriptors loaded.").arg(defs.size()),
                               plat::MsgIcon::Information);
    CreateFormFields(pdf, defs, autoSize);
}

bool FillPdfForm(const QString& templatePath, const QString& fieldsPath, const QString& outputPath, bool debug,
                 const TKVList& pairs, const PdfFillEnv& env) {
    PdfFormDocument pdf;
    try {
        pdf = PdfFormDocument::open(templatePath);
    } catch (const rpt::ReportError&) {
        errorBox(env, QStringLiteral("Unable to load PDF form file: ") + templatePath);
        return false;
    }
    try {
        LoadAndCreateFields(pdf, fieldsPath, debug, env.AutoSize);
    } catch (const TFldDefsError& e) {
        errorBox(env, QStringLiteral("Field descriptors unreadable: ") + fieldsPath + e.reason());
        return false;
    } catch (const rpt::ReportError& e) {
        errorBox(env, QStringLiteral("Field descriptors unreadable: ") + fieldsPath + QStringLiteral(": ") +
                          e.message());
        return false;
    }

    bool result = true;
    int processed = 0;
    int misses = 0;
    try {
        const QList<PdfFormField> fields = pdf.fields();
        for (int i = 0; i < pairs.Count(); ++i) {
            const TKVPair& pair = pairs.Items(i);
            const PdfFormField* field = nullptr;
            for (const PdfFormField& f : fields)
                if (f.name.compare(pair.Key, Qt::CaseInsensitive) == 0) {
                    field = &f;
                    break;
                }
            if (!field) {
                ++misses;
                errorBox(env, QStringLiteral("Field not found: ") + pair.Key);
                result = false;
                if (misses > 9) {
                    errorBox(env, QStringLiteral("Too many fields not found - aborting!"));
                    break;
                }
                continue;
            }
            switch (field->kind) {
            case PdfFormField::Kind::Text: {
                const QString bad = PdfFormDocument::unprintable(pair.Value);
                if (!bad.isEmpty())
                    logLine(env, QStringLiteral("Field %1: characters printed as \"?\": %2").arg(field->name, bad));
                pdf.fillText(field->name, pair.Value);
                break;
            }
            case PdfFormField::Kind::CheckBox:
                // Check boxes and the circle buttons are set only by "On".
                if (pair.Value == QLatin1String("On"))
                    pdf.setChecked(field->name, true);
                break;
            case PdfFormField::Kind::Radio:
                for (const QString& state : pdf.onStates(field->name))
                    if (state == pair.Value) {
                        pdf.setRadio(field->name, state);
                        break;
                    }
                break;
            default:
                break;
            }
            ++processed;
        }
    } catch (const rpt::ReportError& e) {
        errorBox(env, QStringLiteral("Error: ") + e.message());
        return false;
    }
    if (debug)
        plat::ui().showMessage(QStringLiteral("Fields processed: %1").arg(processed), plat::MsgIcon::Information);

    for (;;) {
        try {
            pdf.save(outputPath);
            break;
        } catch (const rpt::ReportError& e) {
            logLine(env, e.message());
            const plat::UiButton b = plat::ui().ask(
                QStringLiteral("Unable to save PDF report file: ") + outputPath +
                    QStringLiteral("\rFILE IN USE. Please close viewer and Retry, or Cancel"),
                plat::MsgIcon::Error, plat::BtnRetry | plat::BtnCancel, plat::BtnCancel);
            if (b != plat::BtnRetry)
                return false;
        }
    }
    return result;
}

bool PrintPdfDirect(const QString& pdfPath, const TPrtInfo& info, const PdfFillEnv& env) {
    PdfFormDocument pdf;
    try {
        pdf = PdfFormDocument::open(pdfPath);
    } catch (const rpt::ReportError&) {
        errorBox(env, QStringLiteral("Unable to load PDF form file: ") + pdfPath);
        return false;
    }
    try {
        // The printer gets the filled fields as page content, in `Copies`
        // collated copies within the one job.
        pdf.flatten();
        // Written as a file, one copy is all the clerk needs.
        const bool toFile = PdfFilePrinter::Is(info.PrinterName);
        if (info.Copies > 1 && !toFile) {
            const PdfFormDocument one = PdfFormDocument::fromBytes(pdf.toBytes(), pdfPath);
            for (int i = 1; i < info.Copies; ++i)
                pdf.appendPages(one);
        }
        // The job, and a file written for it, is named by the form and the deal.
        const QString title = info.Title.isEmpty() ? QFileInfo(pdfPath).completeBaseName() : info.Title;
        pdf.setTitle(title);
        QTemporaryFile temp(QFileInfo(pdfPath).absolutePath() + QStringLiteral("/print-XXXXXX.pdf"));
        if (!temp.open())
            throw rpt::ReportError(QStringLiteral("Cannot write a print copy of %1: %2").arg(pdfPath, temp.errorString()));
        const QByteArray bytes = pdf.toBytes();
        if (temp.write(bytes) != bytes.size() || !temp.flush())
            throw rpt::ReportError(QStringLiteral("Cannot write a print copy of %1: %2").arg(pdfPath, temp.errorString()));
        temp.close();

        PrintJob job;
        job.printer = info.PrinterName;
        // A bin the printer lacks (-1) and the automatic bins leave the
        // printer's default.
        job.paperBin = (info.BinNumber <= 0 || info.BinNumber == 7) ? 7 : info.BinNumber;
        if (info.BinNumber < 0)
            logLine(env, QStringLiteral("Printer %1 has no bin \"%2\"; its default bin is used")
                             .arg(info.PrinterName, info.PaperBin));
        job.copies = 1;
        job.collate = info.Collate != 0;
        job.noScaling = true;
        job.landscape = info.Orientation == 2;
        job.title = title;
        job.file = temp.fileName();
        job.pageCount = pdf.pageCount();
        try {
            printerCatalogue().printPdf(job);
        } catch (const db::Abort&) {
            logLine(env, QStringLiteral("Not written: no folder was chosen for %1").arg(pdfPath));
            return false;
        } catch (const rpt::ReportError& e) {
            logLine(env, e.message());
            errorBox(env, QStringLiteral("Unable to print the PDF document."));
            return false;
        }
    } catch (const rpt::ReportError& e) {
        errorBox(env, QStringLiteral("Error: ") + e.message());
        return false;
    }
    return true;
}

void ShowPdfInViewer(const QString& fileName) { plat::FolvexLibrary::OpenPDF(fileName); }
