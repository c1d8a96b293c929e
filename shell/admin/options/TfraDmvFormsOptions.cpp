/*
 * Builds a page of two check boxes and a button, with the options model as the store behind the
 * boxes. Load copies the model into the boxes and Collect copies them back, both using a box's
 * object name as the model key, so renaming a box changes the stored value it stands for. The
 * button bypasses the model and runs a handler taken from the options registry.
 */
#include "shell/admin/options/TfraDmvFormsOptions.h"

#include "core/config/OptionsRegistry.h"
#include "shell/admin/options/OptionsModel.h"
#include "shell/admin/options/OptionsPageParts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

using options_page::check;

TfraDmvFormsOptions::TfraDmvFormsOptions(OptionsModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* l = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("DMV Report Options"), this);
    auto* gl = new QVBoxLayout(group);
    chkPrtDMVDealCompletion = check("chkPrtDMVDealCompletion", QStringLiteral("Print DMV Report On Deal Completion"), group);
    chkDMVFrmselDlg = check("chkDMVFrmselDlg", QStringLiteral("Display DMV Forms Selection Dialog On Print"), group);
    btnDMVFormConfig = new QPushButton(QStringLiteral("Configure..."), group);
    btnDMVFormConfig->setObjectName(QStringLiteral("btnDMVFormConfig"));
    // Decided once, here: a handler registered after the page is built does not bring the button
    // up.
    btnDMVFormConfig->setVisible(bool(OptionsRegistry().configureStateForms));
    connect(btnDMVFormConfig, &QPushButton::clicked, this, [this] {
        if (const auto& configure = OptionsRegistry().configureStateForms) configure(window());
    });
    gl->addWidget(chkPrtDMVDealCompletion);
    gl->addWidget(chkDMVFrmselDlg);
    gl->addWidget(btnDMVFormConfig, 0, Qt::AlignLeft);
    l->addWidget(group);
    l->addStretch();
}

void TfraDmvFormsOptions::Load() {
    for (QCheckBox* box : {chkPrtDMVDealCompletion, chkDMVFrmselDlg})
        box->setChecked(model_.Value(box->objectName()).toBool());
}

void TfraDmvFormsOptions::Collect() {
    for (QCheckBox* box : {chkPrtDMVDealCompletion, chkDMVFrmselDlg})
        model_.SetValue(box->objectName(), box->isChecked());
}
