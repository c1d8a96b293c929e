#include "app/PlovanApplication.h"

#include "platform/IoError.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"

PlovanApplication::PlovanApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool PlovanApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::Abort&) {
    } catch (const db::Error& e) {
        report(e.message());
    } catch (const plat::IoError& e) {
        report(e.message());
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    }
    return false;
}

void PlovanApplication::report(const QString& message) {
    if (errorLogger_) {
        try {
            errorLogger_("MD: " + message);
        } catch (const std::exception&) {
            // The message is shown all the same.
        }
    }
    plat::ui().showMessage(message, plat::MsgIcon::Error);
}
