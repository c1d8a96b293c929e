/*
 * Takes an exception that escaped a slot to one process-wide handler, or to an error box while
 * that handler is empty.
 */
#include "core/forms/controls/SlotGuard.h"

#include "core/config/ErrorText.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"

namespace {
SlotGuard::Handler& installedGuard() {
    // Built on first use, so a handler can be installed even during static initialisation.
    static SlotGuard::Handler handler;
    return handler;
}
} // namespace

void SlotGuard::setHandler(Handler handler) {
    installedGuard() = std::move(handler);
}

void SlotGuard::defaultReport(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const db::Abort&) {
        return;
    } catch (...) {
    }
    plat::ui().showMessage(ErrorText(error), plat::MsgIcon::Error);
}

void SlotGuard::report(std::exception_ptr error) noexcept {
    try {
        if (installedGuard())
            installedGuard()(error);
        else
            defaultReport(error);
    } catch (...) {
    }
}
