#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace host {

// One row whose fields the host-message codec reads and writes by name. Names
// are matched without regard to case. The codec knows nothing else of the row:
// a table cursor, an in-memory record or a test double all work through this.
class HostRow {
public:
    virtual ~HostRow() = default;

    virtual bool hasField(const QString& name) const = 0;
    // The field's text ("" for a blank field). Throws db::Error when the row
    // has no such field.
    virtual QString fieldText(const QString& name) const = 0;
    // Stores text into the field. Throws db::Error when the row has no such
    // field.
    virtual void setFieldText(const QString& name, const QString& text) = 0;
    // True when the field exists and is a memo (text of any length).
    virtual bool isMemoField(const QString& name) const = 0;
    // The row's field names in their order.
    virtual QStringList fieldNames() const = 0;
};

// The error a row raises for a name it does not have.
[[noreturn]] void throwFieldNotFound(const QString& name);

// A row held in memory: a fixed list of fields, some of them memos. Used by
// the host stand-in to read requests and by tests.
class MemoryRow : public HostRow {
public:
    MemoryRow() = default;
    MemoryRow(const QStringList& fields, const QStringList& memoFields = {});

    // Adds a field (blank) unless it exists.
    void addField(const QString& name, bool memo = false);

    bool hasField(const QString& name) const override;
    QString fieldText(const QString& name) const override;
    void setFieldText(const QString& name, const QString& text) override;
    bool isMemoField(const QString& name) const override;
    QStringList fieldNames() const override { return names_; }

    // Field values by name, for tests (case-insensitive).
    QString value(const QString& name) const { return values_.value(name.toUpper()); }

private:
    QStringList names_;
    QHash<QString, QString> values_; // key: upper-cased name
    QSet<QString> memos_;            // upper-cased names
};

} // namespace host
