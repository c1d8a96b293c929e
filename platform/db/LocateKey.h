#pragma once

#include <QStringList>
#include <QVariant>

namespace db {

class DataSet;

// The fields and values a locate or look-up names: fields as "Name;Other"
// and one value, or a list of values, one per field. Resolved against a
// data set, the fields are spelt as the data set spells them and each value
// is in its field's stored form.
struct LocateKey {
    QStringList fields;
    QVariantList values;

    // The names of a ";"-separated field list, blanks left out.
    static QStringList fieldList(const QString& fields);
    // The key as given, not yet resolved.
    static LocateKey given(const QString& fields, const QVariant& values);

    // Resolves the fields against `ds` (throws for an unknown one). With
    // `textAsTyped`, a text field's value stays as given (a search without
    // case or by prefix compares it as text), an empty one standing for
    // blank.
    void resolve(const DataSet& ds, bool textAsTyped);
};

} // namespace db
