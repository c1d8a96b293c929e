#include "printing/dmv/TfrmPrintPDFs.h"

#include "printing/dmv/TCfgSetup.h"
#include "printing/dmv/TfraReports.h"
#include "printing/dmv/TfrmProgress.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

TfrmPrintPDFs::TfrmPrintPDFs(const TReportList& forms, const TPrinterSet* printers, const TBinList* bins,
                             QWidget* parent)
    : QDialog(parent), bins_(bins) {
    setObjectName("frmPrintPDFs");
    setWindowTitle(QStringLiteral("Print Reports"));
    resize(1068, 498);
    auto* layout = new QVBoxLayout(this);

    auto* pnlTop = new QWidget(this);
    pnlTop->setObjectName("pnlTop");
    auto* top = new QHBoxLayout(pnlTop);
    top->addWidget(new QLabel(QStringLiteral("Control Number:"), pnlTop));
    edtControl = new QLineEdit(pnlTop);
    edtControl->setObjectName("edtControl");
    edtControl->setReadOnly(true);
    edtControl->setMaximumWidth(120);
    top->addWidget(edtControl);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Deal Type:"), pnlTop));
    edtDealType = new QLineEdit(pnlTop);
    edtDealType->setObjectName("edtDealType");
    edtDealType->setReadOnly(true);
    edtDealType->setMinimumWidth(240);
    top->addWidget(edtDealType);
    top->addSpacing(16);
    ChkApplyToAll = new QCheckBox(QStringLiteral("Apply to All the Selected Deals"), pnlTop);
    ChkApplyToAll->setObjectName("ChkApplyToAll");
    ChkApplyToAll->setVisible(false);
    top->addWidget(ChkApplyToAll);
    top->addStretch(1);
    layout->addWidget(pnlTop);

    auto* pnlClient = new QWidget(this);
    pnlClient->setObjectName("pnlClient");
    auto* client = new QVBoxLayout(pnlClient);
    client->setContentsMargins(0, 0, 0, 0);
    fraReports1 = new TfraReports(forms, printers, pnlClient);
    fraReports1->setObjectName("fraReports1");
    client->addWidget(fraReports1);
    layout->addWidget(pnlClient, 1);

    // The buttons are placed by pnlBottomResize, not by a layout.
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName("pnlBottom");
    pnlBottom->setFixedHeight(41);
    cmdPrint = new QPushButton(QStringLiteral("Print"), pnlBottom);
    cmdPrint->setObjectName("cmdPrint");
    cmdPrint->setDefault(true);
    cmdPrint->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), pnlBottom);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setAutoDefault(false);
    cmdPrint->resize(75, 25);
    cmdCancel->resize(75, 25);
    cmdPrint->move(0, 8);
    cmdCancel->move(0, 8);
    pnlBottom->installEventFilter(this);
    layout->addWidget(pnlBottom);

    connect(cmdPrint, &QPushButton::clicked, this, &TfrmPrintPDFs::cmdPrintClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmPrintPDFs::cmdCancelClick);
}

void TfrmPrintPDFs::SetDeal(const THostInfo& hostInfo) {
    hostInfo_.Assign(hostInfo);
    edtControl->setText(hostInfo_.Control);
    edtDealType->setText(hostInfo_.DealType.Description);
}

void TfrmPrintPDFs::SetConfig(const TConfig& config) {
    config_.DealType.Assign(config.DealType);
    config_.Choices.Assign(config.Choices);
    fraReports1->SetOnConfigChange([this](int, const TChoiceItem& choice) { ChoiceChanged(choice); });
    fraReports1->SetConfig(&config_);
}

void TfrmPrintPDFs::ChoiceChanged(const TChoiceItem& choice) {
    if (choice.Index >= 0 && choice.Index < config_.Choices.Count())
        config_.Choices.Items(choice.Index).Assign(choice);
}

int TfrmPrintPDFs::ShowModal() {
    failure_ = nullptr;
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - rect().center());
    }
    const int result = exec();
    cmdPrint->setEnabled(true);
    cmdCancel->setEnabled(true);
    if (failure_) {
        std::exception_ptr failure = failure_;
        failure_ = nullptr;
        std::rethrow_exception(failure);
    }
    return result;
}

int TfrmPrintPDFs::PrintAll() {
    // The progress window goes when the deal is done, an exception included.
    std::unique_ptr<TfrmProgress> progress = std::make_unique<TfrmProgress>(parentWidget());
    progress->show();
    struct Hide {
        TfrmProgress* window;
        ~Hide() { window->hide(); }
    } hide{progress.get()};

    TReportInfo info;
    if (CfgSetup) {
        info.LogDir = CfgSetup->LogDir;
        info.SourcesDir = CfgSetup->SourcesDir;
        info.ReportsDir = CfgSetup->ReportsDir;
    }
    info.CompanyCMF = hostInfo_.CompanyCMF;
    info.CompanyDBN = hostInfo_.CompanyDBN;
    info.CompanySRC = hostInfo_.CompanySRC;
    info.QueryTBLS = hostInfo_.QueryTBLS;
    info.QueryDBN = hostInfo_.QueryDBN;
    info.QuerySRC = hostInfo_.QuerySRC;
    info.Control = hostInfo_.Control;
    info.DealType = hostInfo_.DealType.Code;
    info.DealTypeDesc = hostInfo_.DealType.Description;
    info.RunMode = 0;

    int run = 0;
    for (int i = 0; i < config_.Choices.Count(); ++i) {
        TChoiceItem& choice = config_.Choices.Items(i);
        if (OnBeforeForm) OnBeforeForm(choice, hostInfo_.QueryDBN, hostInfo_.Control, hostInfo_.QuerySRC);
        if (!choice.Print) continue;
        ++run;
        if (RunReport) {
            RunReport(info, choice, OnBodyClass, OnDecrypt, progress.get());
        } else {
            TReportPrint report;
            report.Setup(info, choice, OnBodyClass, OnDecrypt, progress.get());
            report.NoPrinter = NoPrinter;
            report.Run();
        }
    }
    return run;
}

void TfrmPrintPDFs::cmdPrintClick() {
    cmdPrint->setEnabled(false);
    cmdCancel->setEnabled(false);
    try {
        if (ChkApplyToAll->isChecked() && OnApplyToAll) OnApplyToAll(config_, true);
        PrintAll();
    } catch (...) {
        // Raised again by ShowModal once the dialog's own loop has ended.
        failure_ = std::current_exception();
    }
    accept();
}

void TfrmPrintPDFs::cmdCancelClick() {
    cmdPrint->setEnabled(false);
    cmdCancel->setEnabled(false);
    reject();
}

void TfrmPrintPDFs::pnlBottomResize() {
    const int w = cmdPrint->width() + cmdCancel->width() + 8;
    const int left = pnlBottom->width() / 2 - w / 2 - cmdPrint->width();
    cmdPrint->move(left, cmdPrint->y());
    cmdCancel->move(left + cmdPrint->width() + w, cmdCancel->y());
}

bool TfrmPrintPDFs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlBottom && event->type() == QEvent::Resize) pnlBottomResize();
    return QDialog::eventFilter(watched, event);
}
