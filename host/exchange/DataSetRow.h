#pragma once

#include "host/exchange/HostRow.h"

namespace db {
class DataSet;
}

namespace host {

// The current record of a table or query as a host-message row. Reading gives
// the field's text ("" for NULL); writing stores text as the field's value
// (an Alpha field cuts it to its width). A missing field raises the dataset's
// "Field 'X' not found." error.
class DataSetRow : public HostRow {
public:
    explicit DataSetRow(db::DataSet& dataSet) : ds_(dataSet) {}

    bool hasField(const QString& name) const override;
    QString fieldText(const QString& name) const override;
    void setFieldText(const QString& name, const QString& text) override;
    bool isMemoField(const QString& name) const override;
    QStringList fieldNames() const override;

    db::DataSet& dataSet() const { return ds_; }

private:
    db::DataSet& ds_;
};

} // namespace host
