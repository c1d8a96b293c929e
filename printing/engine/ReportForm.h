#pragma once

#include "printing/engine/PageSetup.h"
#include "printing/engine/PreparedReport.h"
#include "printing/engine/ReportBand.h"
#include "printing/engine/ReportDataSource.h"

#include <QDateTime>
#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace rpt {

// Where a run is printed: the printer (empty name: the default printer), the
// paper bin and output bin numbers of the printer slot (7: automatic), and the
// number of copies, whether copies are collated, and whether the printer
// must print at 100 % (pre-printed stock: a shrunk page misses its boxes).
struct PrintTarget {
    QString printerName;
    // The printer slot the target was set from (1..6; 0: none): where a
    // station without a printer sends it when it is printed from the preview.
    int slot = 0;
    int paperBin = 7;
    int outputBin = 7;
    int copies = 1;
    bool collate = true;
    bool noScaling = true;
};

// How a form gets its rows: bound to a data source (the detail band prints
// once per row), unbound (the detail band prints once) or driven pass by pass
// (the detail band prints once for every pass the need-data handler allows).
enum class DataMode { Bound, Unbound, PassDriven };

// A banded report form. A print-out builds its bands and elements (usually in
// its constructor) and handles the events; prepare() runs the form into
// device-independent pages.
//
// Order of a run: report start (beforePrint), first page (onStartPage, page
// header unless firstPageHeader is off, title, column header), then per row:
// group headers whose value changed (outer to inner), the detail band with its
// children, and after the group's last row - while that row is still current -
// the group footers (inner to outer); then the summary. Page footers are
// placed when a page is finished. A band whose start handler answers false is
// suppressed and takes no space.
class ReportForm {
public:
    explicit ReportForm(QString name = QString());
    virtual ~ReportForm();
    ReportForm(const ReportForm&) = delete;
    ReportForm& operator=(const ReportForm&) = delete;

    QString name;
    QString reportTitle;
    PageSetup page;
    QFont baseFont{QStringLiteral("Arial"), 10};
    PrintTarget printer;
    bool printIfEmpty = true;
    bool firstPageHeader = true;
    bool lastPageFooter = true;

    // Data
    void setDataSource(ReportDataSource* source); // bound; not owned
    void setUnbound();
    void setNeedData(std::function<bool()> needData); // pass-driven: true while there is another pass
    ReportDataSource* dataSource() const { return source_; }
    DataMode dataMode() const { return mode_; }

    // Bands. Group headers nest in the order they are added (outer first).
    ReportBand* addBand(BandKind kind, const QString& name, double height);
    ReportBand* addChild(ReportBand* parent, const QString& name, double height);
    ReportBand* addGroupHeader(const QString& name, double height, const QString& field = QString());
    ReportBand* addGroupFooter(ReportBand* header, const QString& name, double height);
    ReportBand* band(const QString& name) const;
    ReportElement* element(const QString& name) const;

    // Events
    std::function<void(ReportForm&, bool& printReport)> beforePrint;
    std::function<void(ReportForm&)> onStartPage;
    std::function<void(ReportForm&)> afterPreview;

    // While a run is going: the page being filled (from 1) and the run's moment.
    int pageNumber() const { return pageNumber_; }
    const QDateTime& runTime() const { return runTime_; }

    // Runs the form. An empty bound source without printIfEmpty, or a report
    // start handler answering false, gives no pages. Exceptions of handlers
    // and data sources pass through.
    PreparedReport prepare();

private:
    friend class ReportRun;
    ReportBand* single(BandKind kind) const;

    std::vector<std::unique_ptr<ReportBand>> bands_;
    std::vector<ReportBand*> groups_;
    ReportDataSource* source_ = nullptr;
    DataMode mode_ = DataMode::Unbound;
    std::function<bool()> needData_;
    int pageNumber_ = 0;
    QDateTime runTime_;
};

} // namespace rpt
