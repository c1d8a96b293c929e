#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// The choice of one archive of the active company's Backup folder
// (shell/admin/backup/BackupListing.h names them): the list shows the archives by name
// without ".zip", sorted, the first one selected; a double-click or OK
// accepts. SelectedName() is the accepted entry (empty when none).
class TDateSelDlg : public QDialog {
    Q_OBJECT
public:
    TDateSelDlg(QWidget* owner, const QString& backupFolder);

    QString SelectedName() const { return selectedName_; }

    QListWidget* DateListBox = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString backupFolder_;
    QString selectedName_;
};
