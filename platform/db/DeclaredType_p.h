#pragma once

#include <QString>

namespace db {

// A column's declared SQL type split into its name and size: "VARCHAR(40)"
// is VARCHAR of 40, "NUMERIC(10, 2)" NUMERIC of 10, "INTEGER" INTEGER of
// none. A declaration of another shape is its name whole (upper-cased, as
// every name is). Read by hand rather than by a regular expression: every
// table and query opened reads each of its columns' types.
struct DeclaredType {
    QString name;
    int size = 0;

    static DeclaredType of(const QString& sqlType);
};

} // namespace db
