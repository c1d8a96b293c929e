#pragma once

#include <QString>
#include <QStringList>

namespace formkit {

// What an import wrote and what it had to change or leave out.
struct ImportResult {
    int fields = 0;    // field definitions written
    QStringList notes; // one line each: renamed, skipped or reduced fields
};

// Imports a fillable PDF as the state publishes it into the triple of form
// `name` in `outputDir`:
// - "<name>.flds", the field descriptors of its text, choice (as text), check
//   box and radio fields: page, rectangle and text size of the first widget
//   (radio groups: every button with its state name). Push buttons and
//   signature fields are left out.
// - "<name>.pdx", the PDF without its form (the page content only).
// - "<name>.rptd", a skeleton definition with one unchecked `Normal` row per
//   field (group "Page N"), to be mapped to the deal's data by hand.
// Names longer than 32 characters, outside Windows-1252, or holding a comma,
// a quote or "//" are shortened and cleaned, and kept unique; every change
// is noted. Each file is written whole beside its old one, then renamed.
// Raises SheetError when the PDF cannot be read, has no usable field, or a
// file cannot be written.
ImportResult ImportForm(const QString& pdfPath, const QString& outputDir, const QString& name);

// The descriptor name of a PDF field name: unchanged when it is fit;
// otherwise "[n]" indices dropped, the last parts of a dotted name kept
// within 32 characters, and characters a name cannot hold replaced by "_".
QString DescriptorName(const QString& pdfName);

} // namespace formkit
