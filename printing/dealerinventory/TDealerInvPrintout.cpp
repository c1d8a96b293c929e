/*
 * Builds the page layout that the dealer inventory print-outs share from a list of columns. The
 * constructor sets up the page, gives the row set its column names, and lays one heading and one
 * data field per shown column into the bands. A report is then run by clearing the rows, filling
 * them and preparing the form, so the layout is made once and the rows change with each run.
 */
#include "printing/dealerinventory/TDealerInvPrintout.h"

#include "core/data/TCompany.h"

using namespace rpt;

namespace {
constexpr double kLine = 14;
// 540 is 7.5 inches at 72 to the inch, the width that 8.5-inch letter paper leaves between two
// half-inch margins.
constexpr double kWidth = 540;
} // namespace

// Without an active company the title is the suffix alone. The constructor stores the finished
// text, so a form keeps the name that was active when it was built.
QString TDealerInvPrintout::CompanyTitle(const QString& suffix) {
    return (ActiveCompany ? ActiveCompany->Name1 : QString()) + suffix;
}

TDealerInvPrintout::TDealerInvPrintout(TdmReport& hub, const QString& name, const QString& title,
                                       const QList<Column>& columns, bool fixedPitch)
    : TPrintoutForm(hub, name), columns_(columns) {
    page.paper = PaperKind::Letter;
    page.units = PageUnits::Inches;
    page.orientation = PageOrientation::Portrait;
    page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = inch(0.5);
    baseFont = QFont(QStringLiteral("Arial"), 9);
    printIfEmpty = false;
    reportTitle = title;
    QStringList names;
    for (const Column& c : columns_) names << c.field;
    rows_.setColumns(names);
    // The form is given the address of its own member, so rows_ must stay the same object for the
    // form's whole life.
    setDataSource(&rows_);

    auto* h = addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand1"), 3 * kLine);
    auto* t = h->addLabel(QStringLiteral("lblTitle"), QRectF(0, 0, kWidth, kLine + 4), title);
    t->autoSize = false;
    t->alignment = Qt::AlignHCenter | Qt::AlignTop;
    t->font.setBold(true);
    t->font.setPointSize(12);
    h->addSysData(QStringLiteral("qrsDate"), QRectF(0, 1.5 * kLine, 160, kLine), SysDataKind::Date,
                  QStringLiteral("Run Date: "));
    h->addSysData(QStringLiteral("qrsTime"), QRectF(180, 1.5 * kLine, 160, kLine), SysDataKind::Time,
                  QStringLiteral("Run Time: "));
    auto* p = h->addSysData(QStringLiteral("qrsPage"), QRectF(kWidth - 100, 1.5 * kLine, 100, kLine),
                            SysDataKind::PageNumber, QStringLiteral("Page "));
    p->autoSize = false;
    p->alignment = Qt::AlignRight | Qt::AlignTop;

    auto* c = addBand(BandKind::ColumnHeader, QStringLiteral("ColumnHeaderBand1"), 1.5 * kLine);
    auto* d = addBand(BandKind::Detail, QStringLiteral("DetailBand1"), kLine);
    columnHeader_ = c;
    detail_ = d;
    for (const Column& col : columns_) {
        // A hidden column still has its place in rows_, so code can fill it and read it although
        // nothing is drawn for it.
        if (col.width <= 0) continue;
        auto* head = c->addLabel(QStringLiteral("lbl") + col.field, QRectF(col.x, 0, col.width, kLine), col.caption);
        head->autoSize = false;
        head->alignment = col.align | Qt::AlignTop;
        head->font.setBold(true);
        auto* e = d->addDBText(QStringLiteral("qrd") + col.field, QRectF(col.x, 0, col.width, kLine), col.field);
        e->autoSize = false;
        e->alignment = col.align | Qt::AlignTop;
        if (fixedPitch) {
            e->font = QFont(QStringLiteral("Courier New"), 8);
            e->font.setStyleHint(QFont::Monospace);
            // Copying the field's font drops the bold set above, so it is set again.
            head->font = e->font;
            head->font.setBold(true);
        }
    }
    c->addShape(QStringLiteral("shpColumns"), QRectF(0, 1.2 * kLine, kWidth, 1), ShapeKind::HorLine);
}

void TDealerInvPrintout::ClearRows() {
    QStringList names;
    for (const Column& c : columns_) names << c.field;
    // Assigning in place empties the rows but keeps the address held as data source; the column
    // names have to be supplied again.
    rows_ = MemoryDataSource(names);
}
