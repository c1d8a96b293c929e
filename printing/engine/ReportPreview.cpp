#include "printing/engine/ReportPreview.h"

#include "platform/UiServices.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/PrintWithoutPrinter.h"
#include "printing/printers/PrinterCatalogue.h"
#include "printing/printers/ReportError.h"
#include "printing/engine/ReportRenderer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace rpt {

namespace {
PreviewPresenter* installed = nullptr;
constexpr double kScreenDpi = 96.0;
} // namespace

void setPreviewPresenter(PreviewPresenter* presenter) { installed = presenter; }

bool showPreview(const PreparedReport& report, const PrintTarget& target) {
    if (installed) {
        installed->present(report, target);
        return false;
    }
    ReportPreview dlg(report, target);
    dlg.exec();
    return dlg.printed();
}

ReportPreview::ReportPreview(const PreparedReport& report, const PrintTarget& target, QWidget* parent)
    : QDialog(parent), report_(report), target_(target) {
    setWindowTitle(report.title.isEmpty() ? tr("Print Preview") : report.title);
    resize(900, 1000);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [&](const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button(tr("|<"), [this] { goToPage(0); });
    button(tr("<"), [this] { goToPage(page_ - 1); });
    button(tr(">"), [this] { goToPage(page_ + 1); });
    button(tr(">|"), [this] { goToPage(report_.pageCount() - 1); });
    button(tr("Zoom +"), [this] { setZoom(zoom_ * 1.25); });
    button(tr("Zoom -"), [this] { setZoom(zoom_ / 1.25); });
    button(tr("Page width"), [this] {
        if (!report_.isEmpty())
            setZoom((scroll_->viewport()->width() - 8) / (report_.pages[page_].size.width() * kScreenDpi / 72.0));
    });
    button(tr("Print"), [this] { printReport(); });
    button(tr("Save..."), [this] {
        const QString path = QFileDialog::getSaveFileName(this, tr("Save Report"), QString(), tr("Reports (*.rpt)"));
        if (!path.isEmpty())
            saveReportAs(path);
    });
    button(tr("PDF..."), [this] {
        const QString path =
            QFileDialog::getSaveFileName(this, tr("Export to PDF"), ExportProposal(report_.title), tr("PDF (*.pdf)"));
        if (path.isEmpty())
            return;
        exportPdf(path);
        PdfFilePrinter::RememberFolder(QFileInfo(withSuffix(path, QStringLiteral("pdf"))).absolutePath());
    });
    button(tr("Close"), [this] { accept(); });
    pageLabel_ = new QLabel(this);
    bar->addWidget(pageLabel_);
    bar->addStretch();
    layout->addLayout(bar);
    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    image_ = new QLabel;
    scroll_->setWidget(image_);
    layout->addWidget(scroll_, 1);
    refresh();
}

void ReportPreview::goToPage(int index) {
    if (report_.isEmpty())
        return;
    page_ = qBound(0, index, report_.pageCount() - 1);
    refresh();
}

void ReportPreview::setZoom(double zoom) {
    zoom_ = qBound(0.1, zoom, 8.0);
    refresh();
}

void ReportPreview::refresh() {
    if (report_.isEmpty()) {
        pageLabel_->setText(tr("No pages"));
        image_->clear();
        return;
    }
    pageLabel_->setText(tr("Page %1 of %2").arg(page_ + 1).arg(report_.pageCount()));
    const QImage img = ReportRenderer::renderPage(report_.pages[page_], kScreenDpi * zoom_);
    image_->setPixmap(QPixmap::fromImage(img));
    image_->resize(img.size());
}

void ReportPreview::printReport() {
    PrintTarget target = target_;
    // On a station without a printer the print-out goes where the station
    // chose for its slot.
    if (target.printerName.isEmpty() && printerCatalogue().defaultPrinter().isEmpty()) {
        QString refusal;
        target.printerName = PrintWithoutPrinter::PrinterFromPreview(target.slot, refusal);
        if (target.printerName.isEmpty()) {
            plat::ui().showMessage(refusal, plat::MsgIcon::Information);
            return;
        }
    }
    try {
        plat::ui().setBusy(true);
        ReportRenderer::print(report_, target);
        plat::ui().setBusy(false);
        printed_ = true;
    } catch (const ReportError& e) {
        plat::ui().setBusy(false);
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
    }
}

QString ReportPreview::ExportProposal(const QString& title) {
    QString folder = PdfFilePrinter::RememberedFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(PdfFilePrinter::BaseNameOf(title) + QStringLiteral(".pdf"));
}

QString ReportPreview::withSuffix(const QString& path, const QString& suffix) {
    const QString dotted = QLatin1Char('.') + suffix;
    return path.endsWith(dotted, Qt::CaseInsensitive) ? path : path + dotted;
}

void ReportPreview::saveReportAs(const QString& path) {
    try {
        report_.saveToFile(withSuffix(path, QStringLiteral("rpt")));
    } catch (const ReportError& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
    }
}

void ReportPreview::exportPdf(const QString& path) {
    try {
        ReportRenderer::writePdf(report_, withSuffix(path, QStringLiteral("pdf")));
    } catch (const ReportError& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
    }
}

} // namespace rpt
