#pragma once

#include "printing/printers/PrinterCatalogue.h"
#include "shell/admin/options/OptionsModel.h"

#include <QDialog>
#include <functional>
#include <optional>

class QPushButton;
struct OptionsFrame;
class QScrollArea;
class QTabWidget;
class QWidget;
class TfraDmvFormsOptions;
class TfraExtOptions;
class TfraFormsOptions;
class TfraGeneralOptions;
class TfraImportOptions;
class TfraPrinterOptions;
class TfraStationOptions;

// The options dialog: one workstation's settings, printer slots, form
// switches, station type and station list, accounting interface and deal
// import. Each page is a class of its own that binds its part of OptionsModel
// (settings), ImportOptions (import group), PrinterSlotOptions or StationList;
// the pages of other modules come from the options registry. The dialog holds
// the pages, the key filter and OK and Cancel; it is shown modally from
// Tools > Options and after the welcome of a new version.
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

    QTabWidget* pcOptions = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    TfraGeneralOptions* general = nullptr;
    TfraImportOptions* import = nullptr; // the import group of the General page
    TfraPrinterOptions* printer = nullptr;
    TfraFormsOptions* forms = nullptr;
    TfraDmvFormsOptions* dmvForms = nullptr;
    TfraStationOptions* station = nullptr;
    TfraExtOptions* ext = nullptr;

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
    void buildPages();
    QWidget* framePage(const char* name, const char* caption, const OptionsFrame& frame, QWidget*& made);
    void buildButtons();
    void loadPages();
    void collectValues();
    // Stores what OK keeps besides the model: the daily time, the printer
    // slots, the stations, the welcome and the frames of other modules.
    void storeOk(const QTime& time);
    void refreshAccounting();

    QScrollArea* pagesScroll_ = nullptr;
    OptionsModel model_;
    QWidget* scannerFrame_ = nullptr;
    QWidget* adpFrame_ = nullptr;
    QWidget* rrFrame_ = nullptr;
    bool closing_ = false;
};

// Registers Tools > Options and the welcome's options showing.
void RegisterOptionsDialog();
// Removes both (the main window going).
void UnregisterOptionsDialog();
