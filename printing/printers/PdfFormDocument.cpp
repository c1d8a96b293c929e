/*
 * Gives the program a PDF form document whose work is done by an engine from a plug-in loaded on
 * demand. open() reads a file and passes its bytes to fromBytes(), which has the plug-in make the
 * engine; the other document methods forward to it through engine(), which throws when there is
 * none. Changes stay in the engine until toBytes() or save() takes the result.
 */
#include "printing/printers/PdfFormDocument.h"

#include "platform/OnDemandLibrary.h"
#include "platform/RuntimeLibraries.h"
#include "printing/printers/PdfFormBuild.h"
#include "printing/printers/PdfFormEngine.h"
#include "printing/printers/ReportError.h"

#include <QFile>
#include <QSaveFile>

namespace {

// The plug-in, loaded at the first call; it stays loaded.
const PdfFormPlugin& plugin() {
    // The pointer is set only when the whole lambda succeeds; after a throw the next call tries
    // again. The library object is static as well, because the returned functions live in its
    // code.
    static const PdfFormPlugin* loaded = [] {
        try {
            static const plat::OnDemandLibrary library(plat::runtime_library::PdfForm, "PDF form");
            decltype(&plovan_pdf_form_plugin_of_build) entry = nullptr;
            library.bind(entry, "plovan_pdf_form_plugin_of_build");
            const char* pluginBuild = "";
            // The plug-in is given the program's build and returns its functions only if it
            // accepts it. Otherwise the result is null and pluginBuild supplies the plug-in's own
            // build for the message.
            if (const PdfFormPlugin* functions = entry(PLOVAN_PDF_FORM_BUILD, &pluginBuild))
                return functions;
            throw rpt::ReportError(
                QStringLiteral("The PDF form plug-in %1 belongs to another build of the program (build %2; the program "
                               "is build %3) and refuses to work with it. Install the program again, its plug-ins "
                               "with it.")
                    .arg(QLatin1String(plat::runtime_library::PdfForm.file), QLatin1String(pluginBuild),
                         QLatin1String(PLOVAN_PDF_FORM_BUILD)));
        } catch (const plat::LibraryMissing& e) {
            // Turned into the error type that the rest of this class throws, so callers need to
            // handle only one.
            throw rpt::ReportError(QString::fromUtf8(e.what()));
        }
    }();
    return *loaded;
}

} // namespace

// A default-made document has no engine, and neither has one that was moved from; using either
// raises the error in engine().
PdfFormDocument::PdfFormDocument() = default;
PdfFormDocument::~PdfFormDocument() = default;
PdfFormDocument::PdfFormDocument(PdfFormDocument&&) noexcept = default;
PdfFormDocument& PdfFormDocument::operator=(PdfFormDocument&&) noexcept = default;

PdfFormEngine& PdfFormDocument::engine() const {
    if (!engine_)
        throw rpt::ReportError(QStringLiteral("No PDF document is open"));
    return *engine_;
}

// The whole file is read into memory, so the document does not depend on it afterwards and save()
// may write to the same path.
PdfFormDocument PdfFormDocument::open(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw rpt::ReportError(QStringLiteral("Cannot read the PDF form %1: %2").arg(path, file.errorString()));
    return fromBytes(file.readAll(), path);
}

PdfFormDocument PdfFormDocument::fromBytes(const QByteArray& bytes, const QString& name) {
    PdfFormDocument doc;
    // The document takes over the engine that the plug-in returns. If the plug-in throws, no
    // half-made document reaches the caller.
    doc.engine_.reset(plugin().fromBytes(bytes, name));
    doc.name_ = name;
    return doc;
}

int PdfFormDocument::pageCount() const { return engine().pageCount(); }
QList<PdfFieldLayout> PdfFormDocument::fieldLayouts() const { return engine().fieldLayouts(); }
void PdfFormDocument::removeFields() { engine().removeFields(); }
QList<PdfFormField> PdfFormDocument::fields() const { return engine().fields(); }
void PdfFormDocument::setText(const QString& name, const QString& value) { engine().setText(name, value); }
void PdfFormDocument::setChecked(const QString& name, bool checked) { engine().setChecked(name, checked); }
void PdfFormDocument::createFields(const QList<PdfNewField>& fields) { engine().createFields(fields); }
void PdfFormDocument::fillText(const QString& name, const QString& value) { engine().fillText(name, value); }
QStringList PdfFormDocument::onStates(const QString& name) const { return engine().onStates(name); }
void PdfFormDocument::setRadio(const QString& name, const QString& state) { engine().setRadio(name, state); }
// Asks the plug-in directly, so it works with no document open but can still raise the plug-in's
// loading errors.
QString PdfFormDocument::unprintable(const QString& text) { return plugin().unprintable(text); }
void PdfFormDocument::flatten() { engine().flatten(); }
void PdfFormDocument::stampText(int pageIndex, double x, double y, const QString& text, double fontSize) {
    engine().stampText(pageIndex, x, y, text, fontSize);
}
// Both documents need an engine; an empty one on either side throws before any page is added.
void PdfFormDocument::appendPages(const PdfFormDocument& other) { engine().appendPages(other.engine()); }
void PdfFormDocument::setTitle(const QString& title) { engine().setTitle(title); }
QByteArray PdfFormDocument::toBytes() const { return engine().toBytes(); }

void PdfFormDocument::save(const QString& path) const {
    // Made before the file is opened, so an engine that fails leaves the target untouched.
    const QByteArray bytes = toBytes();
    QSaveFile file(path);
    // QSaveFile writes beside the target and replaces it only in commit(), which is reached only
    // after all bytes were taken. On any failure the former file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw rpt::ReportError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}
