#include "printing/engine/ReportRenderer.h"

#include "printing/printers/PrinterCatalogue.h"
#include "printing/engine/Barcode.h"
#include "printing/printers/ReportError.h"
#include "printing/engine/ReportForm.h"
#include "printing/engine/TextMetrics.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

namespace rpt {

namespace {

// A black-and-white picture as the 1-bit image the PDF writer keeps 1-bit
// (colour table black, white); a null image for any other picture.
QImage blackAndWhite(const QImage& image) {
    if (image.depth() != 1 || image.colorCount() != 2)
        return QImage();
    const QRgb a = image.color(0) | 0xff000000u, b = image.color(1) | 0xff000000u;
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    if (!((a == black && b == white) || (a == white && b == black)))
        return QImage();
    QImage out = image.convertToFormat(QImage::Format_Mono);
    if (a != black) {
        // Index 0 must be black: flip the bits and the table together.
        out.invertPixels();
        out.setColorTable({black, white});
    } else {
        out.setColorTable({black, white});
    }
    return out;
}

} // namespace

QPageLayout ReportRenderer::pageLayoutOf(const PreparedPage& page) {
    const QSizeF s = page.size;
    const bool landscape = s.width() > s.height();
    const QSizeF paper = landscape ? s.transposed() : s;
    return QPageLayout(QPageSize(paper, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

void ReportRenderer::paintPage(QPainter& painter, const PreparedPage& page) {
    for (const PreparedItem& it : page.items) {
        switch (it.type) {
        case PreparedItem::Text:
            painter.setPen(it.color);
            TextMetrics::draw(painter, it.rect, it.flags, it.text, it.font, it.clip);
            break;
        case PreparedItem::Line: {
            QPen pen(it.color);
            pen.setWidthF(it.penWidth);
            pen.setStyle(it.penStyle);
            painter.setPen(pen);
            painter.drawLine(it.rect.topLeft(), it.rect.bottomRight());
            break;
        }
        case PreparedItem::Rect: {
            if (it.outline) {
                QPen pen(it.color);
                pen.setWidthF(it.penWidth);
                pen.setStyle(it.penStyle);
                painter.setPen(pen);
            } else {
                painter.setPen(Qt::NoPen);
            }
            painter.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(it.rect);
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case PreparedItem::Image: {
            if (it.image.isNull())
                break;
            QRectF target = it.rect;
            if (it.keepAspect) {
                QSizeF s = QSizeF(it.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
                target = QRectF(target.topLeft(), s);
            }
            const QImage mono = blackAndWhite(it.image);
            if (mono.isNull()) {
                painter.drawImage(target, it.image);
            } else {
                // A 1-bit stencil: its black pixels are painted in black,
                // the white ones leave the paper as it is.
                painter.setPen(Qt::black);
                painter.setBrush(Qt::black);
                painter.drawImage(target, mono);
                painter.setBrush(Qt::NoBrush);
            }
            break;
        }
        case PreparedItem::Barcode:
            paintBarcode(painter, it.rect, it.image, it.color);
            break;
        }
    }
}

QImage ReportRenderer::renderPage(const PreparedPage& page, double dpi) {
    const double scale = dpi / 72.0;
    QImage image(qMax(1, qRound(page.size.width() * scale)), qMax(1, qRound(page.size.height() * scale)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    paintPage(painter, page);
    painter.end();
    return image;
}

void ReportRenderer::writePdf(const PreparedReport& report, const QString& path, int resolution) {
    if (report.isEmpty())
        throw ReportError(QStringLiteral("The report has no pages"));
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw ReportError(QStringLiteral("Cannot write %1: %2").arg(path, probe.errorString()));
    }
    QPdfWriter writer(path);
    writer.setResolution(resolution);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Plovan"));
    writer.setPageLayout(pageLayoutOf(report.pages.first()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("Cannot write %1").arg(path));
    // Images (logos, form backgrounds) go into the file without JPEG loss; a
    // 1-bit picture stays a 1-bit picture.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    const double scale = resolution / 72.0;
    for (int i = 0; i < report.pageCount(); ++i) {
        const PreparedPage& page = report.pages[i];
        if (i > 0) {
            writer.setPageLayout(pageLayoutOf(page));
            if (!writer.newPage())
                throw ReportError(QStringLiteral("Cannot write %1").arg(path));
        }
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, page);
        painter.restore();
    }
    if (!painter.end())
        throw ReportError(QStringLiteral("Cannot write %1").arg(path));
}

void ReportRenderer::writePng(const PreparedReport& report, int index, const QString& path, double dpi) {
    if (index < 0 || index >= report.pageCount())
        throw ReportError(QStringLiteral("The report has no page %1").arg(index + 1));
    if (!renderPage(report.pages[index], dpi).save(path, "PNG"))
        throw ReportError(QStringLiteral("Cannot write %1").arg(path));
}

void ReportRenderer::print(const PreparedReport& report, const PrintTarget& target) {
    if (report.isEmpty())
        return;
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/plovan-print-XXXXXX.pdf"));
    if (!file.open())
        throw ReportError(QStringLiteral("Cannot create a print file: %1").arg(file.errorString()));
    file.close();
    writePdf(report, file.fileName());
    PrintJob job;
    job.printer = target.printerName;
    job.paperBin = target.paperBin;
    job.outputBin = target.outputBin;
    job.copies = qMax(1, target.copies);
    job.collate = target.collate;
    job.noScaling = target.noScaling;
    job.landscape = report.pages.first().size.width() > report.pages.first().size.height();
    job.title = report.title;
    job.file = file.fileName();
    job.pageCount = report.pageCount();
    printerCatalogue().printPdf(job);
}

} // namespace rpt
