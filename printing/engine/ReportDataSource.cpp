#include "printing/engine/ReportDataSource.h"

#include "printing/printers/ReportError.h"

namespace rpt {

MemoryDataSource::MemoryDataSource(QStringList columns) { setColumns(columns); }

void MemoryDataSource::setColumns(const QStringList& columns) {
    columns_ = columns;
    index_.clear();
    for (int i = 0; i < columns_.size(); ++i)
        index_.insert(columns_[i].toLower(), i);
}

void MemoryDataSource::addRow(const QStringList& values) { rows_.push_back(values); }

void MemoryDataSource::first() {
    row_ = 0;
    eof_ = rows_.isEmpty();
    moved();
}

void MemoryDataSource::next() {
    if (row_ + 1 < rows_.size()) {
        ++row_;
        moved();
    } else {
        eof_ = true;
    }
}

void MemoryDataSource::prior() {
    if (rows_.isEmpty())
        return;
    eof_ = false;
    if (row_ > 0)
        --row_;
    moved();
}

QString MemoryDataSource::fieldText(const QString& name) const {
    const auto it = index_.constFind(name.toLower());
    if (it == index_.cend())
        throw ReportError(QStringLiteral("Field '%1' not found").arg(name));
    if (rows_.isEmpty())
        return QString();
    const QStringList& row = rows_[row_];
    return *it < row.size() ? row[*it] : QString();
}

void MemoryDataSource::moved() {
    if (afterScroll && !rows_.isEmpty())
        afterScroll();
}

} // namespace rpt
