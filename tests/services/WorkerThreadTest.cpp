// The document-image requests run from the entry form's loading thread too:
// they share the credential cache with GUI-thread requests, and their boxes
// and cursor changes reach the GUI thread.
#include "services/TDOCIMAGINGParams.h"
#include "services/TVinParams.h"
#include "tests/services/ServicesFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>

namespace {

// Runs `work` on a worker thread while the GUI thread keeps processing events.
template <typename F>
void runOnWorker(F work) {
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    thread->start();
    QElapsedTimer timer;
    timer.start();
    while (!thread->isFinished() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(thread->wait(1000));
    QCoreApplication::processEvents();
}

TEST_F(ServicesFixture, BundleQueryFromAWorkerThread) {
    TCacheValues& cache = logOn();
    const QString folder = root_.path() + "/ImageData/A2000001/";
    QDir().mkpath(folder);
    testing_support::writeFile(folder + "A2000001_1.png", "page");
    const DocUploadResult up = UploadDocumentBundle(cache, "A2000001", folder, QString(), {{"A2000001_1.png", "TITLE"}});
    ASSERT_TRUE(up.ok);
    stand_.ExpireTicket(cache.Ticket); // the worker renews it

    DocBundleInfo info;
    runOnWorker([&] { info = QueryDocumentBundle(cache, "A2000001"); });
    EXPECT_TRUE(info.ok);
    EXPECT_EQ(info.bundleId, up.bundleId);
    EXPECT_EQ(info.fileCount, "1");
    EXPECT_TRUE(host_->checkTicket(cache.Ticket, "POLK"));
    EXPECT_FALSE(ui_->busy());
}

TEST_F(ServicesFixture, WorkerThreadFailureBoxReachesTheGuiThread) {
    TCacheValues& cache = logOn();
    stand_.ThrowOnNextCall("connection reset");
    DocBundleInfo info;
    runOnWorker([&] { info = QueryDocumentBundle(cache, "A2000002"); });
    EXPECT_FALSE(info.ok);
    EXPECT_EQ(boxes(), QStringList({WebServiceFailureText()}));
}

TEST_F(ServicesFixture, WorkerAndGuiRequestsShareTheCache) {
    TCacheValues& cache = logOn();
    std::atomic<int> workerOk{0};
    std::unique_ptr<QThread> thread(QThread::create([&] {
        for (int i = 0; i < 10; ++i)
            if (QueryDocumentBundle(cache, "A2000003").ok)
                ++workerOk;
    }));
    thread->start();
    int guiOk = 0;
    for (int i = 0; i < 10; ++i) {
        TVinParams p(cache);
        p.VIN() = "1HGCV1F34LA012345";
        p.Execute();
        if (p.Status() == "0")
            ++guiOk;
        if (i == 4)
            stand_.ExpireToken(cache.Token); // a renewal in the middle
        QCoreApplication::processEvents();
    }
    while (!thread->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread->wait();
    EXPECT_EQ(guiOk, 10);
    EXPECT_EQ(workerOk.load(), 10);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(" | ").toStdString();
}

} // namespace
