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
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
    } catch (const plat::IoError& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
    }
    return false;
}
