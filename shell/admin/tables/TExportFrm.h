#pragma once

#include "core/forms/validation/TValForm.h"
#include "shell/admin/tables/ExportEngine.h"

#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class TDateMaskEdit;

// Tools > Export: the active company's registrations of a date range written
// to a comma-separated file or a workbook, with the column groups ticked. The
// boxes' states and the proposed file name are kept in section APPLICATION
// (Export* keys). The work is ExportEngine's; the window binds it.
class TExportFrm : public TValForm {
    Q_OBJECT
public:
    explicit TExportFrm(QWidget* parent = nullptr);

    // Asks for the file to write (filter, proposed name); empty: cancelled.
    // Default: the save dialog.
    using FileAsker = std::function<QString(QWidget* parent, const QString& filter, const QString& proposal)>;
    static FileAsker& AskFileName();

    TDateMaskEdit* dmeStart;
    TDateMaskEdit* dmeEnd;
    QCheckBox* cbOwner;
    QCheckBox* cbLessee;
    QCheckBox* cbLien;
    QCheckBox* cbFees;
    QCheckBox* cbVehicle;
    QCheckBox* cbPlate;
    QPushButton* btnExport;
    QPushButton* btnExcelExport;
    QPushButton* btnClose;
    QLabel* lblComplete;
    QProgressBar* ProgressBar;
    QStatusBar* StatusBar1;
    // The workbook writer needs no other program: always available.
    bool ExcelAvailable = true;

    void CheckBoxClicked();
    // Runs the export (the text file, or the workbook when `workbook`).
    void Export(bool workbook);
    ExportGroups Groups() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool shownOnce_ = false;
};

// Shows the export window modally over `mainWindow`.
void ShowExportForm(QWidget* mainWindow);
