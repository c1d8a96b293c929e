#pragma once

#include "printing/dmv/TConfigSet.h"

#include <QGroupBox>
#include <functional>

class QCheckBox;
class TfraList;

// The choice list under its headings, with "Select:" and "Direct:" boxes that
// show whether all, none or some rows are ticked and tick or clear them all.
// Shows any configuration; the print dialog reuses it.
class TfraReports : public QGroupBox {
public:
    TfraReports(const TReportList& forms, const TPrinterSet* printers, QWidget* parent = nullptr);

    void SetConfig(TConfig* config);
    void SetOnConfigChange(std::function<void(int kind, const TChoiceItem& choice)> handler);

    QCheckBox* chkSelectAll;
    QCheckBox* chkDirectAll;
    TfraList* fraList1;

private:
    void updateCheckAll();

    bool updating_ = false;
};
