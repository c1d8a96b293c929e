#pragma once

#include "core/forms/controls/ColumnWidthTally.h"
#include "core/forms/windows/THoverValForm.h"
#include "host/workflow/reglist/RegListRules.h"
#include "host/workflow/reglist/RegReportRules.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QMap>
#include <QStyledItemDelegate>
#include <array>
#include <vector>

class QAction;
class QCheckBox;
class QMenu;
class QToolBar;
class QTreeView;
class TDateMaskEdit;

// Rows of the registration list with their order and the widths of their
// texts, kept aside while the list shows other rows.
struct TRegListRowSet {
    std::vector<TRegListRow> rows;
    int orderColumn = -1;
    int orderDirection = 1;
    ColumnWidthTally widths{RegListVisibleColumns};
};

// The rows of the registration list as a table model: the visible columns,
// the right-aligned amounts, sorting by a column and direction, and the
// widest text of each column. The rows stay in their order (a sort column
// and direction, or the order they were read in) as rows change, come and
// go, so a long list that changed in a few rows is not sorted again.
class TRegListModel : public QAbstractTableModel {
public:
    explicit TRegListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // All rows (with their order and widths) exchanged with `set`.
    void swapRows(TRegListRowSet& set);
    // An empty set of rows measuring its texts as this list does.
    TRegListRowSet emptySet() const;
    void removeRowAt(int row);
    void replaceRowAt(int row, const TRegListRow& value);
    // Rows changed in place: each of `changed` replaces the row of its
    // `order` or joins the list, `gone` (orders) leave it; each row goes to
    // its place in the list's order, and the selection and current row stay
    // on their deals. Beyond ManyChanges rows the list is sorted anew.
    void updateRows(std::vector<TRegListRow> changed, const std::vector<qint64>& gone);
    static constexpr std::size_t ManyChanges = 64;
    const TRegListRow& rowAt(int row) const { return rows_[std::size_t(row)]; }
    void sortRows(int column, int direction);
    // The order the rows stand in: column (-1 the order read) and direction.
    int orderColumn() const { return set_.orderColumn; }
    int orderDirection() const { return set_.orderDirection; }
    void setStickerCaption(const QString& caption) { stickerCaption_ = caption; }
    // The width of the widest text of a visible column in `font`.
    int widestText(int column, const QFont& font);

    // The flag role: true for an open temporary tag.
    static constexpr int OpenTempTagRole = Qt::UserRole + 1;

private:
    void tally(const TRegListRow& row, bool add);
    // Where `row` goes among the rows other than the one at `skip` (-1 none).
    int placeOf(const TRegListRow& row, int skip) const;
    void moveRow(int from, int to);

    TRegListRowSet set_;
    std::vector<TRegListRow>& rows_ = set_.rows;
    QString stickerCaption_ = QStringLiteral("Sticker");
};

// Draws a row's cell: red text for open temporary tags, one line, vertically
// centred, cut with an end ellipsis.
class TRegListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// "Title & Registration List": the active company's deals, filtered, sorted
// and handed to the entry form; child window 0 of the main window.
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

    // The actions and popup items (list mode's buttons are bound to them).
    void actNewExecute();
    void actOpenExecute();
    void actDeleteExecute();
    void actTransmitExecute();
    void actGetDealsExecute();
    void actDMVFormPrintExecute();
    void itSelectAllClick();
    void itDeselectAllClick();
    void itSaveAsRepeatClick();
    void ShowInformationboxClick();
    void itChangeControlNumberClick();
    // Deal Type: refused at a temporary-tag-only station (role "YN").
    void actDealTypeExecute();

    // The deal type change: the "Choose Transaction Type" dialog preset with
    // the first selected deal's type; OK writes the type into the selected
    // deals, and a completed temporary tag among them is moved to a new deal.
    void ChangeDealType();
    int CurrentDealType();
    // Writes type `number` into the qualifying selected deals; true when the
    // last qualifying row was a completed temporary tag (left unchanged).
    bool ApplyDealType(int number);
    void MoveTempTagDeal(int number);
    // Converts (control empty) or corrects (control = the deal's own number)
    // the first selected completed 60-day temporary tag; `control` returns the
    // number of the deal to open, empty when the conversion was refused or
    // cancelled (nothing opens; an offered automatic number goes back to the
    // counter when no other number was taken since).
    void ConvertToMetalTag(QString& control);
    bool RecoverDeal(const QString& control);

    // ---- report mode ----
    // The report query over the selected deals (their numbers into
    // `controls`, row order), on the archive while "&Archive" is pressed.
    TRegReportQuery BuildReportQuery(QStringList& controls) const;
    // Re-points RegTbl at the current ("Regt") or archived ("RegtPurge")
    // deals and rebuilds the list; nothing when it already points there.
    void ShowArchive(bool archive);
    bool IsArchive() const;
    // Display (output 0) and Print (output 1) of the pressed report type.
    void ReportOutput(int output);
    // Fetches the registration card of `control` and shows it in the
    // program's PDF viewer (or says why it cannot); false when the host did
    // not deliver it (the caller then asks the host for it).
    bool ShowRegCard(const QString& control);
    void ReportExit();
    void ReportDmvForms();
    // The pressed report type.
    RegReportType PressedReportType() const;
    void PressReportType(RegReportType type);
    // The popup's enabling, as on opening.
    void UpdatePopup();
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
    QWidget* pnlReport = nullptr;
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
    QMenu* pmRegListMenu = nullptr;
    QAction* itSelectAll = nullptr;
    QAction* itDeselectAll = nullptr;
    QAction* itSaveAsRepeat = nullptr;
    QAction* ShowInformationbox = nullptr;
    QAction* itChangeControlNumber = nullptr;
    QAction* itChgRegType = nullptr;
    QToolBar* tbReportTypes = nullptr;
    QToolBar* tbReportOptions = nullptr;
    QAction* btnPullTicket = nullptr;
    QAction* btnFullReport = nullptr;
    QAction* btnReceipt = nullptr;
    QAction* btnRenewal = nullptr;
    QAction* btnVR9 = nullptr;
    QAction* btnVR18 = nullptr;
    QAction* btnVR3 = nullptr;
    QAction* btnVR28 = nullptr;
    QAction* btnRegCard = nullptr;
    QAction* btnTagReturn = nullptr;
    QAction* tlbEFormLink = nullptr;
    QAction* btnCurrent = nullptr;
    QAction* btnArchive = nullptr;
    QAction* btnDisplay = nullptr;
    QAction* btnPrint = nullptr;
    QAction* btnRptExit = nullptr;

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
    void buildReportPanel();
    void listClicked();
    QList<QAction*> reportTypeButtons() const;
    void exitClicked();
    void filterClicked();
    void optionBoxClicked();
    void dateBoxChanged();
    void dateBoxLeft(TDateMaskEdit* box);
    // The Cust Fees column shown for company type 3 only, the Sticker column
    // as the options say (the columns are fitted by the caller).
    void showOptionalColumns();
    void updateProviderActions();
    QList<int> selectedRows() const;
    // Puts rebuilt rows into the list, standing in the order of `column`
    // and `direction` (-1: as read), or the rows of `aside` (which gets the
    // rows shown): the selected deals and the current deal kept by control
    // number.
    void showRows(std::vector<TRegListRow> rows, int column = -1, int direction = 1);
    void showRows(TRegListRowSet& aside);
    // `rows` with their order and the widths of their texts in the list's font.
    TRegListRowSet rowSetOf(std::vector<TRegListRow> rows, int column, int direction) const;
    bool locateControl(const QString& control);
    // Whether the list shows a row of the deal.
    bool showsDeal(const QString& control) const;
    QString storageOf(TDateMaskEdit* box) const;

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
    // The list rows of the deals of `ids` that exist (every deal, in table
    // order, without `ids`), read through the data module's deal table.
    std::vector<TRegListRow> readDeals(db::Table& t, const std::vector<qint64>* ids);

    // What a full list's row is built from besides its deal: when any of it
    // changed since the rows were read, every row is built again.
    struct RowContext {
        QString table; // the deal table listed (the archive in report mode)
        QDate today;   // the Past column counts days to it
        int companyType = -1;
        int stationType = -1;
        bool operator==(const RowContext&) const = default;
    };
    RowContext rowContext() const;

    // The filter's query on the company database (the window's own).
    db::Query RegQuery;
    // The full list as last read: where the deal table stood then, and its
    // rows while the filter shows its own.
    bool keptValid_ = false;
    db::RowChangeMark keptMark_;
    RowContext keptContext_;
    bool showingFull_ = false;
    TRegListRowSet fullRowsAside_;
    std::array<int, RegListVisibleColumns> fittedWidths_{};
    bool fitting_ = false; // the window sets the widths itself
    int sortColumn_ = 0;
    int sortDirection_ = 1;
    bool skipNextActivation_ = false;
    // The deals the entry form handed back at the last activation.
    QMap<QString, QChar> handedBack_;
    bool inFilterClick_ = false;
};

// Registers the window as the main window's child kind 0 and the company
// switch's list refresh and the data module's control-number dialog; the
// uninstall removes them.
void InstallRegistrationList();
void UninstallRegistrationList();
