#pragma once

#include "core/TAutoLog.h"
#include "core/TLogFile.h"
#include "host/HostShell.h"
#include "shell/TChildFormRegistry.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QPushButton;
class QTimer;
class LogonDialog;
class TAboutBox;
class TQelVINExplosion;
class TVINExplosion;

// The main window: the only window the program creates at start. Its creation
// builds the shared objects every subsystem uses, creates and upgrades the
// tables and selects the company; it runs the log-on, keeps the registry of
// open child windows, switches the company and starts the daily processing
// from its one-minute timer.
class TMainForm : public QMainWindow, public HostShell {
    Q_OBJECT
public:
    // Window messages, kept as custom event types with their old numbers.
    static constexpr int WM_RESMESSAGE = 1124;  // wParam box type, lParam text number
    static constexpr int WM_MAINCOMMAND = 1125; // wParam command (see MainCommand)

    // What the daily processing run reports.
    enum class DailyResult { Succeeded, Failed, NotAvailable };
    // Runs the daily processing (forced: an update-only run).
    using DailyRunner = std::function<DailyResult(bool forced)>;
    // Makes the log-on dialog.
    using LogonDialogFactory = std::function<std::unique_ptr<LogonDialog>(QWidget* owner)>;

    struct Options {
        // On a data root without companies, sets up the host stand-in's demo company.
        bool demoCompany = false;
        // Show the start-up notice and run the log-on when the window is shown.
        bool logonOnShow = true;
    };

    explicit TMainForm(const Options& options, QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- services of the main window ------------------------------------------
    void LogError(const QString& text);
    bool ChildFormOpening(ChildKind kind);
    bool ChildFormClosed(ChildKind kind);
    std::uint8_t OpenChildForms() const { return children_.OpenChildForms(); }
    void EnableCompanyPages(bool enabled);
    bool CompanyPagesEnabled() const { return companyPagesEnabled_; }
    void FillCompanyCombo();
    void WarnPendingOfflineTempTags();
    void ClearNmvtisFolder();
    void PlaceForm(QWidget* form, int left, int top);
    bool Logon(int mode);
    bool CheckVerificationMethod();
    // Posts a window message to the main window.
    void PostResMessage(int boxType, int textId);
    // The purchase-order button's image: 13 when something needs ordering, else 3.
    void ShowOrderNeeded(bool needed);
    int OrderImage() const { return orderImage_; }
    void PostMainCommand(int command, const QString& text = QString());
    // Runs a main-window command at once: 0 log-on, 1 daily-processing
    // decision, 2 company set-up, 3 inventory synchronisation, 123456 status text.
    void MainCommand(int command, const QString& text = QString());
    // The daily-processing decision of the timer.
    void MainTimerTimer();

    // ---- what the host exchange asks of the window ------------------------------------
    void setMessagePanelVisible(bool visible) override;
    bool unattended() const override { return Unattended; }

    static void SetDailyRunner(DailyRunner runner);
    static void SetLogonDialogFactory(LogonDialogFactory factory);

    TLogFile ErrorLogFile;
    TLogFile RestoreLogFile;
    TAutoLog UpdateLog;
    bool Unattended = false;
    bool DailyFailed = false;
    bool ForcedDailyRun = false;
    bool ForceTableUpdate = false;
    QString ChatCMF, ChatUser, ChatCustName;
    std::uint8_t EntryFormFlag = 0;

    QComboBox* CompanyCombo = nullptr;
    QLabel* ActiveFormLbl = nullptr;
    QPushButton* MessagePanel = nullptr;
    QTimer* MainTimer = nullptr;
    // The two VIN decoders the decoding facade works over (the library one is
    // empty when its data cannot be loaded).
    std::unique_ptr<TVINExplosion> VINExplosionMn;
    std::unique_ptr<TQelVINExplosion> QelVINExplosionMn;
    QLabel* StatusPanel(int index) const { return statusPanels_.value(index); }
    QAction* LogonItem = nullptr;
    QMenu* MessagesMenu = nullptr;
    QAction* ServiceConnect1 = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildWindow();
    void BuildMenus();
    void FormCreate();
    void AfterConstruction();
    void FormShow();
    void FormClose();
    void CreateSharedObjects();
    void RunTablePasses();
    void SetUpDemoCompany();
    void CompanyComboChange(int index);
    void SetFunctionsEnabled(bool enabled);
    void RefreshWindowState();
    void ShowStatusText(const QString& text);
    void CompanySetUp();
    bool LienTableEmpty();
    void ResetPassword(const QString& mode);

    Options options_;
    TChildFormRegistry children_;
    QMdiArea* mdi_ = nullptr;
    QList<QLabel*> statusPanels_;
    QList<QAction*> windowActions_;
    std::unique_ptr<TAboutBox> splash_;
    bool companyPagesEnabled_ = false;
    int orderImage_ = 3;
    bool shownOnce_ = false;
    bool dailyUnavailableLogged_ = false;
};
