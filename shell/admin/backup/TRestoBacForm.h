#pragma once

#include "shell/admin/backup/CompanyArchive.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;

// The window that shows a backup or a restore of the active company while it
// runs (shell/admin/backup/CompanyArchive.h, shell/admin/backup/CompanyRestore.h): the company's name,
// the current file with its size, the count of files and two meters (the
// file or step at work and the whole job, full only once done). It is
// shown without modality while it works and hidden at the end; the caller
// frees it. With ShowMessages (the default) the outcome is told in one
// message box; daily processing turns it off. It is the one way an archive
// is written, for the clerk's Backup and for the night alike: off the window
// thread (plat::runOffThread; the window and the main window keep painting,
// this one naming the step or file being worked on), and a restore the same
// way.
class TRestoBacForm : public QDialog {
    Q_OBJECT
public:
    // `errorLog` takes the lines of files the job skipped (may stay empty).
    explicit TRestoBacForm(QWidget* owner, std::function<void(const QString&)> errorLog = {});

    // Archives the active company to `zipFileName`; true on success. The
    // clerk's Backup names the file (`place`: a folder the clerk chose); the
    // night writes into the company's own Backup folder.
    bool Backup(const QString& zipFileName, CompanyArchive::Place place = CompanyArchive::Place::ChosenFolder);
    // Archives every company, one after the other (CompanyArchive::EveryCompany:
    // the active one to `zipFileName`, the others into their own Backup
    // folders under the same file name). A company that fails does not stop
    // the others; one message then lists every archive written and every
    // company that failed. True when every company was archived.
    bool BackupAll(const QString& zipFileName);
    // Restores the archive `zipFileName` into the data root (the company
    // whose backup it is: CompanyRestore); true on success.
    bool Restore(const QString& zipFileName);
    void ResetMeters();

    bool ShowMessages = true;
    int FileCount = 0;  // files of the job
    int FilesDone = 0;  // files handled so far
    qint64 BytesDone = 0;
    // What failed in the last job, in plain words (empty after a success).
    QString LastError;

    QLabel* CompanyNamePanel = nullptr;
    QLabel* NamePanel = nullptr;
    QLabel* InfoPanel = nullptr;
    QLabel* NumberPanel = nullptr;
    QProgressBar* Meter = nullptr;
    QProgressBar* TotalMeter = nullptr;

protected:
    void reject() override;

private:
    CompanyArchive::Events progressEvents();
    void showFile(const QString& file, qint64 size, int done, int count);
    // The panels' captions: of a file ("File:", "Size:", "Files:") or of a
    // step that works table by table ("Step:", "Now:", "Done:").
    void captionPanels(bool step);
    // A backup's archive written off the window thread, its progress shown.
    CompanyArchive::Result writeArchive(const QString& companyFolder, const QString& zipFileName,
                                        CompanyArchive::Place place = CompanyArchive::Place::ChosenFolder);
    void begin();
    void startCompany(const QString& name);
    bool finish(const CompanyArchive::Result& result, const QString& successText, const QString& failureText,
                const QString& zipFileName);

    QLabel* nameCaption_ = nullptr;
    QLabel* infoCaption_ = nullptr;
    QLabel* numberCaption_ = nullptr;
    std::function<void(const QString&)> errorLog_;
    bool busy_ = false; // a job runs
};
