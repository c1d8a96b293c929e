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
// Its errors go to the daily log "OvrNight.Log". While a posting exchanges
// with an ADP dealer system, Cancel (or Escape) ends the exchange and the
// window shows how the day stands; closing the window ends it too and the
// window goes once the day's row is written. An R&R posting has no Cancel:
// its web call runs to its end, and a window closed meanwhile goes then.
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
    QPushButton* btnCancel = nullptr;
    TLogFile ErrorLogFile;
    TTemplateTransfer& transfer() { return *transfer_; }
    TAcctPosting& posting() { return *posting_; }

    // While a posting runs: ends its exchange and closes the window once the
    // run has ended; else closes the window.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void HandleDataError(std::exception_ptr error);
    // The clerk's Cancel of a running posting.
    void CancelPosting();
    // The action's wait can be cancelled: an ADP posting.
    bool cancellable() const;
    // Runs the action from the event loop, once.
    void StartExecute();
    TdmdAI& ai_;
    std::unique_ptr<TTemplateTransfer> transfer_;
    std::unique_ptr<TAcctPosting> posting_;
    TLogFile* runLog_ = &ErrorLogFile;
    bool executed_ = false;
    bool running_ = false;     // Execute has not returned
    bool closeWhenDone_ = false; // closed while running: goes at the end of the run
};
