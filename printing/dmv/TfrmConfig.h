#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class QWidget;
class TCfgSetup;
class TfraReports;
struct TChoiceItem;

// "Report Configuration Screen": per deal type, which state forms print and
// how. Every change goes into the configuration's live set at once; Save
// writes "Configs.csv", Cancel, Escape and the window's close button read it
// back, dropping the unsaved changes.
class TfrmConfig : public QDialog {
public:
    explicit TfrmConfig(TCfgSetup& setup, QWidget* parent = nullptr);

    void reject() override;

    QComboBox* cbxDealType;
    TfraReports* fraReports1;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    int ShownIndex() const { return shown_; }

private:
    void showConfig(int index);
    void choiceChanged(const TChoiceItem& choice);
    void save();

    TCfgSetup& setup_;
    int shown_ = 0;
};

// Shows the dialog modally over `owner` (the options dialog's "Configure...",
// the Tools menu entry). Says so when the configuration is not loaded.
void ShowReportConfiguration(QWidget* owner);
// Registers the Tools entry "Report Configuration..." with the command
// registry (start-up); it shows while no options dialog is registered (the
// options dialog's "Configure..." calls ShowReportConfiguration).
// Unregister removes it.
void RegisterReportConfigurationCommand();
void UnregisterReportConfigurationCommand();
