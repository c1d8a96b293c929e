#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QString>
#include <functional>

// A state form printed into the boxes of pre-printed stock or over the form's
// picture: a page without margins, measured in inches, nothing printed for an
// empty selection, and values read from the deal row of the hub's query.
class TStockFormPrintout : public TPrintoutForm {
protected:
    using TPrintoutForm::TPrintoutForm;

    // Sets the page up for the form's paper.
    void setUpStockPage(rpt::PaperKind paper);
    // The current row's column `name` as text; empty without a row.
    QString field(const char* name) const;
    // Value sources for the box map: the column as stored, and a stored date
    // as the forms print it.
    std::function<QString()> column(const char* name) const;
    std::function<QString()> dateOf(const char* name) const;
};
