/*
 * Fetches the shown deal's pages on a worker thread and fills the imaging frame on the GUI thread,
 * with a separate progress program on screen meanwhile. StartDocumentLoad starts a thread, the
 * thread posts its show step back, and finish runs that step only if its generation is still the
 * newest. The thread lists are changed on the GUI thread, so they carry no lock. At the close,
 * CloseQueryAllowed signals everything to stop and JoinAll waits for it.
 */
#include "entry/ui/DocumentLoader.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/rules/DocumentLoadRules.h"
#include "host/DocImagingServices.h"
#include "platform/UiServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QWidget>
#include <algorithm>

#include <csignal>
#include <sys/types.h>

namespace {
// Eleven tries have ten pauses between them, so a launch that keeps failing gives up after about
// 50 ms of sleeping.
constexpr int kTries = 11;
constexpr int kPauseMs = 5;
} // namespace

// ---- the progress program -------------------------------------------------------------------

ProgressLauncher ProgressLauncher::System() {
    ProgressLauncher l;
    l.start = [] {
        qint64 pid = 0;
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plovan-progress"));
        if (!QProcess::startDetached(path, {}, {}, &pid))
            return qint64(0);
        return pid;
    };
    // The id must be positive because kill() with 0 signals the caller's whole process group. True
    // means that SIGTERM was sent, not that the program has ended.
    l.terminate = [](qint64 pid) { return pid > 0 && ::kill(pid_t(pid), SIGTERM) == 0; };
    return l;
}

void TOpenProcess::run() {
    for (int i = 0; i < kTries; ++i) {
        ++tries;
        const qint64 pid = launcher_.start ? launcher_.start() : 0;
        if (pid > 0) {
            pid_ = pid;
            return;
        }
        if (i + 1 < kTries)
            msleep(kPauseMs);
    }
}

// Polls until the load is shown or the close sets stop_, then waits for the opener, since the id
// is final only after its last try. Swapping 0 into pid_ takes the id over; 0 here means nothing
// was started.
void TCloseProgress::run() {
    while (!loaded_ && !stop_)
        msleep(kPauseMs);
    opener_.wait();
    const qint64 pid = pid_.exchange(0);
    if (pid <= 0)
        return;
    for (int i = 0; i < kTries; ++i) {
        if (launcher_.terminate && launcher_.terminate(pid))
            return;
        if (i + 1 < kTries)
            msleep(kPauseMs);
    }
}

// ---- the loader thread ----------------------------------------------------------------------

TDocImageThread::TDocImageThread(DocumentLoader& owner, quint64 generation, QString control)
    : owner_(owner), generation_(generation), control_(std::move(control)) {}

// Catches everything, because an exception leaving a QThread's run would end the program. A result
// is posted even when the load was skipped or failed, as finish is what releases the thread.
// baseDir is called here too, off the GUI thread.
void TDocImageThread::LoadDocuments() {
    DocImagingFrame* frame = owner_.frame_;
    DocImagingFrame::ShowStep show;
    QString error;
    bool skipped = cancelled || !frame || frame->Busy();
    if (!skipped) {
        try {
            show = frame->FetchStep(owner_.baseDir ? owner_.baseDir() : QString(), control_, cancelled);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("The documents could not be loaded.");
        }
    }
    // The last thing the thread does: the GUI thread takes over from here.
    owner_.post(this, std::move(show), error, skipped);
}

// ---- the loader -----------------------------------------------------------------------------

DocumentLoader::DocumentLoader(RegEntryController& controller, DocImagingFrame* frame, QObject* parent)
    : QObject(parent), controller_(controller), frame_(frame) {
    launcher = ProgressLauncher::System();
    dealOf = [](const QString&) { return Deal{}; };
    stationType = [] { return Settings ? Settings->StationType() : 0; };
    baseDir = [] { return AppPaths ? AppPaths->DataRoot : QString(); };
}

DocumentLoader::~DocumentLoader() { JoinAll(); }

void DocumentLoader::StartDocumentLoad(const QString& shownControl) {
    if (closing_ || !frame_)
        return;
    if (controller_.documentLoadTag != 1)
        return;
    if (!lastControl_.isEmpty() && lastControl_ == shownControl)
        return;
    if (stationType() == 1)
        return;
    const Deal deal = dealOf(shownControl);
    if (!DocumentLoadRules::LoadAllowed(controller_.documentLoadTag, stationType(), deal.status, deal.plateTagCode,
                                        deal.control)) {
        // A deal that loads nothing is shown: a load still running for
        // another deal must not fill the frame.
        if (controller_.ImagesLoading)
            supersede();
        return;
    }
    // The newer load supersedes any still running.
    for (auto& t : loaders_)
        t->cancelled = true;
    lastControl_ = deal.control;
    // If generation 4 is still running, this load becomes 5, and finish later releases 4 without
    // showing it or touching the flags.
    auto thread = std::make_unique<TDocImageThread>(*this, ++generation_, deal.control.trimmed());
    TDocImageThread* raw = thread.get();
    loaders_.push_back(std::move(thread));
    // ImagesLoaded goes false before ImagesLoading true. The frame takes no
    // input until the load is shown: pages scanned or imported meanwhile
    // would be lost when the loaded deal replaces them.
    controller_.ImagesLoaded = false;
    if (frame_->widget())
        frame_->widget()->setEnabled(false);
    controller_.ImagesLoading = true;
    raw->start();
}

// Raises the generation without starting a thread, so finish no longer treats the running load as
// current and leaves view and flags alone; that is why they are restored here. Clearing
// lastControl_ lets the same deal load again when it is next shown. The caller has already checked
// frame_.
void DocumentLoader::supersede() {
    ++generation_;
    lastControl_.clear();
    for (auto& t : loaders_)
        t->cancelled = true;
    if (frame_->widget())
        frame_->widget()->setEnabled(true);
    controller_.ImagesLoading = false;
    controller_.ImagesLoaded = true;
}

void DocumentLoader::post(TDocImageThread* thread, std::function<void()> show, QString error, bool skipped) {
    QMetaObject::invokeMethod(
        this, [this, thread, show = std::move(show), error, skipped] { finish(thread, show, error, skipped); },
        Qt::QueuedConnection);
}

void DocumentLoader::finish(TDocImageThread* thread, const std::function<void()>& show, const QString& error,
                            bool skipped) {
    // A loader released by the close's join is gone: its result is dropped.
    if (std::none_of(loaders_.begin(), loaders_.end(),
                     [thread](const std::unique_ptr<TDocImageThread>& t) { return t.get() == thread; }))
        return;
    const bool current = thread->generation() == generation_ && !closing_;
    // A skipped, failed or cancelled load shows no pages but, while current, still unlocks the
    // view and resets the flags.
    if (current) {
        QString message = error;
        QWidget* view = frame_->widget();
        if (!skipped && message.isEmpty() && !thread->cancelled) {
            // The page view paints once, when all pages are in.
            if (view)
                view->setUpdatesEnabled(false);
            try {
                if (show)
                    show();
                if (afterLoad)
                    afterLoad();
            } catch (const std::exception& e) {
                message = QString::fromUtf8(e.what());
            }
            if (view)
                view->setUpdatesEnabled(true);
        }
        if (view)
            view->setEnabled(true);
        // The flags change before the message appears, so the progress closer polling ImagesLoaded
        // can end its program while the user reads it.
        controller_.ImagesLoading = false;
        controller_.ImagesLoaded = true;
        if (!message.isEmpty())
            plat::ui().showMessage(message, plat::MsgIcon::Error);
    }
    release(thread);
}

void DocumentLoader::release(TDocImageThread* thread) {
    // The thread has posted its result but may not have returned yet, and destroying a running
    // QThread aborts the program.
    thread->wait();
    loaders_.erase(std::remove_if(loaders_.begin(), loaders_.end(),
                                  [thread](const std::unique_ptr<TDocImageThread>& t) { return t.get() == thread; }),
                   loaders_.end());
    reapProgress();
}

void DocumentLoader::reapProgress() {
    progress_.erase(std::remove_if(progress_.begin(), progress_.end(),
                                   [](const ProgressRun& r) { return r.opener->isFinished() && r.closer->isFinished(); }),
                    progress_.end());
}

void DocumentLoader::StartProgressWindow() {
    if (!controller_.ImagesLoading || closing_)
        return;
    reapProgress();
    ProgressRun run;
    // The threads keep references to the id and the closer one to the opener, so these live on the
    // heap: moving run into the vector leaves their addresses unchanged.
    run.pid = std::make_unique<std::atomic<qint64>>(0);
    run.opener = std::make_unique<TOpenProcess>(launcher, *run.pid);
    run.closer = std::make_unique<TCloseProgress>(launcher, *run.pid, controller_.ImagesLoaded, *run.opener, stop_);
    run.opener->start();
    run.closer->start();
    progress_.push_back(std::move(run));
}

// Sets signals and returns without waiting. stop_ frees closers whose load will not be reported as
// loaded, since finish ignores results once closing_ is set.
void DocumentLoader::CloseQueryAllowed() {
    closing_ = true;
    stop_ = true;
    if (frame_)
        frame_->SetCancelled(true);
    for (auto& t : loaders_)
        t->cancelled = true;
    if (Settings)
        Settings->SetCanLoadDocs(false);
}

// stop_ must be set before the closers are waited for: ImagesLoaded is set by the GUI thread,
// which is blocked here, so they could otherwise poll forever. finish calls still queued find an
// empty list and return.
void DocumentLoader::JoinAll() {
    closing_ = true;
    stop_ = true;
    for (auto& t : loaders_) {
        t->cancelled = true;
        t->wait();
    }
    loaders_.clear();
    for (auto& r : progress_) {
        r.opener->wait();
        r.closer->wait();
    }
    progress_.clear();
}
