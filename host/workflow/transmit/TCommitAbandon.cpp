/*
 * Shows the plate, sticker and fees of a reply and makes the clerk wait before confirming them.
 * The constructor builds the widgets with placeholder amounts, setControl and setFeeEstimateOnly
 * choose what is shown, and showEvent loads the data through TransmitDecisionRules and starts the
 * timer whose ticks unlock the buttons. Both setters must run before the dialog is shown, because
 * showEvent reads what they stored. The caller gets the answer as the dialog result, accepted or
 * rejected.
 */
#include "host/workflow/transmit/TCommitAbandon.h"

#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "host/workflow/transmit/TransmitDecisionRules.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace {
// Shared by the whole process; each dialog copies it into its timer when constructed, so a later
// change leaves existing dialogs as they are.
std::atomic<int> commitTickMs{TransmitDecisionRules::CommitTickMs};
} // namespace

int TCommitAbandon::TickMs() { return commitTickMs.load(); }

// Zero is kept, and a zero-interval QTimer fires as soon as the event loop is free; a negative
// value such as -1 restores CommitTickMs.
void TCommitAbandon::SetTickMs(int ms) { commitTickMs.store(ms < 0 ? TransmitDecisionRules::CommitTickMs : ms); }

TCommitAbandon::TCommitAbandon(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Confirmation");
    auto* layout = new QVBoxLayout(this);
    // The deal asked about, above the question.
    lblDeal = new QLabel(this);
    lblDeal->setObjectName("lblDeal");
    QFont bold = lblDeal->font();
    bold.setBold(true);
    lblDeal->setFont(bold);
    // Stays hidden until showEvent has a control number to name.
    lblDeal->hide();
    layout->addWidget(lblDeal);
    lblInformation = new QLabel(this);
    lblInformation->setObjectName("lblInformation");
    lblInformation->setWordWrap(true);
    lblFeeCaption = new QLabel(this);
    lblFeeCaption->setObjectName("lblFeeCaption");
    lblFeeCaption->hide();
    layout->addWidget(lblInformation);
    layout->addWidget(lblFeeCaption);

    auto readOnlyEdit = [this](const QString& name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(name);
        e->setReadOnly(true);
        return e;
    };
    auto* inventory = new QGroupBox("Inventory", this);
    auto* inv = new QFormLayout(inventory);
    edPlate = readOnlyEdit("edPlate", QString());
    edSticker = readOnlyEdit("edSticker", QString());
    inv->addRow("PLATE NUMBER:", edPlate);
    inv->addRow("STICKER NUMBER:", edSticker);
    layout->addWidget(inventory);

    auto* feeBox = new QGroupBox("Fee Details", this);
    auto* feeForm = new QFormLayout(feeBox);
    const QList<QPair<QString, QString>> edits{{"edTitleFee", "TITLE FEE:"},
                                               {"edLien", "LIEN:"},
                                               {"edTransfer", "TRANSFER:"},
                                               {"edAdmin", "ADMIN:"},
                                               {"edMisc", "MISC:"},
                                               {"edReg", "REGISTRATION:"},
                                               {"edSurcharge", "SURCHARGE:"},
                                               {"edTempTagFee", "TEMP TAG:"},
                                               {"edTotalFee", "TOTAL CUSTOMER FEES:"},
                                               {"edExciseTax", "EXCISE TAX:"},
                                               {"edUnknown", "UNKNOWN FEES:"},
                                               {"edMVADisc", "MVA DISCOUNT:"}};
    // The object name is also the key in fees, and showEvent looks up the names delivered by
    // CommitFeeView under it, so the spellings on both sides must agree.
    for (const auto& [name, caption] : edits) {
        QLineEdit* e = readOnlyEdit(name, "0.00");
        fees.insert(name, e);
        auto* label = new QLabel(caption, feeBox);
        feeForm->addRow(label, e);
        // lblMVADisc gets its value only in this branch and showEvent dereferences it, so this
        // entry must stay in the list. The row starts hidden and appears when the fee view asks
        // for the discount.
        if (name == "edMVADisc") {
            lblMVADisc = label;
            label->hide();
            e->hide();
        }
    }
    layout->addWidget(feeBox);

    progress = new QProgressBar(this);
    // The maximum equals the tick count that unlocks the buttons, so the bar is full just when
    // they become usable.
    progress->setRange(0, TransmitDecisionRules::CommitTicks);
    progress->setValue(0);
    layout->addWidget(progress);
    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton("Ok", this);
    btnCancel = new QPushButton("Cancel", this);
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    btnClose->hide();
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Close rejects just as Escape does, so closing a fee estimate cannot be taken for a commit.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    tmrButtons = new QTimer(this);
    tmrButtons->setInterval(TickMs());
    connect(tmrButtons, &QTimer::timeout, this, &TCommitAbandon::tick);
}

// Works one way: false returns at once and does not turn a fee view back into the commit dialog.
void TCommitAbandon::setFeeEstimateOnly(bool on) {
    if (!on) return;
    setWindowTitle("Fee Estimation");
    lblInformation->hide();
    lblFeeCaption->setText("Please find the below fee estimation details:");
    lblFeeCaption->show();
    btnOk->hide();
    btnCancel->hide();
    feeEstimateOnly_ = true;
    // Nothing to wait for: the view only shows the fees.
    progress->hide();
    btnClose->show();
    btnClose->setDefault(true);
    // Converts the placeholders, 0.00 becoming $0.00, so that fields showEvent does not overwrite
    // match the others; without a control number that is all of them.
    for (QLineEdit* e : std::as_const(fees)) e->setText(dollars(e->text()));
}

void TCommitAbandon::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (control_.isEmpty()) return;
    // The deal as stored, read by its key through a cursor of the dialog's
    // own (empty when it is gone).
    db::Query deal(db::Database::dbCompany());
    deal.setSql(QStringLiteral("select * from Regt where Control = :control"));
    deal.setParam(QStringLiteral("control"), control_);
    deal.open();
    lblDeal->setText(TransmitDecisionRules::CommitDealText(control_, &deal));
    lblDeal->show();
    lblInformation->setText(
        "You have chosen to proceed with following inventory and fee. Please confirm and press "
        "ok button to continue.");
    // Only the buttons are locked: Escape and the window's close still reject during the wait.
    btnOk->setEnabled(false);
    btnCancel->setEnabled(false);
    progress->setValue(0);
    // Reset together with the bar, so a dialog shown again waits the full count again.
    ticks_ = 0;
    if (RegDataModule) {
        // Without an active company the type is passed as 0.
        const auto view =
            TransmitDecisionRules::CommitFeeView(RegDataModule->RegCommTbl, deal,
                                                 ActiveCompany ? int(ActiveCompany->CompType) : 0);
        edPlate->setText(view.plate);
        edSticker->setText(view.sticker);
        const auto shown = [this](const QString& amount) { return feeEstimateOnly_ ? dollars(amount) : amount; };
        // A name that has no field here makes value() return a null pointer and is skipped.
        for (const auto& [name, text] : view.fees)
            if (QLineEdit* e = fees.value(name)) e->setText(shown(text));
        if (view.showDiscount) {
            lblMVADisc->show();
            fees["edMVADisc"]->show();
            fees["edMVADisc"]->setText(shown(view.discount));
        }
    }
    if (feeEstimateOnly_) {
        // The fee view has nothing to confirm: no button waits.
        btnClose->setFocus();
        return;
    }
    tmrButtons->start();
}

// Adds the dollar sign after a leading minus: 255.00 becomes $255.00 and -12.50 becomes -$12.50.
// Empty text stays empty, and an amount that already has its sign is returned trimmed but
// otherwise unchanged, so converting twice does no harm.
QString TCommitAbandon::dollars(const QString& amount) {
    const QString a = amount.trimmed();
    if (a.isEmpty() || a.startsWith(u'$') || a.startsWith(QLatin1String("-$"))) return a;
    return a.startsWith(u'-') ? QStringLiteral("-$") + a.mid(1) : QStringLiteral("$") + a;
}

void TCommitAbandon::tick() {
    ++ticks_;
    progress->setValue(ticks_);
    // With 30 ticks, the 29th still leaves both buttons locked; the 30th stops the repeating timer
    // and enables them.
    if (ticks_ >= TransmitDecisionRules::CommitTicks) {
        tmrButtons->stop();
        btnOk->setEnabled(true);
        btnCancel->setEnabled(true);
    }
}
