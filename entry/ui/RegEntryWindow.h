#pragma once

#include "core/forms/windows/THoverValForm.h"
#include "entry/model/fields/ControlRegistry.h"

#include <functional>
#include <memory>

class ControlComboDelegate;
class DealSession;
class FieldBinder;
class FieldKeyFilter;
class PageLayoutBuilder;
class QAction;
class QIcon;
class QKeyEvent;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class RegEntryActionList;
class RegEntryController;
class RegEntryKeys;
class TRegDataModule;

// "Registration Data Entry & Review": the deal entry window, an MDI child of
// the main window. It binds the widget-free DealSession and
// RegEntryController: the control-number box to the editing list, the pages
// to the field model (generated from the control registry until a page
// installs its own layout), the message area, the pop-up menu and the keys.
// Activation and deactivation follow the main window's child-window switch
// only; modal dialogs and focus changes of the application never save or
// reload.
class RegEntryWindow : public THoverValForm {
    Q_OBJECT
public:
    RegEntryWindow(TRegDataModule& dataModule, int mainWindowFlag, QWidget* parent = nullptr);
    ~RegEntryWindow() override;

    static RegEntryWindow* Instance();
    // The red of a page tab's not-ready image. A box that is not ready yet
    // is filled with a light tint of it (ColorInvalid), so the box and its
    // tab carry one mark.
    static QColor notReadyColor();

    DealSession& session() { return *session_; }
    RegEntryController& controller() { return *controller_; }
    FieldBinder& binder() { return *binder_; }
    TRegDataModule& dataModule() { return dm_; }
    RegEntryActionList& actionList() { return *actionList_; }
    // The page's content widget; empty until the page is made.
    QWidget* sheet(EntryPage page) const;
    // Makes the page's widgets and binds them, once: the first time the page
    // shows, a widget of it is asked for, or its holder needs it now.
    void buildPage(EntryPage page);

    QToolBar* RegEntryToolBar;
    QToolBar* SheetToolBar;
    QFrame* ControlPanel;
    QLabel* RecordStatusLabel;
    QLabel* ReadyToGoLabel;
    QLabel* StatusLabel;
    QComboBox* ControlCombo;
    QLabel* lblTmpTagFeeEstMsg;
    QTabWidget* RegEntryPageControl;
    QSplitter* splitter;
    QFrame* MessagesPanel;
    QLabel* MessagesCaption;
    QListWidget* MessagesListBox;
    QMenu* popReg;
    QAction* itmRepeatCurrentPageData;
    QAction* itmRepeatAllPageData;
    QAction* itmSaveAsRepeat;
    QAction* itmChangeControlNumber;
    QToolButton* ExitBtn;
    ControlComboDelegate* comboDelegate;

    // The deals the registration list handed over taken now (what its Open,
    // Transmit and New call once they had the window shown); nothing when no
    // hand-over waits.
    void TakeHandOver();
    // The activation as the child-window switch runs it (deferred until the
    // switch has finished): a waiting hand-over taken, the deal shown again.
    void FormActivate();
    void FormDeactivate();
    // Runs the pop-up menu's enabling for the shown deal.
    void popRegPopup();
    void itmChangeControlNumberClick();
    // Gives the focus to the first of `controls` that is enabled and shown;
    // false (and no focus move) when none is.
    bool FocusFirstEnabled(const QList<FieldId>& controls);
    // New: `run` asks for the deal (its dialog over the window), then the
    // window comes to the front again with the deal's page shown from its
    // top and the focus in the page's first box; unless `run` answers false
    // (it kept the clerk where they were typing).
    void RunNew(const std::function<bool()>& run);
    // Number of saves and reloads the window ran (diagnostics for tests).
    int activations() const { return activations_; }
    int deactivations() const { return deactivations_; }

protected:
    void Activated() override;
    void Deactivated() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class RegEntryKeys;
    void buildShell();
    // The pages' tabs, each with its empty content widget.
    void buildPages();
    // The page the tabs show made, unless a dialog stands over the window.
    void makeShownPage();
    void ShowNewDeal();
    void keepFocusChainInPlace(QWidget* content);
    void refreshList();
    void refreshMessages();
    void refreshStatus();
    void showPage(EntryPage page);
    void modelPageChanged(EntryPage page);
    // A page became the active one: its change work and, with `focusInto`,
    // the focus to its first enabled field.
    void pageShown(EntryPage page, bool focusInto);
    void focusFirstField(EntryPage page);
    // The page's scroll area back at its top.
    void scrollToTop(EntryPage page);
    void installKeyFilter(QWidget* root);
    // A money box takes no larger amount than its deal field holds.
    void limitMoneyToFieldWidths();
    void installTabImages();
    static QIcon tabImage(int image);

    TRegDataModule& dm_;
    std::unique_ptr<DealSession> session_;
    RegEntryController* controller_ = nullptr;
    FieldBinder* binder_ = nullptr;
    FieldKeyFilter* keyFilter_ = nullptr;
    std::unique_ptr<RegEntryKeys> keys_;
    RegEntryActionList* actionList_ = nullptr;
    QList<QWidget*> sheets_;
    PageLayoutBuilder* pageBuilder_ = nullptr;
    bool pagesMade_ = false; // pages are made as they show once the window is built
    bool focusOnMaking_ = false; // the first page takes the focus once it is made
    bool inNew_ = false;         // New's dialog is up: the page waits for its answer
    bool pageSync_ = false;
    QString shownControl_; // the deal the pages were last put at their top for
    bool activationPending_ = false;
    int activations_ = 0;
    int deactivations_ = 0;
};

// Registers the window with the main window (child kind 2) and the host
// layer's entry-form services; the uninstall removes both.
void InstallRegEntryWindow();
void UninstallRegEntryWindow();
