#pragma once

#include <QString>

namespace plat {

// The program's side of the companion library Folvex. Each call loads the
// library by its absolute path in the program folder, looks the export up by
// name, calls it and releases the library at once (its code stays mapped, as
// Qt requires of a library that made widgets). A missing library or export
// makes the call do nothing: the result says so, and nothing is shown.
//
// Arguments cross as UTF-8 strings that stay owned by the program; the
// exports return nothing and let no exception out.
class FolvexLibrary {
public:
    // How a call ended.
    enum class Result { Called, MissingLibrary, MissingExport };

    // The library's file name in the program folder.
    static QString fileName();
    // The library in `programDir`; an empty `programDir` means the folder of the
    // running program.
    static QString libraryPath(const QString& programDir = QString());

    // Shows a PDF file in the viewer window; returns when the window closes.
    static Result OpenPDF(const QString& fileName, const QString& programDir = QString());
    // Writes every page of `pdfFile` as one multi-page TIFF file.
    static Result ConvertPDFToTiff(const QString& pdfFile, const QString& tiffFile,
                                   const QString& programDir = QString());
    // Opens the support portal with a launch token built from NAME=VALUE lines.
    static Result ExecuteServiceConnect(const QString& params, const QString& programDir = QString());
};

// The setting (section "APPLICATION") holding the key the support-portal
// launch token is signed with; the program passes its value as the KEY line of
// ExecuteServiceConnect. There is no built-in key: without the setting the
// portal stays closed.
inline constexpr const char* kServiceConnectKeySetting = "ServiceConnectKey";

} // namespace plat
