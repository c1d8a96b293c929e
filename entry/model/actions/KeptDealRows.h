#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace db {
class Table;
}

// A deal's Regt and Regt2 rows as stored at one moment, to put the deal back
// to them field by field after a host run that was to leave it as it was (a
// fee estimate) or that did not take what was sent (a temporary tag's
// correction the host refused). The host's message lines are never put
// back: they are its answer, which the deal shows. Both rows are read and
// written by the deal's key through a cursor of their own (RunDealCursor),
// never the windows' deal cursor.
class KeptDealRows {
public:
    // A stored row: every field's value, in table order.
    using Row = QList<std::pair<QString, QVariant>>;

    // The deal `control` as the registration tables hold it; empty rows
    // when it is not there.
    static KeptDealRows Of(const QString& control);

    // Every field that differs from the kept value gets it back, both rows
    // in one transaction; nothing when the deal is gone meanwhile.
    void putBack() const;

    // The fields of the host's answer, which a deal keeps: its message lines.
    static bool HostAnswerField(const QString& field);

    QString control;
    Row regt;
    Row regt2; // empty when the deal has no Regt2 row

private:
    static void putBackRow(db::Table& table, const Row& row);
};
