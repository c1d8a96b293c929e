#pragma once

#include "dealer/import/DealImportDriver.h"
#include "host/DealImportServices.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class TfrmImpProgress;

// "Import Registration Data": the window of a deal import run. The
// registration list runs it through Execute without showing it; shown
// modally, it starts the import once it is on screen (a queued call) and the
// clerk closes it with OK after reading the count.
class TfGetDeals : public QDialog {
public:
    explicit TfGetDeals(QWidget* parent = nullptr);
    ~TfGetDeals() override;

    // Must be set before Execute; receives the Control of every deal added.
    QStringList* ImportedControls = nullptr;

    // Runs the import at once, without showing the window; exceptions of the
    // run pass to the caller.
    void Execute();
    // The run (also the handler of the queued start of a shown window).
    int ImportDeals();

    DealImportDriver& Driver() { return *driver_; }

    QProgressBar* pbGetDeals;
    QListWidget* lbGetDeals;
    QPushButton* btnOK;
    QLabel* panGetDeals;
    bool ShownModally = false;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList ownList_;
    std::unique_ptr<DealImportDriver> driver_;
    TfrmImpProgress* progress_ = nullptr;
    bool started_ = false;
};

// The registration list's Get Deals: runs TfGetDeals over the list's window
// and shows a failed run's text in an error box.
class TDealImportService : public DealImportServices {
public:
    void Execute(QWidget* owner, QStringList& importedControls) override;
};

// Registers the deal import with the registration list (start-up) and
// removes it again (shutdown).
void InstallDealImport();
void UninstallDealImport();
