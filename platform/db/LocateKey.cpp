/*
 * Turns a caller's field names and values into a search key in two steps: given splits and pairs
 * them without a data set, then resolve rewrites both lists in place, index by index.
 */
#include "platform/db/LocateKey.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace db {

QVariant fieldNatural(const FieldDef& def, const QVariant& v);

QStringList LocateKey::fieldList(const QString& fields)
{
    QStringList out;
    for (const QString& f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = f.trimmed();
        // Skipping empty parts leaves "A; ;B" with a part of one space, dropped here.
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

LocateKey LocateKey::given(const QString& fields, const QVariant& values)
{
    LocateKey key;
    key.fields = fieldList(fields);
    const int count = int(key.fields.size());
    // With one field, a one-item list is unwrapped, while a longer or empty one stays whole as
    // that field's single value.
    if (values.typeId() == QMetaType::QVariantList && (count != 1 || values.toList().size() == 1)) {
        key.values = values.toList();
    } else if (values.typeId() == QMetaType::QStringList && count > 1) {
        for (const QString& s : values.toStringList())
            key.values << s;
    } else {
        key.values = QVariantList{values};
    }
    return key;
}

void LocateKey::resolve(const DataSet& ds, bool textAsTyped)
{
    for (int i = 0; i < fields.size(); ++i) {
        const Field& f = ds.fieldByName(fields[i]);
        fields[i] = f.name();
        const bool text = f.type() == FieldType::Alpha || f.type() == FieldType::Memo;
        // Typed text skips the conversion; only an empty, non-null string changes, to a null
        // value.
        if (!(text && textAsTyped))
            values[i] = fieldNatural(f.def(), values[i]);
        else if (values[i].isValid() && !values[i].isNull() && values[i].toString().isEmpty())
            values[i] = QVariant();
    }
}

} // namespace db
