/*
 * Stands in for a database table so that plug-in rules can be tested in memory. A record is built
 * up in one buffer: append empties it, setFieldText fills it and post copies it to the public list
 * of rows. Field names match in any case but are stored in lower case, and an unknown name throws.
 * No call checks that the table is open or that append came first.
 */
#pragma once

#include "platform/db/Error.h"
#include "plugins/ImportTable.h"

#include <QHash>
#include <QList>
#include <QStringList>

// An import destination in memory: fixed columns, rows as name -> text, an
// optional unique column (a post with a repeated value is a key violation).
class MemoryImportTable : public ImportTable {
public:
    explicit MemoryImportTable(QStringList columns, QString uniqueColumn = {})
        : columns_(std::move(columns)), unique_(std::move(uniqueColumn)) {}

    QString tableName = QStringLiteral("Staging");
    // Set by a test to make open() throw, before the open flag or the counter changes.
    bool failOpen = false;
    int opens = 0, closes = 0, bulkRuns = 0;
    QList<QHash<QString, QString>> rows;

    QString name() const override { return tableName; }
    bool isOpen() const override { return open_; }
    void open() override {
        if (failOpen)
            throw db::Error(QStringLiteral("Table not found."), db::ErrorCode::NotFound);
        open_ = true;
        ++opens;
    }
    void close() override {
        open_ = false;
        ++closes;
    }
    void append() override {
        current_.clear();
        inserting_ = true;
    }
    void post() override {
        // Empty keys never clash, so several records may lack one. On a violation the record stays
        // in the buffer and inserting() stays true until cancel or append.
        if (!unique_.isEmpty()) {
            const QString key = current_.value(unique_.toLower());
            for (const auto& row : rows)
                if (!key.isEmpty() && row.value(unique_.toLower()) == key)
                    throw db::Error(QStringLiteral("Key violation."), db::ErrorCode::KeyViolation);
        }
        // The buffer is copied, not emptied, so fieldText still returns the posted values until
        // the next append or cancel.
        rows.append(current_);
        inserting_ = false;
    }
    void cancel() override {
        current_.clear();
        inserting_ = false;
    }
    QString fieldText(const QString& field) const override { return current_.value(column(field)); }
    void setFieldText(const QString& field, const QString& value) override {
        const QString c = column(field);
        // An empty value is stored as no entry at all, so contains() on a posted row tells filled
        // fields from empty ones.
        if (value.isEmpty())
            current_.remove(c);
        else
            current_[c] = value;
    }
    bool hasField(const QString& field) const override {
        for (const QString& c : columns_)
            if (c.compare(field, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    void beginBulk() override { ++bulkRuns; }

    bool inserting() const { return inserting_; }
    // A value of a posted row (column names in any case).
    QString at(int row, const QString& field) const { return rows.at(row).value(field.toLower()); }

private:
    QString column(const QString& field) const {
        if (!hasField(field))
            throw db::Error(QStringLiteral("Field '%1' not found.").arg(field), db::ErrorCode::NotFound);
        return field.toLower();
    }
    QStringList columns_;
    QString unique_;
    bool open_ = false;
    bool inserting_ = false;
    QHash<QString, QString> current_;
};
