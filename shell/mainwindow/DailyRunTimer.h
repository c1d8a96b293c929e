#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>

class QTimer;

// The daily processing's timer: while the clerk is logged on it asks whether
// the nightly run is due (TDailySchedule) and, when no dialog waits for the
// clerk, closes the windows and tables, runs it unattended and brings the
// tables back. It asks once a minute, and at the scheduled moment itself when
// that comes sooner, so the run starts at its time; a minute is the longest a
// schedule changed elsewhere (another station, the configuration store) waits
// to be seen. A run held back by a dialog starts once that dialog closes;
// windows that do not close for it yet are asked again a second later, then
// less often. A failed run is not retried until the program starts again.
// The main window owns it and gives it what the run needs of the window
// (Window); the run itself is registered by the daily-processing room
// (SetRunner).
class DailyRunTimer : public QObject {
public:
    // What the daily processing run reports.
    enum class Result { Succeeded, Failed, NotAvailable };
    // Runs the daily processing (forced: an update-only run).
    using Runner = std::function<Result(bool forced)>;

    // What the run asks of the main window.
    struct Window {
        std::function<void(const QString& text)> logError;
        // Closes every dialog and child window; false (logged) when one
        // refused: they are asked again a second later, then less often.
        std::function<bool()> closeAll;
        // The date of the run is shown in the status bar.
        std::function<void(const QDate& date)> showRunDate;
        // After a run that ended: the company box is filled again.
        std::function<void()> refreshCompanies;
        // A failed run takes away the menus, the company box and the log-on.
        std::function<void()> disableAfterFailure;
    };

    DailyRunTimer(Window window, QObject* parent);

    static void SetRunner(Runner runner);

    // The timer (stopped until the log-on starts watching).
    QTimer* Timer() const { return timer_; }
    // Starts watching the schedule (after a log-on): the next check comes
    // at the scheduled moment or in a minute, whichever is sooner.
    void Watch();
    // While watching: the schedule may have changed here (the clerk's
    // Options), so it is checked from the event loop at once.
    void CheckSoon();
    // The decision of a tick: runs the daily processing when it is due.
    void Tick();

    // The last run failed: no further run, the functions stay disabled.
    bool Failed() const { return failed_; }
    // The next tick runs an update-only run at once (a log-on found the
    // lienholder table empty); it ends with the run's success.
    bool Forced() const { return forced_; }
    void SetForced(bool forced) { forced_ = forced; }
    // A new start: neither failed nor forced.
    void Reset();
    // From the closing of the windows to the run's end: no child window
    // opens (a closing entry form would bring its list back).
    bool InProgress() const { return inProgress_; }
    // The run is working without a clerk: messages go to the log.
    bool Unattended() const { return unattended_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Closes the tables, runs, and opens them again; the run's result
    // (Failed with `thrown` set when it threw).
    Result RunWithTablesClosed(QString& thrown);
    // A dialog or box is up: the code that opened it waits for the clerk.
    // The due run is checked again once that one closes.
    bool DialogWaiting();
    void Fail();

    Window window_;
    QTimer* timer_ = nullptr;
    bool failed_ = false;
    bool forced_ = false;
    bool inProgress_ = false;
    std::atomic<bool> unattended_{false};
    bool unavailableLogged_ = false;
    // "Daily processing is due" was logged while a dialog held it back.
    bool waitLogged_ = false;
    // The dialog holding the due run back.
    QPointer<QWidget> heldBy_;
    // How many times in a row the windows did not all close for the run.
    int refusals_ = 0;
};
