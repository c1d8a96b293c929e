/*
 * Answers the grid's requests for display text by running the stored value through the column's
 * describer; columns without one pass straight to the source model.
 */
#include "dealer/accounting/ElementGridProxy.h"

#include <QStringList>

QString ElementGridProxy::describe(const QString& seqNos) const
{
    if (seqNos.isEmpty()) return {};
    QStringList out;
    for (const QString& member : seqNos.split('|')) {
        // An unknown SeqNo gives an empty text and is skipped: "4|9" with only 4 known shows 4's
        // description without a stray comma.
        const QString d = descriptions_.value(member);
        if (!d.isEmpty()) out << d;
    }
    return out.join(QStringLiteral(", "));
}

QVariant ElementGridProxy::data(const QModelIndex& index, int role) const
{
    if ((role == Qt::DisplayRole || role == Qt::TextAlignmentRole) && index.isValid()) {
        const auto it = describers_.find(index.column());
        if (it != describers_.end()) {
            // A description is text, whatever the stored reference's type.
            if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
            return it.value()(QIdentityProxyModel::data(index, Qt::DisplayRole).toString());
        }
    }
    return QIdentityProxyModel::data(index, role);
}
