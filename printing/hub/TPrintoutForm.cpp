/*
 * Ties a print-out form to the hub's shared query from its construction on.
 */
#include "printing/hub/TPrintoutForm.h"

#include "printing/hub/TdmReport.h"

TPrintoutForm::TPrintoutForm(TdmReport& hub, QString name) : rpt::ReportForm(std::move(name)), hub_(hub) {
    bindToQuery();
}

void TPrintoutForm::bindToQuery() { setDataSource(&hub_.QuerySource()); }
