/*
 * Keeps one bit per window kind in open_; a call that finds its bit already as asked changes
 * nothing.
 */
#include "shell/mainwindow/TChildFormRegistry.h"

bool TChildFormRegistry::ChildFormOpening(ChildKind kind) {
    if (IsOpen(kind))
        return false;
    open_ = static_cast<std::uint8_t>(open_ | (1u << int(kind)));
    return true;
}

bool TChildFormRegistry::ChildFormClosed(ChildKind kind) {
    if (!IsOpen(kind))
        return false;
    open_ = static_cast<std::uint8_t>(open_ & ~(1u << int(kind)));
    return true;
}
