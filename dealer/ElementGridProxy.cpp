/*
 * Swaps the display text of columns that have a registered describer for that describer's result;
 * describe() turns "a|b" into their descriptions, comma-separated, dropping members without one,
 * and all other data passes through unchanged.
 */
#include "dealer/ElementGridProxy.h"

#include <QStringList>

QString ElementGridProxy::describe(const QString& seqNos) const
{
    if (seqNos.isEmpty()) return {};
    QStringList out;
    for (const QString& member : seqNos.split('|')) {
        const QString d = descriptions_.value(member);
        if (!d.isEmpty()) out << d;
    }
    return out.join(QStringLiteral(", "));
}

QVariant ElementGridProxy::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole && index.isValid()) {
        const auto it = describers_.find(index.column());
        if (it != describers_.end())
            return it.value()(QIdentityProxyModel::data(index, Qt::DisplayRole).toString());
    }
    return QIdentityProxyModel::data(index, role);
}
