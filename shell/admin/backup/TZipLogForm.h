#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// The listing of one backup archive (View Logs > Backup): a row per entry
// with its name, date, time, size, packed size, ratio and folder, and the
// totals below. Rows come from BackupListing::ListArchive when the window
// shows; a listing that fails says why (a missing archive shows an empty
// list).
class TZipLogForm : public QDialog {
    Q_OBJECT
public:
    explicit TZipLogForm(QWidget* owner);

    // Sets the archive and the window caption (the archive's file name).
    void SetArchive(const QString& fileName);
    // Fills the list from the archive.
    void ListArchive();

    QTreeWidget* FilesLb = nullptr;
    QLabel* TotalsPanel = nullptr;
    QPushButton* ExitBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString archive_;
};
