#pragma once

#include "printing/dmv/THostInfo.h"
#include "printing/dmv/TLocalReports.h"
#include "printing/dmv/TReportPrint.h"

#include <QDialog>
#include <exception>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TfraReports;
class TReportProgress;

// "Print Reports": the forms of one deal's configuration with their printers,
// bins, copies and direct printing; Print hands every chosen form to the
// report run under the "Print Progress" window. GUI thread only.
class TfrmPrintPDFs : public QDialog {
public:
    // The before-form check: may change the choice's Print flag.
    using BeforeFormHandler = std::function<void(TChoiceItem& choice, const QString& database,
                                                 const QString& control, const QString& table)>;
    using ApplyToAllHandler = std::function<void(const TConfig& config, bool applyToAll)>;
    // One form's report run; the default is TReportPrint.
    using ReportRunner = std::function<void(
        const TReportInfo& info, const TChoiceItem& choice, TLocalReports::BodyClassHandler onBodyClass,
        TLocalReports::DecryptHandler onDecrypt, TReportProgress* progress)>;

    TfrmPrintPDFs(const TReportList& forms, const TPrinterSet* printers, const TBinList* bins,
                  QWidget* parent = nullptr);

    // Copies the deal and shows its control number and deal type.
    void SetDeal(const THostInfo& hostInfo);
    // Copies the deal type and choices of `config` into the working
    // configuration, which the frame shows and edits.
    void SetConfig(const TConfig& config);
    // A changed row of the frame: the working choice of its index takes it.
    void ChoiceChanged(const TChoiceItem& choice);
    // Shows the dialog modally; the buttons are enabled again afterwards. An
    // exception out of a report run started by Print is raised again here.
    int ShowModal();
    // Prints every chosen form of the working configuration; the number of
    // forms handed to a report run. A report run's exception ends the deal
    // and goes on to the caller.
    int PrintAll();

    const TConfig& WorkingConfig() const { return config_; }
    const THostInfo& HostInfo() const { return hostInfo_; }
    // The default printer's bins handed over with the printers.
    const TBinList* Bins() const { return bins_; }

    BeforeFormHandler OnBeforeForm;
    ApplyToAllHandler OnApplyToAll;
    TLocalReports::DecryptHandler OnDecrypt;
    TLocalReports::BodyClassHandler OnBodyClass;
    ReportRunner RunReport;
    // Handed to the default report run (not owned).
    MissingPrinterQuestion* NoPrinter = nullptr;

    QLineEdit* edtControl;
    QLineEdit* edtDealType;
    QCheckBox* ChkApplyToAll;
    TfraReports* fraReports1;
    QWidget* pnlBottom;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdPrintClick();
    void cmdCancelClick();
    void pnlBottomResize();

    const TBinList* bins_;
    THostInfo hostInfo_;
    TConfig config_;
    std::exception_ptr failure_;
};
