#pragma once

#include "printing/hub/TPrintoutForm.h"
#include "printing/engine/ReportDataSource.h"

#include <QString>
#include <QStringList>
#include <memory>

// The common layout of the dealer inventory print-outs: letter, portrait;
// a page header with the title, "Run Date:", "Run Time:" and "Page "; one
// column header line; one detail line per row of the form's own rows (a
// MemoryDataSource with the column names). A column of width 0 is not shown.
class TDealerInvPrintout : public TPrintoutForm {
public:
    struct Column {
        QString field;   // the row column
        QString caption; // the column title
        double x;
        double width;
        Qt::Alignment align = Qt::AlignLeft;
    };
    TDealerInvPrintout(TdmReport& hub, const QString& name, const QString& title, const QList<Column>& columns,
                       bool fixedPitch = false);

    rpt::MemoryDataSource& Rows() { return rows_; }
    // Drops the rows of the last run.
    void ClearRows();

protected:
    // The active company's name followed by `suffix`: the reports' titles.
    static QString CompanyTitle(const QString& suffix);

    QList<Column> columns_;
    rpt::MemoryDataSource rows_;
    rpt::ReportBand* columnHeader_ = nullptr;
    rpt::ReportBand* detail_ = nullptr;
};
