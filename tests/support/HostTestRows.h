#pragma once

#include "host/exchange/HostRow.h"
#include "host/exchange/TParse.h"
#include "tests/common/TestSupport.h"

#include <QString>
#include <algorithm>

namespace host_testing {

// The memo fields of the record layouts the field tables read into.
inline QStringList memoFields() { return {"Section9", "ControlBlob", "INVUList"}; }

// A row holding every field of a kind's table (plus `extra`), memos as in the
// record layouts.
inline host::MemoryRow rowForKind(quint8 kind, const QStringList& extra = {}) {
    host::MemoryRow row;
    for (const THostField& f : TParse::FieldTable(kind))
        row.addField(f.name, memoFields().contains(f.name, Qt::CaseInsensitive));
    for (const QString& e : extra)
        row.addField(e);
    return row;
}

// The control number of a deal request as it stands in the library's buffer.
inline QString controlOfRequest(const QByteArray& buffer, quint16 length) {
    host::MemoryRow row = rowForKind(hmkTransaction);
    TParse().Parse(row, QString::fromLatin1(buffer.constData(), std::min<int>(length, buffer.size())), hmkTransaction);
    return row.value("Control");
}

inline QString fixture(const QString& name) {
    return QString::fromLatin1(testing_support::readFile(testing_support::testDataPath("host/" + name)));
}

} // namespace host_testing
