#pragma once

#include <QString>

// The destination of a deal import: one table with a current row, reached by
// field name. The import component and the plug-ins' record rules work on this
// interface; DbImportTable puts it over the company's staging table.
//
// Field names are matched without regard to case. Reading or setting a field
// the table lacks raises db::Error; so does a value the field does not take.
class ImportTable {
public:
    virtual ~ImportTable();

    // The component name of the table (empty for the plug-ins' table).
    virtual QString name() const = 0;
    virtual bool isOpen() const = 0;
    // Opens the table; raises an error when it cannot be opened.
    virtual void open() = 0;
    virtual void close() = 0;

    // Starts a new row at the end of the table (insert state).
    virtual void append() = 0;
    // Writes the new row; raises db::Error when it is refused.
    virtual void post() = 0;
    // Discards the new row.
    virtual void cancel() = 0;

    virtual QString fieldText(const QString& field) const = 0;
    // Blank text stores no value.
    virtual void setFieldText(const QString& field, const QString& value) = 0;
    // True when the field of the current row holds no value.
    virtual bool fieldIsNull(const QString& field) const { return fieldText(field).isEmpty(); }
    virtual bool hasField(const QString& field) const = 0;

    // A run of many appends: one transaction around it where the table has
    // one. Rows posted before an error stay when the run ends.
    virtual void beginBulk() {}
    virtual void endBulk() {}
};
