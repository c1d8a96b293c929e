#pragma once

#include "core/forms/windows/THoverValForm.h"
#include "host/workflow/reglist/TRegListModel.h"
#include "host/workflow/reglist/TRegListReader.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QDate>
#include <QMap>
#include <QPointer>
#include <array>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QMenu;
class TRegListPopup;
class TRegListReports;
class TRegListTypeChange;
class QToolBar;
class QTreeView;
class TDateMaskEdit;

// "Title & Registration List": the active company's deals, filtered, sorted
// and handed to the entry form; child window 0 of the main window. The
// window holds the toolbar's commands, the filter bar and the list; its
// rows are a TRegListModel read by TRegListReader, and its parts are units
// of their own: the popup (TRegListPopup), report mode (TRegListReports) and
// the deal type change and temporary-tag conversion (TRegListTypeChange).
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
    void SelectControls(const QStringList& controls);
    bool OpenSelection();
    void UpdateGetDealsButton();
    // Deal Type is enabled for company types 0, 1, 2, 3, 5 and 6.
    void UpdateChangeTypeButton();
    void UpdateStickerColumn();
    // The main window's company switch: the next activation does not rebuild.
    void SkipNextActivation() { skipNextActivation_ = true; }

    // The company type of the active company (0 without one).
    static int CompanyType();
    // The rows of the selected deals, in list order, and their control numbers.
    QList<int> SelectedRows() const;
    QStringList SelectedControls() const;
    // Positions RegTbl on the deal `control`; false when there is none.
    bool LocateControl(const QString& control);
    // The list brought up to date in its sort order, the filter off, the
    // columns fitted.
    void ReloadSorted();
    // The deals the entry form handed back are forgotten: the next hand-over
    // is the selection alone.
    void ForgetHandedBack() { handedBack_.clear(); }

    // The toolbar's actions (list mode).
    void actNewExecute();
    void actOpenExecute();
    void actDeleteExecute();
    void actTransmitExecute();
    void actGetDealsExecute();
    // D&MV Forms (list and report mode): the state forms of the selected
    // deals, read from the archive while "&Archive" is pressed.
    void actDMVFormPrintExecute();

    // A header click on `column`.
    void SortByColumn(int column);
    // Every shown column as wide as its caption and its widest text in the
    // list's font (the owner name at most a quarter of the list), or as wide
    // as this station's clerk made it when that is wider.
    void FitColumns();
    // A column the clerk resized: a width beyond the fitted one is kept for
    // this station (configuration section "RegListColumns", key the station
    // code); a narrower one goes back to the fitted width next time.
    void RememberColumnWidth(int column, int width);

    QTreeView* lvRegListGrid = nullptr;
    TRegListModel* model = nullptr;
    QToolBar* tbRegToolBar = nullptr;
    QWidget* pnlRegFilter = nullptr;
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

    int sortColumn() const { return sortColumn_; }
    int sortDirection() const { return sortDirection_; }

    // Activation rebuilds the list and reselects the deals handed back;
    // deactivation hands the selection over (public: the main window's
    // company switch and the tests drive them too).
    void Activated() override;
    void Deactivated() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    // The filter bar: Filter On/Off, the two option boxes and the dates.
    QWidget* buildFilterPanel();
    void listClicked();
    void exitClicked();
    void filterClicked();
    void optionBoxClicked();
    void dateBoxChanged();
    void dateBoxLeft(TDateMaskEdit* box);
    // The Cust Fees column shown for company type 3 only, the Sticker column
    // as the options say (the columns are fitted by the caller).
    void showOptionalColumns();
    void updateProviderActions();
    // Puts rebuilt rows, in the order read, into the list sorted by `column`
    // and `direction` (-1: as read), or the rows of `aside` (which gets the
    // rows shown): the selected deals and the current deal kept by control
    // number.
    void showRows(std::vector<TRegListRow> rows, int column = -1, int direction = 1);
    void showRows(TRegListRowSet& aside);
    // `rows` with their order and the widths of their texts in the list's font.
    TRegListRowSet rowSetOf(std::vector<TRegListRow> rows, int column, int direction) const;
    // Whether the list shows a row of the deal.
    bool showsDeal(const QString& control) const;
    QString storageOf(TDateMaskEdit* box) const;
    // The first selected row made the current one and scrolled into view.
    void showFirstSelected();
    // The keyboard back where the clerk last put it in this window, by
    // default on the rows.
    void giveBackFocus();
    // The deals the entry form handed back selected (the rest of an
    // activation).
    void takeHandedBack();

    // The full list brought up to date with the deal table and put in the
    // order of `column` and `direction` (-1: the table's order). The rows
    // are kept between calls: only deals written since are read again
    // (all of them when that cannot be told, another station wrote the
    // file; then only rows that differ change), and rows that did not change
    // are neither built, sorted nor measured again. Columns are not fitted.
    void refreshFullList(int column, int direction);
    // RefreshList in the sort order (the filter switched off first); the
    // columns are not fitted.
    void refreshSorted();
    // The filter's query on the company database (the window's own).
    db::Query RegQuery;
    // The full list as last read: where the deal table stood then, and its
    // rows while the filter shows its own.
    bool keptValid_ = false;
    db::RowChangeMark keptMark_;
    TRegListReader::Context keptContext_;
    bool showingFull_ = false;
    TRegListRowSet fullRowsAside_;
    std::array<int, RegListVisibleColumns> fittedWidths_{};
    bool fitting_ = false; // the window sets the widths itself
    int sortColumn_ = 0;
    int sortDirection_ = 1;
    bool skipNextActivation_ = false;
    // The deals the entry form handed back at the last activation (a plain
    // switch of windows hands back those a filter hides too).
    QMap<QString, QChar> handedBack_;
    bool takeBackPending_ = false; // activated before the hand-back came
    TRegFilterDateCheck dateCheck_;
    bool inFilterClick_ = false;
    bool closed_ = false;
    QPointer<QWidget> clerksFocus_;
};

// Registers the window as the main window's child kind 0 and the company
// switch's list refresh and the data module's control-number dialog; the
// uninstall removes them.
void InstallRegistrationList();
void UninstallRegistrationList();
