#include "core/CommandTargets.h"

#include <QHash>

namespace {
QHash<QString, CommandTarget>& targets() {
    static QHash<QString, CommandTarget> registered;
    return registered;
}
} // namespace

void RegisterCommandTarget(const QString& name, CommandTarget target) {
    if (!target.run && !target.runWithList && !target.pickList && !target.visible)
        targets().remove(name);
    else
        targets().insert(name, std::move(target));
}

const CommandTarget* CommandTargetOf(const QString& name) {
    const auto it = targets().constFind(name);
    return it == targets().constEnd() ? nullptr : &*it;
}
