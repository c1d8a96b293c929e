#include "printing/TPrintoutForm.h"

#include "printing/TdmReport.h"

TPrintoutForm::TPrintoutForm(TdmReport& hub, QString name) : rpt::ReportForm(std::move(name)), hub_(hub) {
    bindToQuery();
}

void TPrintoutForm::bindToQuery() { setDataSource(&hub_.QuerySource()); }
