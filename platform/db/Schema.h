#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

// Field types of the table files the system keeps.
enum class FieldType {
    Alpha,    // An: text of at most `size` characters
    Memo,     // Mn: text of any length (`size` = characters kept in the table file itself)
    Integer,  // I: 32-bit integer
    Short,    // S: 16-bit integer
    Logical,  // L: true/false
    Date,     // D: calendar date
    AutoInc,  // +: integer numbered by the table
    Money,    // $: amount
    Number,   // N: floating point
    Time,     // T: time of day
    DateTime, // @: date and time
    Blob,     // B: bytes
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Alpha;
    int size = 0; // width of an Alpha field; stored characters of a Memo
    // A post that leaves the field empty is refused. Every field of a
    // primary key is required whether marked or not (readTableDef marks them).
    bool required = false;
};

struct IndexDef {
    QString name;       // empty for the primary index
    QStringList fields; // in key order
    bool primary = false;
    bool unique = false;
    bool caseInsensitive = false;
    bool descending = false;
};

struct TableDef {
    QString name;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;

    // The field of that name (matched without regard to case), or nullptr.
    const FieldDef* field(const QString& fieldName) const {
        for (const FieldDef& f : fields)
            if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
                return &f;
        return nullptr;
    }
    const IndexDef* primaryIndex() const {
        for (const IndexDef& i : indexes)
            if (i.primary)
                return &i;
        return nullptr;
    }
};

} // namespace db
