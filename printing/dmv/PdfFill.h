#pragma once

#include "printing/dmv/TFldDefs.h"
#include "printing/dmv/TKVList.h"
#include "printing/dmv/TPrtInfo.h"

#include <QString>
#include <functional>

class PdfFormDocument;

// Filling a state form's template: the form fields of its ".flds" file are
// created on the template, the deal's pairs written into them and the result
// saved; printing and showing the filled PDF. Messages go through the UI
// services; `Log` receives every message and note as well.
struct PdfFillEnv {
    bool AutoSize = false;
    std::function<void(const QString&)> Log;
    // Shows a PDF (the companion viewer by default).
    std::function<void(const QString&)> ShowPdf;
};

// Creates the fields of `defs` in `pdf`. Raises TFldDefsError for a page
// outside the template.
void CreateFormFields(PdfFormDocument& pdf, const TFldDefs& defs, bool autoSize);
// Reads the ".flds" file and creates its fields; raises TFldDefsError.
void LoadAndCreateFields(PdfFormDocument& pdf, const QString& fieldsPath, bool debug, bool autoSize);
// Fills the template with the pairs and saves it as `outputPath`. False when
// a key had no field, a file could not be read or the save was given up.
bool FillPdfForm(const QString& templatePath, const QString& fieldsPath, const QString& outputPath, bool debug,
                 const TKVList& pairs, const PdfFillEnv& env = {});
// Prints a flattened copy of the PDF holding `Copies` collated copies as one
// job on the installed printer catalogue.
bool PrintPdfDirect(const QString& pdfPath, const TPrtInfo& info, const PdfFillEnv& env = {});
// Shows a PDF in the companion library's viewer; nothing when the library
// or its export is missing.
void ShowPdfInViewer(const QString& fileName);
