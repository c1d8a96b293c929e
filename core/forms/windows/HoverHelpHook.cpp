/*
 * Keeps one handler for the whole process in a function-local static, built on first use, and
 * calls it through SlotGuard.
 */
#include "core/forms/windows/HoverHelpHook.h"

#include "core/forms/controls/SlotGuard.h"

namespace {
HoverHelpHook::Handler& installed() {
    static HoverHelpHook::Handler handler;
    return handler;
}
} // namespace

void HoverHelpHook::setHandler(Handler handler) {
    installed() = std::move(handler);
}

void HoverHelpHook::showHelp(QWidget* form, QWidget* control, bool show) {
    if (installed())
        SlotGuard::run([&] { installed()(form, control, show); });
}
