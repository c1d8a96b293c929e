#include "dealer/accounting/TdlgAIAcctgTrans.h"

#include "core/config/TQELApplication.h"
#include "core/config/TextRoutines.h"
#include "core/forms/controls/SlotGuard.h"
#include "dealer/accounting/TdmdAI.h"
#include "host/exchange/TCacheValues.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"

#include <QApplication>
#include <algorithm>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

TdlgAIAcctgTrans::TdlgAIAcctgTrans(TdmdAI& module, QWidget* parent, AcctTableLink link, PostingLink postingLink)
    : QDialog(parent), ai_(module), transfer_(std::make_unique<TTemplateTransfer>(module, std::move(link))),
      posting_(std::make_unique<TAcctPosting>(&ErrorLogFile, std::move(postingLink)))
{
    setObjectName("dlgAIAcctgTrans");
    // Named before it shows, so the window opens as wide as its title.
    setWindowTitle((TdmdAI::AccountingSystem() == "ADP" ? QStringLiteral("ADP ") : QStringLiteral("R&R ")) +
                   QStringLiteral("Accounting Interface"));
    auto* layout = new QVBoxLayout(this);
    lbldlgAIAcctgTransAction = new QLabel(QStringLiteral("Posting Template:"), this);
    lbldlgAIAcctgTransAction->setObjectName("lbldlgAIAcctgTransAction");
    // Empty until the action's first step: the form's design text is never shown.
    CommPanel = new QLabel(this);
    CommPanel->setObjectName("CommPanel");
    CommPanel->setAlignment(Qt::AlignCenter);
    // A long message (two lines, a company name) wraps inside the panel
    // instead of being cut at both ends.
    CommPanel->setMinimumWidth(360);
    CommPanel->setWordWrap(true);
    CommPanel->setStyleSheet("QLabel { background: #ffffe1; color: olive; font-weight: bold; border: 1px solid gray; "
                             "padding: 8px; }");
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName("btnOK");
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setToolTip(QStringLiteral("Stop waiting for the DMS; the day is recorded as it stands."));
    btnCancel->setEnabled(false);
    btnCancel->setAutoDefault(false);
    layout->addWidget(lbldlgAIAcctgTransAction);
    layout->addWidget(CommPanel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TdlgAIAcctgTrans::CancelPosting);

    if (AppPaths) {
        ErrorLogFile.SetLogFileRoot(AppPaths->LogsDir);
        ErrorLogFile.LogFileName = QStringLiteral("OvrNight.Log");
        ErrorLogFile.LogFileCaption = QStringLiteral("Overnight Log");
    }
    transfer_->errorLog = &ErrorLogFile;
    // The panel is at least as tall as its wrapped text, so no line is cut
    // off: the window grows with it (a minimum the window manager keeps,
    // where a resize may be answered with the size the window had).
    auto showPanel = [this](const QString& text) {
        CommPanel->setText(ShownLineBreaks(text));
        CommPanel->setMinimumHeight(0);
        CommPanel->setMinimumHeight(CommPanel->heightForWidth(std::max(CommPanel->width(), CommPanel->minimumWidth())));
    };
    transfer_->onProgress = [this, showPanel](const QString& label, const QString& panel) {
        if (!label.isEmpty()) lbldlgAIAcctgTransAction->setText(label);
        showPanel(panel);
        // Shown now; the clerk's input waits as in every wait for the
        // dealer system (plat::runOffThread).
        if (!Unattended) repaint();
    };
    posting_->onLabel = [this](const QString& text) { lbldlgAIAcctgTransAction->setText(text); };
    posting_->onPanel = showPanel;
    posting_->onOkEnabled = [this](bool on) {
        btnOK->setEnabled(on);
        if (on && isVisible()) btnOK->setFocus();
    };
    // The panel is repainted between the run's waits; typing and clicks wait.
    posting_->onPendingEvents = [this] {
        if (!Unattended) repaint();
    };
}

TdlgAIAcctgTrans::~TdlgAIAcctgTrans()
{
    SlotGuard::setHandler({});
    // The posting service may have renewed the session: authenticate again
    // with the cached values so the next host call finds a valid one.
    if (Action == PostAction && executed_) {
        try {
            CacheValues().Authenticate({}, {}, {}, {}, {});
        } catch (...) {
            // A failed renewal shows at the next host call.
        }
    }
}

void TdlgAIAcctgTrans::SetRunLog(TLogFile& log)
{
    runLog_ = &log;
    transfer_->errorLog = &log;
    posting_->SetErrorLog(&log);
}

void TdlgAIAcctgTrans::Execute()
{
    if (TdmdAI::AccountingSystem().isEmpty()) return;
    running_ = true;
    struct RunEnds {
        TdlgAIAcctgTrans* dialog;
        ~RunEnds()
        {
            dialog->running_ = false;
            dialog->btnCancel->setEnabled(false);
            if (dialog->closeWhenDone_) QTimer::singleShot(0, dialog, [d = dialog] { d->QDialog::reject(); });
        }
    } runEnds{this};
    ai_.OpenTables();
    transfer_->unattended = Unattended;
    btnOK->setEnabled(false);
    switch (Action) {
    case SendAction:
        transfer_->SendTemplates(SendAll);
        break;
    case RecoverAction:
        transfer_->RecoverTemplates();
        break;
    case PostAction:
        executed_ = true;
        Outcome = {};
        if (!ai_.InterfaceEnabled()) break;
        if (Unattended) {
            // The overnight run goes on with the next company whatever happens here.
            QString failure;
            try {
                posting_->PostDay(transfer_.get(), SendAll, PostingDate, true);
                Outcome = posting_->Outcome();
            } catch (const std::exception& e) {
                failure = QStringLiteral("Accounting Interface posting %1 failed: ").arg(PostingDate) +
                          QString::fromUtf8(e.what());
            } catch (...) {
                failure = QStringLiteral("Accounting Interface posting %1 failed.").arg(PostingDate);
            }
            if (!failure.isEmpty()) {
                runLog_->WriteEntry(failure, TLogLevel::Error);
                Outcome = {PostingOutcome::Failed, failure};
            }
        } else {
            btnCancel->setEnabled(cancellable());
            // While the dealer system is waited for, Cancel (its click, or
            // Escape) is all the clerk's keys and clicks reach.
            if (cancellable()) posting_->clerkCancel = {btnCancel, [this] { CancelPosting(); }};
            posting_->PostDay(transfer_.get(), SendAll, PostingDate, false);
            Outcome = posting_->Outcome();
        }
        ResultCode = posting_->ResultCode;
        btnOK->setEnabled(true);
        return;
    default:
        break;
    }
    ResultCode = transfer_->ResultCode;
    btnOK->setEnabled(true);
}

void TdlgAIAcctgTrans::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    btnCancel->setVisible(cancellable());
    SlotGuard::setHandler([this](std::exception_ptr e) { HandleDataError(e); });
    if (Unattended) hide();
    if (executed_) return;
    // A shown window's run begins once the window is on the screen: the run
    // grows the window with its messages, and a window resized while the
    // window manager is still framing it can be left in the screen's corner
    // with its title bar out of reach.
    if (Unattended || windowHandle()->isExposed())
        StartExecute();
    else
        windowHandle()->installEventFilter(this);
}

bool TdlgAIAcctgTrans::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        StartExecute();
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgAIAcctgTrans::StartExecute()
{
    if (executed_) return;
    executed_ = true;
    QTimer::singleShot(0, this, [this] { SlotGuard::run([this] { Execute(); }); });
}

void TdlgAIAcctgTrans::closeEvent(QCloseEvent* event)
{
    if (running_) {
        reject();
        event->ignore();
        return;
    }
    SlotGuard::setHandler({});
    QDialog::closeEvent(event);
}

void TdlgAIAcctgTrans::reject()
{
    if (!running_) {
        QDialog::reject();
        return;
    }
    closeWhenDone_ = true;
    CancelPosting();
}

bool TdlgAIAcctgTrans::cancellable() const
{
    // Only a posting waits for the dealer system, and only the ADP socket's
    // wait can be cut short: the R&R web call runs to its end.
    return Action == PostAction && TdmdAI::AccountingSystem() == "ADP";
}

void TdlgAIAcctgTrans::CancelPosting()
{
    if (!running_ || !cancellable()) return;
    btnCancel->setEnabled(false);
    posting_->Cancel();
}

void TdlgAIAcctgTrans::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && running_) {
        // Escape is the window's Cancel while the posting runs.
        CancelPosting();
        return;
    }
    // Typed letters reach the window in upper case.
    const QString text = event->text();
    if (!text.isEmpty() && text != text.toUpper()) {
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), text.toUpper(), event->isAutoRepeat(),
                        ushort(event->count()));
        QDialog::keyPressEvent(&upper);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TdlgAIAcctgTrans::HandleDataError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::Error& e) {
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
    } catch (...) {
        SlotGuard::defaultReport(std::current_exception());
    }
}
