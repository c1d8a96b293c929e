#include "printing/stockforms/TStockFormPrintout.h"

#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;

void TStockFormPrintout::setUpStockPage(PaperKind paper) {
    page.paper = paper;
    page.units = PageUnits::Inches;
    page.leftMargin = page.topMargin = page.rightMargin = page.bottomMargin = 0;
    printIfEmpty = false;
}

QString TStockFormPrintout::field(const char* name) const {
    db::Query& q = hub().Query;
    if (!q.active() || q.isEmpty())
        return QString();
    return q.fieldByName(QString::fromLatin1(name)).asString();
}

std::function<QString()> TStockFormPrintout::column(const char* name) const {
    return [this, name] { return field(name); };
}

std::function<QString()> TStockFormPrintout::dateOf(const char* name) const {
    return [this, name] { return ReportValueRules::DateText(field(name)); };
}
