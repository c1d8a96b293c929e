#pragma once

#include "printing/dmv/TReportProgress.h"

#include <QDialog>

class QLineEdit;
class QProgressBar;

// "Print Progress": the deal, the form being printed and a bar, shown while
// the forms of one deal are processed. Each change lets pending window
// events run, the clerk's input held, so the window paints while the run
// works.
class TfrmProgress : public QDialog, public TReportProgress {
public:
    explicit TfrmProgress(QWidget* parent = nullptr);

    void SetControl(const QString& text) override;
    void SetDealType(const QString& text) override;
    void SetPrinting(const QString& text) override;
    void Start() override;
    void Step(int n) override;
    void Finish() override;

    QLineEdit* edtControl;
    QLineEdit* edtDealType;
    QLineEdit* edtPrinting;
    QProgressBar* pBar;

private:
    void pump();
    QString control_, dealType_, printing_;
};
