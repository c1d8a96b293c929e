#include "printing/hub/DailyReportSet.h"

#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace {

const QString kPeriod = QStringLiteral(" and (Own2Character Between :day and :today) ");
const QString kCompleted = QStringLiteral("select * from Regt where (TransactionStatus = 'T')");

// Closes the shared query when the set ends, also after an error.
struct CloseAtEnd {
    TdmReport& hub;
    ~CloseAtEnd() { hub.Query.close(); }
};

} // namespace

DailyReportSet::DailyReportSet(TdmReport& hub) : hub_(hub) {}

bool DailyReportSet::IsReportDay(const QString& day) {
    if (day.size() != 8)
        return false;
    for (const QChar c : day)
        if (!c.isDigit())
            return false;
    return QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid();
}

QString DailyReportSet::PrinterFolder(const QString& companyFolder, bool create, bool* created) {
    if (created)
        *created = false;
    QDir company(companyFolder);
    if (companyFolder.isEmpty() || !company.exists())
        return QString();
    const QStringList entries = company.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : entries)
        if (name.compare(QLatin1String("Printer"), Qt::CaseInsensitive) == 0)
            return company.absoluteFilePath(name);
    if (!create || !company.mkdir(QStringLiteral("Printer")))
        return QString();
    if (created)
        *created = true;
    return company.absoluteFilePath(QStringLiteral("Printer"));
}

QStringList DailyReportSet::ReplayOrder(int stationType, bool withTempTags, bool withReceipts) {
    if (stationType != 0 && stationType != 2)
        return {QStringLiteral("Reserved.rpt"), QStringLiteral("Missing.rpt")};
    QStringList names{QStringLiteral("Recover.rpt"), QStringLiteral("Complete.rpt")};
    if (withTempTags)
        names << QStringLiteral("TempTag.rpt");
    names << QStringLiteral("Missing.rpt") << QStringLiteral("Void.rpt");
    if (withReceipts)
        names << QStringLiteral("MVAReceipt.rpt");
    names << QStringLiteral("TagReturn.rpt") << QStringLiteral("TagReturnReceipt.rpt") << QStringLiteral("Soundex.rpt")
          << QStringLiteral("Summary.rpt") << QStringLiteral("Pending.rpt") << QStringLiteral("Wrapup.rpt");
    return names;
}

void DailyReportSet::log(const QString& text) const {
    if (hub_.OnReportError)
        hub_.OnReportError(text);
}

bool DailyReportSet::salvage() const {
    if (ActiveCompany)
        return ActiveCompany->CompType == ctSalvage;
    return Settings && Settings->ActiveCompany().CompanyType == ctSalvage;
}

int DailyReportSet::stationType() const { return Settings ? Settings->StationType() : 0; }

bool DailyReportSet::locate(const QString& day, bool create) {
    if (!IsReportDay(day)) {
        log(QStringLiteral("Daily reports: \"%1\" is not a day (yyyymmdd); no report of the set was %2")
                .arg(day, create ? QStringLiteral("built") : QStringLiteral("printed")));
        return false;
    }
    if (!ActiveCompany) {
        log(QStringLiteral("Daily reports of %1: no company is active").arg(day));
        return false;
    }
    bool created = false;
    const QString folder = PrinterFolder(ActiveCompany->Folder, create, &created);
    if (folder.isEmpty()) {
        // Replay of a company without a Printer folder has nothing to show.
        if (create)
            log(QStringLiteral("Daily reports of %1: the Printer folder of %2 cannot be made; no report was built")
                    .arg(day, ActiveCompany->Folder));
        return false;
    }
    if (created)
        log(QStringLiteral("Daily reports of %1: the Printer folder was missing and has been made: %2")
                .arg(day, folder));
    setDay(day);
    hub_.ReportDay = day;
    hub_.ReportFolder = AddBackslash(folder) + day;
    return true;
}

void DailyReportSet::setDay(const QString& day) {
    day_ = day;
    today_ = plat::clock().today().toString(QStringLiteral("yyyyMMdd"));
}

// ---- selections ---------------------------------------------------------------------------

void DailyReportSet::setSql(const QStringList& lines, bool readsRegt, bool period) {
    db::Query& q = hub_.Query;
    q.close();
    q.clearParams();
    q.setSql(lines);
    if (period) {
        q.setParam(QStringLiteral("day"), day_);
        q.setParam(QStringLiteral("today"), today_);
    }
    hub_.QueryReadsRegt = readsRegt;
}

bool DailyReportSet::openHasRows() {
    hub_.Query.open();
    hub_.Query.first();
    return !hub_.Query.eof();
}

void DailyReportSet::selectTransmitted(bool orderedByType, bool withoutTagReturns) {
    QStringList lines{kCompleted, QStringLiteral("and ((UnUsed <> 'N') or UnUsed Is Null)")};
    if (withoutTagReturns)
        lines << QStringLiteral(" and (PlateTagCode <> 'CP')");
    lines << kPeriod;
    if (!orderedByType)
        lines << QStringLiteral("order by Control");
    else if (salvage())
        lines << QStringLiteral("order by Own1LastName, Control");
    else
        lines << QStringLiteral("order by PlateTagCode, TransType, Control");
    setSql(lines, true, true);
}

bool DailyReportSet::selectTagReturns() {
    setSql({kCompleted, QStringLiteral(" and (PlateTagCode = 'CP')"), kPeriod, QStringLiteral("order by Control")},
           true, true);
    return openHasRows();
}

bool DailyReportSet::selectOwnerChanges() {
    setSql({QStringLiteral("select * from Regt where (TransactionStatus = 'T') and (OwnChg1 = 'A')"), kPeriod}, true,
           true);
    return openHasRows();
}

bool DailyReportSet::selectHostRecovery() {
    setSql({QStringLiteral("select * from RegtComm"), QStringLiteral(" where (Own2Character Between :day and :today) ")},
           false, true);
    return openHasRows();
}

bool DailyReportSet::selectInventoryExceptions() {
    setSql({QStringLiteral("select * from IvDetail"),
            QStringLiteral("where ((IvStat = 'M') or (IvStat = 'D') or (IvStat = 'R')) and"),
            QStringLiteral("IvRcvdDate = :received")},
           false, false);
    hub_.Query.setParam(QStringLiteral("received"), QDate::fromString(day_, QStringLiteral("yyyyMMdd")));
    return openHasRows();
}

bool DailyReportSet::selectVoided() {
    setSql({QStringLiteral("select * from Regt where TransactionStatus = 'X'"), kPeriod}, true, true);
    return openHasRows();
}

bool DailyReportSet::selectReserved() {
    setSql({QStringLiteral("select * from Regt where TransactionStatus = 'V'")}, true, false);
    return openHasRows();
}

bool DailyReportSet::selectTempTags() {
    setSql({kCompleted, QStringLiteral(" and ((PlateEmissionCode = 'Y') or (EmisTestType = 'Y'))"), kPeriod,
            QStringLiteral(" order by Plate ")},
           true, true);
    return openHasRows();
}

int DailyReportSet::prepareSummary() {
    const QStringList where{
        QStringLiteral("where (((TransactionStatus = 'T')"),
        QStringLiteral("and ((TransStat <> '0R') or ((TransStat = '0R') and (Mark = 'X')))"),
        QStringLiteral("and ((UnUsed <> 'N') or UnUsed Is Null))"),
        QStringLiteral("or ((TransactionStatus = 'X') and (PlateTagCode = 'X'))"),
        QStringLiteral(") and (Own2Character Between :day and :today) "),
    };

    // The rows and what their fee class is made of, read at once: the deal's
    // plate types come from its Regt2 row, as the hub reads them.
    struct Row {
        QString control, value;
    };
    QList<Row> rows;
    {
        db::Query read(db::Database::dbCompany());
        read.setSql(QStringList{QStringLiteral(
                                    "select Control, PlateTagCode, EmisTestType, PlateEmissionCode, Warranty, "
                                    "(select PlateType from Regt2 where Regt2.Control = Regt.Control limit 1) "
                                    "as R2PlateType, "
                                    "(select OldPlateType from Regt2 where Regt2.Control = Regt.Control limit 1) "
                                    "as R2OldPlateType from Regt")} +
                    where);
        read.setParam(QStringLiteral("day"), day_);
        read.setParam(QStringLiteral("today"), today_);
        read.open();
        auto text = [&read](const char* name) { return read.fieldByName(QString::fromLatin1(name)).asString(); };
        for (read.first(); !read.eof(); read.next()) {
            const QString code = TRegDataModule::FormTransactionCode(text("PlateTagCode"), text("R2PlateType"),
                                                                     text("R2OldPlateType"), text("EmisTestType"),
                                                                     text("PlateEmissionCode"));
            rows.push_back({text("Control"), TdmReport::FeeClassCode(code, text("Warranty"))});
        }
    }

    // One transaction for the pass; the rows written before an error stay.
    int written = 0;
    QString failedAt;
    try {
        db::Database& company = db::Database::dbCompany();
        db::Transaction t(company);
        try {
            for (const Row& row : rows) {
                failedAt = row.control;
                company.execSql(QStringLiteral("update Regt set Warranty = ? where Control = ?"),
                                {row.value, row.control});
                ++written;
            }
            failedAt.clear();
        } catch (const std::exception& e) {
            log(QStringLiteral("Summary report of %1: the fee class of control %2 could not be written: %3")
                    .arg(day_, failedAt, QString::fromUtf8(e.what())));
            failedAt.clear();
        }
        t.commit();
    } catch (const std::exception& e) {
        log(QStringLiteral("Summary report of %1: the fee classes could not be written: %2")
                .arg(day_, QString::fromUtf8(e.what())));
    }

    setSql(QStringList{QStringLiteral("select * from Regt")} + where +
               QStringList{QStringLiteral("order by Own2Character, EFTDate, DmvDate, Warranty, ") +
                           (salvage() ? QStringLiteral("Own1LastName, ") : QStringLiteral("PlateTagCode, TransType, ")) +
                           QStringLiteral("Control")},
           true, true);
    return written;
}

// ---- the set --------------------------------------------------------------------------------

bool DailyReportSet::save(TReportKind kind) {
    hub_.PrintReport(kind, 2);
    return hub_.LastReportSaved;
}

void DailyReportSet::build(const QString& day) {
    if (!locate(day, true))
        return;
    CloseAtEnd close{hub_};

    if (stationType() != 0 && stationType() != 2) {
        if (selectInventoryExceptions())
            save(rkMissing);
        if (selectReserved())
            save(rkReserved);
        return;
    }

    hub_.CompleteGenerated = hub_.MissingGenerated = hub_.VoidGenerated = hub_.TempTagGenerated =
        hub_.ReceiptGenerated = hub_.SoundexGenerated = hub_.TagReturnGenerated = hub_.TagReturnReceiptGenerated =
            false;

    if (hub_.HasTransmitted()) {
        selectTransmitted(true, true);
        hub_.CompleteGenerated = save(salvage() ? rkCompleteSalvage : rkComplete);
        selectTransmitted(false, true);
        hub_.ReceiptGenerated = save(rkMVAReceipt);
        if (selectTagReturns())
            hub_.TagReturnGenerated = save(rkTagReturn);
        if (selectTagReturns())
            hub_.TagReturnReceiptGenerated = save(rkTagReturnReceipt);
    }
    if (selectOwnerChanges())
        hub_.SoundexGenerated = save(rkSoundex);
    if (stationType() == 2) {
        selectHostRecovery();
        save(rkRecovery);
    }
    if (selectInventoryExceptions())
        hub_.MissingGenerated = save(rkMissing);
    if (selectVoided())
        hub_.VoidGenerated = save(rkVoid);
    if (selectTempTags())
        hub_.TempTagGenerated = save(rkTempTag);
    prepareSummary();
    save(rkSummary);
    selectTransmitted(true, false);
    save(rkWrapup);
}

void DailyReportSet::replay(TReportOutput mode, const QString& day) {
    if (!locate(day, false))
        return;
    CloseAtEnd close{hub_};
    const bool tempTags = Settings && Settings->PrintBundle30DayMetalTag();
    const bool receipts = Settings && Settings->PrintBundleMVAReceipt();
    for (const QString& name : ReplayOrder(stationType(), tempTags, receipts))
        hub_.PrintSavedReport(mode, hub_.ReportFolder + name);
}
