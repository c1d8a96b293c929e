#pragma once

#include <QHash>
#include <QIdentityProxyModel>
#include <functional>

// Shows the template tables' element references in a grid as the elements'
// descriptions: a column given a describer shows describer(stored text)
// instead of the stored text (the calculated columns of the editors' grids).
class ElementGridProxy : public QIdentityProxyModel {
    Q_OBJECT
public:
    using Describer = std::function<QString(const QString& stored)>;
    explicit ElementGridProxy(QObject* parent = nullptr) : QIdentityProxyModel(parent) {}

    void setDescriber(int column, Describer describer) { describers_[column] = std::move(describer); }
    // The descriptions of the element SeqNos ("|"-lists joined with ", "),
    // read once per refresh instead of once per painted cell.
    void setDescriptions(QHash<QString, QString> bySeqNo) { descriptions_ = std::move(bySeqNo); }
    QString describe(const QString& seqNos) const;
    // A describer that shows element descriptions.
    Describer elementDescriber() const
    {
        return [this](const QString& s) { return describe(s); };
    }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QHash<int, Describer> describers_;
    QHash<QString, QString> descriptions_;
};
