#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class ComboDefaults;
class DealSession;
class TRegDataModule;

// The deal entry window without widgets: activation and deactivation with
// the hand-over of the editing list, closing, the message area, the pop-up
// menu, the control-number change, page selection and the jump panels, the
// deal stepping keys, the key filters and repeat data. The window binds it;
// questions and messages go through UiServices.
class RegEntryController : public QObject {
    Q_OBJECT
public:
    RegEntryController(DealSession& session, TRegDataModule& dataModule, QObject* parent = nullptr);
    ~RegEntryController() override;

    DealSession& session() { return session_; }

    // ---- the window's state ----
    // True while a host transmission or the fee estimate runs from the window.
    bool hostBusy() const;
    void setHostBusy(bool on);
    bool inCorrection() const;
    void setInCorrection(bool on);
    // Address corrections still to be sent after a transmit.
    QStringList addressFollowUp;
    bool addressFollowUpPending = false;
    // False while the document loader runs; written by that worker.
    std::atomic<bool> ImagesLoaded{true};
    std::atomic<bool> ImagesLoading{false};
    // The document-loading switch: 1 when the main window passed a non-zero flag.
    int documentLoadTag = 0;
    // Set when the window is allowed to close.
    bool closingMark() const { return closing_; }
    // Stops and joins the document workers before the last save. Default: none run.
    std::function<void()> stopWorkers;
    // Ends the progress-window program. Default: none runs.
    std::function<void()> endProgressWindow;
    // Unattended: the owner-save offer answers No.
    std::function<bool()> unattended;

    // ---- life cycle ----
    void FormCreate(int mainWindowFlag);
    // Takes the deals the registration list handed over, when a hand-over
    // waits (TRegDataModule::EditListReady), as the editing list, and shows
    // the remembered deal (or the first) as stored now. Without a hand-over
    // the list stays as it is. Nothing while closing or while the host is
    // busy.
    void FormActivate();
    // Saves the shown deal. The editing list stays the form's own: it is
    // never handed back, so what another window marks is never changed by
    // a switch of windows.
    void FormDeactivate();
    // Whether the window may close; refuses while documents load (with a message).
    bool FormCloseQuery();
    // Stops the workers, offers to save the owner, puts N back to I and O
    // to J (not for LR, LD, L, AF and the salvage kinds), saves, and empties
    // the list and the hand-over.
    void FormClose();

    // ---- list ----
    // Rebuilds the list after a transmit or a control-number change; an empty
    // list asks the window to close.
    void RefreshControlList();
    // The message area: the shown deal's message lines without data lines.
    void ShowMessages();
    // Empties the message area (before a host run writes new lines).
    void ClearMessages();
    const QStringList& messages() const { return messages_; }
    // The panel's height for the lines shown (0: the caption "NO MESSAGES").
    int messagesPanelHeight() const { return messages_.isEmpty() ? 0 : 12 * int(messages_.size()) + 12; }
    QString readyText() const;

    // ---- pop-up menu ----
    struct PopupState {
        bool repeatData = false;
        bool changeControlNumber = false;
        bool saveAsRepeat = true;
    };
    PopupState popRegPopup() const;
    void itmSaveAsRepeatClick();
    // Renames the shown deal to `newNumber` (both of its rows). False, with
    // a message, when the number is taken or the deal is gone.
    bool ChangeControlNumber(const QString& newNumber);
    // Repeat data into the shown deal: the active page's category, or all
    // five page categories (the Lessee and Admin Flags pages repeat only their own).
    void RepeatDataClick(bool allPages);
    static int RepeatCategory(EntryPage page);
    static QList<int> RepeatCategories(EntryPage page, bool allPages);

    // ---- pages and keys ----
    // Selects a page (with the owner-save offer when the Owner page is left).
    void PageBtnClick(EntryPage page);
    // The owner-save offer when the Owner page is left for `target`.
    void OwnerSaveOffer(EntryPage target);
    void SaveOwnerRecord();
    // The page the jump panels lead to from the active page.
    EntryPage JumpTarget() const;
    void JumpPanelEnter();
    enum class StepKey { PageUp, PageDown };
    // Page Up/Down through the list: true when the key is swallowed. The
    // focus moves to the deal-number box, unless the box being typed in
    // holds a date it cannot read: the clerk is told and stays there.
    bool FormKeyDown(StepKey key);
    // The form-wide character filter and the field filters (EntryKeys).
    static bool KeyPasses(QChar c, FieldId focused);
    static bool NumericOnlyPasses(QChar c);
    // The tab image of a page for its group's validity (-1: none).
    static int TabImage(EntryPage page, bool valid);
    // Shows the first visible page when the active one is hidden.
    void ShowFirstVisiblePage();
    // The page a deal opens on (FirstOpenPage) by the validity of the
    // shown deal's groups; the first visible page when it chooses none. An
    // open Documents page stays.
    void ShowFirstOpenPage();
    static FieldId sheetOf(EntryPage page);
    static EntryPage pageOfIndex(int index) { return EntryPage(index + 1); }

signals:
    // The window closes itself (empty list after a refresh).
    void closeRequested();
    void messagesChanged();
    // The list, its letters or the selection changed.
    void listChanged();
    // A page was selected by the program.
    void pageSelected(EntryPage page);

private:
    bool pageOpen(EntryPage page) const;
    QString regtField(const QString& control, const QString& field) const;

    DealSession& session_;
    TRegDataModule& dm_;
    std::unique_ptr<ComboDefaults> comboDefaults_;
    QStringList messages_;
    bool closing_ = false;
};
