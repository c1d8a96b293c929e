/*
 * Prints one image as a one-page PDF: PagePdf() lays it out in memory, PrintPage() puts the bytes
 * into a temporary file and passes that to the printer catalogue. InstallDocPagePrint() must run
 * before the imaging side can reach this printer.
 */
#include "printing/printers/DocPagePrint.h"

#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/PrintWithoutPrinter.h"
#include "printing/printers/PrinterCatalogue.h"
#include "printing/printers/TWOXPrinterSetting.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QFile>
#include <stdexcept>

QStringList DocPagePrint::Printers() const { return printerCatalogue().printers(); }
QString DocPagePrint::DefaultPrinter() const {
    // Where the station's reports go: the reports slot's printer, "PDF file"
    // when the slot names it or a station without a printer answered so for
    // it; the current printer otherwise.
    const QString reports = TWOXPrinterSetting(1).PrinterName();
    // The slot's name counts only while the catalogue still lists it; a printer since removed
    // falls through to the choices below.
    if (!reports.isEmpty() && printerCatalogue().printers().contains(reports))
        return reports;
    if (!PrintWithoutPrinter::HasPrinter(1) &&
        PrintWithoutPrinter::StoredAnswer(1) == PrintWithoutPrinter::Output::PdfFile)
        return QString::fromLatin1(PdfFilePrinter::Name);
    return printerCatalogue().defaultPrinter();
}

QByteArray DocPagePrint::PagePdf(const QImage& page, const QString& title) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(title);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0.25, 0.25, 0.25, 0.25),
                                     QPageLayout::Inch));
    QPainter painter(&writer);
    const QRect area = writer.pageLayout().paintRectPixels(writer.resolution());
    // The painter's origin is already the corner inside the margins, so the target starts at 0,0.
    // Letter less 0.25 inch on each side is 8 by 10.5 inches, or 2400 by 3150 pixels at 300 dpi.
    const QRect target(QPoint(0, 0), area.size());
    // The page at its own size (dpi known), shrunk to fit when larger.
    const double dpi = page.dotsPerMeterX() > 0 ? page.dotsPerMeterX() * 0.0254 : 200.0;
    // An image of 1700 by 2200 at 200 dpi becomes 2550 by 3300, too large for the target, and is
    // scaled to about 2400 by 3106.
    QSizeF natural(page.width() * 300.0 / dpi, page.height() * 300.0 / dpi);
    if (natural.width() > target.width() || natural.height() > target.height())
        natural.scale(target.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF(0, 0), natural), page);
    // Ending the painter completes the PDF; the bytes must not be returned before.
    painter.end();
    return pdf;
}

void DocPagePrint::PrintPage(const QImage& page, const QString& printer, const QString& title) {
    // The folder and its file go when this method returns, so the catalogue must have taken the
    // file by the end of printPdf().
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("No temporary folder for the print job.");
    const QString file = dir.filePath(QStringLiteral("page.pdf"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(PagePdf(page, title)) < 0)
        throw std::runtime_error("The page could not be prepared for printing.");
    out.close();
    PrintJob job;
    job.printer = printer;
    job.title = title;
    job.file = file;
    job.pageCount = 1;
    // PagePdf() has already fitted the page inside the margins; scaling by the queue would change
    // its size again.
    job.noScaling = true;
    printerCatalogue().printPdf(job);
}

void InstallDocPagePrint() {
    // Only the address is registered, so the object is static to outlive this call.
    static DocPagePrint printer;
    setDocPagePrinter(&printer);
}
