#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace rpt {

// The data a report form is bound to: a cursor over rows of text columns with
// the navigation of the program's data sets. After next() on the last row the
// cursor stays on that row with eof() set; on an empty source eof() is set
// after first().
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual bool eof() const = 0;
    virtual bool isEmpty() const = 0;
    // The current row's column as stored; empty for a null value. An unknown
    // column raises ReportError.
    virtual QString fieldText(const QString& name) const = 0;
};

// Rows held in memory (fixtures, small lists built by a form).
class MemoryDataSource : public ReportDataSource {
public:
    explicit MemoryDataSource(QStringList columns = {});

    void setColumns(const QStringList& columns);
    void addRow(const QStringList& values);
    int rowCount() const { return static_cast<int>(rows_.size()); }
    int currentRow() const { return row_; }
    // Called after every move, like a data set's after-scroll event.
    std::function<void()> afterScroll;

    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override { return eof_; }
    bool isEmpty() const override { return rows_.isEmpty(); }
    QString fieldText(const QString& name) const override;

private:
    void moved();

    QStringList columns_;
    QHash<QString, int> index_; // lower-cased column names
    QVector<QStringList> rows_;
    int row_ = 0;
    bool eof_ = true;
};

} // namespace rpt
