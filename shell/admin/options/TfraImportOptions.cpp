/*
 * Runs the import group: three radios choose between no import, a file page and a direct page, and
 * the panel beside them follows. Most file page values travel through the model by Load and
 * Collect, while the direct page's DMS entries belong to a company and are read and stored through
 * direct_. The states of the XML logging, list and retain boxes are worked out from the XSLT file
 * box by refreshXml. storedDirect_ remembers the direct values last read or saved, so that
 * KeepTypedDirectImport can tell what was typed since. Handlers for text, row and focus changes do
 * nothing once closing_ is set.
 */
#include "shell/admin/options/TfraImportOptions.h"

#include "core/config/OptionsRegistry.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "platform/UiServices.h"
#include "shell/admin/options/OptionsModel.h"
#include "shell/admin/options/OptionsPageParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using options_page::check;
using options_page::codeOf;
using options_page::fillCodes;
using options_page::selectCode;

TfraImportOptions::TfraImportOptions(OptionsModel& model, const bool& closing, QWidget* parent)
    : QGroupBox(QStringLiteral(" Import/Export "), parent), model_(model), closing_(closing) {
    setObjectName(QStringLiteral("gbImportExport"));
    auto* gl = new QGridLayout(this);
    gl->addWidget(buildTypeBox(), 0, 0);
    gl->addWidget(buildPanel(), 0, 1);
    // Has to follow buildPanel, which creates the widgets being connected.
    connectDirectPage();
    // The filter watches these two combos for loss of focus; see eventFilter.
    cbFnIExtension->installEventFilter(this);
    mcbImportBy->installEventFilter(this);
}

QWidget* TfraImportOptions::buildTypeBox() {
    auto* typeBox = new QGroupBox(this);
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
        // Setting a radio from code does not emit clicked, so after Load the panel is brought in
        // line by Refresh.
        connect(r, &QRadioButton::clicked, this, &TfraImportOptions::applyImportRadios);
    }
    return typeBox;
}

QWidget* TfraImportOptions::buildPanel() {
    pnlImport = new QWidget(this);
    pnlImport->setObjectName(QStringLiteral("pnlImport"));
    auto* pl = new QGridLayout(pnlImport);
    pl->setContentsMargins(0, 0, 0, 0);
    auto* weight = new QGroupBox(QStringLiteral("Weight Import"), pnlImport);
    auto* wl = new QVBoxLayout(weight);
    rdoWeightImportGrp = new QButtonGroup(this);
    const char* const weights[] = {"Import Only", "Polk (If Import is Blank)", "Polk", "Leave Weight Blank"};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QLatin1String(weights[i]), weight);
        // The position in the list is the button's id, and that id is what gets stored: "Polk" is
        // 2. Reordering the texts would change the meaning of values already saved.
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
    // The file page must be added first: applyImportRadios picks the pages by index, 0 for file
    // and 1 for direct.
    pgcImport->addWidget(buildFilePage());
    pgcImport->addWidget(buildDirectPage());
    return pnlImport;
}

QWidget* TfraImportOptions::buildFilePage() {
    auto* filePage = new QWidget;
    filePage->setObjectName(QStringLiteral("tshFileImport"));
    auto* fl = new QGridLayout(filePage);
    cbFnIDealImport = check("cbFnIDealImport", QStringLiteral("F&&I Deal Import"), filePage);
    cbFnIDealImport->setToolTip(QStringLiteral("Check box to activate the 'Get Deals' feature in the Registration function."));
    connect(cbFnIDealImport, &QCheckBox::clicked, this, &TfraImportOptions::applyFnIEnabling);
    fl->addWidget(cbFnIDealImport, 0, 0, 1, 2);
    cbFnIExtension = new QComboBox(filePage);
    cbFnIExtension->setObjectName(QStringLiteral("cbFnIExtension"));
    cbFnIExtension->setToolTip(QStringLiteral("Select the appropriate DMS for the extension."));
    fl->addWidget(cbFnIExtension, 0, 2);
    edtFnIDirectory = new QLineEdit(filePage);
    edtFnIDirectory->setObjectName(QStringLiteral("edtFnIDirectory"));
    btnFnIDealImport = new QPushButton(QStringLiteral("Browse..."), filePage);
    btnFnIDealImport->setObjectName(QStringLiteral("btnFnIDealImport"));
    connect(btnFnIDealImport, &QPushButton::clicked, this, &TfraImportOptions::browseFolder);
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
    // Fires for typed text and for setText alike, so code that changes this box without wanting
    // the XML boxes recalculated has to block its signals.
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
    // A click on the list box recalculates the retain box alone. The other parts of the result are
    // ignored, so the logging box and the list box keep what the clerk set.
    connect(cbSelectionList, &QCheckBox::clicked, this, [this](bool on) {
        const auto o = ImportOptions::XmlOptionsOf(edtFnIXSLTFile->isEnabled(), edtFnIXSLTFile->text(), false, on);
        cbRetainDeals->setEnabled(o.retainEnabled);
        cbRetainDeals->setChecked(o.retainChecked);
    });
    fl->addWidget(cbXMLLogging, 5, 0);
    fl->addWidget(cbSelectionList, 5, 1);
    fl->addWidget(cbRetainDeals, 5, 2);
    return filePage;
}

QWidget* TfraImportOptions::buildDirectPage() {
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
    dl->addWidget(CompanyList, 3, 0, 5, 1);
    dl->addWidget(new QLabel(QStringLiteral("DMS :")), 3, 1);
    cbDMS = new QComboBox(directPage);
    cbDMS->setObjectName(QStringLiteral("cbDMS"));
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
    // Starts hidden to match the unchecked box beside it; the toggled handler in connectDirectPage
    // shows it when it applies.
    btnMultiStoreSetup->setVisible(false);
    dl->addWidget(btnMultiStoreSetup, 6, 2);
    auto* buttons = new QHBoxLayout;
    btnAddQUZConfgData = new QPushButton(QStringLiteral("Save"), directPage);
    btnAddQUZConfgData->setObjectName(QStringLiteral("btnAddQUZConfgData"));
    btnDeleteQUZConfg = new QPushButton(QStringLiteral("Delete"), directPage);
    btnDeleteQUZConfg->setObjectName(QStringLiteral("btnDeleteQUZConfg"));
    buttons->addWidget(btnAddQUZConfgData);
    buttons->addWidget(btnDeleteQUZConfg);
    dl->addLayout(buttons, 7, 1, 1, 2);
    return directPage;
}

void TfraImportOptions::connectDirectPage() {
    // Also runs when loadCompanies sets the first row, which is how the direct page gets its
    // initial values.
    connect(CompanyList, &QListWidget::currentRowChanged, this, [this] {
        if (!closing_) selectCompany();
    });
    // Uses activated, which reports a choice by the user. The setCurrentIndex call in
    // selectCompany therefore does not come through here and ask direct_ for a DMS change.
    connect(cbDMS, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const ImportOptions::DirectShown shown = direct_.ChangeDms(selectedCompanyCode(), index);
        edEntpriseID->setText(shown.enterpriseId);
        edStoreID->setText(shown.storeId);
        cbMultiStore->setChecked(shown.multiStore);
        // Taken from the boxes after they are filled, so values just shown do not count as typed.
        storedDirect_ = ShownDirectImport();
    });
    connect(cbMultiStore, &QCheckBox::toggled, this, [this](bool on) {
        // The multi-store dialog is another module's; without it the button stays hidden.
        btnMultiStoreSetup->setVisible(on && bool(OptionsRegistry().multiStoreSetup));
        // A company with several stores has no single store ID here, so turning the box on empties
        // and locks the field. Turning it off unlocks the field but does not bring the old ID
        // back.
        edStoreID->setEnabled(!on);
        if (on) edStoreID->clear();
    });
    connect(btnMultiStoreSetup, &QPushButton::clicked, this, [this] {
        if (const auto& setup = OptionsRegistry().multiStoreSetup) setup(window(), selectedCompanyCode());
    });
    connect(btnAddQUZConfgData, &QPushButton::clicked, this, [this] {
        // If Save reports failure, storedDirect_ stays as it was and the typed values still count
        // as unsaved.
        if (direct_.Save(selectedCompanyCode(), cbDMS->currentIndex(), edEntpriseID->text(), edStoreID->text(),
                         cbMultiStore->isChecked()))
            storedDirect_ = ShownDirectImport();
    });
    connect(btnDeleteQUZConfg, &QPushButton::clicked, this, [this] {
        // After a deletion the company is read again, so the page shows what direct_ now holds for
        // it.
        if (direct_.Delete(selectedCompanyCode(), cbDMS->currentIndex())) selectCompany();
    });
}

// Fills the group from the settings, the model and the company list. It is meant for one call on a
// fresh page: the extension, DMS and company lists are added to without being cleared first. Fill
// order matters, since the combos need their entries before a stored code can be selected.
void TfraImportOptions::Load() {
    const auto s = [this](const char* control) { return model_.Value(QLatin1String(control)).toString(); };
    // Radios that exclude each other refuse to have the checked one unchecked. With that off, each
    // can be set on its own, and all three stay clear if the settings give none of the letters N,
    // F or D.
    chkNoImport->setAutoExclusive(false);
    chkFileImport->setAutoExclusive(false);
    chkDirectImport->setAutoExclusive(false);
    const QString radio = ImportOptions::RadioOfImportType(Settings->ImportType(), Settings->FnIImport());
    chkNoImport->setChecked(radio == QLatin1String("N"));
    chkFileImport->setChecked(radio == QLatin1String("F"));
    chkDirectImport->setChecked(radio == QLatin1String("D"));
    for (QRadioButton* r : {chkNoImport, chkFileImport, chkDirectImport}) r->setAutoExclusive(true);
    // Stands for no active company when the entries are chosen.
    const int companyType = ActiveCompany ? int(ActiveCompany->CompType) : -1;
    for (QComboBox* box : {mcbDefaultTransType, mcbDirectImpDefaultTransType})
        fillCodes(box, ImportOptions::DefaultImportTypes(companyType, Settings->StationType(), Settings->Role,
                                                         model_.Value(box->objectName()).toString()));
    cbFnIDealImport->setChecked(model_.Value(QStringLiteral("cbFnIDealImport")).toBool());
    cbFnIExtension->addItems(
        ImportOptions::Extensions(AppPaths ? AppPaths->AppImportDir : QString(), s("cbFnIExtension")));
    cbFnIExtension->setCurrentIndex(cbFnIExtension->findText(s("cbFnIExtension")));
    // The starting point for refreshXml, which compares it with the extension shown when the combo
    // loses focus.
    rememberedExtension_ = cbFnIExtension->currentText();
    // An id without a button gives null and leaves the weight choice as it is. A value that is not
    // a number reads as 0, which is "Import Only".
    if (QAbstractButton* w = rdoWeightImportGrp->button(model_.Value(QStringLiteral("rdoWeightImportGrp")).toInt()))
        w->setChecked(true);
    edtFnIDirectory->setText(s("edtFnIDirectory"));
    // Loading the page creates the stored folder if it is missing; an empty path is left alone.
    if (!edtFnIDirectory->text().isEmpty() && !QDir(edtFnIDirectory->text()).exists())
        QDir().mkpath(edtFnIDirectory->text());
    {
        // Without the block, setting the XSLT text would recalculate the XML boxes before the
        // fields are enabled or disabled. The applyFnIEnabling call below does it once, with
        // everything in place.
        const QSignalBlocker block(edtFnIXSLTFile);
        edtFnIXMLFile->setText(s("edtFnIXMLFile"));
        edtFnIXSLTFile->setText(s("edtFnIXSLTFile"));
    }
    applyFnIEnabling();
    selectCode(mcbDefaultTransType, s("mcbDefaultTransType"));
    selectCode(mcbDirectImpDefaultTransType, s("mcbDirectImpDefaultTransType"));
    selectCode(mcbImportBy, s("mcbImportBy"));
    cbBodyClass->setChecked(model_.Value(QStringLiteral("cbBodyClass")).toBool());
    loadCompanies();
}

// Fills the DMS combo and the company list, then selects a company. Without an active company the
// list stays empty and selectedCompanyCode returns an empty string.
void TfraImportOptions::loadCompanies() {
    direct_.LoadList(AppPaths ? AppPaths->TblsDir + QStringLiteral("QuzDirectImportExtn.txt") : QString());
    // Entries keep the order of direct_.List(), because the combo's index is what gets passed to
    // direct_ to name a DMS.
    for (const ImportOptions::Dms& d : direct_.List()) cbDMS->addItem(d.description, d.type);
    if (!ActiveCompany) return;
    QStringList names;
    try {
        ActiveCompany->ListCompanies(names, companyIds_);
    } catch (const std::exception&) {
        // Names and ids are matched by row, so a failure part way through clears both instead of
        // leaving them out of step.
        names.clear();
        companyIds_.clear();
    }
    CompanyList->addItems(names);
    const int active = companyIds_.indexOf(ActiveCompany->CompanyId);
    // Prefers the active company, then the first one: an active id at position 2 selects row 2, an
    // id not found selects row 0, and an empty list gives -1.
    CompanyList->setCurrentRow(active >= 0 ? active : (names.isEmpty() ? -1 : 0));
}

// Writes the file page, the weight and body choices and the direct page's two code combos. The
// company's DMS, enterprise and store values are left out, as they go through direct_, and so is
// the import type, which ImportRadio reports.
void TfraImportOptions::Collect() {
    for (QCheckBox* box : {cbFnIDealImport, cbXMLLogging, cbSelectionList, cbRetainDeals, cbBodyClass})
        model_.SetValue(box->objectName(), box->isChecked());
    model_.SetValue(QStringLiteral("cbFnIExtension"), cbFnIExtension->currentText());
    model_.SetValue(QStringLiteral("edtFnIDirectory"), edtFnIDirectory->text());
    // Gives -1 when no weight button is checked.
    model_.SetValue(QStringLiteral("rdoWeightImportGrp"), rdoWeightImportGrp->checkedId());
    model_.SetValue(QStringLiteral("edtFnIXMLFile"), edtFnIXMLFile->text());
    model_.SetValue(QStringLiteral("edtFnIXSLTFile"), edtFnIXSLTFile->text());
    model_.SetValue(QStringLiteral("mcbDefaultTransType"), codeOf(mcbDefaultTransType));
    model_.SetValue(QStringLiteral("mcbDirectImpDefaultTransType"), codeOf(mcbDirectImpDefaultTransType));
    model_.SetValue(QStringLiteral("mcbImportBy"), codeOf(mcbImportBy));
}

// Brings the parts that depend on other widgets in line with the current values, which loading
// alone does not do for the panel and its pages.
void TfraImportOptions::Refresh() {
    refreshXml(false);
    applyImportRadios();
}

// Gives the same letters that Load compares against, or an empty string when no radio is checked.
QString TfraImportOptions::ImportRadio() const {
    return chkNoImport->isChecked()       ? QStringLiteral("N")
           : chkFileImport->isChecked()   ? QStringLiteral("F")
           : chkDirectImport->isChecked() ? QStringLiteral("D")
                                          : QString();
}

// These are the three path boxes of the file page; the direct page's text boxes are not among
// them.
bool TfraImportOptions::TakesAnyKey(const QWidget* w) const {
    return w == edtFnIDirectory || w == edtFnIXMLFile || w == edtFnIXSLTFile;
}

// Acts when one of the two watched combos loses the focus, and hands the event on in either case.
// The closing check keeps the dialog from showing the message or clearing mapping files while it
// goes away.
bool TfraImportOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !closing_) {
        if (watched == cbFnIExtension) refreshXml(true);
        // An index below zero means nothing is selected. After the message the combo is set to
        // stock number and takes the focus back, so it is not left empty.
        if (watched == mcbImportBy && mcbImportBy->currentIndex() < 0) {
            plat::ui().showMessage(QStringLiteral("Import by can not be empty."));
            selectCode(mcbImportBy, QStringLiteral("SN"));
            mcbImportBy->setFocus();
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void TfraImportOptions::applyImportRadios() {
    // No checked radio is treated like "No Import". The weight group then stays visible but
    // disabled, while the pages and the body class group are hidden.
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

// Enables or disables the file import fields as one set. The XML boxes come last because their
// state depends on whether the XSLT field is enabled.
void TfraImportOptions::applyFnIEnabling() {
    const bool on = cbFnIDealImport->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{cbFnIExtension, edtFnIDirectory, btnFnIDealImport,
                                                      mcbDefaultTransType, edtFnIXMLFile, btnXMLBrowse,
                                                      edtFnIXSLTFile, btnXSLTBrowse})
        w->setEnabled(on);
    refreshXml(false);
}

// Recalculates the logging, list and retain boxes from the XSLT field. Passing true means the
// extension combo was just left, and the mapping files are then checked against the extension
// first.
void TfraImportOptions::refreshXml(bool fromExtensionExit) {
    if (fromExtensionExit) {
        // A different extension empties both mapping files: going from "A" to "B" clears them,
        // while leaving the combo with "A" still chosen keeps them. The XSLT box is blocked
        // because the recalculation follows below anyway.
        if (cbFnIExtension->currentText() != rememberedExtension_) {
            edtFnIXMLFile->clear();
            const QSignalBlocker block(edtFnIXSLTFile);
            edtFnIXSLTFile->clear();
        }
        rememberedExtension_ = cbFnIExtension->currentText();
    }
    // The field also counts as disabled while the panel around it is. The result replaces whatever
    // was ticked in the three boxes, so this belongs where the XSLT field may have changed.
    const auto o = ImportOptions::XmlOptionsOf(edtFnIXSLTFile->isEnabled(), edtFnIXSLTFile->text(), true, false);
    cbXMLLogging->setEnabled(o.loggingEnabled);
    cbXMLLogging->setChecked(o.loggingChecked);
    cbSelectionList->setEnabled(o.listEnabled);
    cbSelectionList->setChecked(o.listChecked);
    cbRetainDeals->setEnabled(o.retainEnabled);
    cbRetainDeals->setChecked(o.retainChecked);
}

// Turns the selected row into the company's settings key by way of its id. No selection, a row
// without an id, no active company or a failed lookup all give an empty string, so callers must
// expect one.
QString TfraImportOptions::selectedCompanyCode() const {
    const int row = CompanyList->currentRow();
    if (row < 0 || row >= companyIds_.size() || !ActiveCompany) return {};
    try {
        return TCompany::SettingsKeyOf(ActiveCompany->QelCodeOfId(companyIds_[row]));
    } catch (const std::exception&) {
        return {};
    }
}

void TfraImportOptions::selectCompany() {
    const ImportOptions::DirectShown shown = direct_.Select(selectedCompanyCode());
    cbDMS->setCurrentIndex(shown.dms);
    edEntpriseID->setText(shown.enterpriseId);
    // The box goes before the store ID because switching it on clears that field. Set the other
    // way round, a store ID returned with the multi-store flag would be lost.
    cbMultiStore->setChecked(shown.multiStore);
    edStoreID->setText(shown.storeId);
    storedDirect_ = ShownDirectImport();
}

// A snapshot of what the boxes show, saved or not. It serves both as the new storedDirect_ and as
// the typed side of the comparison in KeepTypedDirectImport.
ImportOptions::DirectShown TfraImportOptions::ShownDirectImport() const {
    ImportOptions::DirectShown shown;
    shown.dms = cbDMS->currentIndex();
    shown.enterpriseId = edEntpriseID->text();
    shown.storeId = edStoreID->text();
    shown.multiStore = cbMultiStore->isChecked();
    return shown;
}

// Hands the shown values and the last stored ones to direct_, which decides whether they can be
// kept. False tells the caller that they were not. After a success the shown values become the
// stored ones, so a second call finds nothing new.
bool TfraImportOptions::KeepTypedDirectImport() {
    if (!chkDirectImport->isChecked())
        return true; // the page is not shown: nothing was typed for this close
    const QString name = CompanyList->currentItem() ? CompanyList->currentItem()->text() : QString();
    if (!direct_.KeepTypedOnOk(selectedCompanyCode(), name, ShownDirectImport(), storedDirect_))
        return false;
    storedDirect_ = ShownDirectImport();
    return true;
}

void TfraImportOptions::browseFolder() {
    // An empty box passes the test, since QDir takes an empty path as the current directory. A
    // path that does not exist is replaced by the current directory.
    const QString start = QDir(edtFnIDirectory->text()).exists() ? edtFnIDirectory->text() : QDir::currentPath();
    const QString chosen = QFileDialog::getExistingDirectory(window(), QString(), start);
    // Cancelling gives an empty string, and the old folder then stays.
    if (!chosen.isEmpty()) edtFnIDirectory->setText(AddBackslash(chosen));
}

// Lets the user pick a mapping file for the chosen extension and puts its path in the matching
// box. The extension narrows the file filter: "ABC" offers "*ABC.xslt" or "*ABC.ltm".
void TfraImportOptions::browseMapping(bool xslt) {
    QLineEdit* box = xslt ? edtFnIXSLTFile : edtFnIXMLFile;
    const QString ext = cbFnIExtension->currentText();
    const QString filter = xslt ? QStringLiteral("mapForce XSLT mapping (*%1.xslt)").arg(ext)
                                : QStringLiteral("xmlLinguist XLM mapping (*%1.ltm)").arg(ext);
    const QString title = QStringLiteral("Select %1 %2 Mapping file").arg(ext, xslt ? QStringLiteral("XSLT") : QStringLiteral("XML"));
    QString start;
    const int slash = box->text().lastIndexOf(QLatin1Char('/'));
    // Keeps the folder with its slash: in "C:/maps/a.xslt" the last slash is at 7, so the first 8
    // characters, "C:/maps/", remain.
    if (slash > 0) start = box->text().left(slash + 1);
    // With no usable folder in the box, the dialog starts in the application's import folder,
    // which is created if needed.
    if (start.isEmpty() || !QDir(start).exists()) {
        start = AppPaths ? AppPaths->AppImportDir : QString();
        if (!start.isEmpty()) QDir().mkpath(start);
    }
    QFileDialog dialog(window(), title, start, filter);
    dialog.setDefaultSuffix(xslt ? QStringLiteral("xslt") : QStringLiteral("ltm"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    box->setText(dialog.selectedFiles().first());
    // Picking the file that is already there changes no text and so sends no signal; this call
    // recalculates the XML boxes in that case too.
    if (xslt) refreshXml(false);
}
