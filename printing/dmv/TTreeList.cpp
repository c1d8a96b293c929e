#include "printing/dmv/TTreeList.h"

bool TTreeListData::Matches(const QString& text) const {
    return caption_.compare(text, Qt::CaseInsensitive) == 0;
}

TTreeList::~TTreeList() { Clear(); }

TTreeList* TTreeList::AddChild(std::unique_ptr<TTreeListData> data) {
    TTreeListData* raw = data.get();
    return addNode(raw, std::move(data));
}

TTreeList* TTreeList::AddChild(TTreeListData* data) { return addNode(data, nullptr); }

TTreeList* TTreeList::addNode(TTreeListData* data, std::unique_ptr<TTreeListData> owned) {
    auto node = std::make_unique<TTreeList>();
    node->parent_ = this;
    node->data_ = data;
    node->ownedData_ = std::move(owned);
    if (data)
        data->Attach();
    children_.push_back(std::move(node));
    recomputeCheckState();
    return children_.back().get();
}

int TTreeList::IndexOf(const QString& text) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->data_ && children_[i]->data_->Matches(text))
            return int(i);
    return -1;
}

void TTreeList::Clear() {
    while (!children_.empty())
        children_.pop_back();
    checkState_ = 0;
}

void TTreeList::recomputeCheckState() {
    int checked = 0;
    for (const auto& child : children_)
        if (child->data_ && child->data_->Checked())
            ++checked;
    checkState_ = checked == 0 ? 0 : (checked == int(children_.size()) ? 2 : 1);
}
