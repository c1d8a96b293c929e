/*
 * Ties one check box to the model value "chkbxEnableRetain". Load must run before Collect, or the
 * box's initial state replaces the stored value.
 */
#include "shell/admin/options/TfraExtOptions.h"

#include "shell/admin/options/OptionsModel.h"
#include "shell/admin/options/OptionsPageParts.h"

#include <QCheckBox>
#include <QVBoxLayout>

TfraExtOptions::TfraExtOptions(OptionsModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    chkbxEnableRetain = options_page::check("chkbxEnableRetain",
                                            QStringLiteral("Enable retaining transactions after overnight if "
                                                           "docunments are not submitted to DMV"),
                                            this);
    layout->addWidget(chkbxEnableRetain);
    layout->addStretch();
}

// The key is spelled out here and in Collect instead of being read from the object name, so both
// literals have to change together.
void TfraExtOptions::Load() { chkbxEnableRetain->setChecked(model_.Value(QStringLiteral("chkbxEnableRetain")).toBool()); }

void TfraExtOptions::Collect() { model_.SetValue(QStringLiteral("chkbxEnableRetain"), chkbxEnableRetain->isChecked()); }
