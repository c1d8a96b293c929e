#include "shell/admin/tables/TTableRepair.h"

#include "core/config/TLogFile.h"
#include "core/config/TQELApplication.h"
#include "core/data/DealListMirror.h"
#include "core/data/TableDefs.h"
#include "core/data/TableUpkeepLock.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseRepair.h"
#include "platform/db/Error.h"
#include "platform/db/SchemaOps.h"
#include "platform/OffThread.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace {

const char* const kUnrepaired[] = {"AdpAcctgIntrfc", "AdpGetDeal",    "AdpGroups",       "AdpWebSuite",   "AIPostStatus",
                                   "AIPostTmpltDef", "AIPostTmpltDtl", "AIPostTmpltHdr", "RrAcctgIntrfc"};

// A refusal of the run: its text is the abort's text.
struct RepairAbort {
    QString text;
    QString cause;
};

[[noreturn]] void abortWith(const QString& text, const QString& cause = {}) { throw RepairAbort{text, cause}; }

QString invalidDirectory(const QString& folder, const char* where)
{
    return QStringLiteral("Invalid directory %1 in %2").arg(folder, QLatin1String(where));
}

// The data root whose table lock guards a run: the template folder's parent
// (DATA/BASE/ -> DATA).
QString lockFolderOf(const QString& altSource)
{
    QDir d(altSource);
    d.cdUp();
    return d.absolutePath();
}

} // namespace

TTableRepair::TTableRepair(QObject* owner) : QObject(owner) {}
TTableRepair::~TTableRepair() = default;

void TTableRepair::fail(const QString& text, const QString& cause)
{
    lastError_ = text;
    if (Log)
        Log->WriteEntry(cause.isEmpty() ? text : text + QStringLiteral(": ") + cause, TLogLevel::Error);
}

void TTableRepair::SetRepairTempPath(const QString& folder)
{
    repairTempPath_ = AddBackslash(folder);
    if (QFileInfo(repairTempPath_).isDir()) {
        // The work database may still be connected from an earlier run.
        if (auto* work = &db::Database::atPath(repairTempPath_); work->isConnected() && work->openDataSets().isEmpty())
            work->disconnect();
        DeleteAllFiles(repairTempPath_);
    } else {
        QDir().mkdir(repairTempPath_);
    }
}

void TTableRepair::SetSourceDirectory(const QString& folder)
{
    const QString f = AddBackslash(folder);
    if (!QFileInfo(f).isDir())
        throw db::Error(invalidDirectory(f, "SetSourceDirectory"), db::ErrorCode::NotFound);
    sourceDirectory_ = f;
    if (backupDirectory_.isEmpty())
        SetBackupDirectory(QString());
}

void TTableRepair::SetAltSourceDirectory(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QString f = AddBackslash(folder);
    if (!QFileInfo(f).isDir())
        throw db::Error(invalidDirectory(f, "SetAltSourceDirectory"), db::ErrorCode::NotFound);
    altSourceDirectory_ = f;
}

void TTableRepair::SetBackupDirectory(const QString& value)
{
    if (sourceDirectory_.isEmpty()) {
        backupDirectory_.clear();
        return;
    }
    backupDirectory_ = value.isEmpty() ? sourceDirectory_ + QStringLiteral("Repair/")
                                       : sourceDirectory_ + AddBackslash(value);
    if (!QFileInfo(backupDirectory_).isDir())
        QDir().mkdir(backupDirectory_);
}

bool TTableRepair::IsUnrepairedTable() const
{
    const QString name = db::Database::tableNameOf(tableName_);
    for (const char* t : kUnrepaired)
        if (name.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TTableRepair::checkTable(db::DatabaseRepair& engine)
{
    const QString table = db::Database::tableNameOf(tableName_);
    const QString templateFile = altSourceDirectory_ + table + QStringLiteral(".db");
    db::Database& templates = db::Database::atPath(altSourceDirectory_);

    // The template: present, readable, and of the registry's structure.
    bool present = false;
    if (QFileInfo::exists(templates.filePath())) {
        try {
            present = templates.tableExists(table);
        } catch (const db::Error& e) {
            abortWith(QStringLiteral("Bad header %1").arg(QStringLiteral("Alternate Table Header: ") + templateFile),
                      e.message());
        }
    }
    if (!present)
        return true; // no template: the table is left as it is
    db::TableDef structure;
    try {
        structure = db::SchemaOps::readTableDef(templates, table);
    } catch (const db::Error& e) {
        abortWith(QStringLiteral("Bad header %1").arg(QStringLiteral("Alternate Table Header: ") + templateFile),
                  e.message());
    }
    const int id = TableDefs::IdOfName(table);
    if (id >= 0 && TableDefs::HasDefinition(id)) {
        const db::TableDef wanted = TableDefs::Definition(id);
        const QStringList diff = db::SchemaOps::compare(wanted, structure);
        if (!diff.isEmpty() || wanted.fields.size() != structure.fields.size())
            abortWith(QStringLiteral("Bad structure %1").arg(QStringLiteral("Alternate Table Structure: ") + templateFile),
                      diff.join(QStringLiteral("; ")));
    }

    ++checked_;
    // The check reads every row, the salvage copies them into the work
    // database: both off the window thread, with their commits.
    QString cause, failure;
    bool damaged = false;
    plat::runOffThread([&] {
        try {
            damaged = engine.isDamaged(table, &cause);
            if (!damaged)
                return;
            engine.planRebuild(table, structure);
            engine.salvage(table);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
            engine.logError(table, failure);
        }
    });
    if (damaged && Log)
        Log->WriteEntry(QStringLiteral("Table %1 is damaged (%2); its rows are salvaged.").arg(table, cause),
                        TLogLevel::Error);
    if (!failure.isEmpty())
        abortWith(QStringLiteral("TUtility Excute Failure"), failure);
    if (damaged)
        repaired_ << table;
    return true;
}

QStringList TTableRepair::templatedTables(const QStringList& tables) const
{
    db::Database& templates = db::Database::atPath(altSourceDirectory_);
    if (!QFileInfo::exists(templates.filePath()))
        return {};
    QStringList out;
    for (const QString& table : tables) {
        try {
            if (!templates.tableExists(db::Database::tableNameOf(table)))
                continue;
        } catch (const db::Error&) {
            // Unreadable templates: the table's check names them.
        }
        out << table;
    }
    return out;
}

bool TTableRepair::runLocked(const std::function<void()>& run)
{
    lastError_.clear();
    if (sourceDirectory_.isEmpty() || altSourceDirectory_.isEmpty()) {
        fail(QStringLiteral("Source or Alt Source Directory missing in FixAll"));
        return false;
    }
    TableUpkeepLock lock(lockFolderOf(altSourceDirectory_));
    try {
        lock.acquire();
        TableUpkeepLockGuard hold(lock);
        run();
        return true;
    } catch (const RepairAbort& a) {
        fail(a.text, a.cause);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
    return false;
}

void TTableRepair::finishPass(db::DatabaseRepair& engine)
{
    // The new file is built and copied into place off the window thread.
    if (!plat::runOffThread<bool>([&] { return engine.finish(); }))
        return;
    engine.refreshTarget();
    // A rebuilt deal table comes back without the triggers of the deal list's
    // mirror (they are the mirror's, not the table's): the mirror is made
    // again now, from the rows the rebuild kept, rather than by the next
    // start's walk of every deal.
    if (!repaired_.isEmpty())
        if (std::optional<DealListMirrorProof> proof = DealListMirrorProof::For(sourceDirectory_)) {
            plat::runOffThread([&proof] { proof->Make(); });
            proof->Take();
        }
    // What became of single rows is written down whole: the work folder
    // that holds them is emptied.
    mended_ = engine.mendedRows();
    setAside_ = engine.setAsideRows();
    if (Log) {
        for (const QString& row : mended_)
            Log->WriteEntry(QStringLiteral("Mended: ") + row, TLogLevel::Error);
        for (const QString& row : setAside_)
            Log->WriteEntry(QStringLiteral("Set aside: ") + row, TLogLevel::Error);
    }
}

void TTableRepair::beginPass(db::DatabaseRepair& engine)
{
    checked_ = 0;
    repaired_.clear();
    mended_.clear();
    setAside_.clear();
    try {
        // Its lock taken and its work tables made off the window thread.
        plat::runOffThread([&] { engine.begin(); });
    } catch (const db::Error& e) {
        abortWith(e.message());
    }
}

bool TTableRepair::FixAll()
{
    return runLocked([this] {
        db::Database& work = db::Database::atPath(backupDirectory_);
        // Another station committing in the moment between the checks and the
        // copy into place makes the copy step back; the pass then runs again.
        for (int attempt = 1;; ++attempt) {
            db::DatabaseRepair engine(db::Database::atPath(sourceDirectory_), work);
            // A deal is known by its control number.
            engine.setRowNameFields({QStringLiteral("Control")});
            beginPass(engine);
            // A refused table stops the checks; damaged tables found before it
            // are still rebuilt.
            std::optional<RepairAbort> refused;
            const QStringList tables = templatedTables(engine.tables());
            for (int i = 0; i < tables.size(); ++i) {
                const QString& table = tables[i];
                tableName_ = table;
                if (Progress)
                    Progress(table, i + 1, int(tables.size()));
                try {
                    checkTable(engine);
                } catch (const RepairAbort& a) {
                    refused = a;
                    break;
                }
            }
            try {
                finishPass(engine);
            } catch (const db::Error& e) {
                if (e.code() == db::ErrorCode::Busy && attempt < 3)
                    continue;
                abortWith(QStringLiteral("TUtility Excute Failure"), e.message());
            } catch (const std::exception& e) {
                abortWith(QStringLiteral("TUtility Excute Failure"), QString::fromUtf8(e.what()));
            }
            if (refused)
                throw *refused;
            break;
        }
        if (work.isConnected())
            work.disconnect();
        DeleteAllFiles(repairTempPath_.isEmpty() ? backupDirectory_ : repairTempPath_);
    });
}
