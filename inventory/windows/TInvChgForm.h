#pragma once

#include "inventory/stock/TInvChgRules.h"

#include <QDialog>

class QListWidget;
class QPushButton;

// "Inventory Change": the new status (and, when assigning or transferring,
// the station) for the items selected in the inventory window. The rules
// are TInvChgRules'; this dialog binds them to its two lists.
class TInvChgForm : public QDialog {
    Q_OBJECT
public:
    TInvChgForm(int stationType, bool rootMode, bool salvage, const QList<TInvChgRules::Station>& stations,
                QWidget* parent = nullptr);

    QListWidget* lbStatus;
    QListWidget* lbStation;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    TInvChgRules Rules;
    QString Letter() const { return Rules.Letter(); }
    int StationId() const { return Rules.StationId(); }
    QString ReasonCode() const { return Rules.ReasonCode; }

    void btnOKClick();

private:
    void statusClicked();
    void stationClicked();
    void update();
};
