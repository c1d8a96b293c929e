// A Qt generic plug-in the start-up benchmark loads into the program it
// starts (QT_QPA_GENERIC_PLUGINS=startwatch): it notes, on the monotonic
// clock, when the first window the clerk works in has painted and ends the
// process there, so the program is measured exactly as it ships.
//
// STARTWATCH_OUT names the file the times go to, one "name seconds" line
// each. STARTWATCH_UNTIL says what is waited for:
// - "window": the first main window painted (the minimal window);
// - "logon": the program's access notice painted ("notice"), answered with
//   its OK at once, then the log-on window painted ("logon").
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
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QTimer>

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
        if (until_ == QLatin1String("window")) {
            if (qobject_cast<QMainWindow*>(widget))
                finish("window");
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
        } else if (noticed_ && widget->inherits("TLoginForm")) {
            finish("logon");
        }
        return false;
    }

private:
    // The start's access notice: a dialog showing its text.
    static bool isAccessNotice(const QDialog* box) {
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (label->text().startsWith(QLatin1String("Access to the Motor Vehicle Administration")))
                return true;
        return false;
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
    const bool debug_ = qEnvironmentVariableIsSet("STARTWATCH_DEBUG");
    QSet<QWidget*> seen_;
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
