#pragma once

#include "core/config/TLogFile.h"
#include "dealer/accounting/TAcctPosting.h"
#include "dealer/accounting/TTemplateTransfer.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class TdmdAI;

// The accounting interface's transfer window: sends the posting templates and
// settings to the host (action 0), recovers them (action 1) or posts a day to
// the dealer system (action 2, TAcctPosting), showing the current step and
// one progress line. Shown modally from the accounting
// option pages, or run without showing (Unattended) from the daily processing.
// Its errors go to the daily log "OvrNight.Log".
class TdlgAIAcctgTrans : public QDialog {
    Q_OBJECT
public:
    enum ActionKind : quint8 { SendAction = 0, RecoverAction = 1, PostAction = 2 };

    explicit TdlgAIAcctgTrans(TdmdAI& module, QWidget* parent = nullptr, AcctTableLink link = {},
                              PostingLink postingLink = PostingLink::Default());
    ~TdlgAIAcctgTrans() override;

    quint8 Action = SendAction;
    bool SendAll = false;
    bool Unattended = false;
    int ResultCode = 0;
    QString PostingDate; // action 2: the day to post, "mm/dd/yyyy"
    // Action 2: what the posting came to (not run while the interface is off).
    PostingOutcome Outcome;

    // Runs the action (nothing without an accounting system).
    void Execute();
    // The run writes its lines to `log` instead of ErrorLogFile (the nightly
    // run hands in the log it keeps itself).
    void SetRunLog(TLogFile& log);

    QLabel* lbldlgAIAcctgTransAction = nullptr;
    QLabel* CommPanel = nullptr;
    QPushButton* btnOK = nullptr;
    TLogFile ErrorLogFile;
    TTemplateTransfer& transfer() { return *transfer_; }
    TAcctPosting& posting() { return *posting_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void HandleDataError(std::exception_ptr error);
    TdmdAI& ai_;
    std::unique_ptr<TTemplateTransfer> transfer_;
    std::unique_ptr<TAcctPosting> posting_;
    TLogFile* runLog_ = &ErrorLogFile;
    bool executed_ = false;
};
