#pragma once

#include "core/forms/validation/TValForm.h"
#include "host/workflow/newreg/RegNewRules.h"

#include <QMap>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class TMapComboBox;

// "New Transaction": starts a deal. The clerk gives the control number, the
// deal type, the processing mode, the default template and what to do with
// inquiry results, and may preload owner and vehicle from the state's records
// ("&Preload") or type a few values in "Fast Entry". Done (or a successful
// preload) makes or completes the deal's Regt row and closes the dialog.
//
// Results: 1 the deal was made or completed; 5 the control number names an
// existing deal (nothing was made, the caller opens it); 2 cancelled. After
// result 1 PreloadFailed says whether a preload was tried and failed. The
// chosen template is left as the data module's current template.
//
// The rules live in RegNewRules (enabling, deal-type table, preload rows,
// Done values) and TRegNewDeal (table work); this class binds the widgets.
class TRegNewForm : public TValForm {
    Q_OBJECT
public:
    explicit TRegNewForm(QWidget* parent = nullptr);

    bool PreloadFailed = false;
    // Shows one failed inquiry's messages; default: the modal "Preload Error
    // Messages" window. Tests replace it.
    std::function<void(const QString&)> ShowPreloadError;

    // The chosen deal type (RegNew::DealType), -1 none.
    int DealType() const;
    // Runs the enabling rules over the widgets.
    void UpdateControls();
    // Closes with `result` under the closing rules (Escape counts as Cancel;
    // without a control number only Cancel closes).
    void done(int result) override;

    QLineEdit* ControlNumberBox;
    QGroupBox *gbDealType, *gbProcessing, *gbTemplate, *gbInqResults, *gbOwner, *gbVehicle, *gbFast;
    QMap<int, QRadioButton*> typeButtons; // by deal type (Title Only under 8)
    QRadioButton *rbOneStep, *rbTwoStep;
    QCheckBox* cbFastEntry;
    QComboBox* DefaultsCombo;
    QRadioButton *rbDisplay, *rbPrint, *rbSkip;
    QLabel *lbTag, *lbTagType, *lbOwnerId, *lbTitle;
    QLineEdit* edPlateBox;
    TMapComboBox* mcbPlateTypeCombo;
    QLineEdit* edPreloadOwnerSoundex;
    QLineEdit *edVehVIN, *edVehTitleNo;
    TMapComboBox *mcbOwnerType, *mcbVehicleType, *mcbLienholders, *mcbRegType;
    QLineEdit *edOwnerId, *edCoOwnerId, *edFastVin, *edRatedWeight;
    QPushButton *btnDone, *btnCancel, *btnPreload;

protected:
    void Activated() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The construction's steps: the station's and company's context, the
    // boxes from top to bottom, the inputs' names and key handling, the
    // values the dialog opens with (the remembered choices), the events.
    void readContext();
    QGroupBox* buildDealTypeBox();
    QVBoxLayout* buildOptionBoxes();
    QHBoxLayout* buildPreloadBoxes();
    QGroupBox* buildFastEntryBox();
    QHBoxLayout* buildButtons();
    void watchInputs();
    void fillAtCreation();
    void connectEvents();
    QRadioButton* buttonOf(int type) const;
    RegNew::State readState() const;
    int inquiryResults() const;
    void dealTypeClicked(int type);
    void controlNumberExit();
    void fastEntryClicked();
    void preloadClick();
    void doneClick();
    // The control number names a deal this dialog did not make: the clerk is
    // told that deal opens instead, and the dialog ends with 5.
    bool openExistingDeal(const QString& control);
    void colourVin(QLineEdit* box);

    RegNew::Context ctx_;
    RegNew::Remembered atCreation_;
    QString offeredNumber_;
    bool updating_ = false;
    bool firstActivation_ = true;
    bool preloadTried_ = false;
    // The deal this dialog's preload made (Done completes it).
    QString madeByPreload_;
    QList<QWidget*> groupInputs_;
};

// What the entry form's New reads after the dialog.
struct NewRegistrationResult {
    int result = 2;       // 1 made, 5 existing deal named, 2 cancelled
    QString control;      // the control-number box (first 8 characters)
    bool preloadFailed = false;
};
// Shows "New Transaction" modally over `parent` and frees it: the entry
// form's New action (EntryFormServices::actNewExecute) runs it and then lists
// and opens the deal for results 1 and 5.
NewRegistrationResult RunNewRegistration(QWidget* parent);

