#pragma once

#include "printing/hub/TdmReport.h"

#include <QString>
#include <QStringList>

// The day's bundle of state reports.
//
// Building (TdmReport::DailyReports mode 2) saves each report of one day as
// prepared pages in the company's Printer folder, named day + save name
// ("20240105Complete.rpt"), through the dispatcher's output 2; replaying
// (modes 0 and 1) previews or prints the saved files of a day in a fixed
// order, passing over missing ones.
//
// Which reports are built depends on the station type: a station of type 0
// or 2 keeps the full set (type 2, the central title clerk station, also the
// host recovery list); any other station builds and replays only the missing
// and reserved inventory reports.
//
// The period of a set is the report day up to today (both as "yyyymmdd",
// inclusive), so a deal transmitted today is part of the set of an earlier
// day. The selections leave their SQL in the hub's shared Query with the day
// and today bound as :day and :today.
//
// The daily-set flags the wrap-up page reads are set only when their report's
// file was written in this run. A failing report is reported by the
// dispatcher (through UiServices, which logs in unattended runs) and the set
// goes on; an error while opening a selection reaches the caller and ends the
// set. What the set itself has to say (a day that is no date, a Printer
// folder it had to create, a fee class it could not write) goes to the hub's
// error log (TdmReport::OnReportError).
class DailyReportSet {
public:
    explicit DailyReportSet(TdmReport& hub);

    // Builds and saves the set of `day`.
    void build(const QString& day);
    // Previews (0) or prints (1) the saved files of `day`.
    void replay(TReportOutput mode, const QString& day);

    // The save names replay plays, in order.
    static QStringList ReplayOrder(int stationType, bool withTempTags, bool withReceipts);
    // True for a valid "yyyymmdd" date.
    static bool IsReportDay(const QString& day);
    // The company folder's "Printer" folder, whatever the case of its name;
    // created as "Printer" when missing and `create` is set (`created` tells).
    // Empty when it is missing (or cannot be made).
    static QString PrinterFolder(const QString& companyFolder, bool create, bool* created = nullptr);

    // The period of the selections without a build: `day` to today (a
    // caller that runs one selection or the fee-class pass on its own).
    void setDay(const QString& day);

    // ---- selections (each replaces the SQL of the hub's Query) -------------------------
    // Completed deals of the period; not opened.
    void selectTransmitted(bool orderedByType, bool withoutTagReturns);
    bool selectTagReturns();
    bool selectOwnerChanges();
    bool selectHostRecovery();
    bool selectInventoryExceptions();
    bool selectVoided();
    bool selectReserved();
    bool selectTempTags();
    // Writes each summary row's fee class into Warranty and leaves the
    // summary selection (ordered, not opened) in Query. Returns the number of
    // rows written.
    int prepareSummary();

private:
    void setSql(const QStringList& lines, bool readsRegt, bool period);
    bool openHasRows();
    bool save(TReportKind kind);
    void log(const QString& text) const;
    bool salvage() const;
    int stationType() const;
    bool locate(const QString& day, bool create);

    TdmReport& hub_;
    QString day_, today_;
};
