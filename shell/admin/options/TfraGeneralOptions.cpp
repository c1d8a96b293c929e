/*
 * Builds the general page in four groups plus the embedded import group, and moves values between
 * them and the options model. Load fills the widgets and Collect writes most of them back, but the
 * accounting radios, the lease period and the temp tag switches reach the model at the moment they
 * are changed. The security code and the next processing time do not come from the model: they are
 * read from the inventory module and the settings. CheckTime and CheckMaxLogSize tell the caller
 * whether typed text can be accepted, and put the focus on the box if not.
 */
#include "shell/admin/options/TfraGeneralOptions.h"

#include "core/config/TGlobal.h"
#include "inventory/stock/TInvDM.h"
#include "platform/UiServices.h"
#include "shell/admin/options/OptionsModel.h"
#include "shell/admin/options/OptionsPageParts.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/admin/options/TfraImportOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using options_page::check;
using options_page::codeOf;
using options_page::fillCodes;
using options_page::selectCode;

// The import group shares this page's model and gets the dialog's closing flag by reference, so
// both have to outlive the page. Import's own Load and Collect are called from the ones here.
TfraGeneralOptions::TfraGeneralOptions(OptionsModel& model, const bool& closing, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* grid = new QGridLayout(this);
    grid->addWidget(buildSecurity(), 0, 0, 1, 2);
    grid->addWidget(buildDaily(), 1, 0, 2, 1);
    grid->addWidget(buildAccounting(), 1, 1);
    grid->addWidget(buildOther(), 2, 1);
    import = new TfraImportOptions(model, closing, this);
    grid->addWidget(import, 3, 0, 1, 2);
}

QGroupBox* TfraGeneralOptions::buildSecurity() {
    auto* security = new QGroupBox(QStringLiteral(" Security Code "), this);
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
    return security;
}

QGroupBox* TfraGeneralOptions::buildDaily() {
    auto* daily = new QGroupBox(QStringLiteral(" Daily Processing "), this);
    auto* dl = new QGridLayout(daily);
    DPDBox = new QDateEdit(daily);
    DPDBox->setObjectName(QStringLiteral("DPDBox"));
    DPDBox->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    DPDBox->setEnabled(false);
    DPTBox = new QLineEdit(daily);
    DPTBox->setObjectName(QStringLiteral("DPTBox"));
    // The mask needs at least one hour digit and two letters, which it turns to upper case, so
    // "am" becomes "AM". It does not check ranges: "99:99 ZZ" fits it, and CheckTime has to catch
    // that.
    DPTBox->setInputMask(QStringLiteral("09:00 >AA;_"));
    DPTBox->setToolTip(QStringLiteral("Set time for daily processing (including AM or PM)"));
    dl->addWidget(new QLabel(QStringLiteral("Next Processing:")), 0, 0);
    dl->addWidget(DPDBox, 0, 1);
    dl->addWidget(DPTBox, 0, 2);
    // Matched to OptionsModel::DayBoxes() by position, not by name. A new day box needs its label
    // at the same place here, and more than eight boxes would read past the end of the array.
    const char* const dayLabels[] = {"Backups:", "Completed:", "Inventory:", "Reports:", "Inquiries:",
                                     "Accounting:", "Logs:", "Temp Tags:"};
    int row = 1, i = 0;
    for (const OptionsModel::DayBox& box : OptionsModel::DayBoxes()) {
        auto* combo = new QComboBox(daily);
        combo->setObjectName(box.control);
        // The number is stored as item data besides its text, because Load finds the entry by data
        // and Collect reads the data back.
        for (int v : box.items) combo->addItem(QString::number(v), v);
        // Shown but not editable; Load and Collect treat it like the other day boxes.
        if (box.control == QLatin1String("InquiryCombo")) combo->setEnabled(false);
        dl->addWidget(new QLabel(QLatin1String(dayLabels[i++])), row, 0);
        dl->addWidget(combo, row++, 1);
    }
    edMaxLogSize = new QLineEdit(daily);
    edMaxLogSize->setObjectName(QStringLiteral("edMaxLogSize"));
    // Whole MB are kept; a part of one typed stays as typed, and OK says it
    // cannot be kept (dropped, its point would turn "0.5" into 5 MB).
    edMaxLogSize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}(\\.\\d{0,3})?")), edMaxLogSize));
    dl->addWidget(new QLabel(QStringLiteral("Log file size to retain:")), row, 0);
    dl->addWidget(edMaxLogSize, row, 1);
    dl->addWidget(new QLabel(QStringLiteral("MB")), row, 2);
    return daily;
}

QGroupBox* TfraGeneralOptions::buildAccounting() {
    auto* acct = new QGroupBox(QStringLiteral(" Accounting Interface "), this);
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
        // Uses clicked, which setChecked does not emit, so ShowAccountingChoice can set the radios
        // without writing to the model or announcing a choice. The model is written before the
        // signal goes out, so a receiver already reads the new value.
        connect(button, &QRadioButton::clicked, this, [this, value] {
            model_.SetValue(QStringLiteral("AccountingRadios"), value);
            emit accountingChosen();
        });
    }
    return acct;
}

QGroupBox* TfraGeneralOptions::buildOther() {
    auto* other = new QGroupBox(this);
    auto* ol = new QVBoxLayout(other);
    cbxHoverHelp = check("cbxHoverHelp", QStringLiteral("Show Hover Help"), other);
    chkbxDisplayStickerColumn = check("chkbxDisplayStickerColumn", QStringLiteral("Display Sticker# Column"), other);
    ol->addWidget(cbxHoverHelp);
    ol->addWidget(chkbxDisplayStickerColumn);
    ol->addWidget(new QLabel(QStringLiteral("Lease Registration Period:")));
    mcbTagStickerCurrentRegistrationPeriod = new QComboBox(other);
    mcbTagStickerCurrentRegistrationPeriod->setObjectName(QStringLiteral("mcbTagStickerCurrentRegistrationPeriod"));
    // An entry is a label and a code parted by a bar: "2 YEAR|24" shows "2 YEAR" and stands for
    // 24. The bare bar is the blank choice.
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
        // The model decides whether the switch may change and can call the given function to ask
        // for the password; an empty answer from the prompt counts as no. Because clicked is used,
        // Load can set these boxes without a prompt.
        connect(box, &QCheckBox::clicked, this, [this, box](bool checked) {
            const bool kept = model_.SetTempTagSwitch(box->objectName(), checked, [this] {
                return TfOptions::PasswordPromptHook()(1, window()).has_value();
            });
            // The box has already flipped when clicked arrives, so a refusal must turn it back.
            // Otherwise Collect would write the refused state into the model.
            if (!kept) {
                const QSignalBlocker block(box);
                box->setChecked(!checked);
            }
        });
    }
    return other;
}

void TfraGeneralOptions::Load() {
    import->Load();
    // The code is for display, so a missing inventory module or a failing lookup leaves the label
    // empty and the rest of the page still loads.
    try {
        lblSecurityCode->setText(InvDM ? InvDM->HostPcId() : QString());
    } catch (const std::exception&) {
        lblSecurityCode->clear();
    }
    // Settings must exist before Load runs. Collect does not write the date or the time to the
    // model.
    const QDateTime next = Settings->NextDailyProcessingTime();
    DPDBox->setDate(next.date());
    DPTBox->setText(OptionsModel::FormatTime12(next.time()));
    for (const OptionsModel::DayBox& box : OptionsModel::DayBoxes())
        if (auto* combo = findChild<QComboBox*>(box.control))
            combo->setCurrentIndex(combo->findData(model_.Value(box.control)));
    edMaxLogSize->setText(QString::number(model_.Value(QStringLiteral("edMaxLogSize")).toInt()));
    for (QCheckBox* box : {cbxHoverHelp, chkbxDisplayStickerColumn, cbkAllowTempTagExtn, cbkTmpTagFeeEst})
        box->setChecked(model_.Value(box->objectName()).toBool());
    selectCode(mcbTagStickerCurrentRegistrationPeriod,
               model_.Value(QStringLiteral("mcbTagStickerCurrentRegistrationPeriod")).toString());
    // Connected after the stored code has been selected, so that loading does not write to the
    // model. This handler is also why Collect leaves the lease period out. A further call of Load
    // would add a second connection.
    connect(mcbTagStickerCurrentRegistrationPeriod, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        model_.SetValue(QStringLiteral("mcbTagStickerCurrentRegistrationPeriod"),
                        codeOf(mcbTagStickerCurrentRegistrationPeriod));
    });
}

void TfraGeneralOptions::Collect() {
    for (QCheckBox* box : {cbxHoverHelp, chkbxDisplayStickerColumn, cbkAllowTempTagExtn, cbkTmpTagFeeEst})
        model_.SetValue(box->objectName(), box->isChecked());
    for (const OptionsModel::DayBox& box : OptionsModel::DayBoxes())
        if (auto* combo = findChild<QComboBox*>(box.control)) model_.SetValue(box.control, combo->currentData());
    // Collect does not judge the text itself, so CheckMaxLogSize belongs before it.
    model_.SetValue(QStringLiteral("edMaxLogSize"), OptionsModel::MaxLogSizeOf(edMaxLogSize->text()));
    import->Collect();
}

bool TfraGeneralOptions::CheckTime() {
    // The parsed time is used as a yes or no answer and then dropped.
    if (OptionsModel::ParseTime12(DPTBox->text())) return true;
    plat::ui().showMessage(QStringLiteral("Invalid time entered, use Cancel button to abandon changes"),
                           plat::MsgIcon::Error);
    DPTBox->setFocus();
    return false;
}

bool TfraGeneralOptions::CheckMaxLogSize() {
    // An empty string means the size is accepted; otherwise it is the message to show.
    const QString refusal = OptionsModel::MaxLogSizeRefusal(edMaxLogSize->text());
    if (refusal.isEmpty()) return true;
    plat::ui().showMessage(refusal, plat::MsgIcon::Error);
    edMaxLogSize->setFocus();
    // With the text selected, the next key typed replaces the refused size.
    edMaxLogSize->selectAll();
    return false;
}

// Exactly one of the three conditions is true. An unknown value such as "XYZ" falls back to None,
// just as the empty string does. Auto-exclusive radios ignore being unchecked directly, so the
// call that passes true is the one that clears the former choice.
void TfraGeneralOptions::ShowAccountingChoice(const QString& choice) {
    rbAINone->setChecked(choice.isEmpty() || (choice != QLatin1String("ADP") && choice != QLatin1String("RR")));
    rbAIAdp->setChecked(choice == QLatin1String("ADP"));
    rbAIRR->setChecked(choice == QLatin1String("RR"));
}

bool TfraGeneralOptions::TakesAnyKey(const QWidget* w) const { return import->TakesAnyKey(w); }
