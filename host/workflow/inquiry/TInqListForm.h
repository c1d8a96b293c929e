#pragma once

#include "core/forms/windows/THoverForm.h"
#include "host/workflow/inquiry/InquiryRules.h"

#include <QList>

class QAction;
class QMenu;
class QToolBar;
class QTreeWidget;

// "Inquiry List" over the pending inquiries of Inquiry.db, doubling as
// "Inquiry Reports" over the answered ones of InquiryArch.db. From it the
// clerk starts, opens, deletes and transmits inquiries through the inquiry
// entry window, or prints the answers. Child kind 3 of the main window; at
// most one exists.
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
    // The company switch: the next activation does not refresh.
    void SkipNextActivation() { skipNextActivation_ = true; }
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

    QTreeWidget* InqListGrid = nullptr;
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

    void Activated() override;
    void Deactivated() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void fillGrid(const QList<InqListRow>& rows);
    void handOverSelection();
    // The inquiries the entry window handed back selected (the rest of an
    // activation).
    void takeHandedBack();

    QList<InqListRow> rows_;
    InqListSort sort_;
    bool reportMode_ = false;
    bool skipNextActivation_ = false;
    bool takeBackPending_ = false; // activated before the hand-back came
};

// Registers the window as the main window's child kind 3 and as the list the
// company switch refreshes; the uninstall removes both.
void InstallInquiryList();
void UninstallInquiryList();
