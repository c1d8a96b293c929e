#pragma once

#include <QString>
#include <memory>
#include <vector>

// The data of one node of a report definition's tree. Once the data is put
// into a node it is attached and its setters change nothing, so a tree that
// the key/value builder walks cannot be altered underneath it.
class TTreeListData {
public:
    virtual ~TTreeListData() = default;

    bool Attached() const { return attached_; }
    void Attach() { attached_ = true; }

    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption) {
        if (!attached_)
            caption_ = caption;
    }
    bool Checked() const { return checked_; }
    void SetChecked(bool checked) {
        if (!attached_)
            checked_ = checked;
    }

    // Whether this data answers to `text`: for plain data, the caption equals
    // it ignoring case.
    virtual bool Matches(const QString& text) const;

protected:
    bool attached_ = false;

private:
    QString caption_;
    bool checked_ = true;
};

// A node: its data, its parent and its children in insertion order. The
// node owns its children and (when given as owned) its data.
class TTreeList {
public:
    TTreeList() = default;
    TTreeList(const TTreeList&) = delete;
    TTreeList& operator=(const TTreeList&) = delete;
    ~TTreeList();

    // A new child owning `data` (which becomes attached), appended last.
    TTreeList* AddChild(std::unique_ptr<TTreeListData> data);
    // A new child showing `data` owned elsewhere (attached all the same).
    TTreeList* AddChild(TTreeListData* data);
    // Index of the first child whose data matches `text`, or -1.
    int IndexOf(const QString& text) const;
    int Count() const { return int(children_.size()); }
    TTreeList* Child(int index) const { return children_.at(std::size_t(index)).get(); }
    TTreeList* Parent() const { return parent_; }
    TTreeListData* Data() const { return data_; }
    // Frees every descendant, last child first.
    void Clear();

    // Over the direct children: 2 when every child's data is checked, 0 when
    // none is, 1 otherwise (0 without children).
    int CheckState() const { return checkState_; }

private:
    TTreeList* addNode(TTreeListData* data, std::unique_ptr<TTreeListData> owned);
    void recomputeCheckState();

    TTreeList* parent_ = nullptr;
    TTreeListData* data_ = nullptr;
    std::unique_ptr<TTreeListData> ownedData_;
    std::vector<std::unique_ptr<TTreeList>> children_;
    int checkState_ = 0;
};
