#include "core/config/ErrorText.h"

#include "core/config/EConvertError.h"
#include "platform/IoError.h"
#include "platform/db/Error.h"

QString ErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const db::Error& e) {
        return e.message();
    } catch (const plat::IoError& e) {
        return e.message();
    } catch (const EConvertError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
