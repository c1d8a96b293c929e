#pragma once

#include <QString>

// The row a loader moves values between: the current record of a dataset,
// read and written as the fields' edit texts.
class LoaderRow {
public:
    virtual ~LoaderRow() = default;
    // The field's edit text; throws (the dataset's field-not-found error)
    // when the row has no such field.
    virtual QString fieldText(const QString& fieldName) const = 0;
    virtual void setFieldText(const QString& fieldName, const QString& text) = 0;
    // True while the row is being edited or inserted.
    virtual bool isEditing() const = 0;
    // Puts the current row in edit state.
    virtual void edit() = 0;
    virtual void post() = 0;
};
