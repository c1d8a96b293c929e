/*
 * Builds the export window, remembers its settings and drives one export from date range to
 * written file. The constructor makes and wires the controls, the first show loads the box states
 * from the settings, and done saves them back. Export collects the rows through ExportEngine, asks
 * for a file name, stores the next proposal and writes either format, reporting in the status bar.
 * Groups turns the boxes into the engine's selection and also decides whether the export buttons
 * are enabled.
 */
#include "shell/admin/tables/TExportFrm.h"

#include "core/forms/controls/TDateMaskEdit.h"
#include "core/config/TQELIniFile.h"
#include "platform/Clock.h"
#include "platform/OnDemandLibrary.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("APPLICATION");

// Pairs a box with its settings key through a pointer to member, so one table built before any
// window exists serves every instance.
struct BoxKey {
    QCheckBox* TExportFrm::*box;
    const char* key;
};
// showEvent and done both walk this table, so a box is read and written under the same key; a box
// without a row here is not remembered.
const BoxKey kBoxes[] = {{&TExportFrm::cbOwner, "ExportOwner"}, {&TExportFrm::cbLessee, "ExportLessee"},
                         {&TExportFrm::cbLien, "ExportLien"},   {&TExportFrm::cbFees, "ExportFees"},
                         {&TExportFrm::cbPlate, "ExportPlate"}, {&TExportFrm::cbVehicle, "ExportVehicle"}};

} // namespace

TExportFrm::FileAsker& TExportFrm::AskFileName()
{
    // Made on the first call and handed out by reference, so assigning to the result replaces the
    // dialog for later exports. getSaveFileName returns an empty string on cancel, which is what
    // Export tests for.
    static FileAsker asker = [](QWidget* parent, const QString& filter, const QString& proposal) {
        return QFileDialog::getSaveFileName(parent, QString(), proposal, filter);
    };
    return asker;
}

TExportFrm::TExportFrm(QWidget* parent) : TValForm(parent)
{
    setWindowTitle(QStringLiteral("Export to spreadsheet format"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* dates = new QGridLayout();
    dmeStart = new TDateMaskEdit(this);
    dmeEnd = new TDateMaskEdit(this);
    dmeStart->setObjectName(QStringLiteral("dmeStart"));
    dmeEnd->setObjectName(QStringLiteral("dmeEnd"));
    auto* lblStart = new QLabel(QStringLiteral("&Start Date:"), this);
    auto* lblEnd = new QLabel(QStringLiteral("&End Date:"), this);
    lblStart->setBuddy(dmeStart);
    lblEnd->setBuddy(dmeEnd);
    dates->addWidget(lblStart, 0, 0);
    dates->addWidget(dmeStart, 0, 1);
    dates->addWidget(lblEnd, 1, 0);
    dates->addWidget(dmeEnd, 1, 1);
    layout->addLayout(dates);

    auto* group = new QGroupBox(QStringLiteral("&Information to Export"), this);
    auto* boxes = new QGridLayout(group);
    cbOwner = new QCheckBox(QStringLiteral("Owner"), group);
    cbLessee = new QCheckBox(QStringLiteral("Lessee"), group);
    cbLien = new QCheckBox(QStringLiteral("Lien holder"), group);
    cbFees = new QCheckBox(QStringLiteral("Fee"), group);
    cbVehicle = new QCheckBox(QStringLiteral("Vehicle"), group);
    cbPlate = new QCheckBox(QStringLiteral("Plate"), group);
    // Ticked before the loop below connects the signals, because CheckBoxClicked uses btnExport,
    // which is created further down. This is also the state showEvent falls back on when the key
    // is missing.
    cbOwner->setChecked(true);
    int i = 0;
    for (QCheckBox* b : {cbOwner, cbLessee, cbLien, cbFees, cbVehicle, cbPlate}) {
        // Fills two columns row by row: i = 3 (Fee) lands in row 1, column 1, and i = 4 (Vehicle)
        // starts row 2.
        boxes->addWidget(b, i / 2, i % 2);
        ++i;
        connect(b, &QCheckBox::toggled, this, [this] { CheckBoxClicked(); });
    }
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout();
    btnExport = new QPushButton(QStringLiteral("CS&V Export"), this);
    btnExport->setToolTip(QStringLiteral("Generic format for most spreadsheet programs"));
    btnExcelExport = new QPushButton(QStringLiteral("E&xcel Export"), this);
    btnExcelExport->setToolTip(QStringLiteral("MS Excel format if installed"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    lblComplete = new QLabel(QStringLiteral("COMPLETE"), this);
    lblComplete->hide();
    buttons->addWidget(lblComplete);
    buttons->addStretch();
    buttons->addWidget(btnExport);
    buttons->addWidget(btnExcelExport);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // A child of the status bar but not added to its layout, so Export has to place it by hand.
    ProgressBar = new QProgressBar(StatusBar1);
    ProgressBar->hide();
    layout->addWidget(StatusBar1);

    connect(btnExport, &QPushButton::clicked, this, [this] { Export(false); });
    connect(btnExcelExport, &QPushButton::clicked, this, [this] { Export(true); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    const QDate today = plat::clock().today();
    dmeStart->SetDate(today);
    dmeEnd->SetDate(today);
    btnExcelExport->setEnabled(ExcelAvailable);
}

ExportGroups TExportFrm::Groups() const
{
    ExportGroups g;
    g.owner = cbOwner->isChecked();
    g.lessee = cbLessee->isChecked();
    g.lien = cbLien->isChecked();
    g.fees = cbFees->isChecked();
    g.vehicle = cbVehicle->isChecked();
    g.plate = cbPlate->isChecked();
    return g;
}

void TExportFrm::CheckBoxClicked()
{
    btnExport->setEnabled(Groups().any());
    // Follows the state just set on btnExport, so the order of these two lines matters.
    btnExcelExport->setEnabled(btnExport->isEnabled() && ExcelAvailable);
}

void TExportFrm::showEvent(QShowEvent* event)
{
    // Only the first show reads the settings; reading them again on a later show would overwrite
    // boxes changed since.
    if (!shownOnce_) {
        shownOnce_ = true;
        if (TQELIniFile* ini = ConfigIniFile())
            for (const BoxKey& k : kBoxes) {
                QCheckBox* box = this->*k.box;
                box->setChecked(ini->ReadBool(kSection, QLatin1String(k.key), box->isChecked()));
            }
        // setChecked emits toggled only when the state changes, so stored states equal to the
        // current ones would leave the buttons not yet updated.
        CheckBoxClicked();
    }
    TValForm::showEvent(event);
}

void TExportFrm::done(int result)
{
    // The Close button, Escape and the window's close box arrive here through reject, so the boxes
    // are saved whether or not an export ran.
    if (TQELIniFile* ini = ConfigIniFile())
        for (const BoxKey& k : kBoxes)
            ini->WriteBool(kSection, QLatin1String(k.key), (this->*k.box)->isChecked());
    TValForm::done(result);
}

void TExportFrm::Export(bool workbook)
{
    StatusBar1->showMessage(QStringLiteral("Searching.."));
    // Clears the marks of an earlier export, so that an early return below does not leave COMPLETE
    // standing.
    lblComplete->hide();
    ProgressBar->hide();
    ExportTable table;
    db::Database& company = db::Database::dbCompany();
    table = ExportEngine::Run(company, dmeStart->GetStorageText(), dmeEnd->GetStorageText(), Groups(), {},
                              [this](int done, int total) {
                                  ProgressBar->setMaximum(total);
                                  ProgressBar->setValue(done);
                              });
    // Ends before a name is asked for, and guarantees that the row count used as the bar's maximum
    // below is at least 1; a QProgressBar with range 0 to 0 shows a busy indicator instead.
    if (table.rows.isEmpty()) {
        StatusBar1->showMessage(QStringLiteral("No Records Found"));
        return;
    }
    StatusBar1->showMessage(QStringLiteral("Getting File Name.."));
    const QString filter = workbook ? QStringLiteral("Excel Files (*.xlsx);;All Files (*.*)")
                                    : QStringLiteral("CSV Files (*.csv);;All Files (*.*)");
    TQELIniFile* ini = ConfigIniFile();
    const QString proposal = ini ? ini->ReadString(kSection, QStringLiteral("ExportFileName"), QString()) : QString();
    const QString chosen = AskFileName()(this, filter, proposal);
    if (chosen.isEmpty())
        return;
    // Stored before the write, so the proposal moves on even if writing fails. It derives from the
    // name as chosen, not from the WorkbookPath result.
    if (ini)
        ini->WriteString(kSection, QStringLiteral("ExportFileName"), ExportEngine::NextFileName(chosen));
    // Sized at each export to follow the window's current width; the 4 pixels taken off the height
    // leave 2 above and 2 below.
    ProgressBar->setGeometry(2, 2, StatusBar1->width(), StatusBar1->height() - 4);
    ProgressBar->setMaximum(int(table.rows.size()));
    ProgressBar->setValue(int(table.rows.size()));
    ProgressBar->show();
    // Stays false when the writer throws LibraryMissing, so the lines after the catch treat that
    // like a writer returning false. Other exceptions leave Export.
    bool ok = false;
    try {
        ok = workbook ? ExportEngine::WriteWorkbook(ExportEngine::WorkbookPath(chosen), table)
                      : ExportEngine::WriteCsv(chosen, table);
    } catch (const plat::LibraryMissing& e) {
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
    }
    if (!ok)
        StatusBar1->showMessage(QStringLiteral("Save cancelled by user"));
    lblComplete->setVisible(ok);
    ProgressBar->setVisible(ok);
    btnClose->setFocus();
}

void ShowExportForm(QWidget* mainWindow)
{
    TExportFrm form(mainWindow);
    form.exec();
}
