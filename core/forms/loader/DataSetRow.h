#pragma once

#include "core/forms/loader/LoaderRow.h"

namespace db {
class DataSet;
}

// The current row of a table or query as a loader row: fields are read and
// written as text (blank text is NULL), edit() and post() are the dataset's.
class DataSetRow : public LoaderRow {
public:
    explicit DataSetRow(db::DataSet& dataSet) : ds_(dataSet) {}

    QString fieldText(const QString& fieldName) const override;
    void setFieldText(const QString& fieldName, const QString& text) override;
    bool isEditing() const override;
    void edit() override;
    void post() override;

protected:
    db::DataSet& ds_;
};
