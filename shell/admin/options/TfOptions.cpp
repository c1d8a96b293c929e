#include "shell/admin/options/TfOptions.h"

#include "core/CommandTargets.h"
#include "core/MainWindowServices.h"
#include "core/config/OptionsRegistry.h"
#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "inventory/stock/TInvDM.h"
#include "platform/UiServices.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Error.h"
#include "printing/printers/TPaperBinCombo.h"
#include "printing/printers/TPrinterCombo.h"
#include "shell/admin/options/PrinterSlotOptions.h"
#include "shell/admin/options/StationList.h"
#include "shell/admin/options/SupportPassword.h"
#include "shell/admin/options/TPasswordDlg.h"

#include <QItemSelectionModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Station grid cells take upper-case text of the field's width.
class UpperCaseDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(index.column() == 0 ? 35 : 8);
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
            const int pos = edit->cursorPosition();
            edit->setText(t.toUpper());
            edit->setCursorPosition(pos);
        });
        return edit;
    }
};

QCheckBox* check(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QSpinBox* spin(const char* name, int lo, int hi, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    return s;
}

void fillCodes(QComboBox* box, const QStringList& items) {
    box->clear();
    for (const QString& item : items)
        box->addItem(item.section(QLatin1Char('|'), 0, 0), ImportOptions::CodeOf(item));
}

void selectCode(QComboBox* box, const QString& code) { box->setCurrentIndex(box->findData(code)); }

QString codeOf(const QComboBox* box) { return box->currentIndex() < 0 ? QString() : box->currentData().toString(); }

// The option text of a captionless (in-code) choice.
const char* const kTypeCaptions[5] = {"&Single Station", "&F&&I Wireless Station",
                                      "&Central Title Clerk Wireless Station", "&Remote Title Clerk Wireless Station",
                                      "C&ounter Service Station"};
const char* const kTypeNames[5] = {"rbSingleStation", "rbFnI", "rbCentralTC", "rbRemoteTC", "rbCounterService"};

struct SlotUi {
    const char *group, *adjGroup, *printer, *paper, *top, *left, *height;
};
const SlotUi kSlots[7] = {
    {},
    {" Reports Printer ", nullptr, "cbReportsPrinter", "cbReportsPaper", nullptr, nullptr, nullptr},
    {" Old Registration Certificate ", " Certificate Adjustments ", "cbRegCardPrinter", "cbRegCardPaper",
     "spinRegCertTop", "spinRegCertLeft", "spinRegCertHeight"},
    {" Graphics Printer ", " VR5 Application Adjustments ", "cbVR5Printer", "cbVR5Paper", "spinVR5AppTop",
     "spinVR5AppLeft", "spinVR5AppHeight"},
    {" Laser Registration Certificate ", nullptr, "cbLaserRegCardPrinter", "cbLaserRegCardPaper", nullptr, nullptr,
     nullptr},
    {" Temp Tag Printer ", "Temp Tag Adjustments ", "cbTempTagPrinter", "cbTempTagPaper", "SpinTempTagTop",
     "SpinTempTagLeft", "SpinTempTagHeight"},
    {"Parts Only Salvage Certificate Printer", "Salvage Certificate Adjustments ", "cbSalvPrinter",
     "cbSalvCertPaper", "SpinSalvCertTop", "SpinSalvCertLeft", "SpinSalvCertHeight"},
};

} // namespace

TfOptions::PasswordPrompt& TfOptions::PasswordPromptHook() {
    static PasswordPrompt prompt = [](quint8 fixedUser, QWidget* owner) -> std::optional<QString> {
        std::unique_ptr<TPasswordDlg> dlg(TPasswordDlg::CreateForMode(fixedUser, owner));
        if (dlg->exec() != QDialog::Accepted) return std::nullopt;
        return dlg->UserID->text().trimmed();
    };
    return prompt;
}

bool TfOptions::KeyAllowed(QChar c) {
    static const QString refused = QStringLiteral("!\"$%'()*+,/;<=>?@[]^`{|}~");
    return !refused.contains(c);
}

TfOptions::TfOptions(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fOptions"));
    setWindowTitle(QStringLiteral("Options"));
    auto* layout = new QVBoxLayout(this);
    pcOptions = new QTabWidget;
    pcOptions->setObjectName(QStringLiteral("pcOptions"));
    // The tallest pages are taller than a 768-line screen leaves room for:
    // the pages scroll, OK and Cancel stay below them in sight.
    pagesScroll_ = new QScrollArea(this);
    pagesScroll_->setObjectName(QStringLiteral("pagesScroll"));
    pagesScroll_->setWidgetResizable(true);
    pagesScroll_->setFrameShape(QFrame::NoFrame);
    pagesScroll_->setWidget(pcOptions);
    layout->addWidget(pagesScroll_);

    const auto page = [this](const char* name, const char* caption) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        pcOptions->addTab(w, QLatin1String(caption));
        return w;
    };
    buildGeneral(page("tsGeneral", "&General"));
    buildPrinter(page("tsPrinter", "&Printer"));
    buildForms(page("tsForms", "&Forms"));
    buildDmvForms(page("tshDMVForms", "DMV Forms"));
    buildStation(page("tsStation", "&Station"));

    const OptionsEntries& entries = OptionsRegistry();
    const auto framePage = [&](const char* name, const char* caption, const OptionsFrame& frame, QWidget*& made) {
        QWidget* w = page(name, caption);
        auto* l = new QVBoxLayout(w);
        if (frame.isSet()) {
            made = frame.create(w);
            if (made) l->addWidget(made);
        }
        pcOptions->setTabVisible(pcOptions->indexOf(w), made != nullptr);
    };
    framePage("tsADPAcctInterface", "ADP &Accounting", entries.adpAccounting, adpFrame_);
    framePage("tsRRAcctInterface", "R&&R &Accounting", entries.rrAccounting, rrFrame_);
    framePage("tsScan", "Scan Image", entries.scanner, scannerFrame_);
    QWidget* ext = page("Ext", "Ext");
    auto* extLayout = new QVBoxLayout(ext);
    chkbxEnableRetain = check("chkbxEnableRetain",
                              QStringLiteral("Enable retaining transactions after overnight if docunments are not "
                                             "submitted to DMV"),
                              ext);
    extLayout->addWidget(chkbxEnableRetain);
    extLayout->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Save options settings"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Discard options changes"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    loadControls();
    pcOptions->setCurrentIndex(0);
    qApp->installEventFilter(this);
}

TfOptions::~TfOptions() {
    qApp->removeEventFilter(this);
    if (DisplayGrid) DisplayGrid->setModel(nullptr);
    delete stationModel_;
    stationModel_ = nullptr;
}

// ---- building -----------------------------------------------------------------------------------

void TfOptions::buildGeneral(QWidget* pageWidget) {
    auto* grid = new QGridLayout(pageWidget);

    auto* security = new QGroupBox(QStringLiteral(" Security Code "), pageWidget);
    auto* sl = new QGridLayout(security);
    sl->addWidget(new QLabel(QStringLiteral("QEL System Security Code: ")), 0, 0);
    lblSecurityCode = new QLabel(security);
    lblSecurityCode->setObjectName(QStringLiteral("lblSecurityCode"));
    sl->addWidget(lblSecurityCode, 0, 1);
    auto* notice = new QLabel(QStringLiteral("This number must be relayed to QEL Customer Support.  If it is not "
                                             "registered with QEL, all transactions sent to the QEL Host will\n"
                                             "be rejected."));
    notice->setWordWrap(true);
    sl->addWidget(notice, 1, 0, 1, 2);
    grid->addWidget(security, 0, 0, 1, 2);

    auto* daily = new QGroupBox(QStringLiteral(" Daily Processing "), pageWidget);
    auto* dl = new QGridLayout(daily);
    DPDBox = new QDateEdit(daily);
    DPDBox->setObjectName(QStringLiteral("DPDBox"));
    DPDBox->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    DPDBox->setEnabled(false);
    DPTBox = new QLineEdit(daily);
    DPTBox->setObjectName(QStringLiteral("DPTBox"));
    DPTBox->setInputMask(QStringLiteral("09:00 >AA;_"));
    DPTBox->setToolTip(QStringLiteral("Set time for daily processing (including AM or PM)"));
    connect(DPTBox, &QLineEdit::editingFinished, this, [this] {
        if (!closing_ && QApplication::focusWidget() != btnCancel) checkTime();
    });
    dl->addWidget(new QLabel(QStringLiteral("Next Processing:")), 0, 0);
    dl->addWidget(DPDBox, 0, 1);
    dl->addWidget(DPTBox, 0, 2);
    const char* const dayLabels[] = {"Backups:", "Completed:", "Inventory:", "Reports:", "Inquiries:",
                                     "Accounting:", "Logs:", "Temp Tags:"};
    int row = 1, i = 0;
    for (const OptionsModel::DayBox& box : OptionsModel::DayBoxes()) {
        auto* combo = new QComboBox(daily);
        combo->setObjectName(box.control);
        for (int v : box.items) combo->addItem(QString::number(v), v);
        if (box.control == QLatin1String("InquiryCombo")) combo->setEnabled(false);
        dl->addWidget(new QLabel(QLatin1String(dayLabels[i++])), row, 0);
        dl->addWidget(combo, row++, 1);
    }
    edMaxLogSize = new QLineEdit(daily);
    edMaxLogSize->setObjectName(QStringLiteral("edMaxLogSize"));
    edMaxLogSize->setValidator(new QIntValidator(0, 999999, edMaxLogSize));
    dl->addWidget(new QLabel(QStringLiteral("Log file size to retain:")), row, 0);
    dl->addWidget(edMaxLogSize, row, 1);
    dl->addWidget(new QLabel(QStringLiteral("MB")), row, 2);
    grid->addWidget(daily, 1, 0, 2, 1);

    auto* acct = new QGroupBox(QStringLiteral(" Accounting Interface "), pageWidget);
    auto* al = new QVBoxLayout(acct);
    rbAINone = new QRadioButton(QStringLiteral("None"), acct);
    rbAINone->setObjectName(QStringLiteral("rbAINone"));
    rbAIAdp = new QRadioButton(QStringLiteral("ADP Accounting Interface"), acct);
    rbAIAdp->setObjectName(QStringLiteral("rbAIAdp"));
    rbAIRR = new QRadioButton(QStringLiteral("R&&R Accounting Interface"), acct);
    rbAIRR->setObjectName(QStringLiteral("rbAIRR"));
    for (const auto& [button, choice] : std::initializer_list<std::pair<QRadioButton*, const char*>>{
             {rbAINone, ""}, {rbAIAdp, "ADP"}, {rbAIRR, "RR"}}) {
        al->addWidget(button);
        const QString value = QLatin1String(choice);
        connect(button, &QRadioButton::clicked, this, [this, value] {
            model_.SetValue(QStringLiteral("AccountingRadios"), value);
            refreshAccounting();
            MainWindow().UpdateAccountingButton();
        });
    }
    grid->addWidget(acct, 1, 1);

    auto* other = new QGroupBox(pageWidget);
    auto* ol = new QVBoxLayout(other);
    cbxHoverHelp = check("cbxHoverHelp", QStringLiteral("Show Hover Help"), other);
    chkbxDisplayStickerColumn = check("chkbxDisplayStickerColumn", QStringLiteral("Display Sticker# Column"), other);
    ol->addWidget(cbxHoverHelp);
    ol->addWidget(chkbxDisplayStickerColumn);
    ol->addWidget(new QLabel(QStringLiteral("Lease Registration Period:")));
    mcbTagStickerCurrentRegistrationPeriod = new QComboBox(other);
    mcbTagStickerCurrentRegistrationPeriod->setObjectName(QStringLiteral("mcbTagStickerCurrentRegistrationPeriod"));
    fillCodes(mcbTagStickerCurrentRegistrationPeriod,
              {QStringLiteral("|"), QStringLiteral("1 YEAR|12"), QStringLiteral("2 YEAR|24"), QStringLiteral("3 YEAR|36")});
    ol->addWidget(mcbTagStickerCurrentRegistrationPeriod);
    gbFnIOptions = new QGroupBox(QStringLiteral("F and I Options"), other);
    gbFnIOptions->setObjectName(QStringLiteral("gbFnIOptions"));
    auto* fl = new QVBoxLayout(gbFnIOptions);
    cbkAllowTempTagExtn = check("cbkAllowTempTagExtn", QStringLiteral("Allow Temp Tag Extension"), gbFnIOptions);
    cbkTmpTagFeeEst = check("cbkTmpTagFeeEst", QStringLiteral("Require Fee Estimate Prior to Temp Tag Finalize"),
                            gbFnIOptions);
    fl->addWidget(cbkAllowTempTagExtn);
    fl->addWidget(cbkTmpTagFeeEst);
    ol->addWidget(gbFnIOptions);
    for (QCheckBox* box : {cbkAllowTempTagExtn, cbkTmpTagFeeEst}) {
        connect(box, &QCheckBox::clicked, this, [this, box](bool checked) {
            const bool kept = model_.SetTempTagSwitch(box->objectName(), checked, [this] {
                return PasswordPromptHook()(1, this).has_value();
            });
            if (!kept) {
                const QSignalBlocker block(box);
                box->setChecked(!checked);
            }
        });
    }
    grid->addWidget(other, 2, 1);

    buildImport(pageWidget, grid);
}

void TfOptions::buildImport(QWidget* parent, QGridLayout* grid) {
    auto* group = new QGroupBox(QStringLiteral(" Import/Export "), parent);
    group->setObjectName(QStringLiteral("gbImportExport"));
    auto* gl = new QGridLayout(group);
    auto* typeBox = new QGroupBox(group);
    typeBox->setObjectName(QStringLiteral("gbImportType"));
    auto* tl = new QVBoxLayout(typeBox);
    chkNoImport = new QRadioButton(QStringLiteral("No Import"), typeBox);
    chkNoImport->setObjectName(QStringLiteral("chkNoImport"));
    chkFileImport = new QRadioButton(QStringLiteral("File Import"), typeBox);
    chkFileImport->setObjectName(QStringLiteral("chkFileImport"));
    chkDirectImport = new QRadioButton(QStringLiteral("Direct Import"), typeBox);
    chkDirectImport->setObjectName(QStringLiteral("chkDirectImport"));
    for (QRadioButton* r : {chkNoImport, chkFileImport, chkDirectImport}) {
        tl->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &TfOptions::applyImportRadios);
    }
    gl->addWidget(typeBox, 0, 0);

    pnlImport = new QWidget(group);
    pnlImport->setObjectName(QStringLiteral("pnlImport"));
    auto* pl = new QGridLayout(pnlImport);
    pl->setContentsMargins(0, 0, 0, 0);
    auto* weight = new QGroupBox(QStringLiteral("Weight Import"), pnlImport);
    auto* wl = new QVBoxLayout(weight);
    rdoWeightImportGrp = new QButtonGroup(this);
    const char* const weights[] = {"Import Only", "Polk (If Import is Blank)", "Polk", "Leave Weight Blank"};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QLatin1String(weights[i]), weight);
        rdoWeightImportGrp->addButton(r, i);
        wl->addWidget(r);
    }
    pl->addWidget(weight, 1, 0);
    gbBodyClass = new QGroupBox(QStringLiteral("Enhanced Vehicle Body Class"), pnlImport);
    auto* bl = new QVBoxLayout(gbBodyClass);
    cbBodyClass = check("cbBodyClass", QStringLiteral("Use enhanced vehicle body and class mapping"), gbBodyClass);
    bl->addWidget(cbBodyClass);
    pl->addWidget(gbBodyClass, 2, 0);

    pgcImport = new QStackedWidget(pnlImport);
    pgcImport->setObjectName(QStringLiteral("pgcImport"));
    pl->addWidget(pgcImport, 0, 1, 3, 1);

    // File import page.
    auto* filePage = new QWidget;
    filePage->setObjectName(QStringLiteral("tshFileImport"));
    auto* fl = new QGridLayout(filePage);
    cbFnIDealImport = check("cbFnIDealImport", QStringLiteral("F&&I Deal Import"), filePage);
    cbFnIDealImport->setToolTip(QStringLiteral("Check box to activate the 'Get Deals' feature in the Registration function."));
    connect(cbFnIDealImport, &QCheckBox::clicked, this, &TfOptions::applyFnIEnabling);
    fl->addWidget(cbFnIDealImport, 0, 0, 1, 2);
    cbFnIExtension = new QComboBox(filePage);
    cbFnIExtension->setObjectName(QStringLiteral("cbFnIExtension"));
    cbFnIExtension->setToolTip(QStringLiteral("Select the appropriate DMS for the extension."));
    fl->addWidget(cbFnIExtension, 0, 2);
    edtFnIDirectory = new QLineEdit(filePage);
    edtFnIDirectory->setObjectName(QStringLiteral("edtFnIDirectory"));
    btnFnIDealImport = new QPushButton(QStringLiteral("Browse..."), filePage);
    btnFnIDealImport->setObjectName(QStringLiteral("btnFnIDealImport"));
    connect(btnFnIDealImport, &QPushButton::clicked, this, &TfOptions::browseFolder);
    fl->addWidget(edtFnIDirectory, 1, 0, 1, 2);
    fl->addWidget(btnFnIDealImport, 1, 2);
    fl->addWidget(new QLabel(QStringLiteral("Default Import Type:")), 2, 0);
    mcbDefaultTransType = new QComboBox(filePage);
    mcbDefaultTransType->setObjectName(QStringLiteral("mcbDefaultTransType"));
    fl->addWidget(mcbDefaultTransType, 2, 1, 1, 2);
    fl->addWidget(new QLabel(QStringLiteral("Text to XML Mapping File:")), 3, 0);
    edtFnIXMLFile = new QLineEdit(filePage);
    edtFnIXMLFile->setObjectName(QStringLiteral("edtFnIXMLFile"));
    btnXMLBrowse = new QPushButton(QStringLiteral("Browse..."), filePage);
    connect(btnXMLBrowse, &QPushButton::clicked, this, [this] { browseMapping(false); });
    fl->addWidget(edtFnIXMLFile, 3, 1);
    fl->addWidget(btnXMLBrowse, 3, 2);
    fl->addWidget(new QLabel(QStringLiteral("XSLT Mapping File:")), 4, 0);
    edtFnIXSLTFile = new QLineEdit(filePage);
    edtFnIXSLTFile->setObjectName(QStringLiteral("edtFnIXSLTFile"));
    connect(edtFnIXSLTFile, &QLineEdit::textChanged, this, [this] {
        if (!closing_) refreshXml(false);
    });
    btnXSLTBrowse = new QPushButton(QStringLiteral("Browse..."), filePage);
    connect(btnXSLTBrowse, &QPushButton::clicked, this, [this] { browseMapping(true); });
    fl->addWidget(edtFnIXSLTFile, 4, 1);
    fl->addWidget(btnXSLTBrowse, 4, 2);
    cbXMLLogging = check("cbXMLLogging", QStringLiteral("XML Logging"), filePage);
    cbSelectionList = check("cbSelectionList", QStringLiteral("Show Import Registration List"), filePage);
    cbRetainDeals = check("cbRetainDeals", QStringLiteral("Retain Deals"), filePage);
    connect(cbSelectionList, &QCheckBox::clicked, this, [this](bool on) {
        const auto o = ImportOptions::XmlOptionsOf(edtFnIXSLTFile->isEnabled(), edtFnIXSLTFile->text(), false, on);
        cbRetainDeals->setEnabled(o.retainEnabled);
        cbRetainDeals->setChecked(o.retainChecked);
    });
    fl->addWidget(cbXMLLogging, 5, 0);
    fl->addWidget(cbSelectionList, 5, 1);
    fl->addWidget(cbRetainDeals, 5, 2);
    pgcImport->addWidget(filePage);

    // Direct import page.
    auto* directPage = new QWidget;
    directPage->setObjectName(QStringLiteral("tshDirectImport"));
    auto* dl = new QGridLayout(directPage);
    dl->addWidget(new QLabel(QStringLiteral("Default Import Type:")), 0, 0);
    mcbDirectImpDefaultTransType = new QComboBox(directPage);
    mcbDirectImpDefaultTransType->setObjectName(QStringLiteral("mcbDirectImpDefaultTransType"));
    dl->addWidget(mcbDirectImpDefaultTransType, 0, 1, 1, 2);
    dl->addWidget(new QLabel(QStringLiteral("Import By :")), 1, 0);
    mcbImportBy = new QComboBox(directPage);
    mcbImportBy->setObjectName(QStringLiteral("mcbImportBy"));
    fillCodes(mcbImportBy, {QStringLiteral("Deal Number|DN"), QStringLiteral("Stock Number|SN")});
    dl->addWidget(mcbImportBy, 1, 1, 1, 2);
    dl->addWidget(new QLabel(QStringLiteral("Companies")), 2, 0);
    CompanyList = new QListWidget(directPage);
    CompanyList->setObjectName(QStringLiteral("CompanyList"));
    connect(CompanyList, &QListWidget::currentRowChanged, this, [this] {
        if (!closing_) selectCompany();
    });
    dl->addWidget(CompanyList, 3, 0, 5, 1);
    dl->addWidget(new QLabel(QStringLiteral("DMS :")), 3, 1);
    cbDMS = new QComboBox(directPage);
    cbDMS->setObjectName(QStringLiteral("cbDMS"));
    connect(cbDMS, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const ImportOptions::DirectShown shown = direct_.ChangeDms(selectedCompanyCode(), index);
        edEntpriseID->setText(shown.enterpriseId);
        edStoreID->setText(shown.storeId);
        cbMultiStore->setChecked(shown.multiStore);
    });
    dl->addWidget(cbDMS, 3, 2);
    dl->addWidget(new QLabel(QStringLiteral("Enterprise ID :")), 4, 1);
    edEntpriseID = new QLineEdit(directPage);
    edEntpriseID->setObjectName(QStringLiteral("edEntpriseID"));
    dl->addWidget(edEntpriseID, 4, 2);
    dl->addWidget(new QLabel(QStringLiteral("Store ID:")), 5, 1);
    edStoreID = new QLineEdit(directPage);
    edStoreID->setObjectName(QStringLiteral("edStoreID"));
    dl->addWidget(edStoreID, 5, 2);
    cbMultiStore = check("cbMultiStore", QStringLiteral("Multi Store Setup"), directPage);
    dl->addWidget(cbMultiStore, 6, 1);
    btnMultiStoreSetup = new QPushButton(QStringLiteral("Multi Store Setup"), directPage);
    btnMultiStoreSetup->setObjectName(QStringLiteral("btnMultiStoreSetup"));
    btnMultiStoreSetup->setVisible(false);
    dl->addWidget(btnMultiStoreSetup, 6, 2);
    connect(cbMultiStore, &QCheckBox::toggled, this, [this](bool on) {
        // The multi-store dialog is another module's; without it the button stays hidden.
        btnMultiStoreSetup->setVisible(on && bool(OptionsRegistry().multiStoreSetup));
        edStoreID->setEnabled(!on);
        if (on) edStoreID->clear();
    });
    connect(btnMultiStoreSetup, &QPushButton::clicked, this, [this] {
        if (const auto& setup = OptionsRegistry().multiStoreSetup) setup(this, selectedCompanyCode());
    });
    auto* buttons = new QHBoxLayout;
    btnAddQUZConfgData = new QPushButton(QStringLiteral("Save"), directPage);
    btnAddQUZConfgData->setObjectName(QStringLiteral("btnAddQUZConfgData"));
    btnDeleteQUZConfg = new QPushButton(QStringLiteral("Delete"), directPage);
    btnDeleteQUZConfg->setObjectName(QStringLiteral("btnDeleteQUZConfg"));
    buttons->addWidget(btnAddQUZConfgData);
    buttons->addWidget(btnDeleteQUZConfg);
    dl->addLayout(buttons, 7, 1, 1, 2);
    connect(btnAddQUZConfgData, &QPushButton::clicked, this, [this] {
        direct_.Save(selectedCompanyCode(), cbDMS->currentIndex(), edEntpriseID->text(), edStoreID->text(),
                     cbMultiStore->isChecked());
    });
    connect(btnDeleteQUZConfg, &QPushButton::clicked, this, [this] {
        if (direct_.Delete(selectedCompanyCode(), cbDMS->currentIndex())) selectCompany();
    });
    pgcImport->addWidget(directPage);

    gl->addWidget(pnlImport, 0, 1);
    grid->addWidget(group, 3, 0, 1, 2);
}

void TfOptions::buildPrinter(QWidget* pageWidget) {
    auto* grid = new QGridLayout(pageWidget);
    for (int slot = 1; slot <= 6; ++slot) {
        const SlotUi& ui = kSlots[slot];
        auto* group = new QGroupBox(QLatin1String(ui.group), pageWidget);
        auto* l = new QGridLayout(group);
        printers[slot] = new TPrinterCombo(group);
        printers[slot]->setObjectName(QLatin1String(ui.printer));
        bins[slot] = new TPaperBinCombo(group);
        bins[slot]->setObjectName(QLatin1String(ui.paper));
        printers[slot]->SetPaperBinCombo(bins[slot]);
        l->addWidget(new QLabel(QStringLiteral("Printer:")), 0, 0);
        l->addWidget(printers[slot], 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Paper:")), 1, 0);
        l->addWidget(bins[slot], 1, 1);
        if (PrinterSlotOptions::HasAdjustments(slot)) {
            auto* adj = new QGroupBox(QLatin1String(ui.adjGroup), group);
            auto* al = new QHBoxLayout(adj);
            tops[slot] = spin(ui.top, -999, 999, adj);
            lefts[slot] = spin(ui.left, -999, 999, adj);
            heights[slot] = spin(ui.height, 0, 999, adj);
            al->addWidget(new QLabel(QStringLiteral("Top")));
            al->addWidget(tops[slot]);
            al->addWidget(new QLabel(QStringLiteral("Left")));
            al->addWidget(lefts[slot]);
            al->addWidget(new QLabel(QStringLiteral("Height")));
            al->addWidget(heights[slot]);
            l->addWidget(adj, 2, 0, 1, 2);
        }
        grid->addWidget(group, (slot - 1) / 2, (slot - 1) % 2);
    }
    cbxPromptTempTagPrint = check("cbxPromptTempTagPrint", QStringLiteral("Prompt when printing a Temp Tag"), pageWidget);
    chkPromptSalvCertPrint = check("chkPromptSalvCertPrint",
                                   QStringLiteral("Prompt when printing a Parts Only Salvage Certificate"), pageWidget);
    grid->addWidget(cbxPromptTempTagPrint, 3, 0);
    grid->addWidget(chkPromptSalvCertPrint, 3, 1);

    auto* phones = new QGroupBox(QStringLiteral(" MVA Telephone Numbers Printed on the Forms "), pageWidget);
    auto* pl = new QHBoxLayout(phones);
    const auto phone = [&](QLineEdit*& edit, const char* name, const QString& caption) {
        edit = new QLineEdit(phones);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(20);
        auto* label = new QLabel(caption, phones);
        label->setBuddy(edit);
        pl->addWidget(label);
        pl->addWidget(edit);
    };
    phone(edMVAFraudHotline, "edMVAFraudHotline", QStringLiteral("Receipt's fraud &hotline:"));
    phone(edMVACustomerAgentPhone, "edMVACustomerAgentPhone", QStringLiteral("Customer a&gent:"));
    phone(edMVATtyPhone, "edMVATtyPhone", QStringLiteral("TT&Y:"));
    grid->addWidget(phones, 4, 0, 1, 2);
}

void TfOptions::buildForms(QWidget* pageWidget) {
    auto* outer = new QHBoxLayout(pageWidget);
    auto* forms = new QGroupBox(QStringLiteral(" Forms Configuration "), pageWidget);
    auto* g = new QGridLayout(forms);
    cbxPrintPullTicket = check("cbxPrintPullTicket", QStringLiteral("Print Pull Ticket"), forms);
    spinPullTicketCopies = spin("spinPullTicketCopies", 1, 10, forms);
    chkbxreceipt = check("chkbxreceipt", QStringLiteral("Print Receipt"), forms);
    spinReceipt = spin("spinReceipt", 1, 10, forms);
    cbxVR3 = check("cbxVR3", QStringLiteral("Print VR-3 Application for Duplicate Certificate"), forms);
    cbxVR5 = check("cbxVR5", QStringLiteral("Print VR-5 Application for Title"), forms);
    cbxVR5->setEnabled(false);
    cbxVR9 = check("cbxVR9", QStringLiteral("Print VR-9 Application Substitute Sticker, Tag or Card"), forms);
    cbxVR9->setEnabled(false);
    cbxVR18 = check("cbxVR18", QStringLiteral("Print VR-18 Application for Duplicate Titles"), forms);
    cbxVR18->setEnabled(false);
    spinVR18Copies = spin("spinVR18Copies", 1, 10, forms);
    cbxVR28 = check("cbxVR28", QStringLiteral("Print VR-28 Application for Salvage Certficate"), forms);
    spinVR28Copies = spin("spinVR28Copies", 1, 10, forms);
    cbxLaserRegCert = check("cbxLaserRegCert", QStringLiteral("Laser Form for Registration Certificates"), forms);
    int row = 0;
    const auto addPair = [&](QCheckBox* box, const char* label, QSpinBox* s) {
        g->addWidget(box, row, 0);
        if (s) {
            g->addWidget(new QLabel(QLatin1String(label)), row, 1);
            g->addWidget(s, row, 2);
            connect(box, &QCheckBox::toggled, s, &QSpinBox::setEnabled);
        }
        ++row;
    };
    addPair(cbxPrintPullTicket, "Pull Ticket Copies:", spinPullTicketCopies);
    addPair(chkbxreceipt, "Receipt Copies:", spinReceipt);
    addPair(cbxVR3, nullptr, nullptr);
    addPair(cbxVR5, nullptr, nullptr);
    addPair(cbxVR9, nullptr, nullptr);
    addPair(cbxVR18, "VR-18 Copies:", spinVR18Copies);
    addPair(cbxVR28, "VR-28 Copies:", spinVR28Copies);
    addPair(cbxLaserRegCert, nullptr, nullptr);
    outer->addWidget(forms);
    auto* bundle = new QGroupBox(QStringLiteral("Bundle Report"), pageWidget);
    auto* bl = new QVBoxLayout(bundle);
    cbBundleReceipt = check("cbBundleReceipt", QStringLiteral("Print M.V.A. Receipt"), bundle);
    cb30daymetaltag = check("cb30daymetaltag", QStringLiteral("Print 30 Day Metal Tag"), bundle);
    bl->addWidget(cbBundleReceipt);
    bl->addWidget(cb30daymetaltag);
    bl->addStretch();
    outer->addWidget(bundle, 0, Qt::AlignTop);
}

void TfOptions::buildDmvForms(QWidget* pageWidget) {
    auto* l = new QVBoxLayout(pageWidget);
    auto* group = new QGroupBox(QStringLiteral("DMV Report Options"), pageWidget);
    auto* gl = new QVBoxLayout(group);
    chkPrtDMVDealCompletion = check("chkPrtDMVDealCompletion", QStringLiteral("Print DMV Report On Deal Completion"), group);
    chkDMVFrmselDlg = check("chkDMVFrmselDlg", QStringLiteral("Display DMV Forms Selection Dialog On Print"), group);
    btnDMVFormConfig = new QPushButton(QStringLiteral("Configure..."), group);
    btnDMVFormConfig->setObjectName(QStringLiteral("btnDMVFormConfig"));
    btnDMVFormConfig->setVisible(bool(OptionsRegistry().configureStateForms));
    connect(btnDMVFormConfig, &QPushButton::clicked, this, [this] {
        if (const auto& configure = OptionsRegistry().configureStateForms) configure(this);
    });
    gl->addWidget(chkPrtDMVDealCompletion);
    gl->addWidget(chkDMVFrmselDlg);
    gl->addWidget(btnDMVFormConfig, 0, Qt::AlignLeft);
    l->addWidget(group);
    l->addStretch();
}

void TfOptions::buildStation(QWidget* pageWidget) {
    auto* grid = new QGridLayout(pageWidget);
    btnPassword = new QPushButton(QStringLiteral("&Password"), pageWidget);
    btnPassword->setObjectName(QStringLiteral("btnPassword"));
    connect(btnPassword, &QPushButton::clicked, this, &TfOptions::PasswordClick);
    grid->addWidget(btnPassword, 0, 0, Qt::AlignLeft);

    RegProcGroup = new QGroupBox(QStringLiteral(" Registration Processing Type "), pageWidget);
    RegProcGroup->setObjectName(QStringLiteral("RegProcGroup"));
    auto* rl = new QVBoxLayout(RegProcGroup);
    regProcButtons = new QButtonGroup(this);
    const char* const procs[] = {"O&ne Step", "T&wo Step", "S&elect on Registration Entry"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QLatin1String(procs[i]), RegProcGroup);
        regProcButtons->addButton(r, i);
        rl->addWidget(r);
    }
    grid->addWidget(RegProcGroup, 1, 0);

    TypeGroup = new QGroupBox(QStringLiteral(" Station Type Selection "), pageWidget);
    TypeGroup->setObjectName(QStringLiteral("TypeGroup"));
    auto* tl = new QVBoxLayout(TypeGroup);
    typeButtons = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        typeRadios[i] = new QRadioButton(QLatin1String(kTypeCaptions[i]), TypeGroup);
        typeRadios[i]->setObjectName(QLatin1String(kTypeNames[i]));
        typeButtons->addButton(typeRadios[i], i);
        tl->addWidget(typeRadios[i]);
    }
    connect(typeButtons, &QButtonGroup::idClicked, this, [this] { ApplyStationTypeRule(); });
    grid->addWidget(TypeGroup, 1, 1);

    auto* side = new QVBoxLayout;
    chkbxFWWS = check("chkbxFWWS", QStringLiteral("RSS USE ONLY"), pageWidget);
    chkbxEnCorr = check("chkbxEnCorr", QStringLiteral("Enable Correction "), pageWidget);
    connect(chkbxFWWS, &QCheckBox::clicked, this, [this](bool on) { model_.SetValue(QStringLiteral("chkbxFWWS"), on); });
    connect(chkbxEnCorr, &QCheckBox::clicked, this, [this](bool on) { model_.SetValue(QStringLiteral("chkbxEnCorr"), on); });
    btnFilters = new QPushButton(QStringLiteral("&Filters"), pageWidget);
    btnFilters->setObjectName(QStringLiteral("btnFilters"));
    btnFilters->setToolTip(QStringLiteral("Click button to enter Remote Title Clerk filters"));
    btnFilters->setVisible(bool(OptionsRegistry().filters));
    connect(btnFilters, &QPushButton::clicked, this, [this] {
        if (const auto& filters = OptionsRegistry().filters) filters(this);
    });
    side->addWidget(chkbxFWWS);
    side->addWidget(chkbxEnCorr);
    side->addWidget(btnFilters);
    side->addStretch();
    grid->addLayout(side, 1, 2);

    gbStations = new QGroupBox(QStringLiteral(" Define Stations "), pageWidget);
    gbStations->setObjectName(QStringLiteral("gbStations"));
    auto* sl = new QGridLayout(gbStations);
    DisplayGrid = new QTableView(gbStations);
    DisplayGrid->setObjectName(QStringLiteral("DisplayGrid"));
    DisplayGrid->setItemDelegate(new UpperCaseDelegate(DisplayGrid));
    DisplayGrid->horizontalHeader()->setStretchLastSection(true);
    sl->addWidget(DisplayGrid, 0, 0, 3, 1);
    AddButton = new QPushButton(QStringLiteral("&Add"), gbStations);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    DeleteButton = new QPushButton(QStringLiteral("&Delete"), gbStations);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    sl->addWidget(AddButton, 0, 1);
    sl->addWidget(DeleteButton, 1, 1);
    grid->addWidget(gbStations, 2, 0, 1, 3);
    connect(AddButton, &QPushButton::clicked, this, [this] {
        if (!stations_ || !stationModel_) return;
        if (!stations_->PostOrCancel()) return;
        stationModel_->insertRows(stationModel_->rowCount(), 1);
        const QModelIndex cell = stationModel_->index(stationModel_->rowCount() - 1, 0);
        DisplayGrid->setCurrentIndex(cell);
        DisplayGrid->setFocus();
        DisplayGrid->edit(cell);
    });
    connect(DeleteButton, &QPushButton::clicked, this, [this] {
        if (!stations_ || !stationModel_) return;
        const QModelIndexList selected = DisplayGrid->selectionModel()->selectedRows();
        const int row = selected.isEmpty() ? DisplayGrid->currentIndex().row() : selected.first().row();
        if (row >= 0) stationModel_->setCurrentRow(row);
        stations_->DeleteCurrent();
    });
}

// ---- loading ------------------------------------------------------------------------------------

void TfOptions::loadControls() {
    model_.Load();
    const auto b = [this](const char* control) { return model_.Value(QLatin1String(control)).toBool(); };
    const auto n = [this](const char* control) { return model_.Value(QLatin1String(control)).toInt(); };
    const auto s = [this](const char* control) { return model_.Value(QLatin1String(control)).toString(); };

    // Import group up to its company list, and the security code.
    chkNoImport->setAutoExclusive(false);
    chkFileImport->setAutoExclusive(false);
    chkDirectImport->setAutoExclusive(false);
    const QString radio = ImportOptions::RadioOfImportType(Settings->ImportType(), Settings->FnIImport());
    chkNoImport->setChecked(radio == QLatin1String("N"));
    chkFileImport->setChecked(radio == QLatin1String("F"));
    chkDirectImport->setChecked(radio == QLatin1String("D"));
    for (QRadioButton* r : {chkNoImport, chkFileImport, chkDirectImport}) r->setAutoExclusive(true);
    const int companyType = ActiveCompany ? int(ActiveCompany->CompType) : -1;
    const QStringList types = ImportOptions::DefaultImportTypes(companyType, Settings->StationType(), Settings->Role);
    fillCodes(mcbDefaultTransType, types);
    fillCodes(mcbDirectImpDefaultTransType, types);
    cbFnIDealImport->setChecked(b("cbFnIDealImport"));
    cbFnIExtension->addItems(ImportOptions::Extensions(AppPaths ? AppPaths->AppImportDir : QString()));
    cbFnIExtension->setCurrentIndex(cbFnIExtension->findText(s("cbFnIExtension")));
    rememberedExtension_ = cbFnIExtension->currentText();
    if (QAbstractButton* w = rdoWeightImportGrp->button(n("rdoWeightImportGrp"))) w->setChecked(true);
    edtFnIDirectory->setText(s("edtFnIDirectory"));
    if (!edtFnIDirectory->text().isEmpty() && !QDir(edtFnIDirectory->text()).exists())
        QDir().mkpath(edtFnIDirectory->text());
    {
        const QSignalBlocker block(edtFnIXSLTFile);
        edtFnIXMLFile->setText(s("edtFnIXMLFile"));
        edtFnIXSLTFile->setText(s("edtFnIXSLTFile"));
    }
    applyFnIEnabling();
    selectCode(mcbDefaultTransType, s("mcbDefaultTransType"));
    selectCode(mcbDirectImpDefaultTransType, s("mcbDirectImpDefaultTransType"));
    selectCode(mcbImportBy, s("mcbImportBy"));
    cbBodyClass->setChecked(b("cbBodyClass"));
    try {
        lblSecurityCode->setText(InvDM ? InvDM->HostPcId() : QString());
    } catch (const std::exception&) {
        lblSecurityCode->clear();
    }

    // Daily processing and retention.
    const QDateTime next = Settings->NextDailyProcessingTime();
    DPDBox->setDate(next.date());
    DPTBox->setText(OptionsModel::FormatTime12(next.time()));
    for (const OptionsModel::DayBox& box : OptionsModel::DayBoxes())
        if (auto* combo = findChild<QComboBox*>(box.control))
            combo->setCurrentIndex(combo->findData(model_.Value(box.control)));
    edMaxLogSize->setText(QString::number(n("edMaxLogSize")));

    // Printer slots: a slot that fails keeps its controls as they are.
    for (int slot = 1; slot <= 6; ++slot) {
        try {
            const PrinterSlotOptions::Values v = PrinterSlotOptions::Load(slot);
            printers[slot]->SetPrinterName(v.printer);
            bins[slot]->SetPaperBin(v.paperBin);
            if (PrinterSlotOptions::HasAdjustments(slot)) {
                tops[slot]->setValue(v.top);
                lefts[slot]->setValue(v.left);
                heights[slot]->setValue(v.height);
            }
        } catch (const std::exception& e) {
            PrinterSlotOptions::LogLoadError(slot, QString::fromUtf8(e.what()));
        }
    }
    cbxPromptTempTagPrint->setChecked(b("cbxPromptTempTagPrint"));
    chkPromptSalvCertPrint->setChecked(b("chkPromptSalvCertPrint"));
    for (QLineEdit* edit : {edMVAFraudHotline, edMVACustomerAgentPhone, edMVATtyPhone})
        edit->setText(model_.Value(edit->objectName()).toString());

    // Copies and switches.
    for (const char* name : {"cbxPrintPullTicket", "chkbxreceipt", "cbxVR3", "cbxVR5", "cbxVR9", "cbxVR18", "cbxVR28",
                             "cbBundleReceipt", "cb30daymetaltag", "chkbxEnableRetain", "cbxHoverHelp",
                             "chkbxDisplayStickerColumn", "cbxLaserRegCert", "chkPrtDMVDealCompletion",
                             "chkDMVFrmselDlg", "cbkAllowTempTagExtn", "cbkTmpTagFeeEst", "chkbxFWWS", "chkbxEnCorr"})
        if (auto* box = findChild<QCheckBox*>(QLatin1String(name))) box->setChecked(b(name));
    for (const char* name : {"spinPullTicketCopies", "spinReceipt", "spinVR18Copies", "spinVR28Copies"})
        if (auto* box = findChild<QSpinBox*>(QLatin1String(name))) box->setValue(n(name));
    spinPullTicketCopies->setEnabled(cbxPrintPullTicket->isChecked());
    spinReceipt->setEnabled(chkbxreceipt->isChecked());
    spinVR18Copies->setEnabled(cbxVR18->isChecked());
    spinVR28Copies->setEnabled(cbxVR28->isChecked());
    cbxLaserRegCert->setVisible(!b("cbxLaserRegCert"));
    selectCode(mcbTagStickerCurrentRegistrationPeriod, s("mcbTagStickerCurrentRegistrationPeriod"));
    connect(mcbTagStickerCurrentRegistrationPeriod, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        model_.SetValue(QStringLiteral("mcbTagStickerCurrentRegistrationPeriod"),
                        codeOf(mcbTagStickerCurrentRegistrationPeriod));
    });

    // Station table, stored types, first row.
    QString pcId;
    try {
        pcId = InvDM ? InvDM->HostPcId() : QString();
    } catch (const std::exception&) {
    }
    stations_ = std::make_unique<StationList>(pcId);
    stations_->rowChecksActive = [this] {
        return pcOptions->currentWidget() == gbStations->parentWidget() && gbStations->isEnabled();
    };
    try {
        if (stations_->Open()) {
            stationModel_ = new db::DataSetModel(&stations_->Table());
            stationModel_->setColumns({{QStringLiteral("Name"), QStringLiteral("Name")},
                                       {QStringLiteral("IvSecurityCode"), QStringLiteral("Security Code")},
                                       {QStringLiteral("IvTerminalId"), QStringLiteral("Terminal ID")}});
            // A station row is checked and posted once the clerk leaves it,
            // not after every cell.
            stationModel_->setPostPerRow(true);
            DisplayGrid->setModel(stationModel_);
            connect(DisplayGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this](const QModelIndex& current, const QModelIndex& previous) { stationRowLeft(current, previous); });
            connect(stationModel_, &db::DataSetModel::rowPostFailed, this, [](int, const QString& message) {
                if (!message.isEmpty()) plat::ui().showMessage(message, plat::MsgIcon::Warning);
            });
            stations_->ApplyFirstRowRule();
        }
    } catch (const std::exception& e) {
        MainWindow().LogError(QStringLiteral("Options: station list not opened: %1").arg(QString::fromUtf8(e.what())));
    }
    storedStationType_ = Settings->StationType();
    storedRegProc_ = Settings->RegProcType_New();

    // Locked until the support password is given.
    for (QWidget* w : std::initializer_list<QWidget*>{TypeGroup, RegProcGroup, gbStations, AddButton, DeleteButton,
                                                      chkbxFWWS, chkbxEnCorr})
        w->setEnabled(false);

    refreshAccounting();

    // Companies of the direct import.
    direct_.LoadList(AppPaths ? AppPaths->TblsDir + QStringLiteral("QuzDirectImportExtn.txt") : QString());
    for (const ImportOptions::Dms& d : direct_.List()) cbDMS->addItem(d.description, d.type);
    if (ActiveCompany) {
        QStringList names;
        try {
            ActiveCompany->ListCompanies(names, companyIds_);
        } catch (const std::exception&) {
            names.clear();
            companyIds_.clear();
        }
        CompanyList->addItems(names);
        const int active = companyIds_.indexOf(ActiveCompany->CompanyId);
        CompanyList->setCurrentRow(active >= 0 ? active : (names.isEmpty() ? -1 : 0));
    }
}

void TfOptions::stationRowLeft(const QModelIndex& current, const QModelIndex& previous) {
    if (!stationModel_ || returningToRow_ || !current.isValid()) return;
    const int editing = stationModel_->editingRow();
    if (editing < 0 || current.row() == editing) return;
    if (stationModel_->submitRow()) {
        stationModel_->setCurrentRow(current.row());
        return;
    }
    // The row was refused: the clerk goes back to it to correct it.
    returningToRow_ = true;
    const int column = previous.isValid() ? previous.column() : 0;
    QMetaObject::invokeMethod(
        this,
        [this, editing, column] {
            if (stationModel_ && editing < stationModel_->rowCount())
                DisplayGrid->setCurrentIndex(stationModel_->index(editing, column));
            returningToRow_ = false;
        },
        Qt::QueuedConnection);
}

void TfOptions::refreshAccounting() {
    const QString choice = OptionsModel::AccountingChoice();
    rbAINone->setChecked(choice.isEmpty() || (choice != QLatin1String("ADP") && choice != QLatin1String("RR")));
    rbAIAdp->setChecked(choice == QLatin1String("ADP"));
    rbAIRR->setChecked(choice == QLatin1String("RR"));
    if (QWidget* adp = findChild<QWidget*>(QStringLiteral("tsADPAcctInterface")))
        pcOptions->setTabVisible(pcOptions->indexOf(adp), adpFrame_ && choice == QLatin1String("ADP"));
    if (QWidget* rr = findChild<QWidget*>(QStringLiteral("tsRRAcctInterface")))
        pcOptions->setTabVisible(pcOptions->indexOf(rr), rrFrame_ && choice == QLatin1String("RR"));
}

void TfOptions::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        FitToScreen();
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    if (QAbstractButton* r = typeButtons->button(storedStationType_)) r->setChecked(true);
    ApplyStationTypeRule();
    if (QAbstractButton* r = regProcButtons->button(storedRegProc_)) r->setChecked(true);
    refreshXml(false);
    applyImportRadios();
}

void TfOptions::FitToScreen() {
    const QSize pages = pcOptions->sizeHint();
    const int scrollBar = pagesScroll_->verticalScrollBar()->sizeHint().width();
    pagesScroll_->setMinimumWidth(pages.width() + scrollBar);
    int height = sizeHint().height() - pagesScroll_->sizeHint().height() + pages.height();
    if (const QScreen* shown = screen()) {
        // The window frame's title bar and borders need their room too.
        const int frame = std::max(0, frameGeometry().height() - geometry().height());
        height = std::min(height, shown->availableGeometry().height() - std::max(frame, 40));
    }
    resize(std::max(width(), pages.width() + scrollBar + 24), height);
}

void TfOptions::applyImportRadios() {
    const bool none = !chkFileImport->isChecked() && !chkDirectImport->isChecked();
    if (chkNoImport->isChecked() || none) {
        pnlImport->setEnabled(false);
        pgcImport->setVisible(false);
        gbBodyClass->setVisible(false);
        return;
    }
    pnlImport->setEnabled(true);
    pgcImport->setVisible(true);
    pgcImport->setCurrentIndex(chkFileImport->isChecked() ? 0 : 1);
    gbBodyClass->setVisible(true);
}

void TfOptions::applyFnIEnabling() {
    const bool on = cbFnIDealImport->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{cbFnIExtension, edtFnIDirectory, btnFnIDealImport,
                                                      mcbDefaultTransType, edtFnIXMLFile, btnXMLBrowse,
                                                      edtFnIXSLTFile, btnXSLTBrowse})
        w->setEnabled(on);
    refreshXml(false);
}

void TfOptions::refreshXml(bool fromExtensionExit) {
    if (fromExtensionExit) {
        if (cbFnIExtension->currentText() != rememberedExtension_) {
            edtFnIXMLFile->clear();
            const QSignalBlocker block(edtFnIXSLTFile);
            edtFnIXSLTFile->clear();
        }
        rememberedExtension_ = cbFnIExtension->currentText();
    }
    const auto o = ImportOptions::XmlOptionsOf(edtFnIXSLTFile->isEnabled(), edtFnIXSLTFile->text(), true, false);
    cbXMLLogging->setEnabled(o.loggingEnabled);
    cbXMLLogging->setChecked(o.loggingChecked);
    cbSelectionList->setEnabled(o.listEnabled);
    cbSelectionList->setChecked(o.listChecked);
    cbRetainDeals->setEnabled(o.retainEnabled);
    cbRetainDeals->setChecked(o.retainChecked);
}

QString TfOptions::selectedCompanyCode() const {
    const int row = CompanyList->currentRow();
    if (row < 0 || row >= companyIds_.size() || !ActiveCompany) return {};
    try {
        return ActiveCompany->QelCodeOfId(companyIds_[row]).trimmed();
    } catch (const std::exception&) {
        return {};
    }
}

void TfOptions::selectCompany() {
    const ImportOptions::DirectShown shown = direct_.Select(selectedCompanyCode());
    cbDMS->setCurrentIndex(shown.dms);
    edEntpriseID->setText(shown.enterpriseId);
    cbMultiStore->setChecked(shown.multiStore);
    edStoreID->setText(shown.storeId);
}

// ---- station page -------------------------------------------------------------------------------

void TfOptions::ApplyStationTypeRule() {
    const bool typeEnabled = TypeGroup->isEnabled();
    // The F and I options belong to the station type chosen now, not to the stored one.
    gbFnIOptions->setEnabled(typeRadios[1]->isChecked());
    if (typeRadios[1]->isChecked()) {
        RegProcGroup->setEnabled(false);
        if (QAbstractButton* two = regProcButtons->button(1)) two->setChecked(true);
    } else {
        RegProcGroup->setEnabled(typeEnabled);
        btnFilters->setEnabled(typeRadios[3]->isChecked());
    }
    gbStations->setEnabled(typeEnabled);
    DisplayGrid->setEnabled(typeEnabled);
    AddButton->setEnabled(typeRadios[2]->isChecked());
    DeleteButton->setEnabled(typeRadios[2]->isChecked());
}

void TfOptions::PasswordClick() {
    const std::optional<QString> user = PasswordPromptHook()(0, this);
    if (!user) return;
    unlocked_ = true;
    TypeGroup->setEnabled(true);
    for (int i = 0; i < 4; ++i) typeRadios[i]->setEnabled(true);
    typeRadios[4]->setEnabled(ActiveCompany && ActiveCompany->CompType == ctTitleService);
    ApplyStationTypeRule();
    btnPassword->setEnabled(false);
    const bool support = user->compare(SupportPassword::SupportUserId(), Qt::CaseInsensitive) == 0;
    cbxLaserRegCert->setEnabled(support);
    chkbxFWWS->setEnabled(support);
    chkbxEnCorr->setEnabled(support);
}

// ---- browse -------------------------------------------------------------------------------------

void TfOptions::browseFolder() {
    const QString start = QDir(edtFnIDirectory->text()).exists() ? edtFnIDirectory->text() : QDir::currentPath();
    const QString chosen = QFileDialog::getExistingDirectory(this, QString(), start);
    if (!chosen.isEmpty()) edtFnIDirectory->setText(AddBackslash(chosen));
}

void TfOptions::browseMapping(bool xslt) {
    QLineEdit* box = xslt ? edtFnIXSLTFile : edtFnIXMLFile;
    const QString ext = cbFnIExtension->currentText();
    const QString filter = xslt ? QStringLiteral("mapForce XSLT mapping (*%1.xslt)").arg(ext)
                                : QStringLiteral("xmlLinguist XLM mapping (*%1.ltm)").arg(ext);
    const QString title = QStringLiteral("Select %1 %2 Mapping file").arg(ext, xslt ? QStringLiteral("XSLT") : QStringLiteral("XML"));
    QString start;
    const int slash = box->text().lastIndexOf(QLatin1Char('/'));
    if (slash > 0) start = box->text().left(slash + 1);
    if (start.isEmpty() || !QDir(start).exists()) {
        start = AppPaths ? AppPaths->AppImportDir : QString();
        if (!start.isEmpty()) QDir().mkpath(start);
    }
    QFileDialog dialog(this, title, start, filter);
    dialog.setDefaultSuffix(xslt ? QStringLiteral("xslt") : QStringLiteral("ltm"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    box->setText(dialog.selectedFiles().first());
    if (xslt) refreshXml(false);
}

// ---- keys and closing ---------------------------------------------------------------------------

bool TfOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w != this && isAncestorOf(w) && w != edtFnIDirectory && w != edtFnIXMLFile && w != edtFnIXSLTFile &&
            w != edMVAFraudHotline && w != edMVACustomerAgentPhone && w != edMVATtyPhone) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (text.size() == 1 && !KeyAllowed(text.at(0))) return true;
        }
    }
    if (event->type() == QEvent::FocusOut && !closing_) {
        if (watched == cbFnIExtension) refreshXml(true);
        if (watched == mcbImportBy && mcbImportBy->currentIndex() < 0) {
            plat::ui().showMessage(QStringLiteral("Import by can not be empty."));
            selectCode(mcbImportBy, QStringLiteral("SN"));
            mcbImportBy->setFocus();
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfOptions::checkTime() {
    if (OptionsModel::ParseTime12(DPTBox->text())) return true;
    plat::ui().showMessage(QStringLiteral("Invalid time entered, use Cancel button to abandon changes"),
                           plat::MsgIcon::Error);
    DPTBox->setFocus();
    return false;
}

void TfOptions::collectValues() {
    const auto setB = [this](const char* control) {
        if (auto* box = findChild<QCheckBox*>(QLatin1String(control))) model_.SetValue(QLatin1String(control), box->isChecked());
    };
    for (const char* name : {"cbFnIDealImport", "cbxPromptTempTagPrint", "chkPromptSalvCertPrint", "cbxHoverHelp",
                             "chkbxDisplayStickerColumn", "cbxLaserRegCert", "cbXMLLogging", "cbSelectionList",
                             "cbRetainDeals", "cbBodyClass", "cbxPrintPullTicket", "chkbxreceipt", "cbBundleReceipt",
                             "cb30daymetaltag", "chkbxEnableRetain", "cbxVR3", "cbxVR5", "cbxVR28",
                             "chkPrtDMVDealCompletion", "chkDMVFrmselDlg", "cbkAllowTempTagExtn", "cbkTmpTagFeeEst"})
        setB(name);
    for (const char* name : {"spinPullTicketCopies", "spinReceipt", "spinVR18Copies", "spinVR28Copies"})
        if (auto* box = findChild<QSpinBox*>(QLatin1String(name))) model_.SetValue(QLatin1String(name), box->value());
    for (const OptionsModel::DayBox& box : OptionsModel::DayBoxes())
        if (auto* combo = findChild<QComboBox*>(box.control)) model_.SetValue(box.control, combo->currentData());
    model_.SetValue(QStringLiteral("edMaxLogSize"), OptionsModel::MaxLogSizeOf(edMaxLogSize->text()));
    for (const QLineEdit* edit : {edMVAFraudHotline, edMVACustomerAgentPhone, edMVATtyPhone})
        model_.SetValue(edit->objectName(), edit->text());
    model_.SetValue(QStringLiteral("cbFnIExtension"), cbFnIExtension->currentText());
    model_.SetValue(QStringLiteral("edtFnIDirectory"), edtFnIDirectory->text());
    model_.SetValue(QStringLiteral("rdoWeightImportGrp"), rdoWeightImportGrp->checkedId());
    model_.SetValue(QStringLiteral("edtFnIXMLFile"), edtFnIXMLFile->text());
    model_.SetValue(QStringLiteral("edtFnIXSLTFile"), edtFnIXSLTFile->text());
    model_.SetValue(QStringLiteral("mcbDefaultTransType"), codeOf(mcbDefaultTransType));
    model_.SetValue(QStringLiteral("mcbDirectImpDefaultTransType"), codeOf(mcbDirectImpDefaultTransType));
    model_.SetValue(QStringLiteral("mcbImportBy"), codeOf(mcbImportBy));
    if (typeButtons->checkedId() >= 0) model_.SetValue(QStringLiteral("TypeGroup"), typeButtons->checkedId());
    if (regProcButtons->checkedId() >= 0) model_.SetValue(QStringLiteral("RegProcGroup"), regProcButtons->checkedId());
}

void TfOptions::done(int result) {
    if (closing_) return;
    std::optional<QTime> time;
    if (result == QDialog::Accepted) {
        time = OptionsModel::ParseTime12(DPTBox->text());
        if (!time) {
            checkTime();
            return;
        }
    }
    closing_ = true;
    if (stations_) stations_->PostOrCancel();
    if (result == QDialog::Accepted) {
        collectValues();
        try {
            model_.WriteOk();
            OptionsModel::StoreDailyTime(DPDBox->date(), *time);
            for (int slot = 1; slot <= 6; ++slot) {
                PrinterSlotOptions::Values v;
                v.printer = printers[slot]->PrinterName();
                v.paperBin = bins[slot]->PaperBin();
                if (PrinterSlotOptions::HasAdjustments(slot)) {
                    v.top = tops[slot]->value();
                    v.left = lefts[slot]->value();
                    v.height = heights[slot]->value();
                }
                PrinterSlotOptions::Store(slot, v);
            }
            if (stations_) {
                stations_->ApplyFirstRowRule();
                stations_->PostOrCancel();
            }
            if (Settings->WelcomePending()) Settings->SetDoWelcome(Settings->VersionText());
            const OptionsEntries& entries = OptionsRegistry();
            if (scannerFrame_ && entries.scanner.save) entries.scanner.save(scannerFrame_);
            if (adpFrame_ && entries.adpAccounting.save) entries.adpAccounting.save(adpFrame_);
            if (rrFrame_ && entries.rrAccounting.save) entries.rrAccounting.save(rrFrame_);
        } catch (const std::exception& e) {
            plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
        }
    }
    const QString radio = chkNoImport->isChecked()     ? QStringLiteral("N")
                          : chkFileImport->isChecked() ? QStringLiteral("F")
                          : chkDirectImport->isChecked() ? QStringLiteral("D")
                                                         : QString();
    ImportOptions::CloseStep(radio);
    QDialog::done(result);
}

// ---- registration -------------------------------------------------------------------------------

void RegisterOptionsDialog() {
    const auto show = [](QWidget* owner) {
        TfOptions dialog(owner);
        dialog.exec();
    };
    CommandTarget target;
    target.run = show;
    RegisterCommandTarget(QLatin1String(command_target::Options), target);
    Welcome().showOptions = show;
}

void UnregisterOptionsDialog() {
    RegisterCommandTarget(QLatin1String(command_target::Options), {});
    Welcome().showOptions = {};
}
