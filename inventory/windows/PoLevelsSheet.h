#pragma once

#include "inventory/orders/PoLevelsModel.h"

#include <QString>
#include <QWidget>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TInvDM;
class TQELToolBtn;
class TfrmPoMain;
namespace db {
class DataSetModel;
}

// The Maintain Levels sheet of the purchase-order window: the minimum and
// maximum stock and the standard pack kept per series, the levels the
// Create sheet suggests its orders from. The rules are PoLevelsModel's.
class PoLevelsSheet : public QWidget {
    Q_OBJECT
public:
    PoLevelsSheet(TfrmPoMain& window, TInvDM& dm, QWidget* parent);
    ~PoLevelsSheet() override;

    QTableView* dbgMaintainLevels;
    QGroupBox* gbMaintainLevels;
    QLineEdit *dbedMaintainMinLevel, *dbedMaintainMaxLevel, *dbedStandardPack;
    QPushButton *MaintainLevelAddBtn, *MaintainLevelDeleteBtn, *MaintainLevelOkBtn, *MaintainLevelCancelBtn;
    TQELToolBtn* MaintainLevelsExitButton;

    // The sheet is shown: levels of series without stock go, the first row is chosen.
    void Open();
    void MaintainLevelAddBtnClick();
    void MaintainLevelDeleteBtnClick();
    void MaintainLevelOkBtnClick();
    void MaintainLevelCancelBtnClick();
    void MaintainLevelsExitButtonClick();
    // The focus left `control` for `next`: the level fields are checked
    // against each other. False when the control is none of the level fields.
    bool FieldExit(QWidget* control, QWidget* next);

private:
    QString currentLevelTag() const;
    void selectLevelRow(const QString& tagCode);
    void loadLevelRow();
    void updateLevelButtons();
    bool levelsEdited() const;
    void minLevelExit(QWidget* next);
    void maxLevelExit(QWidget* next);
    // The levels as typed, checked; false (said so, the minimum focused) when refused.
    bool saveTypedLevels();

    TfrmPoMain& window_;
    TInvDM& dm_;
    PoLevelsModel levels_;
    std::unique_ptr<db::DataSetModel> levelsModel_;
    QString levelTag_;
};
