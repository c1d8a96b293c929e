#pragma once

#include "inventory/orders/PoMissingDamageModel.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// "Missing / Damaged": every serial of a received order line with its
// status; the clerk marks single items with the keys D and M (U on a central
// station, A elsewhere) or the pick list. OK splits the line by runs of equal
// status; Cancel puts every status back. The rules live in
// PoMissingDamageModel.
class TfrmPoMissingDamage : public QDialog {
    Q_OBJECT
public:
    TfrmPoMissingDamage(qint64 rowId, bool central, QWidget* parent = nullptr);

    QTableWidget* dbgMissDamage;
    QLabel* dbtxtInventorySeries;
    QPushButton* MissingDamageOkBtn;
    QPushButton* MissingDamageCancelBtn;

    PoMissingDamageModel& Model() { return model_; }
    // Whether the line could be listed (else the dialog is not shown).
    bool Opened() const { return opened_; }
    void MissingDamageOkBtnClick();
    void MissingDamageCancelBtnClick();
    // Shows the dialog for the line (station type from the settings); a line
    // without a received range says so instead.
    static void Run(qint64 rowId, QWidget* parent);
    static constexpr const char* NothingToMarkText =
        "Enter the beginning serial, the ending serial and the receipt quantity of the range received "
        "before marking its items missing or damaged.";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();

    PoMissingDamageModel model_;
    bool opened_ = false;
};
