/*
 * Shows how far the copying of deals has come, without running an event loop of its own. Begin
 * must come first, as it sets the bar's range and shows the window; Step then follows once for
 * each deal.
 */
#include "dealer/import/TfrmImpProgress.h"

#include "platform/OffThread.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

TfrmImpProgress::TfrmImpProgress(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Copying Imported Record ......"));
    // With only the title hint set, the window asks for no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QGridLayout(this);
    lblprogressCap = new QLabel(QStringLiteral("Copying %s of %s Deal(s)"), this);
    pbImportProgress = new QProgressBar(this);
    pbImportProgress->setMinimumWidth(320);
    lblDealNumber = new QLabel(QStringLiteral("Deal # :"), this);
    edtDealNum = new QLineEdit(this);
    edtDealNum->setReadOnly(true);
    edtDealNum->setFrame(false);
    layout->addWidget(lblprogressCap, 0, 0, 1, 2);
    layout->addWidget(pbImportProgress, 1, 0, 1, 2);
    layout->addWidget(lblDealNumber, 2, 0);
    layout->addWidget(edtDealNum, 2, 1);
}

void TfrmImpProgress::Begin(int total) {
    pbImportProgress->setRange(0, total);
    pbImportProgress->setValue(0);
    show();
    // Pump: the copy that follows runs on the window thread; before its
    // first deal's transaction the window is shown once.
    plat::pumpEventsHoldingInput();
}

void TfrmImpProgress::Step(int number, int total, const QString& control) {
    lblprogressCap->setText(QStringLiteral("Importing %1 of %2 Deal(s)").arg(number).arg(total));
    edtDealNum->setText(control.toUpper());
    // Moves the bar by one from its own value and not to the given number, so a skipped or
    // repeated call shifts it against the label.
    pbImportProgress->setValue(pbImportProgress->value() + 1);
    // Paints at once, without waiting for the event loop.
    repaint();
}
