#pragma once

#include "shell/daily/TDailyProcessing.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QLabel;
class QPushButton;
class TLogFile;
class TDailyJournal;

// The daily-processing window: one modal, borderless window that runs the
// nightly maintenance of every company (TDailyProcessing) once it is on the
// screen, shows the company and step being worked on with a status image per
// company and step, and waits for Close; its result is 1 (success) or 2.
class TOvernightForm : public QDialog, private DailyView {
public:
    // `steps` (not owned) replaces the program's own steps (tests).
    explicit TOvernightForm(QWidget* owner = nullptr, DailyStepsInterface* steps = nullptr);
    ~TOvernightForm() override;

    bool ForcedRun = false;
    int StationType = 0;
    QString ProcessDate;
    QStringList FailureFlags;
    // The modal result Close gives.
    int DailyResult = 2;

    QLabel* TitleLabel = nullptr;
    QLabel* CompLabel = nullptr;
    QLabel* CompanyLabel = nullptr;
    QLabel* TaskLabel = nullptr;
    QLabel* InitialBackupLabel = nullptr;
    QLabel* DatabaseIntegrityLabel = nullptr;
    QLabel* HostCommunicationsLabel = nullptr;
    QLabel* BundleReportsLabel = nullptr;
    QLabel* DataMaintenanceLabel = nullptr;
    QLabel* DatabaseTablePurgeLabel = nullptr;
    QLabel* FinalBackupLabel = nullptr;
    QLabel* AccountingInterfaceLabel = nullptr;
    // Below the steps while the run waits for another station's nightly
    // run: what it waits for; hidden otherwise.
    QLabel* WaitLabel = nullptr;
    // Below the steps at the end: each failed step with its reason (in red,
    // under "Failed:"); hidden when nothing failed.
    QLabel* SummaryLabel = nullptr;
    // Under it, apart: the notes of steps that had nothing to do or have
    // something to tell besides (a complete deal a recovery changed), under
    // "Notes:", in the window's own colour; hidden when there are none.
    QLabel* NotesLabel = nullptr;
    QLabel* RedX = nullptr;
    QPushButton* CloseBtn = nullptr;

    // The status image of a step (0..7) in a column (1..7).
    QLabel* StatusImage(int step, int column) const;
    // The step label (0..7).
    QLabel* StepLabel(int step) const;
    // The run named failed steps (the window then waits for Close).
    bool HasFailures() const { return hasFailures_; }
    // The WM_STARTDAILY handler: runs the processing; Close is enabled after it.
    void StartDaily();
    bool Finished() const { return finished_; }

    // Shows the window for the main window's daily runner; its result.
    static int Run(bool forced, QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void ShowCompany(const QString& name) override;
    void SetStepBold(int step, bool bold) override;
    void Mark(int step, int column, bool failed) override;
    void SetTitle(const QString& title) override;
    void ShowSummary(const QStringList& failures, const QStringList& notes) override;
    void ShowWaiting(const QString& text) override;
    void Pump() override;
    void CloseBtnClick();
    void fitOnScreen();

    std::unique_ptr<DailyStepsInterface> ownSteps_;
    DailyStepsInterface* steps_;
    std::unique_ptr<TLogFile> log_;
    QList<QLabel*> labels_;
    QList<QList<QLabel*>> images_;
    bool started_ = false;
    bool finished_ = false;
    bool hasFailures_ = false;
    bool hasNotes_ = false;
};
