#pragma once

#include "core/forms/controls/TQELListView.h"
#include "core/forms/windows/THoverForm.h"
#include "host/workflow/inquiry/InquiryRules.h"

#include <QList>

class QAction;
class QMenu;
class QToolBar;

// "Inquiry List" over the pending inquiries of Inquiry.db, doubling as
// "Inquiry Reports" over the answered ones of InquiryArch.db. From it the
// clerk starts, opens, deletes and transmits inquiries through the inquiry
// entry window, or prints the answers. Child kind 3 of the main window; at
// most one exists.
//
// The inquiries the clerk marks are the list's own: no change of active
// window, dialog or second window clears or moves them. Open, Transmit and
// New hand them (New: none) to the entry window when the clerk gives the
// command (TRegDataModule::InqEditList, taken by TInqEntryForm::TakeHandOver).
class TInqListForm : public THoverForm {
    Q_OBJECT
public:
    explicit TInqListForm(QWidget* parent = nullptr);
    ~TInqListForm() override;

    // The open window, or nullptr.
    static TInqListForm* Instance();

    // Report mode re-points the data module's inquiry table at the archive.
    void SetReportMode(bool value);
    bool IsReportMode() const { return reportMode_; }
    // Refills the grid from the current inquiry table.
    void RefreshList();
    int RowCount() const;
    // The rows as shown, in order.
    QList<InqListRow> Rows() const;
    QStringList SelectedReferences() const;
    void SelectReferences(const QStringList& references);
    // The company switch: the next activation does not refresh, and no
    // inquiry of the company left stays marked.
    void SkipNextActivation();
    // The entry window has closed: the tool bar and its buttons are enabled.
    void EnableToolBar();
    const InqListSort& Sort() const { return sort_; }
    void SortByColumn(int column);

    void NewClick();
    void OpenClick();
    void DeleteClick();
    void TransmitClick();
    // Report mode: prints (output 1) or previews (0) the selected answers.
    void PrintClick();
    void DisplayClick();
    void SelectAllClick();
    void DeselectAllClick();

    TQELListView* InqListGrid = nullptr;
    QToolBar* ToolBar = nullptr;
    QToolBar* RptToolBar = nullptr;
    QAction* NewBtn = nullptr;
    QAction* OpenBtn = nullptr;
    QAction* DeleteBtn = nullptr;
    QAction* TransmitBtn = nullptr;
    QAction* ExitBtn = nullptr;
    QAction* PrintBtn = nullptr;
    QAction* DisplayBtn = nullptr;
    QAction* RptExitBtn = nullptr;
    QMenu* PopupMenu = nullptr;

    // Every activation reads the list again (unless a company switch has
    // just done so), the marks kept on their inquiries.
    void Activated() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    // The grid shows `rows`, the marked inquiries and the current one kept.
    void fillGrid(const QList<InqListRow>& rows);
    // The marked inquiries handed to the entry window, which is shown and
    // takes them.
    void handOverSelection();

    QList<InqListRow> rows_;
    InqListSort sort_;
    bool reportMode_ = false;
    bool skipNextActivation_ = false;
};

// Registers the window as the main window's child kind 3 and as the list the
// company switch refreshes; the uninstall removes both.
void InstallInquiryList();
void UninstallInquiryList();
