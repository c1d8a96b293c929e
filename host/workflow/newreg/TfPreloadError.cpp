/*
 * Lays out a small window that shows a given text read-only above a single OK button, which closes
 * it as accepted.
 */
#include "host/workflow/newreg/TfPreloadError.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfPreloadError::TfPreloadError(const QString& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Preload Error Messages"));
    auto* layout = new QVBoxLayout(this);
    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    Memo->setPlainText(text);
    layout->addWidget(Memo);
    auto* row = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    // As the default button it answers Enter, so the window can be dismissed without the mouse.
    btnOK->setDefault(true);
    row->addStretch();
    row->addWidget(btnOK);
    layout->addLayout(row);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    resize(480, 260);
}
