#include "printing/dmv/TfrmProgress.h"

#include "platform/OffThread.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QProgressBar>

TfrmProgress::TfrmProgress(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Print Progress"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    resize(483, 126);
    auto* form = new QFormLayout(this);
    auto edit = [&](const char* name, const QString& label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        form->addRow(label, e);
        return e;
    };
    edtControl = edit("edtControl", QStringLiteral("Control:"));
    edtDealType = edit("edtDealType", QStringLiteral("Deal Type:"));
    edtPrinting = edit("edtPrinting", QStringLiteral("Printing:"));
    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setRange(0, 100);
    pBar->setValue(0);
    form->addRow(QStringLiteral("Progress:"), pBar);
}

void TfrmProgress::pump() {
    // Pump: a deal's forms are filled and printed on the window thread, one
    // after another and outside any transaction; the window shows which.
    plat::pumpEventsHoldingInput();
}

void TfrmProgress::SetControl(const QString& text) {
    control_ = text;
    edtControl->setText(text);
    pump();
}

void TfrmProgress::SetDealType(const QString& text) {
    dealType_ = text;
    edtDealType->setText(text);
    pump();
}

void TfrmProgress::SetPrinting(const QString& text) {
    printing_ = text;
    edtPrinting->setText(text);
    pump();
}

void TfrmProgress::Start() {
    pBar->setRange(0, 100);
    pBar->setValue(0);
    pBar->repaint();
}

void TfrmProgress::Step(int n) {
    if (pBar->value() < pBar->maximum()) {
        pBar->setValue(qMin(pBar->maximum(), pBar->value() + n));
        pBar->repaint();
    }
    pump();
}

void TfrmProgress::Finish() {
    pBar->setValue(pBar->maximum());
    pBar->repaint();
    setResult(QDialog::Accepted);
}
