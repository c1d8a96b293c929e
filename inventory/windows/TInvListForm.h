#pragma once

#include "core/forms/controls/TQELListView.h"
#include "core/forms/windows/THoverValForm.h"

#include <QList>
#include <QString>

class QAction;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QToolBar;
class TInvDM;
class TQELToolBtn;

// "Inventory List": the company's batches with their counters beside the
// items of the chosen batch. Maintenance is locked until the clerk picks an
// edit mode (Daily Mode, or Root Mode behind the support password); then the
// clerk adds batches, changes statuses, deletes or returns a batch, deletes
// an item and sends the waiting changes to the host (or, on a remote
// station, receives the stock transferred to it). Child window 1 of the main
// window; one at a time (Instance()).
class TInvListForm : public THoverValForm {
    Q_OBJECT
public:
    enum EditModes { NotEditing = 0, DailyMode = 1, RootMode = 2 };

    explicit TInvListForm(TInvDM& dm, QWidget* parent = nullptr);
    ~TInvListForm() override;

    // The open window, or nullptr.
    static TInvListForm* Instance();

    QToolBar* InvToolBar;
    TQELToolBtn* EditBtn;
    TQELToolBtn* NewBtn;
    TQELToolBtn* DeleteSingleBtn;
    TQELToolBtn* ChangeBtn;
    TQELToolBtn* DeleteBtn;
    TQELToolBtn* SendTransferBtn;
    TQELToolBtn* ExitBtn;
    QPushButton* BatchBtn;
    QPushButton* DetailBtn;
    TQELListView* InvMasterGrid;
    TQELListView* InvDetailGrid;
    QMenu* pmEditModes;
    QAction* actEdit;
    QAction* actEditDailyMode;
    QAction* actEditRootMode;

    int EditMode() const { return editMode_; }
    bool RemoteStation() const { return remote_; }
    // Set while one of the window's dialogs is open.
    bool Busy() const { return busy_; }

    // Reloads the batch list (keeping the chosen batch, else the first) and
    // the items of the chosen batch.
    void RefreshLists();
    // Locks maintenance again (after a company switch); the mode is kept.
    void LeaveEditMode();
    // Enters an edit mode as the Edit menu does (refusals said).
    void EnterEditMode(int mode);
    // The batch chosen in the batch list, the current row, that the item
    // list, the summary and every button show and act on (0 when none).
    int CurrentBatchId() const;
    // That batch as its row shows it: description and serial range.
    QString CurrentBatchName() const;

    void ChangeBtnClick();
    void DeleteBtnClick();
    void NewBtnClick();
    void DeleteSingleBtnClick();
    void SendTransferBtnClick();
    void ShowBatchSummary();
    void ShowStationAssignment();
    // A click on a column header of a list: that column becomes the sort
    // column; a click on the current one reverses the direction.
    void SortByColumn(TQELListView* grid, int column);

    // The status engine bound to the lists: applies a requested status to the
    // selected items and shows the new letters and counters.
    void ApplyStatusToSelection(const QString& newStat, const QString& reasonCode, int stationId);
    void ReturnBatch();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    QHBoxLayout* buildLists();
    void connectCommands();
    void loadBatches();
    void loadItems();
    void batchChosen();
    void refreshSendButton();
    void showBatchCounters();
    void updateEditAction();
    bool hasBatches() const;
    void resort(TQELListView* grid);

    // Per list: the sort column (-1: none, the rows stay in load order) and
    // the direction.
    struct SortState {
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    SortState masterSort_, detailSort_;

    TInvDM& dm_;
    QString userId_;
    int editMode_ = NotEditing;
    int stationType_ = 0;
    bool remote_ = false;
    bool busy_ = false;
    bool loading_ = false;
    bool closedTold_ = false;
};

// Registers the inventory window with the main window (child kind 1), its
// refresh and return-reason hooks and the status-update list; removed again
// by UninstallInventoryWindow.
void InstallInventoryWindow();
void UninstallInventoryWindow();
