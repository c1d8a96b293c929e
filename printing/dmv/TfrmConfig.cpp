#include "printing/dmv/TfrmConfig.h"

#include "core/CommandTargets.h"
#include "platform/IoError.h"
#include "platform/UiServices.h"
#include "printing/dmv/TCfgSetup.h"
#include "printing/dmv/TfraReports.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmConfig::TfrmConfig(TCfgSetup& setup, QWidget* parent) : QDialog(parent), setup_(setup) {
    setup.Load();
    setObjectName("frmConfig");
    setWindowTitle(QStringLiteral("Report Configuration Screen"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);

    auto* pnlTop = new QWidget(this);
    pnlTop->setObjectName("pnlTop");
    auto* top = new QHBoxLayout(pnlTop);
    top->addWidget(new QLabel(QStringLiteral("Deal Type:"), pnlTop));
    cbxDealType = new QComboBox(pnlTop);
    cbxDealType->setObjectName("cbxDealType");
    cbxDealType->setMinimumWidth(220);
    top->addWidget(cbxDealType);
    top->addStretch(1);
    layout->addWidget(pnlTop);

    fraReports1 = new TfraReports(*setup.Reports, setup.PrinterSet.get(), this);
    fraReports1->setObjectName("fraReports1");
    layout->addWidget(fraReports1, 1);

    auto* pnlBottom = new QWidget(this);
    pnlBottom->setObjectName("pnlBottom");
    auto* bottom = new QHBoxLayout(pnlBottom);
    cmdSave = new QPushButton(QStringLiteral("Save"), pnlBottom);
    cmdSave->setObjectName("cmdSave");
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), pnlBottom);
    cmdCancel->setObjectName("cmdCancel");
    bottom->addStretch(1);
    bottom->addWidget(cmdSave);
    bottom->addSpacing(8);
    bottom->addWidget(cmdCancel);
    bottom->addStretch(1);
    layout->addWidget(pnlBottom);

    cbxDealType->addItems(setup.DealTypes->Captions());
    cbxDealType->setCurrentIndex(cbxDealType->count() ? 0 : -1);
    fraReports1->SetOnConfigChange([this](int, const TChoiceItem& choice) { choiceChanged(choice); });
    showConfig(0);
    connect(cbxDealType, &QComboBox::currentIndexChanged, this, [this](int index) { showConfig(index); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmConfig::showConfig(int index) {
    if (index < 0 || index >= setup_.ConfigSet->Count())
        return;
    shown_ = index;
    fraReports1->SetConfig(&setup_.ConfigSet->Items(index));
}

void TfrmConfig::choiceChanged(const TChoiceItem& choice) {
    if (shown_ >= setup_.ConfigSet->Count())
        return;
    TChoiceList& choices = setup_.ConfigSet->Items(shown_).Choices;
    for (int k = 0; k < choices.Count(); ++k)
        if (choices.Items(k).Index == choice.Index) {
            choices.Items(k).Assign(choice);
            return;
        }
}

void TfrmConfig::save() {
    try {
        setup_.SaveConfigs();
    } catch (const plat::IoError& e) {
        // The dialog stays open with the changes.
        setup_.Log(e.message());
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
        return;
    }
    accept();
}

void TfrmConfig::reject() {
    // The frames point into the set that the reload replaces.
    fraReports1->SetConfig(nullptr);
    setup_.ReloadConfigs();
    QDialog::reject();
}

void ShowReportConfiguration(QWidget* owner) {
    if (!CfgSetup) {
        plat::ui().showMessage(QStringLiteral("The state-form configuration is not loaded."), plat::MsgIcon::Error);
        return;
    }
    TfrmConfig dialog(*CfgSetup, owner);
    dialog.exec();
}

void RegisterReportConfigurationCommand() {
    CommandTarget target;
    target.run = [](QWidget* mainWindow) { ShowReportConfiguration(mainWindow); };
    // The options dialog opens the configuration with its "Configure..."
    // button; the menu entry stands in until an options dialog is registered.
    target.visible = [] { return CommandTargetOf(command_target::Options) == nullptr; };
    RegisterCommandTarget(command_target::ReportConfiguration, target);
}

void UnregisterReportConfigurationCommand() { RegisterCommandTarget(command_target::ReportConfiguration, {}); }
