/*
 * Shows the entries of one archive as a sorted table with totals. SetArchive() only stores the
 * path and sets the caption; the reading happens in ListArchive(), which each show event calls, so
 * the archive has to be set before the window is shown. Hiding empties the table, and the next
 * show reads the archive afresh.
 */
#include "shell/admin/backup/TZipLogForm.h"

#include "platform/UiServices.h"
#include "shell/admin/backup/BackupListing.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TZipLogForm::TZipLogForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ZipLogForm"));
    resize(900, 520);
    auto* layout = new QVBoxLayout(this);
    FilesLb = new QTreeWidget(this);
    FilesLb->setObjectName(QStringLiteral("FilesLb"));
    FilesLb->setRootIsDecorated(false);
    FilesLb->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FilesLb->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Time"),
                              QStringLiteral("Size"), QStringLiteral("Packed"), QStringLiteral("Ratio"),
                              QStringLiteral("Path")});
    FilesLb->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FilesLb->header()->setStretchLastSection(true);
    // Keeps the tree from re-sorting while rows are added and header clicks from changing the
    // order; ListArchive() sorts once at the end.
    FilesLb->setSortingEnabled(false);
    layout->addWidget(FilesLb);
    auto* status = new QHBoxLayout;
    TotalsPanel = new QLabel(this);
    TotalsPanel->setObjectName(QStringLiteral("TotalsPanel"));
    status->addWidget(TotalsPanel, 1);
    ExitBtn = new QPushButton(QStringLiteral("E&xit"), this);
    status->addWidget(ExitBtn);
    layout->addLayout(status);
    connect(ExitBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TZipLogForm::SetArchive(const QString& fileName) {
    archive_ = fileName;
    setWindowTitle(QFileInfo(fileName).fileName());
}

void TZipLogForm::ListArchive() {
    FilesLb->clear();
    const BackupListing::Listing listing = BackupListing::ListArchive(archive_);
    for (const BackupListing::Row& row : listing.rows) {
        // Giving the tree as parent appends the row and makes the tree its owner, so clear() also
        // deletes it.
        auto* item = new QTreeWidgetItem(FilesLb, {row.fileName(), row.date, row.time, BackupListing::SizeText(row.size),
                                                   BackupListing::SizeText(row.packed),
                                                   QString::number(row.ratio) + QLatin1Char('%'), row.folder()});
        for (int column : {1, 2, 3, 4})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(5, Qt::AlignCenter);
    }
    // Compares the names as text, so "file10" comes before "file2".
    FilesLb->sortItems(0, Qt::AscendingOrder);
    // The first arg() takes %1, the number of rows; the two-string arg() then fills %2 and %3 in
    // one pass.
    TotalsPanel->setText(QStringLiteral("%1 files, %2 bytes, %3 packed")
                             .arg(listing.rows.size())
                             .arg(BackupListing::SizeText(listing.totalSize), BackupListing::SizeText(listing.totalPacked)));
    // An empty text means there is nothing to tell. Otherwise StatusText() sets the flag that
    // picks the icon, and the rows read so far stay listed behind the message.
    bool information = false;
    const QString text = BackupListing::StatusText(listing.status, QStringLiteral("reading archive contents"),
                                                   &information);
    if (!text.isEmpty())
        plat::ui().showMessage(text, information ? plat::MsgIcon::Information : plat::MsgIcon::Error);
}

void TZipLogForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ListArchive();
}

void TZipLogForm::hideEvent(QHideEvent* event) {
    FilesLb->clear();
    QDialog::hideEvent(event);
}
