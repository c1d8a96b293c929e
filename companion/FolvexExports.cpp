// The C exports of the companion library. Every argument is a NUL-terminated
// UTF-8 string owned by the caller and only read here; nothing is returned and
// no exception leaves an export.

#include "companion/FolvexUi.h"
#include "companion/PdfToTiff.h"
#include "companion/ServiceConnect.h"
#include "companion/TfrmPDFManager.h"

#include <QApplication>
#include <QString>
#include <QtDebug>

#include <exception>
#include <memory>

#define FOLVEX_EXPORT __attribute__((visibility("default")))

namespace {

QString fromUtf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// The exports run on the caller's GUI thread under the caller's application
// object. A caller without one gets an application object for the call.
class GuiApplicationScope {
public:
    GuiApplicationScope() {
        if (!QCoreApplication::instance())
            app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    // False when the caller runs a non-GUI application object.
    bool usable() const { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

private:
    int argc_ = 1;
    char name_[7] = "folvex";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

} // namespace

extern "C" FOLVEX_EXPORT void OpenPDF(const char* fileName) {
    try {
        GuiApplicationScope scope;
        if (!scope.usable()) {
            qWarning("Folvex: OpenPDF needs a GUI application.");
            return;
        }
        folvex::OpenPdfViewer(fromUtf8(fileName));
    } catch (const std::exception& e) {
        qWarning("Folvex: OpenPDF failed: %s", e.what());
    } catch (...) {
        qWarning("Folvex: OpenPDF failed.");
    }
}

extern "C" FOLVEX_EXPORT void ConvertPDFToTiff(const char* pdfFile, const char* tiffFile) {
    try {
        QString message;
        const folvex::TiffConversion result = folvex::ConvertPdfToTiffFile(fromUtf8(pdfFile), fromUtf8(tiffFile), &message);
        if (result != folvex::TiffConversion::Written)
            qWarning("Folvex: ConvertPDFToTiff wrote nothing: %s", qUtf8Printable(message));
    } catch (const std::exception& e) {
        qWarning("Folvex: ConvertPDFToTiff failed: %s", e.what());
    } catch (...) {
        qWarning("Folvex: ConvertPDFToTiff failed.");
    }
}

extern "C" FOLVEX_EXPORT void ExecuteServiceConnect(const char* params) {
    try {
        GuiApplicationScope scope;
        if (!scope.usable()) {
            qWarning("Folvex: ExecuteServiceConnect needs a GUI application.");
            return;
        }
        try {
            folvex::LaunchServiceConnect(folvex::ParamLines(fromUtf8(params)));
        } catch (const folvex::ServiceTokenError& e) {
            // The call ends before anything is opened; the user learns why.
            folvex::ui().showError(e.message());
        }
    } catch (const std::exception& e) {
        qWarning("Folvex: ExecuteServiceConnect failed: %s", e.what());
    } catch (...) {
        qWarning("Folvex: ExecuteServiceConnect failed.");
    }
}
