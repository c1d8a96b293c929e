#pragma once

#include "printing/dmv/TConfigSet.h"
#include "printing/dmv/TLocalReports.h"

#include <QString>
#include <functional>

class TReportProgress;

// The parameter block of one state-form run: the configuration's folders
// and the deal.
struct TReportInfo {
    QString LogDir;
    QString SourcesDir;
    QString ReportsDir;
    QString CompanyCMF;
    QString CompanyDBN;
    QString CompanySRC;
    QString QueryTBLS;
    QString QueryDBN;
    QString QuerySRC;
    QString Control;
    QString DealType;
    QString DealTypeDesc;
    unsigned char RunMode = 0; // always 0: filled from the deal's data
};

// One form choice of one deal turned into a filled PDF in the reports
// folder, printed or shown, logged in "DMVForms.log". Every failure ends
// this form with a message and a log line; the caller runs the next form.
// GUI thread only.
class TReportPrint {
public:
    void Setup(const TReportInfo& info, const TChoiceItem& choice, TLocalReports::BodyClassHandler onBodyClass,
               TLocalReports::DecryptHandler onDecrypt, TReportProgress* progress);
    void Run();

    // The configuration's options; Setup takes them from the configuration
    // object when there is one.
    bool Debug = false;
    bool AutoSize = false;
    // False: the run ends with the saved PDF (the form kit's trial).
    bool PrintAfterFill = true;
    // Passed on to the run (tests, the form kit).
    std::function<void(const QString&)> ShowPdf;
    std::function<void(TKVBuilder2&)> SetupBuilder;
    // The run's question for a form without a printer (not owned).
    MissingPrinterQuestion* NoPrinter = nullptr;
    // Receives every log line as well.
    std::function<void(const QString&)> OnLog;
    std::function<QDateTime()> Clock;

    // The output file of a form: ReportsDir + CMF + "_" + control + "_" + name + ".pdf".
    static QString OutputPath(const TReportInfo& info, const QString& formName);

private:
    // Deletes the output file an earlier run left; the refusal's text when
    // it cannot be deleted, else empty.
    static QString RemoveEarlierOutput(const QString& formName, const QString& pdfLfn);
    TReportInfo info_;
    TChoiceItem choice_;
    TReportProgress* progress_ = nullptr;
    TLocalReports::DecryptHandler onDecrypt_;
    TLocalReports::BodyClassHandler onBodyClass_;
};
