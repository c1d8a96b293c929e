#pragma once

#include <QWidget>

class OptionsModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TfraImportOptions;

// The options dialog's "General" page: the station's security code, the
// daily processing time and retention days, the accounting interface
// choice, hover help, the sticker column, the lease registration period, the
// F and I temporary tag switches (changed only with the support password) and
// the import group (TfraImportOptions).
class TfraGeneralOptions : public QWidget {
    Q_OBJECT
public:
    // `closing` is the dialog's: set while it closes (the import group then
    // follows no more changes).
    TfraGeneralOptions(OptionsModel& model, const bool& closing, QWidget* parent = nullptr);

    QLabel* lblSecurityCode = nullptr;
    QDateEdit* DPDBox = nullptr;
    QLineEdit* DPTBox = nullptr;
    QLineEdit* edMaxLogSize = nullptr;
    QRadioButton *rbAINone = nullptr, *rbAIAdp = nullptr, *rbAIRR = nullptr;
    QCheckBox *cbxHoverHelp = nullptr, *chkbxDisplayStickerColumn = nullptr;
    QGroupBox* gbFnIOptions = nullptr;
    QCheckBox *cbkAllowTempTagExtn = nullptr, *cbkTmpTagFeeEst = nullptr;
    QComboBox* mcbTagStickerCurrentRegistrationPeriod = nullptr;
    TfraImportOptions* import = nullptr;

    // Shows the stored values (the model loaded).
    void Load();
    // Puts the shown values into the model.
    void Collect();
    // Checks the daily processing time (the dialog, when the box is left or
    // on OK); a wrong one is refused with a message and the box gets the focus.
    bool CheckTime();
    // Checks the log file size to retain (on OK); a size that would empty
    // the logs is refused with a message and the box gets the focus.
    bool CheckMaxLogSize();
    // Shows the stored accounting choice in the radios.
    void ShowAccountingChoice(const QString& choice);
    // Whether `w` is one of the boxes the dialog's key filter spares.
    bool TakesAnyKey(const QWidget* w) const;

signals:
    // The clerk chose another accounting interface (already in the model).
    void accountingChosen();

private:
    QGroupBox* buildSecurity();
    QGroupBox* buildDaily();
    QGroupBox* buildAccounting();
    QGroupBox* buildOther();

    OptionsModel& model_;
};
