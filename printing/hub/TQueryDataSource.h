#pragma once

#include "printing/engine/ReportDataSource.h"

namespace db {
class DataSet;
}

// A table or query of the table layer as the data of a report form. The
// cursor is the data set's own, so a form moves the shared query itself.
class TQueryDataSource : public rpt::ReportDataSource {
public:
    explicit TQueryDataSource(db::DataSet& dataSet) : ds_(dataSet) {}
    db::DataSet& dataSet() const { return ds_; }

    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    bool isEmpty() const override;
    QString fieldText(const QString& name) const override;

private:
    db::DataSet& ds_;
};
