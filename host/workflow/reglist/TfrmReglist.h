#pragma once

#include "core/forms/controls/TQELListView.h"
#include "core/forms/windows/THoverValForm.h"
#include "host/workflow/reglist/TRegListActions.h"
#include "host/workflow/reglist/TRegListColumns.h"
#include "host/workflow/reglist/TRegListFilterPanel.h"
#include "host/workflow/reglist/TRegListModel.h"
#include "host/workflow/reglist/TRegListShownRows.h"

#include <QMap>
#include <QPointer>
#include <memory>

class QAction;
class QCheckBox;
class TRegListPopup;
class TRegListReports;
class TRegListTypeChange;
class QToolBar;
class TDateMaskEdit;

// "Title & Registration List": the active company's deals, filtered, sorted
// and worked on; child window 0 of the main window. The window holds the
// toolbar, the filter bar (TRegListFilterPanel) and the list (a TQELListView
// over a TRegListModel, its rows kept by TRegListShownRows, its columns
// fitted by TRegListColumns); its commands (TRegListActions), popup
// (TRegListPopup), report mode (TRegListReports) and deal type change
// (TRegListTypeChange) are units of their own.
//
// The deals the clerk marks are the list's own, kept by its selection
// model: a change of active window, a dialog, a second window or a late
// activation never clears or moves them, and a rebuilt list marks the same
// deals again. They go to the entry form only on the clerk's command (Open,
// Transmit; TRegListActions). When the entry form closes, the deal the
// clerk left is marked in place of those handed over, unless he marked
// others in the list meanwhile.
class TfrmReglist : public THoverValForm {
    Q_OBJECT
public:
    explicit TfrmReglist(QWidget* parent = nullptr);
    ~TfrmReglist() override;

    // The open window, or nullptr.
    static TfrmReglist* Instance();

    void RefreshList();
    void RefreshFiltered();
    void SetReportMode(bool value);
    bool IsReportMode() const;
    int SelectedCount() const;
    void CollectSelected(QMap<QString, QChar>& list) const;
    // Marks the deals of `controls` the list shows (the others keep their marks).
    void SelectControls(const QStringList& controls);
    bool OpenSelection() { return commands->OpenSelection(); }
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

    // The company type of the active company (0 without one).
    static int CompanyType();
    // The rows of the marked deals, in list order, and their control numbers.
    QList<int> SelectedRows() const;
    QStringList SelectedControls() const;
    // Positions RegTbl on the deal `control`; false when there is none.
    bool LocateControl(const QString& control);
    // The list brought up to date in its sort order, the filter off, the
    // columns fitted.
    void ReloadSorted();

    // The toolbar's commands (TRegListActions).
    void actNewExecute() { commands->actNewExecute(); }
    void actOpenExecute() { commands->actOpenExecute(); }
    void actDeleteExecute() { commands->actDeleteExecute(); }
    void actTransmitExecute() { commands->actTransmitExecute(); }
    void actGetDealsExecute() { commands->actGetDealsExecute(); }
    void actDMVFormPrintExecute() { commands->actDMVFormPrintExecute(); }

    // A header click on `column`.
    void SortByColumn(int column);
    void FitColumns() { columns.Fit(); }
    void RememberColumnWidth(int column, int width) { columns.ClerkResized(column, width); }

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
    const std::unique_ptr<TRegListTypeChange> typeChange;
    const std::unique_ptr<TRegListActions> commands;

    int sortColumn() const { return sortColumn_; }
    int sortDirection() const { return sortDirection_; }

    // Activation rebuilds the list with the deals written since; the marks
    // stay (public: the main window's company switch and the tests drive it
    // too).
    void Activated() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildList();
    void listClicked();
    void updateProviderActions();
    // Whether the list shows a row of the deal.
    bool showsDeal(const QString& control) const;
    // The deal `control` marked alone, current and in view.
    void markAlone(const QString& control);
    // The keyboard back where the clerk last put it in this window, by
    // default on the rows.
    void giveBackFocus();
    // RefreshList in the sort order (the filter switched off first); the
    // columns are not fitted.
    void refreshSorted();

    TRegListColumns columns{*this};
    TRegListShownRows shownRows{*this};
    int sortColumn_ = 0;
    int sortDirection_ = 1;
    bool skipNextActivation_ = false;
    // The deal the entry form was left on, to be marked once the list shows
    // it (a deal made by New is read at the next rebuild).
    QString leftDeal_;
    bool closed_ = false;
    QPointer<QWidget> clerksFocus_;
};

// Registers the window as the main window's child kind 0 and the company
// switch's list refresh and the data module's control-number dialog; the
// uninstall removes them.
void InstallRegistrationList();
void UninstallRegistrationList();
