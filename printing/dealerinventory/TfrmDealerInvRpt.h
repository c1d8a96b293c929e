#pragma once

#include "printing/dealerinventory/DealerInvReports.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class TDealerInvPrintout;
class TdmReport;

// "Inventory Reporting": prints or previews the Master, Detail, Status,
// Summary and Reconciliation reports on printer slot 1, through the report
// hub as every print-out of the station (TdmReport::PrintPages). The rows
// come from DealerInvReports; the dialog only binds the choices. While it is
// open the hub knows its forms as kinds 33 to 36.
class TfrmDealerInvRpt : public QDialog {
    Q_OBJECT
public:
    enum Type { Master, Detail, Status, Summary, Reconciliation };

    TfrmDealerInvRpt(TdmReport& hub, QWidget* parent = nullptr);
    ~TfrmDealerInvRpt() override;

    QRadioButton* ReportType[5];
    QGroupBox *pnlInvReports, *StatusGroup, *DealersGroup, *SeriesGroup;
    QCheckBox *cbUnassigned, *cbAvailable, *cbTransmitted, *cbMissing, *cbDamaged, *cbReturned, *cbReserved,
        *cbAssigned, *cbPending;
    QRadioButton *rbDealersAll, *rbDealersSelected, *rbSeriesAll, *rbSeriesSelected;
    QListWidget *GridDealer, *GridSeries;
    QPushButton *RptPrintBtn, *RptDisplayBtn, *RptExitBtn;

    // The host answers of the reconciliation (default: the inventory module
    // and the host link with the company's code).
    std::function<bool(QStringList&, QString&)> QueryStatus;
    std::function<int(const QString& name, const QString& localPath)> FetchFile;

    Type CurrentType() const;
    void SelectAll(bool on);
    // Fills the chosen report's form; nullptr when there is nothing to print
    // (the clerk has been told why when there is a reason to tell).
    TDealerInvPrintout* Build();
    // Display (preview) or Print.
    void btnDisplayClick(bool print);

private:
    void typeChanged();
    QStringList selectedStations() const;
    QStringList selectedSeries() const;
    QList<int> selectedSeriesIds() const;

    TdmReport& hub_;
    std::unique_ptr<TDealerInvPrintout> master_, detail_, status_, summary_, reconcile_;
};

// Registers Reports > Inventory with the main window's commands.
void RegisterInventoryReportsCommand();
void UnregisterInventoryReportsCommand();
