/*
 * Asks what to do with a batch and returns the answer as the dialog's result code; nothing is
 * deleted or returned here. The constructor lays out the question, the batch text and three
 * buttons, and each button ends the dialog through done() with its Answer value. Callers compare
 * the result of exec() with those values.
 */
#include "inventory/windows/TfrmInvDelBatch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfrmInvDelBatch::TfrmInvDelBatch(const QString& batch, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Inventory Delete Confirmation"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->addWidget(new QLabel(QStringLiteral("Do you want to Delete the selected Batch or\n"
                                              "Return the selected Batch to the Maryland MVA?"),
                               this));
    lblBatch = new QLabel(QStringLiteral("Batch: ") + batch, this);
    lblBatch->setObjectName(QStringLiteral("lblBatch"));
    // Changing a copy of the label's font keeps its family and size.
    QFont bold = lblBatch->font();
    bold.setBold(true);
    lblBatch->setFont(bold);
    text->addWidget(lblBatch);
    top->addLayout(text, 1);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnReturn = new QPushButton(QStringLiteral("&Return"), this);
    btnDelete = new QPushButton(QStringLiteral("&Delete"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The order of this list is the order of the buttons from left to right.
    for (QPushButton* b : {btnReturn, btnDelete, btnCancel}) buttons->addWidget(b);
    layout->addLayout(buttons);
    // Cancel is 0, the same as QDialog::Rejected, so Esc or closing the window also counts as
    // Cancel. Delete is 1, the same as QDialog::Accepted, so testing for Accepted alone would miss
    // Return, which is 2.
    connect(btnReturn, &QPushButton::clicked, this, [this] { done(Return); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { done(Delete); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(Cancel); });
}
