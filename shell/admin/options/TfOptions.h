#pragma once

#include "printing/printers/PrinterCatalogue.h"
#include "shell/admin/options/ImportOptions.h"
#include "shell/admin/options/OptionsModel.h"

#include <QDialog>
#include <QModelIndex>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QScrollArea;
class QTabWidget;
class QTableView;
class QWidget;
class StationList;
class TMapComboBox;
class TPaperBinCombo;
class TPrinterCombo;
namespace db {
class DataSetModel;
}

// The options dialog: one workstation's settings, printer slots, form
// switches, station type and station list, accounting interface and deal
// import. The controls only bind the values of OptionsModel (settings),
// ImportOptions (import group), PrinterSlotOptions and StationList; the
// dialog is shown modally from Tools > Options and after the welcome of a new
// version.
class TfOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfOptions(QWidget* owner = nullptr);
    ~TfOptions() override;

    // Asks the support password: `fixedUser` 1 the support user only, 0 any
    // user. Returns the user id typed on OK, nullopt on Cancel. Default: the
    // support password dialog; tests install scripted answers.
    using PasswordPrompt = std::function<std::optional<QString>(quint8 fixedUser, QWidget* owner)>;
    static PasswordPrompt& PasswordPromptHook();

    // Whether a typed character passes the dialog's key filter.
    static bool KeyAllowed(QChar c);

    OptionsModel& Model() { return model_; }

    QTabWidget* pcOptions = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    // General page
    QLabel* lblSecurityCode = nullptr;
    QDateEdit* DPDBox = nullptr;
    QLineEdit* DPTBox = nullptr;
    QLineEdit* edMaxLogSize = nullptr;
    QRadioButton *rbAINone = nullptr, *rbAIAdp = nullptr, *rbAIRR = nullptr;
    QCheckBox *cbxHoverHelp = nullptr, *chkbxDisplayStickerColumn = nullptr;
    QGroupBox* gbFnIOptions = nullptr;
    QCheckBox *cbkAllowTempTagExtn = nullptr, *cbkTmpTagFeeEst = nullptr;
    QComboBox* mcbTagStickerCurrentRegistrationPeriod = nullptr;
    // Import group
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
    // Printer page
    TPrinterCombo* printers[7] = {};
    TPaperBinCombo* bins[7] = {};
    QSpinBox* tops[7] = {};
    QSpinBox* lefts[7] = {};
    QSpinBox* heights[7] = {};
    QCheckBox *cbxPromptTempTagPrint = nullptr, *chkPromptSalvCertPrint = nullptr;
    // The agency's telephone numbers printed on the receipt and the
    // temporary registration.
    QLineEdit *edMVAFraudHotline = nullptr, *edMVACustomerAgentPhone = nullptr, *edMVATtyPhone = nullptr;
    // Forms and DMV Forms pages
    QCheckBox *cbxPrintPullTicket = nullptr, *chkbxreceipt = nullptr, *cbxVR3 = nullptr, *cbxVR5 = nullptr,
              *cbxVR9 = nullptr, *cbxVR18 = nullptr, *cbxVR28 = nullptr, *cbxLaserRegCert = nullptr,
              *cbBundleReceipt = nullptr, *cb30daymetaltag = nullptr;
    QSpinBox *spinPullTicketCopies = nullptr, *spinReceipt = nullptr, *spinVR18Copies = nullptr,
             *spinVR28Copies = nullptr;
    QCheckBox *chkPrtDMVDealCompletion = nullptr, *chkDMVFrmselDlg = nullptr;
    QPushButton* btnDMVFormConfig = nullptr;
    // Station page
    QPushButton *btnPassword = nullptr, *btnFilters = nullptr, *AddButton = nullptr, *DeleteButton = nullptr;
    QGroupBox *RegProcGroup = nullptr, *TypeGroup = nullptr, *gbStations = nullptr;
    QButtonGroup *regProcButtons = nullptr, *typeButtons = nullptr;
    QRadioButton* typeRadios[5] = {};
    QCheckBox *chkbxFWWS = nullptr, *chkbxEnCorr = nullptr;
    QTableView* DisplayGrid = nullptr;
    // Ext page
    QCheckBox* chkbxEnableRetain = nullptr;

    StationList* Stations() const { return stations_.get(); }
    // The station type rule (radios, processing type, stations group).
    void ApplyStationTypeRule();
    // The support password button's work.
    void PasswordClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void done(int result) override;

private:
    // The six printer boxes and their bins ask the print system once per
    // printer while the dialog lives.
    PrinterListingScope printerListing_;
    // Sizes the dialog to its pages, at most the screen's height (the pages
    // then scroll).
    void FitToScreen();
    QScrollArea* pagesScroll_ = nullptr;
    void buildGeneral(QWidget* page);
    void buildImport(QWidget* parent, class QGridLayout* grid);
    void buildPrinter(QWidget* page);
    void buildForms(QWidget* page);
    void buildDmvForms(QWidget* page);
    void buildStation(QWidget* page);
    void loadControls();
    void collectValues();
    void refreshAccounting();
    // The station grid's cursor moved: the row left is posted (row-level).
    void stationRowLeft(const QModelIndex& current, const QModelIndex& previous);
    bool returningToRow_ = false;
    void applyImportRadios();
    void applyFnIEnabling();
    void refreshXml(bool fromExtensionExit);
    void selectCompany();
    QString selectedCompanyCode() const;
    void browseFolder();
    void browseMapping(bool xslt);
    bool checkTime();

    OptionsModel model_;
    ImportOptions::DirectImport direct_;
    std::unique_ptr<StationList> stations_;
    db::DataSetModel* stationModel_ = nullptr;
    QWidget* scannerFrame_ = nullptr;
    QWidget* adpFrame_ = nullptr;
    QWidget* rrFrame_ = nullptr;
    int storedStationType_ = 0;
    int storedRegProc_ = 1;
    QString rememberedExtension_;
    QList<int> companyIds_;
    bool unlocked_ = false;
    bool closing_ = false;
};

// Registers Tools > Options and the welcome's options showing.
void RegisterOptionsDialog();
// Removes both (the main window going).
void UnregisterOptionsDialog();
