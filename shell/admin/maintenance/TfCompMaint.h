#pragma once

#include "shell/admin/maintenance/CompanyEditorRules.h"
#include "shell/admin/maintenance/MaintEditorState.h"
#include "shell/admin/maintenance/MaintRowSnapshot.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class TCurrencyEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Company Maintenance": edits one row of Company.db, creates a new company
// with its folder and tables, and deletes companies. The rules live in
// CompanyEditorRules and MaintEditorState; this form binds them.
//
// Enter moves from box to box. Exit, and Escape, which runs it, save a
// changed company first (a save that fails keeps the dialog open). The
// window's close button is the dialog's Cancel: nothing is written, and a
// change is not dropped without the clerk being told.
class TfCompMaint : public QDialog {
    Q_OBJECT
public:
    // `companyId` 0 (or `newMode`) starts a new company.
    TfCompMaint(int companyId, bool newMode, QWidget* owner = nullptr);

    // The buttons and boxes, for the view's tests and screenshots.
    QLineEdit *edtName, *edtQELCode, *edtAddress1, *edtState, *edtZip, *edtPhone, *edtFax, *edtModem,
        *edtMVAAccessCode, *edtRentalLicense, *edtControlNumber, *edtEmailAddr, *edTSDealerCode;
    // "Max Price:", shown as money; MaxPrice holds whole cents as text.
    TCurrencyEdit* cedtMaxVehPrice;
    // The price a new company starts with: $99,999.00.
    static constexpr qint64 NewMaxPriceCents = 9999900;
    QComboBox *mcbType, *cbCity;
    QCheckBox* cbAutoGenControl;
    QPushButton *tlbNew, *tlbSave, *tlbCancel, *tlbDelete, *tlbExit;
    QLabel* lblLinkJYV;

    int CompanyId() const { return companyId_; }
    const MaintEditorState& State() const { return state_; }

    void NewClick();
    // Saves; false when nothing could be written (the message was shown).
    bool SaveClick();
    void CancelClick();
    void DeleteClick();
    // Looks up the ZIP box's text (5 characters).
    void LookUpZip();

protected:
    // Escape runs Exit.
    void reject() override;
    // Enter moves to the next box; no tool bar button is pressed by it.
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void LoadRow();
    void FieldChanged();
    void UpdateState();
    CompanyForm Form() const;
    QVariantMap Values() const;
    bool AllValid() const;
    // Another company already has the QEL code typed.
    bool CodeUsed() const;
    // Closing by Exit or Escape saves first: while modified, except a new
    // company nothing was typed into.
    bool SaveNeededOnClose() const;
    // Closes without writing; a change is named as not saved.
    void CloseCancelled();
    static int CompanyCount();

    int companyId_ = 0;
    MaintEditorState state_;
    CompanyEditorRules rules_;
    QVariantMap loaded_;
    MaintRowSnapshot snapshot_;
};
