/*
 * Asks for a new status, and where needed a station, to apply to the selected inventory items. The
 * choices are kept in Rules, not in the widgets: each list handler passes its selection to Rules
 * and then calls update(), which enables the station list and OK from what Rules answers. OK may
 * first ask for a return reason, and stores its code in Rules before the dialog is accepted.
 */
#include "inventory/windows/TInvChgForm.h"

#include "inventory/windows/TfReturnReason.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TInvChgForm::TInvChgForm(int stationType, bool rootMode, bool salvage,
                         const QList<TInvChgRules::Station>& stations, QWidget* parent)
    : QDialog(parent), Rules(stationType, rootMode, salvage, stations) {
    setWindowTitle(QStringLiteral("Inventory Change"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select a new status to apply to the selected\n"
                                                "detail items.  If Assigning, also select a\nstation."),
                                 this));
    auto* group = new QGroupBox(QStringLiteral(" New Status / Station "), this);
    group->setToolTip(QStringLiteral("Click to change current item status"));
    auto* lists = new QHBoxLayout(group);
    lbStatus = new QListWidget(group);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    // The row number is what statusClicked() hands to ChooseStatus(), so the captions must stay in
    // the order the rules expect, and the list must not be sorted.
    lbStatus->addItems(TInvChgRules::StatusCaptions());
    lbStation = new QListWidget(group);
    lbStation->setObjectName(QStringLiteral("lbStation"));
    for (const TInvChgRules::Station& s : Rules.StationList()) {
        auto* item = new QListWidgetItem(s.second, lbStation);
        // The station's number travels with the item, so stationClicked() does not depend on the
        // row or the caption.
        item->setData(Qt::UserRole, s.first);
    }
    // The station list and OK start disabled here because update() runs only after a selection.
    lbStation->setEnabled(false);
    lists->addWidget(lbStatus);
    lists->addWidget(lbStation);
    layout->addWidget(group);
    layout->addWidget(new QLabel(QStringLiteral("Note: Not all status changes are allowable.\n"
                                                "If the new status is disallowed for a\n"
                                                "selected detail item, no change will be made\nfor that item."),
                                 this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(lbStatus, &QListWidget::itemClicked, this, [this] { statusClicked(); });
    // The two signals cover different cases: arrow keys change the row without a click, and a
    // click on the current row changes no row. A click on a new row can raise both, so the
    // handlers must bear being run twice for one choice.
    connect(lbStatus, &QListWidget::currentRowChanged, this, [this] { statusClicked(); });
    connect(lbStation, &QListWidget::itemClicked, this, [this] { stationClicked(); });
    connect(lbStation, &QListWidget::currentRowChanged, this, [this] { stationClicked(); });
    connect(btnOK, &QPushButton::clicked, this, &TInvChgForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TInvChgForm::statusClicked() {
    const int row = lbStatus->currentRow();
    // Clearing the row below would emit currentRowChanged and enter this handler again with row
    // -1; the blocker prevents that until the function returns.
    const QSignalBlocker block(lbStatus);
    if (!Rules.ChooseStatus(row)) {
        lbStatus->clearSelection();
        lbStatus->setCurrentRow(-1, QItemSelectionModel::Clear);
    }
    update();
}

void TInvChgForm::stationClicked() {
    QListWidgetItem* item = lbStation->currentItem();
    // With no current item the station already held in Rules is left as it is.
    if (item) Rules.ChooseStation(item->data(Qt::UserRole).toInt());
    update();
}

// Hides QWidget::update(), so a plain update() call inside this class refreshes the enabled states
// and does not request a repaint.
void TInvChgForm::update() {
    lbStation->setEnabled(Rules.StationListEnabled());
    btnOK->setEnabled(Rules.OkEnabled());
}

void TInvChgForm::btnOKClick() {
    if (!Rules.OkEnabled()) return;
    if (Rules.AsksReason()) {
        TfReturnReason reason(Rules.RemoteStation(), this);
        if (reason.exec() != QDialog::Accepted) return; // the change dialog stays open
        Rules.ReasonCode = reason.Code;
    }
    accept();
}
