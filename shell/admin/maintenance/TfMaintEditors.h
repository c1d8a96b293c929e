#pragma once

#include "core/MainWindowServices.h"
#include "shell/admin/maintenance/CompanyEditorRules.h"
#include "shell/admin/maintenance/MaintEditorState.h"
#include "shell/admin/maintenance/MaintRowSnapshot.h"

#include <QDialog>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
namespace db {
class Table;
}

// The editor of the owner, lienholder and insurer pages ("Owner Maintenance",
// "Lienholder Maintenance", "Insurance Maintenance"): one row of Owner.db,
// Lien.db or Insco.db. The shared state is MaintEditorState, the lien code
// rules LienCodeRules; this form binds them.
class TfRecordMaint : public QDialog {
    Q_OBJECT
public:
    // `row` is the view's row (empty for New).
    TfRecordMaint(MaintPage page, const QStringList& row, QWidget* owner = nullptr);

    QLineEdit* Edit(const QString& field) const { return edits_.value(field); }
    QComboBox* cbCity = nullptr;
    QComboBox* cbCounty = nullptr;
    QCheckBox* ckbLienShown = nullptr;
    QCheckBox* ckbFavorite = nullptr;
    QLabel* lblInsRental = nullptr;
    QPushButton *tlbNew, *tlbSave, *tlbCancel, *tlbDelete, *tlbExit;
    const MaintEditorState& State() const { return state_; }
    const LienCodeRules& LienRules() const { return lien_; }

    void NewClick();
    bool SaveClick();
    void CancelClick();
    void DeleteClick();
    void LookUpZip();
    // The lien code box was left.
    void LienCodeLeft();
    // Closing (Exit or the window's close button) saves first: while
    // modified, except a new record nothing was typed into.
    bool SaveNeededOnClose() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    // Loads the row whose key fields hold `key` (empty: a new record); a
    // lienholder also by its row id (0: unknown), see LocateRow.
    void LoadByKey(const QVariantList& key, qint64 rowId = 0);
    // The key that finds the row: Id of an owner, Code of an insurer, LienCode
    // of a lienholder. Other fields (a name, an address) are no part of it: a
    // row another station renamed is the same row, changed.
    QStringList KeyFields() const;
    // Puts `t` on the row of `key`; false when it is gone.
    bool LocateRow(db::Table& t, const QVariantList& key, qint64 rowId) const;
    void FieldChanged();
    void UpdateState();
    bool AllValid() const;
    QVariantMap Values() const;
    QString Table() const;

    MaintPage page_;
    QMap<QString, QLineEdit*> edits_;
    QStringList fieldOrder_;
    QVariantList key_; // the key of the loaded row; empty for a new record
    qint64 rowId_ = 0; // the loaded lienholder's ID (two may share a lien code)
    QVariantMap loaded_;
    MaintRowSnapshot snapshot_;
    MaintEditorState state_;
    LienCodeRules lien_;
};

// Runs the page's editor modally.
void RunRecordEditor(MaintPage page, const QStringList& row, bool isNew, QWidget* owner);
// Deletes the row of the page the view lists (owner, lienholder, insurer).
void DeleteRecord(MaintPage page, const QStringList& row);

// "Lienholder Maintenance Selection": every lienholder, searched and sorted
// by one column, 16 rows at a time; a double click switches a lienholder
// between private and not private.
class TfMaintLienSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfMaintLienSelect(QWidget* owner = nullptr);
    static constexpr int Rows = 16;

    QLineEdit* edSearch = nullptr;
    QLabel* lblSearch = nullptr;
    QTableWidget* sgSelect = nullptr;
    QPushButton *sbtnUp, *sbtnDown, *btnExit;

    void SetSearchColumn(int column);
    void Requery();
    void ScrollDown();
    void ScrollUp();
    void ToggleRow(int gridRow);
    int Position() const { return pos_; }

private:
    void ShowFrom(int start);

    int column_ = 1;
    int pos_ = 0; // the row after the last one shown
    QList<QStringList> rows_;
};

void RunLienSelection(QWidget* owner);
