#pragma once

#include "shell/admin/options/MultiStoreSetup.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

// "Multi Store Setup": the store list of one dealer company for the direct
// import (shell/admin/options/MultiStoreSetup.h). ADD and EDIT open the change panel and
// lock the list until Save writes or Cancel drops the change; DELETE removes
// the selected store at once. Every change is on disk when it is made, so the
// dialog has no OK of its own. Opened modally by the options dialog's direct-
// import page for the company selected there.
class TfrmMultiStoreSetup : public QDialog {
    Q_OBJECT
public:
    enum class Mode { None, Add, Edit };

    explicit TfrmMultiStoreSetup(const QString& companyCode, QWidget* owner = nullptr);

    QWidget* pnlDataGrid = nullptr;
    QTableWidget* sgDataGrid = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QWidget* pnlChange = nullptr;
    QLineEdit* edStoreName = nullptr;
    QLineEdit* edStoreId = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    Mode CurrentMode() const { return mode_; }

    // Registers the dialog as the options dialog's multi-store entry.
    static void Register();
    static void Unregister();

private:
    void RefreshGrid();
    void StartChange(Mode mode);
    void SaveChange();
    void EndChange();
    void DeleteSelected();
    // The selected store's name; empty without a store row.
    QString SelectedName() const;

    MultiStoreSetup stores_;
    Mode mode_ = Mode::None;
    QString editedName_;
};
