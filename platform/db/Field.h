#pragma once

#include "platform/db/Schema.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace db {

class DataSet;

// One field of the current record of a dataset (a table or a query). Field
// objects belong to their dataset and live while it is open; get them with
// DataSet::fieldByName / findField / fields / operator[].
//
// Value semantics kept from the old table files:
// - blank text is NULL: assigning "" (or only a null QString) stores NULL, and
//   reading NULL as text gives "";
// - assigning text to an Alpha field cuts it to the field width (a dataset in
//   strict mode refuses instead with ErrorCode::TooLong);
// - asString of NULL is ""; asInteger/asFloat/asCents of NULL are 0; asBoolean
//   of NULL is false; asDate of NULL is an invalid QDate;
// - asString: Integer/Short/AutoInc as decimal digits, Logical "True"/"False",
//   Date "MM/dd/yyyy", Time "HH:mm:ss", DateTime "MM/dd/yyyy HH:mm:ss",
//   Money and Number as the shortest decimal ("12.5"), Blob as Latin-1 bytes;
// - setAsString parses the same forms (dates also "M/d/yyyy" and "yyyy-MM-dd";
//   logical "T..."/"F..."/"Y..."/"N..." and "1"/"0"); "" clears; text that does
//   not convert throws ErrorCode::Conversion ("'x' is not a valid integer value
//   for field 'Name'").
// - Money is stored as an amount in dollars (floating); asCents/setCents work in
//   whole cents, rounded.
// Writing a field puts a browsing dataset into edit state first (as the old
// data-aware controls did through the data source); writing an inactive
// dataset's field throws ErrorCode::Closed.
class Field {
public:
    const QString& name() const { return def_.name; }
    FieldType type() const { return def_.type; }
    int size() const { return def_.size; }
    const FieldDef& def() const { return def_; }
    int index() const { return index_; } // position in the dataset, from 0
    DataSet& dataSet() const { return *ds_; }

    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    qint64 asCents() const;
    bool asBoolean() const;
    QDate asDate() const;
    QByteArray asBytes() const;
    // The value in its natural Qt type (QString, int/qlonglong, double, bool,
    // QDate, QTime, QDateTime, QByteArray), or a null QVariant for NULL.
    QVariant value() const;
    // The text a grid shows (asString; Logical through the dataset model's Yes/No).
    QString displayText() const { return asString(); }

    void clear(); // stores NULL
    void setAsString(const QString& v);
    void setAsInteger(qint64 v);
    void setAsFloat(double v);
    void setCents(qint64 cents);
    void setAsBoolean(bool v);
    void setAsDate(const QDate& v);   // an invalid date stores NULL
    void setAsTime(const QTime& v);
    void setAsDateTime(const QDateTime& v);
    // Converts from any of the types value() gives (and from text); a null or
    // invalid QVariant stores NULL.
    void setValue(const QVariant& v);

    // Display attributes (kept by the dataset per field name, so they survive
    // close and reopen): heading, width in characters, visible, read-only.
    QString displayLabel() const;
    void setDisplayLabel(const QString& label);
    int displayWidth() const; // defaults to the field size for Alpha, 10 for numbers and dates
    bool visible() const;
    bool readOnly() const; // writing a read-only field throws ErrorCode::State

    Field(DataSet* ds, int index, FieldDef def) : ds_(ds), index_(index), def_(std::move(def)) {}
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

private:
    friend class DataSet;
    DataSet* ds_;
    int index_;
    FieldDef def_;
    bool readOnly_ = false; // copy of the dataset's attribute, read on every write
};

} // namespace db
