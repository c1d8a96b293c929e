#pragma once

#include "core/forms/controls/TQELListView.h"
#include "core/forms/windows/THoverValForm.h"
#include "host/workflow/reglist/TRegListActions.h"
#include "host/workflow/reglist/TRegListColumns.h"
#include "host/workflow/reglist/TRegListFilterPanel.h"
#include "host/workflow/reglist/TRegListMarks.h"
#include "host/workflow/reglist/TRegListModel.h"
#include "host/workflow/reglist/TRegListPopup.h"
#include "host/workflow/reglist/TRegListReports.h"
#include "host/workflow/reglist/TRegListShownRows.h"
#include "host/workflow/reglist/TRegListTypeChange.h"

#include <QMap>
#include <QPointer>
#include <memory>

class QAction;
class QCheckBox;
class QToolBar;
class TDateMaskEdit;

// "Title & Registration List": the active company's deals, filtered, sorted
// and worked on; child window 0 of the main window. The window holds the
// toolbar and the list (a TQELListView over a TRegListModel) and owns the
// parts that work on them: the marks (TRegListMarks), the rows shown
// (TRegListShownRows), the columns (TRegListColumns), the filter bar
// (TRegListFilterPanel), the commands (TRegListActions), the popup
// (TRegListPopup), report mode (TRegListReports) and the deal type change
// (TRegListTypeChange). Each part is given the marks, the rows and widgets
// it works on and a small interface of what it asks of the window, which the
// window implements; no part knows the window or another part's widgets, and
// the window wires them together.
//
// The deals the clerk marks are the list's own (TRegListMarks says when
// they come and go): a change of active window, a dialog, a second window
// or a late activation never clears or moves them, and a rebuilt list marks
// the same deals again. They go to the entry form only on the clerk's
// command (Open, Transmit). When the entry form closes, the deal the clerk
// left is marked in place of those handed over, unless he marked others in
// the list meanwhile.
class TfrmReglist : public THoverValForm,
                    private TRegListFilterPanel::Window,
                    private TRegListActions::Window,
                    private TRegListTypeChange::Window,
                    private TRegListPopup::Window,
                    private TRegListReports::Window {
    Q_OBJECT
public:
    explicit TfrmReglist(QWidget* parent = nullptr);
    ~TfrmReglist() override;

    // The open window, or nullptr.
    static TfrmReglist* Instance();

    void RefreshList() override;
    void RefreshFiltered() override;
    void SetReportMode(bool value) override;
    bool IsReportMode() const override;
    int SelectedCount() const { return marks_.Count(); }
    // The marked deals' control numbers with their status letters.
    void CollectSelected(QMap<QString, QChar>& list) const { list = marks_.WithStatus(); }
    // Marks the deals of `controls` the list shows (the others keep their marks).
    void SelectControls(const QStringList& controls) { marks_.Mark(controls); }
    void UpdateGetDealsButton();
    // Deal Type is enabled for company types 0, 1, 2, 3, 5 and 6.
    void UpdateChangeTypeButton();
    void UpdateStickerColumn();
    // The main window's company switch: the next activation does not
    // rebuild, and no deal of the company left stays marked.
    void SkipNextActivation();
    // The entry form closed showing `control` (empty: none): the clerk goes
    // on from that deal, marked alone and current, when the list still
    // marks the deals it handed over; marks the clerk made since stay.
    void DealLeft(const QString& control);

    // The list brought up to date in its sort order, the filter off, the
    // columns fitted.
    void ReloadSorted() override;

    // The toolbar's commands (TRegListActions).
    void actNewExecute() { commands->actNewExecute(); }
    void actOpenExecute() { commands->actOpenExecute(); }
    void actDeleteExecute() { commands->actDeleteExecute(); }
    void actTransmitExecute() { commands->actTransmitExecute(); }
    void actGetDealsExecute() { commands->actGetDealsExecute(); }

    void FitColumns() override { columns_->Fit(); }

    TQELListView* lvRegListGrid = nullptr;
    TRegListModel* model = nullptr;
    QToolBar* tbRegToolBar = nullptr;
    TRegListFilterPanel* pnlRegFilter = nullptr;
    QCheckBox* cbxFilter = nullptr;
    QCheckBox* cbxTempTagsOnly = nullptr;
    QCheckBox* cbxShowConverted = nullptr;
    TDateMaskEdit* deFilterBeginDate = nullptr;
    TDateMaskEdit* deFilterEndDate = nullptr;
    QAction* actNew = nullptr;
    QAction* actOpen = nullptr;
    QAction* actDelete = nullptr;
    QAction* actTransmit = nullptr;
    QAction* actGetDeals = nullptr;
    QAction* actDMVFormPrint = nullptr;
    QAction* actDealType = nullptr;
    QAction* actExit = nullptr;
    TRegListPopup* pmRegListMenu = nullptr;
    TRegListReports* pnlReport = nullptr;
    std::unique_ptr<TRegListTypeChange> typeChange;
    std::unique_ptr<TRegListActions> commands;

    int sortColumn() const override { return sortColumn_; }
    int sortDirection() const override { return sortDirection_; }

    // Activation rebuilds the list with the deals written since; the marks
    // stay (public: the main window's company switch and the tests drive it
    // too).
    void Activated() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the parts ask of the window, beyond the public calls above.
    bool IsArchive() const override;
    void ReadAgain() override;
    void SetGetDealsEnabled(bool on) override;
    void ChangeDealType() override;

    void buildWindow();
    void buildList();
    void listClicked();
    void updateProviderActions();
    // A header click on `column`.
    void sortByColumn(int column);
    // The keyboard back where the clerk last put it in this window, by
    // default on the rows.
    void giveBackFocus();
    // RefreshList in the sort order (the filter switched off first); the
    // columns are not fitted.
    void refreshSorted();

    TRegListMarks marks_;
    std::unique_ptr<TRegListColumns> columns_;
    std::unique_ptr<TRegListShownRows> shownRows_;
    int sortColumn_ = 0;
    int sortDirection_ = 1;
    bool skipNextActivation_ = false;
    bool closed_ = false;
    QPointer<QWidget> clerksFocus_;
};

// Registers the window as the main window's child kind 0 and the company
// switch's list refresh and the data module's control-number dialog; the
// uninstall removes them.
void InstallRegistrationList();
void UninstallRegistrationList();
