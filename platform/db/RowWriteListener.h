#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace db {

// A row this process updated through a Table: its database file, its table,
// its id and the fields written (lower-case names) with the values written.
struct RowWrite {
    QString file;
    QString table;
    qint64 rowId = -1;
    QHash<QString, QVariant> values;
};

// Told of every row this process updates through a Table, once the update
// is in the file or in the open transaction. Stations share the data root:
// a window that checks its writes against the values it showed takes this
// process's own writes (the host's reply, another window of this station) as
// known, so that only another station's count as a change. Writes made by
// SQL statements are not told. Used from the layer's one thread.
class RowWriteListener {
public:
    virtual ~RowWriteListener() = default;
    virtual void rowWritten(const RowWrite& write) = 0;
};
void addRowWriteListener(RowWriteListener* listener);
void removeRowWriteListener(RowWriteListener* listener);

// Tells every listener still registered, in the order they came; a listener
// may go (or come) while it is told.
void tellRowWriteListeners(const RowWrite& write);
bool anyRowWriteListener();

} // namespace db
