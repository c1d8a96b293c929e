#include "shell/mainwindow/PlainPrintJobs.h"

#include "printing/printers/PrinterCatalogue.h"
#include "printing/printers/ReportError.h"
#include "printing/engine/ReportFonts.h"
#include "shell/mainwindow/MainCommandRules.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

QString defaultPrinterOrThrow() {
    const QString printer = printerCatalogue().defaultPrinter();
    if (printer.isEmpty()) throw rpt::ReportError(QStringLiteral("No default printer is set up."));
    return printer;
}

void sendJob(const QString& file, const QString& title, int pages) {
    PrintJob job;
    job.printer = defaultPrinterOrThrow();
    job.title = title;
    job.file = file;
    job.pageCount = pages;
    printerCatalogue().printPdf(job);
}

} // namespace

void PrintTextLines(const QStringList& lines, const QString& title) {
    defaultPrinterOrThrow();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("log.pdf"));
    int pages = 1;
    {
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
        writer.setTitle(title);
        QPainter painter(&writer);
        QFont font(QStringLiteral("Courier New"));
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSize(10);
        font = rpt::ReportFonts::resolved(font); // its metric twin on this system
        painter.setFont(font);
        const QFontMetrics metrics(font, &writer);
        const int lineHeight = metrics.lineSpacing();
        const int pageHeight = writer.height();
        int y = metrics.ascent();
        for (const QString& line : lines) {
            if (y > pageHeight) {
                writer.newPage();
                ++pages;
                y = metrics.ascent();
            }
            painter.drawText(0, y, line);
            y += lineHeight;
        }
    }
    sendJob(file, title, pages);
}

void PrintScreenPicture(const QImage& picture) {
    defaultPrinterOrThrow();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("screen.pdf"));
    {
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QStringLiteral("Screen Print"));
        QPainter painter(&writer);
        const QRect target = ScreenPrintRect(picture.size(), QSize(writer.width(), writer.height()));
        if (!target.isEmpty()) painter.drawImage(target, picture);
    }
    sendJob(file, QStringLiteral("Screen Print"), 1);
}
