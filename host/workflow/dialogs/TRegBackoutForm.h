#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Registration Backout": the clerk chooses why a deal is backed out and,
// where the caller shows it, what becomes of the plates and stickers reserved
// for the deal; in pre-cutover mode how the inventory of a deal from before
// the state's cutover is handled instead. OK gives 1, Cancel 2. Codes and
// texts: RegBackoutRules.
class TRegBackoutForm : public QDialog {
public:
    explicit TRegBackoutForm(QWidget* parent = nullptr);

    bool PreCutover = false;
    // Shows or hides the inventory disposition group; a change moves the text
    // and the reason group by the group's height and resizes the dialog.
    void SetShowInventoryDisposition(bool value);
    bool ShowInventoryDisposition() const { return dispositionShown_; }

    QString ReasonCode() const;
    QString ReasonText() const;
    int InventoryDisposition() const;

    QGroupBox *gbDisposition, *gbPreCutover, *gbReason;
    QButtonGroup *rgDisposition, *rgPreCutover, *rgReason;
    QLabel* lbText;
    QLineEdit* edOther;
    QPushButton *btnOK, *btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choiceChanged(int item);
    void updateOk();

    bool dispositionShown_ = true;
    int moveDistance_ = 0;
    int lastItem_ = -1;
    QString lastCaption_;
};
