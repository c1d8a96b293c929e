/*
 * Offers sending the current registration, sending all ready ones or cancelling, and reports the
 * choice as the dialog's result code.
 */
#include "host/workflow/transmit/TfTransmitOptions.h"

#include <QPushButton>
#include <QVBoxLayout>

TfTransmitOptions::TfTransmitOptions(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Transmit Options"));
    auto* layout = new QVBoxLayout(this);
    btnCurrent = new QPushButton(QStringLiteral("&Send Current Registration"), this);
    btnAll = new QPushButton(QStringLiteral("Send &All Ready Registrations"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCurrent->setDefault(true);
    for (QPushButton* b : {btnCurrent, btnAll, btnCancel})
        layout->addWidget(b);
    connect(btnCurrent, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnAll, &QPushButton::clicked, this, [this] { done(6); });
    // Escape or closing the window ends with QDialog's own 0 instead, so a caller has to treat
    // both 0 and 2 as cancelled.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}
