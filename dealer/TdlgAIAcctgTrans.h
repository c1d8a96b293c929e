#pragma once

#include "core/config/TLogFile.h"
#include "dealer/TTemplateTransfer.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class TdmdAI;

// The accounting interface's transfer window: sends the posting templates and
// settings to the host (action 0) or recovers them (action 1), showing the
// current step and one progress line. Shown modally from the accounting
// option pages, or run without showing (Unattended) from the daily processing.
// Its errors go to the daily log "OvrNight.Log".
class TdlgAIAcctgTrans : public QDialog {
    Q_OBJECT
public:
    enum ActionKind : quint8 { SendAction = 0, RecoverAction = 1, PostAction = 2 };

    explicit TdlgAIAcctgTrans(TdmdAI& module, QWidget* parent = nullptr, AcctTableLink link = {});
    ~TdlgAIAcctgTrans() override;

    quint8 Action = SendAction;
    bool SendAll = false;
    bool Unattended = false;
    int ResultCode = 0;

    // Runs the action (nothing without an accounting system).
    void Execute();

    QLabel* lbldlgAIAcctgTransAction = nullptr;
    QLabel* CommPanel = nullptr;
    QPushButton* btnOK = nullptr;
    TLogFile ErrorLogFile;
    TTemplateTransfer& transfer() { return *transfer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void HandleDataError(std::exception_ptr error);
    TdmdAI& ai_;
    std::unique_ptr<TTemplateTransfer> transfer_;
    bool executed_ = false;
};
