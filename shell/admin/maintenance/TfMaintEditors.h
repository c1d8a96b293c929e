#pragma once

#include "core/MainWindowServices.h"
#include "core/forms/windows/THoverValForm.h"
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
//
// A validating form: Enter moves to the next field as Tab does. The tool
// bar's buttons are no stops of either key (a click or the button's Alt
// key presses them), so Enter never presses a button the clerk did not
// choose. Exit, and Escape, which runs it, save a changed row first (see
// SaveNeededOnClose). The window's close button is the owner editor's
// Cancel: a changed owner is not written, and the clerk is told so; on the
// lienholder and insurer editors it closes as Exit does.
class TfRecordMaint : public THoverValForm {
    Q_OBJECT
public:
    // `row` is the view's row (empty for New); its row key names the row.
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
    // The row the editor shows (its rowid); 0 for a new record not saved.
    qint64 RowKey() const { return rowKey_; }

    void NewClick();
    bool SaveClick();
    void CancelClick();
    void DeleteClick();
    void LookUpZip();
    // The lien code box was left.
    void LienCodeLeft();
    // Closing by Exit or Escape saves first (and the window's close button
    // of the lienholder and insurer editors): while modified, except a new
    // record nothing was typed into.
    bool SaveNeededOnClose() const;

protected:
    // Escape runs Exit: the row is saved first, and a save that fails keeps
    // the editor open.
    void reject() override;
    // The window's close button (see the class comment).
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    // Loads the row rowKey_ names (or, when that row is gone, the one of the
    // same identity); with neither, or when it is gone too, the form is empty
    // for a new record.
    void LoadRow();
    // The fields that tell a row apart when its row key is gone (a reference
    // update writes the insurers and lienholders anew): Id of an owner,
    // Code and Name of an insurer, LienCode, Name and Address of a
    // lienholder. Never used to choose between rows that share a code.
    QStringList IdentityFields() const;
    // Puts `t` on the row being edited; false when it is gone.
    bool LocateRow(db::Table& t);
    // Refuses a code another row holds, naming that row; true when the code
    // may be saved.
    bool CodeFree();
    void FieldChanged();
    void UpdateState();
    bool AllValid() const;
    QVariantMap Values() const;
    QString Table() const;
    bool NewRecord() const { return rowKey_ <= 0; }

    MaintPage page_;
    QMap<QString, QLineEdit*> edits_;
    QStringList fieldOrder_;
    qint64 rowKey_ = 0;   // the rowid of the row shown; 0 for a new record
    QVariantMap identity_; // IdentityFields of the row shown
    QVariantMap loaded_;
    MaintRowSnapshot snapshot_;
    MaintEditorState state_;
    LienCodeRules lien_;
    bool closeButton_ = false; // the window's close button is closing the editor
};

// Runs the page's editor modally; the row key of the row it showed last
// (0 when none: a new record left unsaved).
qint64 RunRecordEditor(MaintPage page, const QStringList& row, bool isNew, QWidget* owner);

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
