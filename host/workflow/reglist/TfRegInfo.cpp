/*
 * Shows a read-only summary of one deal, picked by control number from a combo box. The
 * constructor fills the combo from Regt, and each change of choice leads to showControl, which
 * reads that deal's record and has RegInfoText lay it out. RegInfoText reaches the fields through
 * a function, so it needs neither the window nor the database. All reads use queries of their own.
 */
#include "host/workflow/reglist/TfRegInfo.h"

#include "core/data/LesseeColumns.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "host/workflow/reglist/RegListRules.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Pads on the right to line the amounts up under the headings; a longer amount is not cut but
// pushes the rest of its line along.
QString money(qint64 cents, int width) {
    return CurrencyText(cents).leftJustified(width, QLatin1Char(' '));
}

// Without a first name the last name stands alone and any middle name is dropped.
QString person(const QString& last, const QString& first, const QString& middle) {
    return first.isEmpty() ? last : last + QStringLiteral(", ") + first + QLatin1Char(' ') + middle;
}

} // namespace

QString RegInfoText(const std::function<QString(const char*)>& f, int companyType) {
    QStringList lines;
    lines << QStringLiteral("Owner Information");
    lines << person(f("Own1LastName"), f("Own1FirstName"), f("Own1MiddleName"));
    if (f("OwnNames") == QLatin1String("2"))
        lines << person(f("Own2LastName"), f("Own2FirstName"), f("Own2MiddleName"));
    lines << f("OwnAddress1");
    lines << f("OwnCity") + QStringLiteral(", ") + f("OwnState") + QLatin1Char(' ') + f("OwnZIP");
    if (f("Own1Type") == QLatin1String("L") && !f("LeaseName").isEmpty()) {
        lines << QString() << QStringLiteral("Lessee Information");
        lines << LesseeColumns::NamedLessees(f(LesseeColumns::Names));
        lines << f("LeaseAddress");
        lines << f("LeaseCity") + QStringLiteral(", ") + f("LeaseState") + QLatin1Char(' ') + f("LeaseZip");
    }
    const qint64 tax = CentsOf(f("LocalTax"));
    // LocalTax is the net amount and the allowance is added back for the gross. With a tax of
    // 30000 cents and an allowance of 360, Sales shows 30360 cents, Dealer 360 and Net 30000; the
    // Total further down adds the same 360 to EFTAmount.
    const qint64 allowance = DealerTaxAllowance(tax, companyType, f("TradeBody"));
    lines << QString() << QStringLiteral("Sales:    Dealer:  Net:     Title:  Lien:");
    lines << money(tax + allowance, 12) + QLatin1Char(' ') + money(allowance, 12) + QLatin1Char(' ') +
                 money(tax, 14) + QLatin1Char(' ') + money(CentsOf(f("Fee3")), 14) + QLatin1Char(' ') +
                 money(CentsOf(f("LienFee")), 16) + QLatin1Char(' ');
    lines << QStringLiteral("Xfer:     Admin:   Misc:    Reg:    Surcharge:  Total:");
    lines << money(CentsOf(f("TransferFee")), 9) + QLatin1Char(' ') + money(CentsOf(f("Fee2")), 8) +
                 QLatin1Char(' ') + money(CentsOf(f("Fee5")), 8) + QLatin1Char(' ') +
                 money(CentsOf(f("RegFee")), 7) + QLatin1Char(' ') + money(CentsOf(f("Fee4")), 11) +
                 QLatin1Char(' ') + money(CentsOf(f("EFTAmount")) + allowance, 9);
    lines << QString() << QStringLiteral("Messages");
    // Covers Msg2 to Msg10 and skips the empty ones, so gaps leave no blank lines.
    for (int i = 2; i <= 10; ++i) {
        const QByteArray name = "Msg" + QByteArray::number(i);
        const QString text = f(name.constData());
        if (!text.isEmpty()) lines << text;
    }
    return lines.join(QLatin1Char('\n'));
}

TfRegInfo::TfRegInfo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Information"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    ControlCombo = new QComboBox(this);
    ControlCombo->setToolTip(QStringLiteral("Control number"));
    memoInfo = new QPlainTextEdit(this);
    memoInfo->setReadOnly(true);
    memoInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoInfo->setFont(QFont(QStringLiteral("Courier New")));
    layout->addWidget(ControlCombo);
    layout->addWidget(memoInfo, 1);
    resize(560, 420);
    auto* closeForm = new QAction(this);
    closeForm->setShortcut(Qt::Key_F7);
    connect(closeForm, &QAction::triggered, this, &QDialog::reject);
    addAction(closeForm);

    QStringList controls;
    if (RegDataModule) {
        // A second cursor on the deals: the list's own cursor stays where it is.
        db::Query q(QString::fromLatin1(db::Database::CompanyAlias));
        q.setSql(QStringLiteral("select Control from Regt"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            controls << q.field(0).asString();
    }
    // Sorted as text, so "10" comes before "9".
    controls.sort();
    ControlCombo->addItems(controls);
    // Connected after the combo is filled, so that filling it does not read a deal; the first one
    // is then shown by the direct call below.
    connect(ControlCombo, &QComboBox::currentTextChanged, this, [this](const QString& c) { showControl(c); });
    if (!controls.isEmpty()) showControl(ControlCombo->currentText());
}

void TfRegInfo::SelectControl(const QString& control) {
    const int i = ControlCombo->findText(control, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0) return;
    // Setting the index it already has makes the combo emit no signal, so the text is read again
    // directly; in the other case the signal does it.
    if (i == ControlCombo->currentIndex())
        showControl(control);
    else
        ControlCombo->setCurrentIndex(i);
}

void TfRegInfo::showControl(const QString& control) {
    // Cleared first, so a number no longer in Regt leaves an empty box instead of the previous
    // deal's text.
    memoInfo->clear();
    db::Query q(QString::fromLatin1(db::Database::CompanyAlias));
    q.setSql(QStringLiteral("select * from Regt where Control = ?"));
    q.setParam(0, control);
    q.open();
    if (q.isEmpty()) return;
    const int type = ActiveCompany ? int(ActiveCompany->CompType) : 0;
    memoInfo->setPlainText(RegInfoText(
        [&q](const char* name) {
            // A column the table lacks reads as empty text, which RegInfoText treats like an empty
            // field.
            const db::Field* field = q.findField(QString::fromLatin1(name));
            return field ? field->asString() : QString();
        },
        type));
}
