#include "platform/FolvexLibrary.h"

#include "platform/RuntimeLibraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QtDebug>

namespace plat {

namespace {

using OpenPdfFn = void (*)(const char*);
using ConvertPdfToTiffFn = void (*)(const char*, const char*);
using ExecuteServiceConnectFn = void (*)(const char*);

// Loads the library, resolves `symbol` and hands it to `call`; the library is
// unloaded before returning, also when the export is missing.
template <typename Fn, typename Call>
FolvexLibrary::Result callExport(const QString& programDir, const char* symbol, Call call) {
    QLibrary library(FolvexLibrary::libraryPath(programDir));
    // The library's code stays mapped after unload(): Qt keeps pointers into a
    // library that made widgets (class data, text literals), and unmapping it
    // would leave them dangling. Its state still ends with each call.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load())
        return FolvexLibrary::Result::MissingLibrary;
    auto fn = reinterpret_cast<Fn>(library.resolve(symbol));
    FolvexLibrary::Result result = FolvexLibrary::Result::MissingExport;
    if (fn) {
        call(fn);
        result = FolvexLibrary::Result::Called;
    }
    library.unload();
    return result;
}

} // namespace

QString FolvexLibrary::fileName() { return QString::fromLatin1(plat::runtime_library::Folvex.file); }

QString FolvexLibrary::libraryPath(const QString& programDir) {
    const QString dir = programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
    return QDir(dir).absoluteFilePath(fileName());
}

FolvexLibrary::Result FolvexLibrary::OpenPDF(const QString& fileName, const QString& programDir) {
    const QByteArray file = fileName.toUtf8();
    return callExport<OpenPdfFn>(programDir, "OpenPDF", [&](OpenPdfFn fn) { fn(file.constData()); });
}

FolvexLibrary::Result FolvexLibrary::ConvertPDFToTiff(const QString& pdfFile, const QString& tiffFile,
                                                      const QString& programDir) {
    const QByteArray pdf = pdfFile.toUtf8();
    const QByteArray tiff = tiffFile.toUtf8();
    return callExport<ConvertPdfToTiffFn>(programDir, "ConvertPDFToTiff",
                                          [&](ConvertPdfToTiffFn fn) { fn(pdf.constData(), tiff.constData()); });
}

FolvexLibrary::Result FolvexLibrary::ExecuteServiceConnect(const QString& params, const QString& programDir) {
    const QByteArray text = params.toUtf8();
    return callExport<ExecuteServiceConnectFn>(programDir, "ExecuteServiceConnect",
                                               [&](ExecuteServiceConnectFn fn) { fn(text.constData()); });
}

} // namespace plat
