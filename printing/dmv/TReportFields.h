#pragma once

#include "printing/dmv/TCSVReader.h"
#include "printing/dmv/TRptFieldRecord.h"
#include "printing/dmv/TTreeList.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The groups of a report definition in order of first appearance (names
// compared ignoring case), each with the index of its first row.
class TRptFldGroups {
public:
    struct Group {
        QString Name;
        int FirstIndex = 0;
    };
    int IndexOf(const QString& name) const;
    void Add(const QString& name, int firstIndex) { groups_.push_back({name, firstIndex}); }
    int Count() const { return int(groups_.size()); }
    const Group& Items(int index) const { return groups_.at(std::size_t(index)); }
    void Clear() { groups_.clear(); }

private:
    std::vector<Group> groups_;
};

// The rows of one report definition and the tree the key/value builder
// walks: root -> one node per group -> the group's top-level rows -> their
// sub-rows. A sub-row whose parent is not a top-level row of its group is
// left out of the tree (and so never used).
class TReportFields {
public:
    // The nine column names a definition's header may use.
    static const QStringList& ColumnNames();

    // Reads the rows of a definition. An unknown column name is reported
    // ("Unknown report field name: ...\rLoad aborted.") and leaves no rows.
    void LoadFromCSV(const TCSVReader& reader);
    void BuildTree();

    int Count() const { return int(rows_.size()); }
    TRptFieldRecord* Items(int index) const { return rows_.at(std::size_t(index)).get(); }
    const TRptFldGroups& Groups() const { return groups_; }
    TTreeList& Root() { return root_; }
    const TTreeList& Root() const { return root_; }
    void Clear();

private:
    std::vector<std::unique_ptr<TRptFieldRecord>> rows_;
    TRptFldGroups groups_;
    TTreeList root_;
};
