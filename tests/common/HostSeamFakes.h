#pragma once

#include "host/DesktopServices.h"
#include "host/EntryFormServices.h"
#include "host/InventoryServices.h"
#include "host/ReportServices.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QStringList>

// Recording fakes of the host layer's seams. Each appends what it was asked
// to `events` (share one list between fakes to see the order across them).

// Runs the report queries for real on the company database, so a test sees
// which replies a query selects; prints and state forms are only recorded
// ("print 13/1", "forms RegtComm.db A1").
class RecordingReportServices : public ReportServices {
public:
    explicit RecordingReportServices(QStringList* log = nullptr) : events(log ? log : &own) {}
    bool OpenReportQuery(const QString& sql, const QVariantMap& params) override {
        query.close();
        query.clearParams();
        query.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            query.setParam(it.key(), it.value());
        query.open();
        return !query.isEmpty();
    }
    void CloseReportQuery() override {
        query.close();
        query.clearSql();
        *events << "close";
    }
    int PrintReport(std::uint8_t kind, Output output) override {
        QStringList controls;
        if (query.active())
            for (query.first(); !query.eof(); query.next())
                controls << query["Control"].asString();
        *events << QString("print %1/%2 %3").arg(kind).arg(output).arg(controls.join(','));
        // What it was given it "printed", unless told that the print fails.
        printed = printFails ? QStringList() : controls;
        return query.active() && !query.isEmpty() ? 0 : 2;
    }
    QStringList PrintedRows() const override { return printed; }
    bool printFails = false;
    QStringList printed;
    bool PlateExpiresSoon() override { return plateExpiresSoon; }
    bool PrintOnCompletion() override { return printOnCompletion; }
    bool StateFormsInstalled() const override { return true; }
    void PrintForms(const QString& companyTable, const QString& regTable, int remaining,
                    const QString& control) override {
        *events << QString("forms %1 %2 %3 %4").arg(companyTable, regTable).arg(remaining).arg(control);
    }
    bool plateExpiresSoon = false;
    bool printOnCompletion = false;
    db::Query query{QString::fromLatin1(db::Database::CompanyAlias)};
    QStringList own;
    QStringList* events;
};

class RecordingInventoryServices : public NullInventoryServices {
public:
    bool SetRecStatus(QChar newStat, const TInvRec& rec, const QString& controlId) override {
        events << QString("rec %1 %2 %3/%4/%5/%6 %7/%8")
                      .arg(newStat)
                      .arg(controlId)
                      .arg(rec.PlateItem.DetailId)
                      .arg(rec.StickerItem.DetailId)
                      .arg(rec.UnstickerItem.DetailId)
                      .arg(rec.OtherItem.DetailId)
                      .arg(rec.PlateItem.Serial, rec.StickerItem.Serial);
        return true;
    }
    bool SetItemStatus(QChar newStat, int& detailId, const QString&, const QString&, const QString&,
                       const QString& controlId, const QDateTime&) override {
        events << QString("item %1 %2 %3").arg(newStat).arg(detailId).arg(controlId);
        return false;
    }
    int DetailIdBySerial(const QString& serial, const QString& tagCode) override {
        events << QString("detail %1 %2").arg(serial, tagCode);
        return detailId;
    }
    bool InventoryEditing() override { return editing; }
    int detailId = 7;
    bool editing = false;
    QStringList events;
};

class RecordingEntryFormServices : public EntryFormServices {
public:
    bool ReprintingTempTag() const override { return reprinting; }
    bool Installed() const override { return installed; }
    void actNewExecute() override { events << QStringLiteral("new"); }
    void actTransmitExecute() override { events << QStringLiteral("transmit"); }
    void TakeHandOver() override { events << QStringLiteral("take"); }
    bool reprinting = false;
    bool installed = true;
    QStringList events;
};

class RecordingDesktopServices : public DesktopServices {
public:
    bool openLocalFile(const QString& path) override {
        opened << path;
        return true;
    }
    QStringList opened;
};

// A scripted screen that also writes each message into a shared event list
// ("prompt <text>"), so prompts and prints can be checked in one order.
class LoggingUi : public plat::ScriptedUi {
public:
    explicit LoggingUi(QStringList& log) : events(log) {}
    void showMessage(const QString& text, plat::MsgIcon icon, const QString& caption) override {
        events << "prompt " + text;
        ScriptedUi::showMessage(text, icon, caption);
    }
    QStringList& events;
};
