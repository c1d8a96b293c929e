/*
 * Keeps an in-memory row in three containers: the names in order and as given, the values, and the
 * set of memo names, the last two keyed by upper-cased name. Lookups upper-case the name the same
 * way, which makes them blind to case.
 */
#include "host/exchange/HostRow.h"

#include "platform/db/Error.h"

namespace host {

void throwFieldNotFound(const QString& name) {
    throw db::Error(QStringLiteral("Field '%1' not found.").arg(name), db::ErrorCode::NotFound);
}

MemoryRow::MemoryRow(const QStringList& fields, const QStringList& memoFields) {
    for (const QString& f : fields)
        addField(f, memoFields.contains(f, Qt::CaseInsensitive));
    // A memo name already in `fields` only gains its mark; one missing there becomes a further
    // field at the end.
    for (const QString& m : memoFields)
        addField(m, true);
}

void MemoryRow::addField(const QString& name, bool memo) {
    const QString key = name.toUpper();
    // A repeated name keeps its first spelling, position and value.
    if (!values_.contains(key)) {
        names_.append(name);
        values_.insert(key, QString());
    }
    if (memo)
        memos_.insert(key);
}

bool MemoryRow::hasField(const QString& name) const { return values_.contains(name.toUpper()); }

QString MemoryRow::fieldText(const QString& name) const {
    auto it = values_.constFind(name.toUpper());
    if (it == values_.constEnd())
        throwFieldNotFound(name);
    return *it;
}

void MemoryRow::setFieldText(const QString& name, const QString& text) {
    auto it = values_.find(name.toUpper());
    if (it == values_.end())
        throwFieldNotFound(name);
    *it = text;
}

bool MemoryRow::isMemoField(const QString& name) const { return memos_.contains(name.toUpper()); }

} // namespace host
