// A Qt generic plug-in the start-up benchmark loads into the program it
// starts (QT_QPA_GENERIC_PLUGINS=startwatch): it notes, on the monotonic
// clock, when the first window the clerk works in has painted and ends the
// process there, so the program is measured exactly as it ships.
//
// STARTWATCH_OUT names the file the times go to, one "name seconds" line
// each. STARTWATCH_UNTIL says what is waited for:
// - "window": the first main window painted (the minimal window);
// - "logon": the program's access notice painted ("notice"), answered with
//   its OK at once, then the log-on window painted ("logon");
// - "held": as "logon", then the window thread watched by a timer of a few
//   milliseconds until the start's work behind the log-on window has ended
//   (its busy cursor gone): "held" is the longest gap between two of the
//   timer's turns, the longest the window thread did not answer the clerk,
//   "settled" the moment the work had ended;
// - "logonheld": as "held", the clerk's log-on given at once in the log-on
//   window (user ID "CLERK" and password "DEMO123" typed, Logon clicked),
//   and watched until the log-on window has gone and the work after the
//   log-on has ended too: "held" covers the log-on window's first paint to
//   the main window after the log-on;
// - "windowheld": the first main window painted, then watched as in "held"
//   (the minimal window, for the figure beside the program's).
// STARTWATCH_DEBUG set: the class and title of each window painted are
// printed.
#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QDialog>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <unistd.h>

namespace {

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

class StartWatch : public QObject {
public:
    StartWatch() : until_(qEnvironmentVariable("STARTWATCH_UNTIL")), out_(qEnvironmentVariable("STARTWATCH_OUT")) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow())
            return false;
        if (debug_ && !seen_.contains(widget)) {
            seen_.insert(widget);
            qInfo("startwatch: %s \"%s\"", widget->metaObject()->className(), qPrintable(widget->windowTitle()));
        }
        if (until_ == QLatin1String("window") || until_ == QLatin1String("windowheld")) {
            if (!qobject_cast<QMainWindow*>(widget) || watching_)
                return false;
            if (until_ == QLatin1String("window"))
                finish("window");
            note("window");
            watchTurns();
        } else if (auto* box = qobject_cast<QDialog*>(widget); box && !noticed_ && isAccessNotice(box)) {
            noticed_ = true;
            note("notice");
            QPointer<QDialog> answered(box);
            QTimer::singleShot(0, [answered] {
                if (!answered)
                    return;
                if (auto* ok = answered->findChild<QPushButton*>())
                    ok->click();
                else
                    answered->accept();
            });
        } else if (noticed_ && !watching_ && widget->inherits("TLoginForm")) {
            if (until_ != QLatin1String("held") && until_ != QLatin1String("logonheld"))
                finish("logon");
            note("logon");
            if (until_ == QLatin1String("logonheld")) {
                logon_ = widget;
                QTimer::singleShot(0, widget, [widget] { logOn(widget); });
            }
            watchTurns();
        }
        return false;
    }

private:
    // The clerk's keys typed into `edit`, as the window system hands them on.
    static void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        for (const QChar c : text) {
            const int key = c.toUpper().unicode();
            QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
        }
    }

    // The log-on given at once: the user ID (when the box is empty) and the
    // password typed, then Logon clicked once the keys have reached their
    // boxes.
    static void logOn(QWidget* window) {
        for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
            if (qobject_cast<QComboBox*>(edit->parentWidget()))
                continue;
            if (edit->echoMode() == QLineEdit::Password)
                type(edit, QStringLiteral("DEMO123"));
            else if (edit->text().isEmpty())
                type(edit, QStringLiteral("CLERK"));
        }
        QPointer<QWidget> shown(window);
        QTimer::singleShot(0, window, [shown] {
            for (QPushButton* button : shown->findChildren<QPushButton*>())
                if (button->text().remove(u'&') == QLatin1String("Logon"))
                    button->click();
        });
    }

    // The start's access notice: a dialog showing its text.
    static bool isAccessNotice(const QDialog* box) {
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (label->text().startsWith(QLatin1String("Access to the Motor Vehicle Administration")))
                return true;
        return false;
    }

    // From the log-on window's first paint: a turn of the timer every few
    // milliseconds, wherever the window thread turns its event loop (a
    // nested one included); the longest gap between two turns is what the
    // clerk waited at most for a key to show.
    void watchTurns() {
        watching_ = true;
        lastTurn_ = monotonicSeconds();
        auto* timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(2);
        connect(timer, &QTimer::timeout, this, [this] {
            const double now = monotonicSeconds();
            longest_ = std::max(longest_, now - lastTurn_);
            lastTurn_ = now;
            // The work runs with the busy cursor from the paint on; a few
            // turns after it has gone, nothing is left behind the window.
            if (QApplication::overrideCursor() || (logon_ && logon_->isVisible()))
                quietTurns_ = 0;
            else if (++quietTurns_ == 25)
                finishHeld();
        });
        timer->start();
    }

    void finishHeld() {
        note("settled");
        {
            QFile file(out_);
            if (file.open(QIODevice::Append | QIODevice::Text))
                file.write(QByteArray("held ") + QByteArray::number(longest_, 'f', 6) + '\n');
        }
        ::_exit(0);
    }

    void note(const char* what) {
        QFile file(out_);
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write(QByteArray(what) + ' ' + QByteArray::number(monotonicSeconds(), 'f', 6) + '\n');
    }
    // The measured window is up: the process ends here, leaving nothing to
    // tidy that the next start would find (its lock is taken over as stale).
    void finish(const char* what) {
        note(what);
        ::_exit(0);
    }

    QString until_, out_;
    bool noticed_ = false;
    bool watching_ = false;
    double lastTurn_ = 0, longest_ = 0;
    int quietTurns_ = 0;
    const bool debug_ = qEnvironmentVariableIsSet("STARTWATCH_DEBUG");
    QSet<QWidget*> seen_;
    QPointer<QWidget> logon_; // the log-on window ("logonheld")
};

} // namespace

class StartWatchPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startwatch.json")
public:
    QObject* create(const QString& key, const QString&) override {
        return key.compare(QLatin1String("startwatch"), Qt::CaseInsensitive) == 0 ? new StartWatch : nullptr;
    }
};

#include "StartWatch.moc"
