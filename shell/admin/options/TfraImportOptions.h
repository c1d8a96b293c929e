#pragma once

#include "shell/admin/options/ImportOptions.h"

#include <QGroupBox>

class OptionsModel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The import group of the options dialog's General page: no import, file
// import (the folder, extension, default type and XML mappings of the F and I
// deal import) or direct import (each company's dealer system, enterprise and
// store), the weight source and the enhanced body class switch. The values
// are ImportOptions' and the model's; the direct import's company rows are
// saved by the group's own Save and Delete.
class TfraImportOptions : public QGroupBox {
    Q_OBJECT
public:
    // `closing` is the dialog's: set while it closes, when the group follows
    // no more changes.
    TfraImportOptions(OptionsModel& model, const bool& closing, QWidget* parent = nullptr);

    QRadioButton *chkNoImport = nullptr, *chkFileImport = nullptr, *chkDirectImport = nullptr;
    QWidget* pnlImport = nullptr;
    QStackedWidget* pgcImport = nullptr;
    QButtonGroup* rdoWeightImportGrp = nullptr;
    QGroupBox* gbBodyClass = nullptr;
    QCheckBox *cbBodyClass = nullptr, *cbFnIDealImport = nullptr, *cbXMLLogging = nullptr,
              *cbSelectionList = nullptr, *cbRetainDeals = nullptr, *cbMultiStore = nullptr;
    QComboBox *cbFnIExtension = nullptr, *mcbDefaultTransType = nullptr, *mcbDirectImpDefaultTransType = nullptr,
              *mcbImportBy = nullptr, *cbDMS = nullptr;
    QLineEdit *edtFnIDirectory = nullptr, *edtFnIXMLFile = nullptr, *edtFnIXSLTFile = nullptr,
              *edEntpriseID = nullptr, *edStoreID = nullptr;
    QPushButton *btnFnIDealImport = nullptr, *btnXMLBrowse = nullptr, *btnXSLTBrowse = nullptr,
                *btnAddQUZConfgData = nullptr, *btnDeleteQUZConfg = nullptr, *btnMultiStoreSetup = nullptr;
    QListWidget* CompanyList = nullptr;

    // Shows the stored values and the companies of the direct import.
    void Load();
    // Puts the shown values into the model.
    void Collect();
    // The XML switches and the shown page follow the boxes (the dialog shown).
    void Refresh();
    // The import type chosen: "N", "F", "D" (empty: none).
    QString ImportRadio() const;
    // The path boxes, which take any character.
    bool TakesAnyKey(const QWidget* w) const;
    // OK pressed: a direct-import set typed for the selected company and
    // not saved is offered for saving (ImportOptions::DirectImport::
    // KeepTypedOnOk); true when the options may close.
    bool KeepTypedDirectImport();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTypeBox();
    QWidget* buildPanel();
    QWidget* buildFilePage();
    QWidget* buildDirectPage();
    void connectDirectPage();
    void applyImportRadios();
    void applyFnIEnabling();
    void refreshXml(bool fromExtensionExit);
    void loadCompanies();
    void selectCompany();
    QString selectedCompanyCode() const;
    // The direct-import set the boxes show.
    ImportOptions::DirectShown ShownDirectImport() const;
    void browseFolder();
    void browseMapping(bool xslt);

    OptionsModel& model_;
    const bool& closing_;
    ImportOptions::DirectImport direct_;
    ImportOptions::DirectShown storedDirect_; // the selected company's set as stored
    QString rememberedExtension_;
    QList<int> companyIds_;
};
