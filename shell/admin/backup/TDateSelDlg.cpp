/*
 * Offers the archive names of one folder for choice and hands the picked one back as a string.
 * Showing the dialog drops the previous pick and reads the folder again, so the same dialog can be
 * shown repeatedly. OK, Cancel and a double-click only close it; the hide that follows stores the
 * selected entry for SelectedName().
 */
#include "shell/admin/backup/TDateSelDlg.h"

#include "shell/admin/backup/BackupListing.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TDateSelDlg::TDateSelDlg(QWidget* owner, const QString& backupFolder)
    : QDialog(owner), backupFolder_(backupFolder) {
    setObjectName(QStringLiteral("DateSelDlg"));
    resize(420, 360);
    auto* layout = new QVBoxLayout(this);
    DateListBox = new QListWidget(this);
    DateListBox->setObjectName(QStringLiteral("DateListBox"));
    DateListBox->setToolTip(QStringLiteral("Select date from the list"));
    DateListBox->setViewMode(QListView::ListMode);
    DateListBox->setFlow(QListView::TopToBottom);
    DateListBox->setWrapping(true); // columns, as many as the names need
    DateListBox->setResizeMode(QListView::Adjust);
    layout->addWidget(DateListBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setToolTip(QStringLiteral("Accept file selection"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setToolTip(QStringLiteral("Cancel operations"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(DateListBox, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void TDateSelDlg::showEvent(QShowEvent* event) {
    selectedName_.clear();
    DateListBox->clear();
    DateListBox->addItems(BackupListing::ArchiveNames(backupFolder_));
    // With no archives there is no current row, so hideEvent() finds no item and the name stays
    // empty.
    if (DateListBox->count() > 0)
        DateListBox->setCurrentRow(0);
    DateListBox->setFocus();
    QDialog::showEvent(event);
}

void TDateSelDlg::hideEvent(QHideEvent* event) {
    // Runs after Cancel as after OK, so the dialog's result code, not the name, tells whether the
    // choice was accepted. The current row can be unselected (Ctrl+click), hence both tests.
    if (QListWidgetItem* item = DateListBox->currentItem(); item && item->isSelected())
        selectedName_ = item->text();
    QDialog::hideEvent(event);
}
