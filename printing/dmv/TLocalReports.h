#pragma once

#include "printing/dmv/PdfFill.h"
#include "printing/dmv/TPdfInfo.h"
#include "printing/dmv/TPrtInfo.h"

#include <QString>
#include <functional>

class MissingPrinterQuestion;
class TLogger;
class TReportProgress;
class TKVBuilder2;
namespace db {
class Query;
}

// One form's contents, fill and print: builds the deal's key/value pairs,
// fills and saves the PDF, then prints it or shows it. Every failure is
// logged and shown; the caller goes on with the next form.
class TLocalReports {
public:
    using DecryptHandler =
        std::function<QString(const QString& dbn, const QString& src, const QString& fld, const QString& ctl)>;
    using BodyClassHandler = std::function<QString(const QString& bdy)>;

    TLocalReports(TReportProgress* progress, TLogger& logger, DecryptHandler onDecrypt = {},
                  BodyClassHandler onBodyClass = {});

    bool GenerateAndFill(const TPdfInfo& info);
    void PrintReport(TPrtInfo prt);

    // Text fields fitted to their boxes (the configuration's AutoSizeFonts).
    bool AutoSize = false;
    // The form's name ("VR-005"), for the clerk's boxes.
    QString FormName;
    // Shows a PDF when the choice does not print directly.
    std::function<void(const QString&)> ShowPdf;
    // The run's question for a form without a printer (not owned; without
    // one the form asks for itself).
    MissingPrinterQuestion* NoPrinter = nullptr;
    // Adjusts the builder before it runs (tests: dates, the VIN decoder).
    std::function<void(TKVBuilder2&)> SetupBuilder;

    // The builder's handlers, over its look-up of the deal row.
    static QString Acquired(const QString& vehCond, const QString& regtType);
    // The county name of a county number from the County table of `tbls`;
    // the number itself when there is none.
    static QString CountyText(const QString& tbls, int county);
    // The box of a form the builder could not fill: the form named with the
    // causes in plain words ("VR-005 could not be filled: the table FlBody is
    // not installed."), each cause once, the first few of many.
    static QString NotFilledText(const QString& formName, const QStringList& causes);

private:
    void step(int n);
    void show(const QString& pdf);
    void errorBox(const QString& text);
    PdfFillEnv env() const;

    TReportProgress* progress_;
    TLogger& logger_;
    QString formLfn_, fieldsLfn_, pdfLfn_;
    bool debug_ = false;
    DecryptHandler onDecrypt_;
    BodyClassHandler onBodyClass_;
};
