#pragma once

#include "printing/printers/PdfFormDocument.h"

// What a PdfFormDocument asks of the plug-in library libplovan_pdfform.so,
// which does the work over qpdf (pdfform/QpdfForm.cpp). qpdf is a C++
// library that pulls GnuTLS and half a dozen more behind it; linked with the
// program they would cost every start the dynamic loader's work for them, a
// tenth of the start, though most starts open no PDF form. The program loads
// the plug-in at the first form it opens (plat::OnDemandLibrary) and reaches
// it through the one C function below. Both sides are built together: the
// interface is the build's own and carries no version.
//
// The engine's calls behave and fail as PdfFormDocument's of the same name
// (rpt::ReportError).
class PdfFormEngine {
public:
    virtual ~PdfFormEngine() = default;
    virtual int pageCount() const = 0;
    virtual QSizeF pageSize(int pageIndex) const = 0;
    virtual QList<PdfFieldLayout> fieldLayouts() const = 0;
    virtual void removeFields() = 0;
    virtual QList<PdfFormField> fields() const = 0;
    virtual bool hasField(const QString& name) const = 0;
    virtual void setText(const QString& name, const QString& value) = 0;
    virtual void setChecked(const QString& name, bool checked) = 0;
    virtual void createFields(const QList<PdfNewField>& fields) = 0;
    virtual void fillText(const QString& name, const QString& value) = 0;
    virtual QStringList onStates(const QString& name) const = 0;
    virtual void setRadio(const QString& name, const QString& state) = 0;
    virtual void flatten() = 0;
    virtual void stampText(int pageIndex, double x, double y, const QString& text, double fontSize) = 0;
    // `other` is an engine of the same plug-in.
    virtual void appendPages(const PdfFormEngine& other) = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual QByteArray toBytes() const = 0;
};

// The plug-in's functions: a document read from bytes (the caller owns it),
// and the Helvetica measures of PdfFormDocument.
struct PdfFormPlugin {
    PdfFormEngine* (*fromBytes)(const QByteArray& bytes, const QString& name);
    double (*helveticaWidth)(const QString& text, double size);
    QString (*unprintable)(const QString& text);
};

// The plug-in's entry point: its functions when `programBuild` is the build
// the plug-in was made with (PLOVAN_PDF_FORM_BUILD), else nullptr: the
// classes above must be the same on both sides. `*pluginBuild` receives the
// plug-in's build either way.
extern "C" const PdfFormPlugin* plovan_pdf_form_plugin_of_build(const char* programBuild, const char** pluginBuild);
