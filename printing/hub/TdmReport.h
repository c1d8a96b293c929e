#pragma once

#include "platform/db/Query.h"
#include "printing/printers/PrintWithoutPrinter.h"
#include "printing/hub/TPrintoutForm.h"
#include "printing/hub/TQueryDataSource.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The byte that selects a print-out.
using TReportKind = std::uint8_t;
enum : TReportKind {
    rkFull = 0, rkRegCert = 1, rkTitle = 2, rkComplete = 4, rkCompleteSalvage = 5, rkWrapup = 6,
    rkPendDetail = 7, rkTagReturn = 8, rkTagReturnReceipt = 9, rkInquiry = 10, rkMissing = 11,
    rkReserved = 12, rkPullTicket = 13, rkRenewal = 14, rkVR9 = 15, rkVR18 = 16, rkVR3 = 17,
    rkVR28Salvage = 18, rkPurchaseOrder = 19, rkRecovery = 20, rkMVAReceipt = 21, rkSoundex = 22,
    rkVoid = 23, rkTempTag = 24, rkSummary = 25, rkVR18Salvage = 26, rk60dayTempTagAuto = 27,
    rk60dayTempTagMC = 28, rkInTransitAuto = 29, rkInTransitMC = 30, rkTempRegistration = 31,
    rkSalvageCertificate = 32, rkDlrSummary = 33, rkDlrDetail = 34, rkIvStatus = 35, rkCrossTab = 36,
};
// 0 preview, 1 print with the operator prompts, 2 save, 3 print without prompts.
using TReportOutput = std::uint8_t;
// The printer slot of a print-out: 0 reports, 1 registration card and
// renewal notice, 2 laser registration certificate, 3 title application,
// 4 temporary tag, 5 salvage certificate; other values the default printer.
using TReportPrinterKind = std::uint8_t;

// The report hub: the shared query every print-out reads, the dispatcher that
// turns a report kind and an output mode into a previewed, printed or saved
// print-out on its printer slot, the replay of saved reports, the company
// header, the deal's Regt2 values, and the formatters the print-outs share.
//
// Callers replace the SQL of Query, optionally open it, call PrintReport and
// close the query afterwards.
class TdmReport {
public:
    using Factory = std::function<std::unique_ptr<TPrintoutForm>(TdmReport&)>;
    // Kind 1 has two layouts; the older one is registered as this variant.
    enum class Variant { Default, OlderRegCert };

    TdmReport();
    ~TdmReport();
    TdmReport(const TdmReport&) = delete;
    TdmReport& operator=(const TdmReport&) = delete;

    // ---- print-out forms ---------------------------------------------------------
    // Every print-out registers its form once at start-up.
    static void RegisterPrintout(TReportKind kind, Factory factory, Variant variant = Variant::Default);
    static void UnregisterPrintout(TReportKind kind, Variant variant = Variant::Default);
    // Kinds 33-36: the form instance the dealer inventory report dialog holds
    // (nullptr when it closes). Not owned.
    void SetExternalPrintout(TReportKind kind, TPrintoutForm* form);
    // The save name of output 2 ("Complete.rpt"); empty for kinds without one.
    static QString SaveNameOf(TReportKind kind);
    // The document a print-out is ("Pull Ticket", "Inquiry", "Complete
    // Transaction Report"); empty for kind 3 (none) and the dealer inventory
    // reports 33-36 (their forms carry their own titles).
    static QString DocumentName(TReportKind kind);

    // ---- the shared query -----------------------------------------------------------
    db::Query Query;
    db::Query Query1;
    TQueryDataSource& QuerySource() { return querySource_; }

    // ---- fields -------------------------------------------------------------------
    // Prefix of the files output 2 saves (company folder + "Printer/" + day);
    // output 2 with an empty folder is refused, never saved into the
    // working directory.
    QString ReportFolder;
    std::uint8_t RenewalSides = 0;
    QString ReportDay;
    QString CompanyName, CompanyDMVLicense, CompanyDMVCode;
    QString PlateType, OldPlateType;
    // The shared query reads the deal table (Regt): PlateType and
    // OldPlateType then follow its current row from Regt2. The caller sets
    // it with the query's SQL (the SQL text is not searched for the table's
    // name); closing the query clears it. While it is off the two values keep
    // what they hold.
    bool QueryReadsRegt = false;
    bool CompleteGenerated = false, MissingGenerated = false, VoidGenerated = false, TempTagGenerated = false,
         ReceiptGenerated = false, SoundexGenerated = false, TagReturnGenerated = false,
         TagReturnReceiptGenerated = false;
    // True when the last PrintReport call with output 2 wrote its file (a
    // run without rows, a refused or failed save leave it false).
    bool LastReportSaved = false;
    // The key values (the Control of a deal's row) of the rows the last
    // PrintReport call put on a printer or into a PDF file, in print order;
    // from its preview's Print too. A row shown only, one the call failed
    // at or before and a saved report are not among them.
    QStringList PrintedRows;
    // The print-out of the running PrintReport call (nullptr between calls).
    TPrintoutForm* CurrentPrintout() const { return current_; }
    // Told the details of every failure the dispatcher reports (the program
    // points it at its error log).
    std::function<void(const QString&)> OnReportError;

    // ---- dispatcher -----------------------------------------------------------------
    // 2 when the query holds no rows (nothing else happens), else 0.
    // Every print job, PDF file and preview of the call is titled by its
    // document and deal (JobTitle).
    int PrintReport(TReportKind kind, TReportOutput output);
    void ApplyPrinterKind(TReportPrinterKind printerKind, rpt::ReportForm& report);
    int PrinterIndexOf(TReportPrinterKind printerKind);
    // The title of a print job of `kind` over the query's rows from the
    // current one (`currentRowOnly`: that row alone): the document name and
    // the deals' control numbers ("Pull Ticket A0000001"; the inquiry's
    // reference, the purchase order's number), at most three, then "and N
    // more"; a day's report saved for the bundle by its day ("Void Report
    // 12-14-2026"); one without a key column by its document alone; empty for
    // the dealer inventory reports (their forms' own titles). Leaves the query
    // on the row it stood on.
    QString JobTitle(TReportKind kind, TReportOutput output, bool currentRowOnly = false);

    // ---- print runs -----------------------------------------------------------------
    // The print-outs of one caller's step (the printing after a transmit, the
    // replay of a day's files) are one run. On a station without a printer
    // for a slot the clerk is asked once per station where the print-outs of
    // such slots go (PrintWithoutPrinter), before the first of them; the
    // answer is read once per run. A PrintReport call outside a run is a run
    // of its own; runs nest, the outermost one ends it.
    void BeginPrintRun();
    void EndPrintRun();
    // True when the print-out of `kind` printed with `output` goes to a
    // printer - not to the screen and not into a PDF file -, so that the
    // clerk's readiness prompt makes sense. Asks the run's question first
    // when the slot has no printer.
    bool PrintsOnPaper(TReportKind kind, TReportOutput output);
    // Where this station's print-outs of printer slot `slot` go while it has
    // no printer for the slot: the station's kept answer, the run's question
    // asked first when it has none (as for any print-out of the slot);
    // nothing while the slot has a printer ("PDF file" included). The state
    // forms that name no printer follow the reports' slot (1) with it instead
    // of a question of their own.
    std::optional<PrintWithoutPrinter::Output> OutputWithoutPrinter(int slot);
    // Shows the question of a station without a printer and takes the
    // answer (PrintWithoutPrinter::Take); false when it could not be taken
    // (the slots then show their print-outs on the screen). The main window
    // shows TdlgPrintWithoutPrinter; unset, the proposals are taken as they
    // stand.
    std::function<bool(PrintWithoutPrinter&)> AskWithoutPrinter;
    // Previews (0) or prints (1) a saved report file; a missing file does nothing.
    void PrintSavedReport(TReportOutput output, const QString& fileName);
    // Pages that no print-out form of the hub lays out (a log, the screen
    // print, the dealer inventory reports, a saved report): previewed
    // (output 0) or printed on the printer slot of `printerKind` by the rule
    // every print-out follows - the slot's printer, "PDF file", or on a
    // station without a printer for the slot the station's kept answer (the
    // run's question asked first when it has none; "Show on the screen"
    // previews them). A run of its own outside one. Raises rpt::ReportError
    // when printing fails, db::Abort when the clerk chose no PDF folder.
    void PrintPages(const rpt::PreparedReport& pages, TReportPrinterKind printerKind, TReportOutput output);
    void LoadCompanyHeader();

    // ---- the daily report set -----------------------------------------------------
    // The day's bundle of reports (see DailyReportSet.h). Mode 2 builds and
    // saves the set of `day` ("yyyymmdd") into the company's Printer folder;
    // modes 0 and 1 preview or print the saved files of the day in their fixed
    // order; other modes do nothing. Daily processing calls mode 2 with the
    // day of the setting LastDateProcessed; the bundle reports window calls
    // modes 0 and 1 once per selected day (and per copy when printing).
    void DailyReports(TReportOutput mode, const QString& day);
    // Replaces Query with the completed deals (of any day); true when there is one.
    bool HasTransmitted();
    // The after-open and after-scroll handler of Query.
    void LoadRegt2Values();
    bool HasPending();
    // The posting status rows of the given voucher dates, ordered by voucher
    // and transaction date; true when there is a row. The dates are bound as
    // one IN list (one pair of quotes around a date is taken off); no dates
    // select nothing.
    bool SelectPostingStatus(const QStringList& voucherDates);
    // The same for a caller's selection text: dates separated by commas,
    // each optionally quoted ("'20240105','20240106'").
    bool SelectPostingStatus(const QString& selection);

    // ---- shared routines ------------------------------------------------------------
    static QString FormatDate(const QString& yyyymmdd);
    static QString FormatMoney(const QString& centsText, bool withDollar, bool withComma, bool zeroPad);
    // Owner name, last name first, from the current row of Query.
    QString OwnerName(const QString& typeField, const QString& lastField, const QString& firstField,
                      const QString& middleField) const;
    // Reads the current row's TradeBody for a dealer; a prefix that is no date
    // gives 0 and names the deal through OnReportError.
    int DealerTaxAllowance(int netTaxCents) const;
    static QString FeeClassCode(const QString& transactionCode, const QString& oldValue);
    static bool IsCourtesyClass(const QString& vehicleClass);
    static bool IsListedPlateTagCode(const QString& plateTagCode);
    bool PlateExpiresSoon() const;
    // The AAMVA registration text of the current row of Query (the 2011
    // certificate's PDF417 symbol): a 30-character header, fifteen elements
    // each followed by a line feed, the last by a carriage return; padded
    // values carry a longer value whole. Latin-1 bytes.
    QByteArray RegistrationBarcodeText() const;
    // The DMV body code of the Body row whose POLKBodyCode is `polkBodyCode`;
    // empty when there is none.
    static QString DmvBodyCode(const QString& polkBodyCode);

    // A part of an output file name taken from a deal (a control number):
    // refused (rpt::ReportError) when it holds a path separator or is "." or "..".
    static QString CheckFileNamePart(const QString& part);

    static const QStringList CourtesyClasses;
    static const QStringList ListedPlateTagCodes;

private:
    std::unique_ptr<TPrintoutForm> createForm(TReportKind kind, bool& notBuilt);
    void output(TReportKind kind, TReportOutput out, TPrintoutForm& form);
    void printOnce(TPrintoutForm& form);
    // Adds the key of the query's current row (`allRows`: of every row) to
    // PrintedRows.
    void notePrinted(TReportKind kind, bool allRows);
    // Prints row by row: the form prints the current row only, titled by
    // it; `prompt` runs for every row and answers whether the row prints.
    void printRowByRow(TReportKind kind, TReportOutput out, TPrintoutForm& form, const std::function<bool()>& prompt);
    rpt::PreparedReport prepared(TPrintoutForm& form);
    int companyType() const;
    void reportFailure(const QString& detail);
    // Where a print-out of the printer kind goes, given the printer name
    // ApplyPrinterKind set: its printer, "PDF file" or, on a station without
    // a printer for the slot, the run's answer.
    enum class Destination { Printer, PdfFile, Screen };
    Destination destinationOf(TReportPrinterKind printerKind, const QString& printerName);
    // The slot's printer, bin and slot number for a print-out of the kind.
    rpt::PrintTarget targetOf(TReportPrinterKind printerKind);
    // The run's answer of a station without a printer, asked on first use.
    const PrintWithoutPrinter& runAnswer();

    TQueryDataSource querySource_{Query};
    TPrintoutForm* current_ = nullptr;
    std::map<TReportKind, TPrintoutForm*> external_;
    std::optional<PrintWithoutPrinter> runAnswer_;
    int runDepth_ = 0;
    QString jobTitle_;
};

// The one report hub, made by the main window at start-up.
extern TdmReport* dmReport;
