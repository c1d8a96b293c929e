/*
 * Turns an exception caught elsewhere into a message for the clerk, through the handler set by
 * setHandler or else through defaultReport.
 */
#include "core/forms/SlotGuard.h"

#include "core/config/EConvertError.h"
#include "platform/IoError.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"

namespace {
// Built on first use, so a handler can be set even while other static objects are still being
// constructed.
SlotGuard::Handler& installed() {
    static SlotGuard::Handler handler;
    return handler;
}
} // namespace

void SlotGuard::setHandler(Handler handler) {
    installed() = std::move(handler);
}

// Rethrows to recover the type; the first matching catch wins, so std::exception comes after the
// specific types. db::Abort ends silently. `error` must not be null.
void SlotGuard::defaultReport(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const db::Abort&) {
    } catch (const db::Error& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
    } catch (const plat::IoError& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
    } catch (const EConvertError& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
    } catch (...) {
        plat::ui().showMessage(QStringLiteral("Unknown error"), plat::MsgIcon::Error);
    }
}

// An exception leaving a noexcept function would end the program, so one thrown by the handler or
// the message box is dropped here.
void SlotGuard::report(std::exception_ptr error) noexcept {
    try {
        if (installed())
            installed()(error);
        else
            defaultReport(error);
    } catch (...) {
    }
}
