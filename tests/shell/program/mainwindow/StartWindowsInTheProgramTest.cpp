// The windows of the program's start as the clerk sees them under a window
// manager: the splash (the About box without its OK button) stands in the
// middle of the screen, painted, without a title bar and its buttons, on a
// first start and on an every-day one; the access notice comes up in the
// middle of the screen, wherever the main window is still being placed. The
// whole screen is pictured as the notice comes up (start-<start>-splash-
// <platform>.png beside the test program in screens/) and once the notice
// stands (start-<start>-notice-<platform>.png). Without a window manager the
// tests are skipped.
#include "shell/mainwindow/TAboutBox.h"
#include "tests/support/WindowManagerRuns.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

#include <optional>

namespace {

// What the clerk saw of the splash when the first window to read came up.
struct SplashSeen {
    bool standing = false;
    QRect frame;  // with what the window manager put around it
    QRect inside; // the splash's own area
    // The share of the splash's area on the screen showing what the splash
    // paints.
    double painted = 0;
};

// The part of `shown` that is equal to `painted`, pixel for pixel.
double equalShare(const QImage& shown, const QImage& painted) {
    if (shown.size() != painted.size() || shown.isNull())
        return 0;
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = painted.convertToFormat(QImage::Format_RGB32);
    qint64 equal = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            equal += a.pixel(x, y) == b.pixel(x, y);
    return double(equal) / (qint64(a.width()) * a.height());
}

// Looks at the splash at the moment the first dialog of the start (the
// access notice) is shown, before the splash steps back for it: that is the
// last moment the splash has the screen to itself. Its filter is installed
// once the splash is shown, after the splash's own, so it runs first.
class DialogWatch : public QObject {
public:
    DialogWatch(QPointer<TAboutBox> splash, QString name, std::optional<SplashSeen>& seen)
        : splash_(std::move(splash)), name_(std::move(name)), seen_(seen) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || seen_ || !watched->isWidgetType() || !splash_)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || window == splash_ || window->windowType() != Qt::Dialog)
            return false;
        SplashSeen seen;
        seen.standing = splash_->isVisible();
        if (splash_->windowHandle())
            seen.frame = splash_->windowHandle()->frameGeometry();
        seen.inside = splash_->geometry();
        QScreen* screen = splash_->screen();
        const QRect area = splash_->geometry();
        const QPixmap whole = screen->grabWindow(0);
        whole.save(entry_keys::screenFile("start-" + name_ + "-splash"));
        seen.painted = equalShare(whole.copy(area).toImage(), splash_->grab().toImage());
        seen_ = seen;
        return false;
    }

private:
    QPointer<TAboutBox> splash_;
    QString name_;
    std::optional<SplashSeen>& seen_;
};

// Watches for the splash; once it is shown, watches for the first dialog.
class SplashWatch : public QObject {
public:
    explicit SplashWatch(QString name) : name_(std::move(name)) { qApp->installEventFilter(this); }
    ~SplashWatch() override {
        qApp->removeEventFilter(this);
        if (dialogs_)
            qApp->removeEventFilter(dialogs_.get());
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !dialogs_)
            if (auto* splash = qobject_cast<TAboutBox*>(watched)) {
                dialogs_ = std::make_unique<DialogWatch>(splash, name_, seen);
                qApp->installEventFilter(dialogs_.get());
            }
        return false;
    }
    std::optional<SplashSeen> seen;

private:
    QString name_;
    std::unique_ptr<DialogWatch> dialogs_;
};

// The distance of `frame`'s middle from the middle of the screen's free area.
QPoint offCentre(const QRect& frame) {
    return frame.center() - QGuiApplication::primaryScreen()->availableGeometry().center();
}

// A window with its frame in the middle of the screen: within the few
// pixels that a frame's title bar, which a window cannot know before it is
// framed, puts it off.
void expectCentred(const QRect& frame, const char* what) {
    const QPoint off = offCentre(frame);
    EXPECT_LE(std::abs(off.x()), 2) << what << " at " << frame.x() << "," << frame.y() << " " << frame.width()
                                    << "x" << frame.height();
    EXPECT_LE(std::abs(off.y()), 2) << what << " at " << frame.x() << "," << frame.y() << " " << frame.width()
                                    << "x" << frame.height();
}

class StartWindowsInTheProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!windowManagerRuns())
            GTEST_SKIP() << "needs a window manager: run by the test StartWindowsInTheProgram.UnderWindowManager "
                            "(tests/shell/run-with-window-manager.sh)";
    }
};

} // namespace

// A first start and two every-day starts, the main window shown maximised as
// the program shows it.
TEST_F(StartWindowsInTheProgram, TheSplashAndTheNoticeStandInTheMiddlePainted) {
    std::optional<QRect> noticeFrame;
    QString pictureName;
    ProgramClerk clerk;
    clerk.beforeNotice = [&](NoticeBox* box) {
        if (noticeFrame || !box->text().startsWith("Access to the Motor Vehicle Administration"))
            return;
        // Framed: the frame the window manager laid around it.
        if (!testing_support::waitForStep("the notice framed by the window manager", [box] {
                return box->windowHandle()->frameGeometry() != box->geometry();
            }))
            return;
        noticeFrame = box->windowHandle()->frameGeometry();
        QGuiApplication::primaryScreen()->grabWindow(0).save(entry_keys::screenFile("start-" + pictureName + "-notice"));
    };
    RunningProgram program;
    program.showMaximized = true;
    for (const QString start : {"first", "every-day", "every-day-again"}) {
        SCOPED_TRACE(start.toStdString());
        pictureName = start;
        noticeFrame.reset();
        SplashWatch watch(start);
        ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(watch.seen) << "no splash before the notice";
        const SplashSeen& splash = *watch.seen;
        EXPECT_TRUE(splash.standing);
        EXPECT_GE(splash.painted, 0.99) << "the splash on the screen is not what it paints";
        // No title bar, so no window buttons: nothing around the splash.
        EXPECT_EQ(splash.frame, splash.inside) << "the window manager framed the splash";
        expectCentred(splash.frame, "the splash");
        ASSERT_TRUE(noticeFrame) << clerk.boxes.join('|').toStdString();
        expectCentred(*noticeFrame, "the notice");
        program.stop();
    }
}
