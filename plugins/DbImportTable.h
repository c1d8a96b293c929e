#pragma once

#include "plugins/ImportTable.h"

#include <memory>

namespace db {
class Table;
class Transaction;
} // namespace db

// The import destination on a table of the table layer, named by its full path
// (".../Company 1/RegtImport.DB": the table RegtImport of that folder's
// database). Opening fails, without creating anything, when the folder holds no
// database or the database no such table.
class DbImportTable : public ImportTable {
public:
    explicit DbImportTable(const QString& tablePath);
    ~DbImportTable() override;

    QString name() const override { return {}; }
    bool isOpen() const override;
    void open() override;
    void close() override;
    void append() override;
    void post() override;
    void cancel() override;
    QString fieldText(const QString& field) const override;
    void setFieldText(const QString& field, const QString& value) override;
    bool fieldIsNull(const QString& field) const override;
    bool hasField(const QString& field) const override;
    void beginBulk() override;
    void endBulk() override;

    db::Table& table() { return *table_; }

private:
    QString path_;
    std::unique_ptr<db::Table> table_;
    std::unique_ptr<db::Transaction> bulk_;
};
