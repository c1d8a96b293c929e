// The document-image requests run from the entry form's loading thread too:
// they share the credential cache with GUI-thread requests, and their boxes
// and cursor changes reach the GUI thread.
//
// Under the thread sanitizer (a separate run, not part of CI), from the
// source folder:
//   cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug
//         -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
//         -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
//   cmake --build build-tsan --target services_tests
//   cd build-tsan && QT_QPA_PLATFORM=offscreen TSAN_OPTIONS=second_deadlock_stack=1
//         ./tests/services_tests --gtest_filter='*Worker*'
// (each command on one line).
// Qt itself is not built with the sanitizer: races whose two sides are
// ordered only through Qt (thread start and finish, queued calls to the GUI
// thread, the values handed back after QThread::wait) are noise there. A race
// between two Plovan frames on the cache or the host state is a fault.
#include "host/exchange/Vorcom32.h"
#include "host/standin/HostStore.h"
#include "services/web/TCIParams.h"
#include "services/web/TDOCIMAGINGParams.h"
#include "services/web/TJyvParams.h"
#include "services/web/TKuxParams.h"
#include "services/web/TNMVTISParams.h"
#include "services/web/TQuzParams.h"
#include "services/web/TVinParams.h"
#include "tests/common/TestSupport.h"
#include "tests/services/ServicesFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

// Runs `work` on a worker thread while the GUI thread keeps processing events.
template <typename F>
void runOnWorker(F work) {
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    thread->start();
    ASSERT_TRUE(testing_support::waitFor([&thread] { return thread->isFinished(); }))
        << "the worker did not end";
    thread->wait();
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
    EXPECT_EQ(boxes(), QStringList({WebServiceFailureTextWith("connection reset")}));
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

// The one rule for threads: 300 bundle requests on a worker while the GUI
// thread keeps calling the host library, polling the cache's expiry, writing
// the host's records and making its own web requests. Nothing crashes, every
// request answers, no box is shown and the database is never "busy".
TEST_F(ServicesFixture, ThreeHundredBundleRequestsOnAWorkerWhileTheGuiCallsTheHost) {
    TCacheValues& cache = logOn(1);
    const QString folder = root_.path() + "/ImageData/A2000004/";
    QDir().mkpath(folder);
    testing_support::writeFile(folder + "A2000004_1.png", "page");
    ASSERT_TRUE(UploadDocumentBundle(cache, "A2000004", folder, QString(), {{"A2000004_1.png", "TITLE"}}).ok);

    constexpr int requests = 300;
    std::atomic<int> answered{0};
    std::atomic<int> failed{0};
    QStringList failures;
    std::mutex failuresMutex;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        for (int i = 0; i < requests; ++i) {
            try {
                const DocBundleInfo info = QueryDocumentBundle(cache, "A2000004");
                if (info.ok && info.fileCount == "1") {
                    ++answered;
                    continue;
                }
                std::lock_guard lock(failuresMutex);
                failures << info.errorText;
            } catch (const std::exception& e) {
                std::lock_guard lock(failuresMutex);
                failures << QString::fromLocal8Bit(e.what());
            }
            ++failed;
        }
    }));
    thread->start();

    HostStore store(host_->folder());
    int guiCalls = 0;
    while (!thread->isFinished()) {
        EXPECT_EQ(VorcomGetCMF(), kCmf);
        EXPECT_FALSE(VorcomGetTicket("POLK").isEmpty());
        VorcomGetToken(kCmf, kApp, kUser);
        store.setRecord(kCmf, "WorkerTest", QString::number(guiCalls % 7), QString::number(guiCalls));
        cache.PollExpiry();
        if (guiCalls % 25 == 0) {
            TVinParams p(cache);
            p.VIN() = "1HGCV1F34LA012345";
            p.Execute();
            EXPECT_EQ(p.Status(), "0") << p.ErrorMessage().toStdString();
        }
        ++guiCalls;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    ASSERT_TRUE(thread->wait(30000));
    QCoreApplication::processEvents();

    EXPECT_EQ(answered.load(), requests) << failures.join(" | ").toStdString();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_GT(guiCalls, 0);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(" | ").toStdString();
    EXPECT_FALSE(boxes().join(' ').contains("busy", Qt::CaseInsensitive));
    EXPECT_FALSE(ui_->busy());
}

// Counts the busy cursor's levels as the program's screen does, and notes a
// level dropped that nobody took.
class CountingUi : public plat::ScriptedUi {
public:
    void setBusy(bool busy) override {
        if (busy)
            ++depth;
        else if (depth == 0)
            ++unbalancedDrops;
        else
            --depth;
    }
    int depth = 0;
    int unbalancedDrops = 0;
};

// A host library whose CMF getter fails: the parameter constructors end
// there (the error passes to the caller).
class FailingCmfLink : public HostStandIn {
public:
    using HostStandIn::HostStandIn;
    QString GetCMF() override { throw HostLinkError("host library not loaded"); }
};

TEST_F(ServicesFixture, BusyCursorIsBalancedOnEveryPath) {
    TCacheValues& cache = logOn();
    CountingUi counting;
    plat::setUi(&counting);
    struct Restore {
        plat::ScriptedUi* ui;
        ~Restore() { plat::setUi(ui); }
    } restore{&ui_.get()};

    // Each class, made and freed, with and without a call.
    {
        TVinParams p(cache);
        EXPECT_EQ(counting.depth, 1);
        p.VIN() = "1HGCV1F34LA012345";
        p.Execute();
    }
    for (int kind = 0; kind < 3; ++kind) {
        std::unique_ptr<TKuxParams> kux;
        std::unique_ptr<TQuzParams> quz;
        std::unique_ptr<TCIParams> ci;
        if (kind == 0)
            kux = std::make_unique<TKuxParams>(cache);
        else if (kind == 1)
            quz = std::make_unique<TQuzParams>(cache);
        else
            ci = std::make_unique<TCIParams>(cache);
        EXPECT_EQ(counting.depth, 1);
    }
    {
        TJyvParams p(cache);
        EXPECT_EQ(counting.depth, 0); // the constructor gave its level back
    }
    {
        TDOCIMAGINGParams p(cache);
        EXPECT_EQ(counting.depth, 0); // the constructor gave its level back
        p.Control() = "A2000005";
        p.QueryBundle();
        EXPECT_EQ(counting.depth, 0);
    }
    {
        TNMVTISParams p(kCmf, kApp, "MD", kUser, "");
        EXPECT_EQ(counting.depth, 1);
    }
    EXPECT_EQ(counting.depth, 0);

    // A request that raises in the library.
    stand_.ThrowOnNextCall("socket closed");
    EXPECT_FALSE(QueryDocumentBundle(cache, "A2000005").ok);
    EXPECT_EQ(counting.depth, 0);

    // Constructors that throw leave no level behind.
    FailingCmfLink failing(root_.path() + "/standin");
    ScopedHostLink link(failing);
    EXPECT_THROW(TVinParams{cache}, HostLinkError);
    EXPECT_THROW(TKuxParams{cache}, HostLinkError);
    EXPECT_THROW(TQuzParams{cache}, HostLinkError);
    EXPECT_THROW(TCIParams{cache}, HostLinkError);
    EXPECT_THROW(TJyvParams{cache}, HostLinkError);
    EXPECT_THROW(TDOCIMAGINGParams{cache}, HostLinkError);
    EXPECT_EQ(counting.depth, 0);
    EXPECT_EQ(counting.unbalancedDrops, 0);
}

// The library's own words reach the log and the box with the failure.
TEST_F(ServicesFixture, BackendErrorTextIsLoggedAndShown) {
    TCacheValues& cache = logOn();
    stand_.ThrowOnNextCall("TLS handshake failed");
    TKuxParams p(cache);
    p.Post();
    EXPECT_EQ(p.Status(), "1");
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].startsWith(WebServiceFailureText()));
    EXPECT_TRUE(boxes()[0].endsWith("\r\nTLS handshake failed"));
    QFile log(AppPaths->LogsDir + "/Error.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("Web service request failed: TLS handshake failed"));
}

} // namespace
