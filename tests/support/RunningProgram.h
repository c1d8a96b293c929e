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
// welcome, the log-on and whatever else comes up. The commit dialog of a
// send enables its buttons after its thirty ticks of a millisecond each
// instead of three seconds. The
// destructor closes the window and undoes every global the program set.
class RunningProgram {
public:
    RunningProgram();
    // A station of its own data root whose host stand-in keeps its state in
    // `hostFolder`, which other stations (processes) share; with
    // `programFolder`, the program installed there instead of the built one
    // (a site's own files among the program's).
    explicit RunningProgram(const QString& hostFolder, const QString& programFolder = {});
    // Another station of a data root another station (a process of its own)
    // made: its common data folder `common`, and its host stand-in.
    struct SharedRoot {
        QString common;
    };
    explicit RunningProgram(const SharedRoot& shared);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // False when the start-up did not finish in time.
    bool start();
    // Started as with --demo-company (true, the default) or, once the data
    // root has the demonstration company, plainly (false), as the README
    // allows on the days after.
    bool demoCompanyArgument = true;
    // The same, with fixture rows that `write` puts into the program's
    // tables while it is not running, as an earlier day or another station
    // left them: a first start makes the data root and the demo company,
    // the program is left, `write` runs and the program starts again.
    bool startAfter(const std::function<void()>& write);
    // Closes the main window (a second `start` is a restart on the same root).
    void stop();

    // When set, `start` shows the main window maximised, as main() does,
    // instead of at the screen's size.
    bool showMaximized = false;

    TMainForm& form() { return *form_; }
    HostStandIn& host() { return host_; }
    FakePrinterCatalogue& printers() { return printers_.get(); }
    QString root() const { return root_.path(); }

    // The registration list opened by its key (Ctrl+Alt+R), shown and the
    // active window; nullptr when it did not open.
    TfrmReglist* registrationList();
    // The same, opened anew, as the clerk does to see the deals written
    // behind the list's back (by another station, or by a test's fixture):
    // an open list is closed with File, Close Active Window first.
    TfrmReglist* freshRegistrationList();

    // The fields of a deal's row by name.
    using DealFields = QList<std::pair<QString, QString>>;
    // `base` with each field of `more` put over it: a field of that name
    // replaced, or else added.
    static DealFields dealWith(DealFields base, const DealFields& more);
    // A registration deal (REGT) of one owner, ANNA BELL of 5 ELM ST, TOWSON,
    // and her 2018 Toyota, no lienholder: `control` with status `status` and
    // plate type `plateTagCode`, each field of `more` put over it.
    static DealFields ownerAndVehicleDeal(const QString& control, const QString& status,
                                          const QString& plateTagCode, const DealFields& more = {});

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
    RunningProgram(const QString& sharedCommon, const QString& hostFolder, const QString& programFolder);

    testing_support::TempDataRoot root_;
    std::unique_ptr<TQELApplication> paths_;
    HostStandIn host_;
    ScopedHostLink link_;
    ScopedFakePrinters printers_;
    WidgetUi screen_;
    std::unique_ptr<TMainForm> form_;
};
