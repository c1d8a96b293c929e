#pragma once

#include "core/config/TQELApplication.h"
#include "host/exchange/HostLink.h"
#include "host/standin/HostStandIn.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "shell/mainwindow/TMainForm.h"
#include "shell/mainwindow/WidgetUi.h"
#include "tests/common/TestSupport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

class TfrmReglist;

// The real program of a program-level test: a fresh data root, the host
// stand-in answering as in the program, a fake printer catalogue (empty
// until the test adds its printers), the widget UI and the program's name. `start` opens the main window on the demo company and waits until it
// is past its start-up; the test's clerk (made before `start`) answers the
// welcome, the log-on and whatever else comes up. The destructor closes the
// window and undoes every global the program set.
class RunningProgram {
public:
    RunningProgram();
    // A station of its own data root whose host stand-in keeps its state in
    // `hostFolder`, which other stations (processes) share; with
    // `programFolder`, the program installed there instead of the built one
    // (a site's own files among the program's).
    explicit RunningProgram(const QString& hostFolder, const QString& programFolder = {});
    // Another station of the data root `sharedRoot` (the root() of the
    // station that made it), on the host stand-in kept in `hostFolder`:
    // the stations share the company's tables and the stock, each keeps
    // its own run-time folder (PLOVAN_STATION names it apart).
    static std::unique_ptr<RunningProgram> otherStation(const QString& sharedRoot, const QString& hostFolder);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // False when the start-up did not finish in time.
    bool start();
    // The same, with fixture rows that `write` puts into the program's
    // tables while it is not running, as an earlier day or another station
    // left them: a first start makes the data root and the demo company,
    // the program is left, `write` runs and the program starts again.
    bool startAfter(const std::function<void()>& write);
    // Closes the main window (a second `start` is a restart on the same root).
    void stop();

    TMainForm& form() { return *form_; }
    HostStandIn& host() { return host_; }
    FakePrinterCatalogue& printers() { return printers_.get(); }
    QString root() const { return shared_.isEmpty() ? root_.path() : shared_; }

    // The registration list opened by its key (Ctrl+Alt+R), shown and the
    // active window; nullptr when it did not open.
    TfrmReglist* registrationList();
    // The same, opened anew, as the clerk does to see the deals written
    // behind the list's back (by another station, or by a test's fixture):
    // an open list is closed with File, Close Active Window first.
    TfrmReglist* freshRegistrationList();

    // A deal of the company: a Regt row with `values` and its Regt2 row
    // (with `details`).
    static void addDeal(const QList<std::pair<QString, QString>>& values,
                        const QList<std::pair<QString, QString>>& details = {});
    // A Regt field of a deal ("" when there is none).
    static QString regt(const QString& control, const QString& field);
    // Every Regt field of a deal as stored, "Name=value" in table order
    // (empty when there is no such deal): a deal compared with itself.
    static QStringList regtRow(const QString& control);
    // The same of its Regt2 row.
    static QStringList regt2Row(const QString& control);

private:
    RunningProgram(const QString& hostFolder, const QString& programFolder, const QString& sharedRoot);

    testing_support::TempDataRoot root_;
    QString shared_;
    std::unique_ptr<TQELApplication> paths_;
    HostStandIn host_;
    ScopedHostLink link_;
    ScopedFakePrinters printers_;
    WidgetUi screen_;
    std::unique_ptr<TMainForm> form_;
};
