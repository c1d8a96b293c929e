/*
 * Edits the station filter as four rows of boxes, where row k across the five arrays is rule k.
 * The constructor turns the stored RTCFilter text into rules and shows them, and Rules() reads the
 * boxes back into the same structure. Both buttons end in done(), which on OK writes the rules as
 * text before it decides whether the dialog may close. The options dialog reaches all this through
 * the function that Register() puts into the options registry.
 */
#include "shell/admin/options/TfFilters.h"

#include "core/config/OptionsRegistry.h"
#include "core/config/TGlobal.h"
#include "core/forms/controls/MapItemList.h"
#include "core/forms/controls/TMapComboBox.h"
#include "platform/UiServices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TMapComboBox* filterBox(const QString& name, const QStringList& items, QWidget* parent) {
    auto* box = new TMapComboBox(parent);
    box->setObjectName(name);
    // A chosen value can be changed but not emptied again.
    box->setAllowClearKey(false);
    // Typed letters pick the first item that starts with them.
    box->setAutoDropDown(false);
    box->addItems(items);
    // Filling a Qt combo box can select its first item, so the box is cleared to show no choice
    // until a rule supplies one.
    box->ClearSelection();
    return box;
}

} // namespace

TfFilters::TfFilters(QWidget* owner) : TValForm(owner) {
    setObjectName(QStringLiteral("fFilters"));
    setWindowTitle(QStringLiteral("Remote Title Clerk Filters"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const QStringList regItems = StationFilterRegistrationItems();
    const QStringList makeItems = StationFilterMakeItems();
    for (int k = 0; k < 4; ++k) {
        // Object names count from 1 and the arrays from 0: cbOwn[0] is "cbOwn1".
        const QString n = QString::number(k + 1);
        cbOwn[k] = filterBox(QStringLiteral("cbOwn") + n, StationFilterOwnerItems(), this);
        cbVeh[k] = filterBox(QStringLiteral("cbVeh") + n, StationFilterVehicleItems(), this);
        cbReg[k] = filterBox(QStringLiteral("cbReg") + n, regItems, this);
        cbNot[k] = new QCheckBox(QStringLiteral("-"), this);
        cbNot[k]->setObjectName(QStringLiteral("cbNot") + n);
        cbNot[k]->setToolTip(QStringLiteral("Check to exclude make"));
        cbMake[k] = filterBox(QStringLiteral("cbMake") + n, makeItems, this);
        int col = 0;
        // Takes two columns a call, the caption and its box, by moving the shared col. Owner lands
        // in 0 and 1, Vehicle in 2 and 3, Reg in 4 and 5, the check box alone in 6, Make in 7 and
        // 8.
        const auto add = [&](const char* caption, QWidget* box) {
            grid->addWidget(new QLabel(QLatin1String(caption), this), k, col++);
            grid->addWidget(box, k, col++);
        };
        add("Owner:", cbOwn[k]);
        add("Vehicle:", cbVeh[k]);
        add("Reg:", cbReg[k]);
        grid->addWidget(cbNot[k], k, col++);
        add("Make:", cbMake[k]);
    }
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Save options settings"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Discard options changes"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Without settings the boxes are filled from the rules of an empty text.
    ShowRules(StationFilterRulesOf(Settings ? Settings->RTCFilter() : QString()));
}

void TfFilters::ShowRules(const StationFilterRuleSet& rules) {
    for (int k = 0; k < 4; ++k) {
        cbOwn[k]->SelectCode(rules[k].owner);
        cbVeh[k]->SelectCode(rules[k].vehicle);
        cbReg[k]->SelectCode(rules[k].kind);
        cbNot[k]->setChecked(rules[k].excludeMake);
        cbMake[k]->SelectCode(rules[k].make);
    }
}

StationFilterRuleSet TfFilters::Rules() const {
    const auto code = [](const TMapComboBox* box) {
        // A box with nothing chosen gives an empty code. Otherwise the code is cut out of the
        // item's text at the box's own delimiter, so the rules hold codes and not the captions
        // shown.
        return box->currentIndex() < 0 ? QString()
                                       : MapItemList::codePart(box->itemText(box->currentIndex()), box->Delimiter());
    };
    StationFilterRuleSet rules;
    for (int k = 0; k < 4; ++k)
        rules[k] = {code(cbOwn[k]), code(cbVeh[k]), code(cbReg[k]), cbNot[k]->isChecked(), code(cbMake[k])};
    return rules;
}

void TfFilters::done(int result) {
    if (result == QDialog::Accepted) {
        const StationFilterRuleSet rules = Rules();
        // Stored before the question below, so answering Yes and then pressing Cancel does not
        // bring the earlier filter back.
        Settings->SetRTCFilter(StationFilterText(rules));
        // The question is asked for an empty rule set only. On Yes the base class's done() is not
        // reached, so exec() keeps running and the boxes stay open for editing.
        if (StationFilterIsEmpty(rules) &&
            plat::ui().ask(QStringLiteral("Remote Title Clerk should define at least one filter\r"
                                          "item to work correctly. Would you like to edit the filter ?"),
                           plat::MsgIcon::Warning, plat::BtnYes | plat::BtnNo, plat::BtnYes) == plat::BtnYes)
            return;
    }
    TValForm::done(result);
}

void TfFilters::Register() {
    // A new dialog for each call, so it starts from the filter stored at that time.
    OptionsRegistry().filters = [](QWidget* owner) {
        TfFilters dialog(owner);
        dialog.exec();
    };
}

void TfFilters::Unregister() { OptionsRegistry().filters = {}; }
