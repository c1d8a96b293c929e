#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class DocImagingFrame;
class RegEntryController;

// Starts and ends the "Please wait" progress program (plovan-progress in the
// program folder). Replaceable for tests.
struct ProgressLauncher {
    // The process id of the started program; 0 when it did not start.
    std::function<qint64()> start;
    // Ends the program; false when that failed.
    std::function<bool(qint64 pid)> terminate;
    static ProgressLauncher System();
};

class DocumentLoader;

// Loads one deal's pages: the frame's fetch step on this thread, then the
// show step posted to the GUI thread (the thread never waits for it).
class TDocImageThread : public QThread {
    Q_OBJECT
public:
    TDocImageThread(DocumentLoader& owner, quint64 generation, QString control);
    void LoadDocuments();
    const QString& control() const { return control_; }
    quint64 generation() const { return generation_; }
    std::atomic<bool> cancelled{false};

protected:
    void run() override { LoadDocuments(); }

private:
    DocumentLoader& owner_;
    const quint64 generation_;
    const QString control_;
};

// Starts the progress program: up to 11 tries, 5 ms apart.
class TOpenProcess : public QThread {
public:
    TOpenProcess(const ProgressLauncher& launcher, std::atomic<qint64>& pid) : launcher_(launcher), pid_(pid) {}
    std::atomic<int> tries{0};

protected:
    void run() override;

private:
    ProgressLauncher launcher_;
    std::atomic<qint64>& pid_;
};

// Ends the progress program once no load runs and its opener has finished:
// up to 11 tries, 5 ms apart.
class TCloseProgress : public QThread {
public:
    TCloseProgress(const ProgressLauncher& launcher, std::atomic<qint64>& pid, const std::atomic<bool>& loaded,
                   TOpenProcess& opener, const std::atomic<bool>& stop)
        : launcher_(launcher), pid_(pid), loaded_(loaded), opener_(opener), stop_(stop) {}

protected:
    void run() override;

private:
    ProgressLauncher launcher_;
    std::atomic<qint64>& pid_;
    const std::atomic<bool>& loaded_;
    TOpenProcess& opener_;
    const std::atomic<bool>& stop_;
};

// The background load of the shown deal's pages into the imaging frame.
// One loader per shown deal: a newer load supersedes the older one (a
// generation number), only the current generation's result fills the frame,
// and a superseded loader is cancelled, finishes and is released. The
// controller's ImagesLoading/ImagesLoaded flags follow the current load.
class DocumentLoader : public QObject {
    Q_OBJECT
public:
    struct Deal {
        QString status, plateTagCode, control;
    };

    DocumentLoader(RegEntryController& controller, DocImagingFrame* frame, QObject* parent = nullptr);
    ~DocumentLoader() override;

    // Reads a deal's row (empty control: not found). Default: none found.
    std::function<Deal(const QString& control)> dealOf;
    // The station type. Default: the settings'.
    std::function<int()> stationType;
    // The data root the frame loads from.
    std::function<QString()> baseDir;
    // Runs after every load (DocValControls0Validate).
    std::function<void()> afterLoad;
    ProgressLauncher launcher;

    // Starts the load of `shownControl` when the rules allow it.
    void StartDocumentLoad(const QString& shownControl);
    // Shows the progress program while a load runs (a fresh opener and closer each time).
    void StartProgressWindow();
    // The close: no further load, running loads cancelled, the progress program ended.
    void CloseQueryAllowed();
    // Waits for and releases every thread (the window closes).
    void JoinAll();

    QString loaderControl() const { return lastControl_; }
    quint64 generation() const { return generation_; }
    int runningThreads() const { return int(loaders_.size() + progress_.size() * 2); }
    bool closing() const { return closing_; }

private:
    friend class TDocImageThread;
    // Called from a loader thread: posts the result to the GUI thread.
    void post(TDocImageThread* thread, std::function<void()> show, QString error, bool skipped);
    void finish(TDocImageThread* thread, const std::function<void()>& show, const QString& error, bool skipped);
    void release(TDocImageThread* thread);
    // Drops the running load's result (the shown deal loads nothing).
    void supersede();
    void reapProgress();

    RegEntryController& controller_;
    DocImagingFrame* frame_;
    quint64 generation_ = 0;
    QString lastControl_;
    bool closing_ = false;
    std::atomic<bool> stop_{false};
    std::vector<std::unique_ptr<TDocImageThread>> loaders_;
    struct ProgressRun {
        std::unique_ptr<std::atomic<qint64>> pid;
        std::unique_ptr<TOpenProcess> opener;
        std::unique_ptr<TCloseProgress> closer;
    };
    std::vector<ProgressRun> progress_;
};
