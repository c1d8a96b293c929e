/*
 * Takes a tag number typed by the clerk and returns it in upper case through ReturnTagNumber(). It
 * makes no check of its own: OK is enabled even for an empty box, so the caller judges the text
 * and has to look at the dialog's result too, since Cancel leaves the text in place.
 */
#include "host/workflow/dialogs/TfrmVerifyTag.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVerifyTag::TfrmVerifyTag(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Tag Validation"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Re-Enter the Return Tag Number"), this));
    edSerialNumber = new QLineEdit(this);
    edSerialNumber->setMaxLength(10);
    edSerialNumber->setToolTip(QStringLiteral("Enter tag number of plate being returned"));
    connect(edSerialNumber, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        // setText() puts the cursor at the end; restoring it lets the clerk correct a letter in
        // the middle, so "A1b2" becomes "A1B2" with the cursor still after the "B".
        const int pos = edSerialNumber->cursorPosition();
        edSerialNumber->setText(upper);
        edSerialNumber->setCursorPosition(pos);
    });
    layout->addWidget(edSerialNumber);
    auto* row = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setDefault(true);
    btnOK->setToolTip(QStringLiteral("Accept returned tag number"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setToolTip(QStringLiteral("Cancel returned tag number"));
    row->addStretch();
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    layout->addLayout(row);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmVerifyTag::ReturnTagNumber() const { return edSerialNumber->text(); }
