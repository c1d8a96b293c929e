#pragma once

#include "core/forms/THoverValForm.h"
#include "host/RegListRules.h"
#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QStyledItemDelegate>
#include <vector>

class QAction;
class QCheckBox;
class QMenu;
class QToolBar;
class QTreeView;
class TDateMaskEdit;

// The rows of the registration list as a table model: the visible columns,
// the right-aligned amounts, and sorting by a column and direction.
class TRegListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(std::vector<TRegListRow> rows);
    void removeRowAt(int row);
    const TRegListRow& rowAt(int row) const { return rows_[std::size_t(row)]; }
    void sortRows(int column, int direction);
    void setStickerCaption(const QString& caption) { stickerCaption_ = caption; }

    // The flag role: true for an open temporary tag.
    static constexpr int OpenTempTagRole = Qt::UserRole + 1;

private:
    std::vector<TRegListRow> rows_;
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
    // The popup's enabling, as on opening.
    void UpdatePopup();
    // A header click on `column`.
    void SortByColumn(int column);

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
    QAction* actExit = nullptr;
    QMenu* pmRegListMenu = nullptr;
    QAction* itSelectAll = nullptr;
    QAction* itDeselectAll = nullptr;
    QAction* itSaveAsRepeat = nullptr;
    QAction* ShowInformationbox = nullptr;
    QAction* itChangeControlNumber = nullptr;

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
    void exitClicked();
    void filterClicked();
    void optionBoxClicked();
    void dateBoxChanged();
    void dateBoxLeft(TDateMaskEdit* box);
    void applyCustFeesColumn();
    void updateProviderActions();
    QList<int> selectedRows() const;
    bool locateControl(const QString& control);
    QString storageOf(TDateMaskEdit* box) const;

    // The filter's query on the company database (the window's own).
    db::Query RegQuery;
    int sortColumn_ = 0;
    int sortDirection_ = 1;
    bool skipNextActivation_ = false;
    bool inFilterClick_ = false;
};

// Registers the window as the main window's child kind 0 and the company
// switch's list refresh and the data module's control-number dialog; the
// uninstall removes them.
void InstallRegistrationList();
void UninstallRegistrationList();
