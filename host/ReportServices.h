#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>

class QWidget;

// What the host exchange needs of the print-outs and state forms: after a
// transmit the reply handling prints pull tickets, receipts, state forms,
// temporary tags and registration cards. The print module sits above the host
// layer, so it registers its implementation here at start-up
// (setReportServices); until then NullReportServices answers (no query rows,
// nothing printed, the state-form defaults below).
//
// Every print follows one pattern: the shared report query is given an SQL
// text (values always bound, never pasted), opened, and a print-out kind is
// printed over its rows; the query is closed afterwards.
class ReportServices {
public:
    // The print-out kinds the reply handling passes (the report hub's numbers).
    enum Kind : std::uint8_t {
        rkTagReturnReceipt = 9,
        rkInquiry = 10,
        rkPullTicket = 13,
        rkVR3 = 17,
        rkVR28Salvage = 18,
        rkMVAReceipt = 21,
        rkVR18Salvage = 26,
        rk60dayTempTagAuto = 27,
        rk60dayTempTagMC = 28,
        rkInTransitAuto = 29,
        rkInTransitMC = 30,
        rkTempRegistration = 31,
        rkSalvageCertificate = 32,
    };
    // 0 preview, 1 print with the operator prompts, 2 save, 3 print without prompts.
    using Output = std::uint8_t;

    virtual ~ReportServices() = default;

    // Replaces the shared query's SQL by `sql` with `params` bound by name,
    // opens it on the company database and answers whether it holds rows.
    virtual bool OpenReportQuery(const QString& sql, const QVariantMap& params = {}) = 0;
    // Closes the shared query and empties its SQL.
    virtual void CloseReportQuery() = 0;
    // Prints the rows of the shared query with the print-out of `kind`.
    // Returns the hub's result (2: no rows); failures are reported by the hub.
    virtual int PrintReport(std::uint8_t kind, Output output) = 0;
    // The control numbers of the rows the last PrintReport put on a printer
    // or into a PDF file (from its preview's Print too): not those it only
    // showed, failed at or before. Default: none.
    virtual QStringList PrintedRows() const { return {}; }
    // True when the PlateExpDate of the shared query's current row is less
    // than 15 days after today.
    virtual bool PlateExpiresSoon() = 0;

    // The print-outs of one caller's step are one run (PrintRun below): a
    // station without a printer for some print-outs is asked once per run
    // where they go, before the first of them. Defaults: nothing is kept.
    virtual void BeginPrintRun() {}
    virtual void EndPrintRun() {}
    // True when the print-out of `kind` printed with `output` goes to a
    // printer (not to the screen, not into a file): only then does the
    // caller ask the clerk to ready the printer. Asks the run's question
    // first where the print-out has no printer. Default: true.
    virtual bool PrintsOnPaper(std::uint8_t kind, Output output) {
        (void)kind;
        (void)output;
        return true;
    }

    // The renewal notice's sides ("Renewal Notice VR-1B": 0 front, 1 back,
    // 2 both) for the next renewal print-out, asked of the clerk. False when
    // the clerk cancelled (nothing is to be printed). Default: true, the
    // front side.
    virtual bool ChooseRenewalSides(QWidget* owner) {
        (void)owner;
        return true;
    }
    // State forms. Defaults until the state-form printing registers:
    // PrintOnCompletion reads option PrintOnCompletion of section [Options] of
    // the data root's "DMVFormsCfg.Ini" (false when the file or key is absent);
    // PrintForms tells the clerk that state forms are not installed.
    virtual bool PrintOnCompletion();
    // True when state-form printing is installed (the registration list
    // shows its "D&MV Form" only then). Default: false.
    virtual bool StateFormsInstalled() const { return false; }
    // Prints the state forms configured for the deal `control`, read from
    // `regTable` with the company from `companyTable`; `remaining` > 1 offers
    // "Apply to All the Selected Deals".
    virtual void PrintForms(const QString& companyTable, const QString& regTable, int remaining,
                            const QString& control);
    // A caller printing the state forms of several deals brackets its calls
    // in one run (StateFormRun below): an "Apply to All the Selected Deals"
    // choice made for one deal holds for the run's later deals, and a failure
    // that ends the printing ends the run: StateFormRunEnded turns true (the
    // clerk was told once, naming the deal) and the caller stops. A call
    // outside a run is a run of its own. Defaults: nothing is kept.
    virtual void BeginStateFormRun() {}
    virtual void EndStateFormRun() {}
    virtual bool StateFormRunEnded() const { return false; }
};

// One caller's run over the state forms of its deals (see
// ReportServices::BeginStateFormRun), ended when it goes out of scope.
class StateFormRun {
public:
    StateFormRun() { reportServicesOfRun().BeginStateFormRun(); }
    ~StateFormRun() { reportServicesOfRun().EndStateFormRun(); }
    StateFormRun(const StateFormRun&) = delete;
    StateFormRun& operator=(const StateFormRun&) = delete;
    // True when a failure ended the run: the remaining deals are not printed.
    bool ended() const { return reportServicesOfRun().StateFormRunEnded(); }

private:
    static ReportServices& reportServicesOfRun();
};

// One caller's run over its print-outs (ReportServices::BeginPrintRun),
// ended when it goes out of scope.
class PrintRun {
public:
    PrintRun();
    ~PrintRun();
    PrintRun(const PrintRun&) = delete;
    PrintRun& operator=(const PrintRun&) = delete;
};

// The service used when the print module has not registered: the query has
// no rows and nothing is printed.
class NullReportServices : public ReportServices {
public:
    bool OpenReportQuery(const QString&, const QVariantMap&) override { return false; }
    void CloseReportQuery() override {}
    int PrintReport(std::uint8_t, Output) override { return 2; }
    bool PlateExpiresSoon() override { return false; }
};

// The registered service (never null: NullReportServices by default).
ReportServices& reportServices();
// Registers `services` (not owned); nullptr restores the default.
void setReportServices(ReportServices* services);

// The text PrintForms shows while no state-form printing is installed.
inline constexpr const char* StateFormsNotInstalledText =
    "State forms are not installed in this program; the state forms of control %1 were not printed.";
