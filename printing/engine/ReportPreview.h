#pragma once

#include "printing/engine/PreparedReport.h"
#include "printing/engine/ReportForm.h"

#include <QDialog>

class QLabel;
class QScrollArea;

namespace rpt {

// Shows prepared pages. The program uses the modal preview window; tests and
// unattended runs install a presenter of their own.
class PreviewPresenter {
public:
    virtual ~PreviewPresenter() = default;
    virtual void present(const PreparedReport& report, const PrintTarget& target) = 0;
};

// Installs `presenter` (not owned); nullptr restores the preview window.
void setPreviewPresenter(PreviewPresenter* presenter);
// Shows the pages through the installed presenter; returns when it is
// closed, true when the clerk printed them from it (the preview window's
// Print went to a printer or into a PDF file; never with a presenter).
bool showPreview(const PreparedReport& report, const PrintTarget& target);

// The modal preview window: page navigation, zoom, printing on the run's
// printer, saving the report and exporting it to PDF.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(const PreparedReport& report, const PrintTarget& target, QWidget* parent = nullptr);

    int currentPage() const { return page_; }
    double zoom() const { return zoom_; }
    void goToPage(int index);
    void setZoom(double zoom);
    void printReport();
    // True once printReport printed the pages (on a printer or into a PDF file).
    bool printed() const { return printed_; }
    // Both add their file's suffix (".rpt", ".pdf") when the name lacks it.
    void saveReportAs(const QString& path);
    void exportPdf(const QString& path);

    // `path` ending in "." + `suffix` (in any capitals), added when missing.
    static QString withSuffix(const QString& path, const QString& suffix);
    // Where "PDF..." (Export to PDF) proposes to write: the remembered "PDF
    // file" folder (the home folder when none is remembered), the file named
    // by the print-out's title. The folder written to is remembered.
    static QString ExportProposal(const QString& title);

private:
    void refresh();

    const PreparedReport& report_;
    PrintTarget target_;
    int page_ = 0;
    double zoom_ = 1.0;
    bool printed_ = false;
    QLabel* pageLabel_ = nullptr;
    QLabel* image_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

} // namespace rpt
