/*
 * Brings deals into the company's Regt table by way of the staging table RegtImport. ImportDeals
 * fills staging through the direct import or through a converter plugin run over the import
 * folder's files. CopyAll then moves the staged rows one by one, and CompleteFromHost adds host
 * data to the deals copied. A row's copy and its removal from staging share one transaction. The
 * control numbers copied are appended to the caller's list, which also drives the host step.
 */
#include "dealer/DealImportDriver.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TStringLibrary.h"
#include "core/config/TextLines.h"
#include "core/data/TCompany.h"
#include "core/data/TRecUtils.h"
#include "dealer/ImportHostInquiries.h"
#include "dealer/TQUZDirectImport.h"
#include "platform/ImportPluginLoader.h"
#include "plugins/KvdAdpPlugin.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <stdexcept>

namespace {

constexpr int kReplaceQuestionId = 40101;
constexpr int kReplaceRefusedId = 40102;

QString libraryText(int id, const char* fallback) {
    if (StringLib && StringLib->hasText(id))
        return StringLib->text(id);
    return QString::fromLatin1(fallback);
}

// An empty folder stays empty instead of becoming "/", the root; ImportDeals relies on this to
// recognize a missing import folder.
QString withSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

QString companyFolder() {
    if (!ActiveCompany || ActiveCompany->Folder.isEmpty())
        throw std::runtime_error("No company is active.");
    return withSlash(ActiveCompany->Folder);
}

} // namespace

DealImportDriver::DealImportDriver(QStringList& importedControls) : importedControls_(importedControls) {}

DealImportDriver::~DealImportDriver() = default;

// The extension becomes part of a wildcard filter and of the plugin's path, so dots, wildcards and
// separators are refused: "txt" passes, "a.b" and "*" do not.
bool DealImportDriver::ValidExtension(const QString& extension) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    return pattern.match(extension).hasMatch();
}

QString DealImportDriver::StagingPath() const {
    return companyFolder() + QStringLiteral("RegtImport.DB");
}

// Loads into a local first: when load throws, converter_ keeps what it held.
void DealImportDriver::LoadConverter(const QString& path) {
    auto loader = std::make_unique<plat::ImportPluginLoader>();
    loader->load(path);
    converter_ = std::move(loader);
}

QStringList DealImportDriver::ListImportFiles(const QString& importDir, const QString& extension) const {
    QDir dir(importDir);
    dir.setNameFilters({QStringLiteral("*.") + extension});
    // Hidden and system files are listed too. QDir matches the name filter without regard to case,
    // so "txt" also finds DEAL.TXT.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

// Returns the number of deals copied into Regt, which is 0 as well when another run holds the
// lock. The lock object lives until the function ends, so an exception releases it too.
int DealImportDriver::ImportDeals() {
    if (!Settings)
        throw std::runtime_error("The settings are not loaded.");
    const ImportCompletionContext context = ImportCompletionContext::FromSettings();
    directMode_ = context.directMode;
    const QString folder = companyFolder();

    // One run per company: a run empties the staging table at its end, which
    // would take another station's staged deals with it.
    QLockFile lock(folder + QLatin1String(LockFileName));
    // With 0 a lock never goes stale by age. A run may wait long for the clerk's answer, and Qt's
    // default of 30 seconds could let another station take over.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        // Only this error means that someone else holds the lock; others, such as a folder without
        // write permission, end the run with an exception.
        if (lock.error() == QLockFile::LockFailedError) {
            plat::ui().showMessage(QString::fromLatin1(BusyText), plat::MsgIcon::Information);
            return 0;
        }
        throw std::runtime_error(
            QStringLiteral("The import lock file %1 cannot be made.").arg(folder + LockFileName).toStdString());
    }

    const QString stagingPath = StagingPath();
    QStringList files;
    QString importDir;
    QString extension = context.importExtension;
    // CopyStagedDeal completes rows only when converted_ is set, so a value left from an earlier
    // run must not carry over.
    converted_ = false;
    pluginMode_ = false;

    if (directMode_) {
        db::Table stagingTable(db::Database::CompanyAlias, QStringLiteral("RegtImport"));
        TDealImportParams params;
        params.Table = &stagingTable;
        params.ImportedControls = &importedControls_;
        params.ApplicationCode = QStringLiteral("21");
        params.EnterpriseID = Settings->EnterpriseID(context.qelCode);
        params.StoreID = Settings->StoreID(context.qelCode);
        params.CompanyCode = context.qelCode;
        params.DmsType = Settings->QuzImpDms(context.qelCode);
        params.SourceSystem = QStringLiteral("QEL");
        if (RunDirectImport)
            RunDirectImport(params);
        plat::ui().processEvents();
        converted_ = true;
    } else {
        if (!ValidExtension(extension))
            throw std::runtime_error(
                QStringLiteral("The setting ImportExtension (\"%1\") must be 1 to 8 letters or digits.")
                    .arg(extension)
                    .toStdString());
        importDir = withSlash(Settings->ImportDir());
        files = importDir.isEmpty() ? QStringList() : ListImportFiles(importDir, extension);
        for (const QString& name : files)
            if (FileListed)
                FileListed(name);
        const QString pluginFolder = AppPaths ? AppPaths->AppImportDir : QString();
        const QString definition = plat::ImportPluginLoader::definitionPath(pluginFolder, extension);
        // The definition file is optional; the converter gets an empty name when there is none.
        const QString dataDefFile = QFileInfo(definition).isFile() ? definition : QString();
        const QString pluginPath = plat::ImportPluginLoader::pluginPath(pluginFolder, extension);
        pluginMode_ = QFileInfo::exists(pluginPath);
        if (pluginMode_) {
            LoadConverter(pluginPath);
            for (const QString& name : files) {
                // One failed file ends the run here, before any staged deal is copied or any
                // source file deleted.
                if (!converter_->processFile(importDir + name, dataDefFile, stagingPath))
                    throw plat::EDllLoadError(QStringLiteral("Import File Convert Error: ") + importDir + name);
                plat::ui().processEvents();
            }
            converted_ = true;
            // A file is deleted only once every file of the run was converted.
            for (const QString& name : files)
                if (!QFile::remove(importDir + name))
                    MainWindow().LogError(QStringLiteral("Deal import: the converted file %1 could not be deleted.")
                                              .arg(importDir + name));
        } else if (!files.isEmpty()) {
            plat::ui().showMessage(QString::fromLatin1(NoConverterText).arg(extension).arg(files.size()),
                                   plat::MsgIcon::Warning);
        }
    }

    // Must exist before CopyAll, which completes each row through it. A Decoder set on the driver
    // takes precedence over ActiveVinDecoder.
    completion_ = std::make_unique<TImportCompletion>(context, Decoder ? Decoder : ImportVinDecoder(ActiveVinDecoder));

    db::Table staged(db::Database::CompanyAlias, QStringLiteral("RegtImport"));
    staged.open();
    // Taken after the direct import, which was handed the same list, so entries already there are
    // left out of the host step. With 3 entries before and 2 deals copied, indexes 3 and 4 are
    // completed.
    const qsizetype before = importedControls_.size();
    const int added = CopyAll(staged);
    staged.close();
    if (converter_)
        converter_->unload();

    for (qsizetype i = before; i < importedControls_.size(); ++i)
        CompleteFromHost(importedControls_.at(i));

    EmptyStaging();
    return added;
}

// Works on the first staged row until none is left. This ends only because CopyStagedDeal deletes
// the row whether it was copied, refused or had no control number; a new path there must delete it
// too.
int DealImportDriver::CopyAll(db::Table& staged) {
    staged.refresh();
    staged.first();
    int total = 0;
    for (staged.first(); !staged.eof(); staged.next())
        ++total;
    if (total == 0)
        return 0;
    db::Table regt(db::Database::CompanyAlias, QStringLiteral("Regt"));
    regt.open();
    if (CopyBegin)
        CopyBegin(total);
    // Calls CopyEnd on every way out after CopyBegin, exceptions included. An empty staging table
    // returns earlier and triggers neither.
    struct End {
        const std::function<void()>& end;
        ~End() {
            if (end)
                end();
        }
    } end{CopyEnd};
    int added = 0;
    int handled = 0;
    staged.first();
    while (!staged.eof()) {
        ++handled;
        const QString control = staged[QStringLiteral("Control")].asString();
        // Direct mode counts only copied deals, file mode every row handled. If the second of five
        // rows is refused, the third is reported as 2 in direct mode and as 3 in file mode.
        const int number = directMode_ ? added + 1 : handled;
        if (CopyStep)
            CopyStep(number, total, control);
        if (CopyStagedDeal(staged, regt)) {
            importedControls_.append(control);
            ++added;
        }
        staged.refresh();
        staged.first();
    }
    return added;
}

// Answers true only when the deal was written to Regt. The caller's loop needs the staged row gone
// after either answer.
bool DealImportDriver::CopyStagedDeal(db::Table& staged, db::Table& regt) {
    const QString control = staged[QStringLiteral("Control")].asString();
    db::Database& database = staged.database();
    auto deleteStaged = [&staged] {
        // The completion leaves the row in edit state; its unposted edits are dropped before the
        // row is deleted.
        if (staged.state() != db::DataSetState::Browse)
            staged.cancel();
        staged.deleteRecord();
    };
    if (control.isEmpty()) {
        deleteStaged();
        return false;
    }
    // The completion edits the staged row without posting it: the copy reads
    // its edited values. Nothing is written before the deal's transaction.
    staged.edit();
    if (converted_ && completion_)
        completion_->CompleteImportedDeal(staged);

    regt.refresh();
    // A hit also positions regt on the deal, which ConfirmReplace reads and CopyRecord overwrites.
    const bool exists = regt.locate(QStringLiteral("Control"), control);
    if (exists && !ConfirmReplace(regt)) {
        db::Transaction tx(database);
        deleteStaged();
        tx.commit();
        return false;
    }
    // Opened only after the clerk has answered, so no transaction of this method stays open behind
    // the question.
    db::Transaction tx(database);
    if (exists) {
        TRecUtils::CopyRecord(staged, regt);
    } else {
        TRecUtils::InsertRecord(staged, regt);
    }
    // Runs inside the transaction; an exception from it skips the commit below.
    if (BetweenCopyAndDelete)
        BetweenCopyAndDelete(control);
    deleteStaged();
    tx.commit();
    return true;
}

bool DealImportDriver::ConfirmReplace(db::DataSet& regt) {
    const QString status = regt[QStringLiteral("TransactionStatus")].asString();
    const QChar first = status.isEmpty() ? QChar() : status.at(0);
    if (first == QLatin1Char('I') || first == QLatin1Char('J')) {
        const QString question = libraryText(kReplaceQuestionId, "(%s) Registration exists!, Replace it?")
                                     .replace(QLatin1String("%s"),
                                              regt[QStringLiteral("Control")].asString().left(10));
        return plat::ui().ask(question, plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnYes) ==
               plat::BtnYes;
    }
    plat::ui().showMessage(libraryText(kReplaceRefusedId, "Registration exists and cannot be replaced"),
                           plat::MsgIcon::Information);
    return false;
}

void DealImportDriver::CompleteFromHost(const QString& control) {
    db::Table regt(db::Database::CompanyAlias, QStringLiteral("Regt"));
    regt.open();
    if (!regt.locate(QStringLiteral("Control"), control))
        return;
    const QString vin = regt[QStringLiteral("VehVIN")].asString();
    const QString body = regt[QStringLiteral("VehBody")].asString();
    const ImportCompletionContext& ctx = completion_ ? completion_->Context() : ImportCompletionContext();
    ImportHostInquiries host(ctx.qelCode);

    // The host sessions run first; the deal is then edited and posted once.
    const HostVehicleRecord record = host.AskHostVehicleRecord(vin);
    DecodedVehicle decoded;
    HostBodyClass bodyClass;
    if (ctx.useEnhancedVehicleBodyClass) {
        if (!vin.trimmed().isEmpty()) {
            const ImportVinDecoder decoder = Decoder ? Decoder : ImportVinDecoder(ActiveVinDecoder);
            decoded = decoder(vin);
        }
        bodyClass = host.AskHostBodyClass(vin, body);
    }

    // The deal may have been changed or deleted while the host sessions ran, so it is read and
    // located afresh before the edit.
    regt.refresh();
    if (!regt.locate(QStringLiteral("Control"), control))
        return;
    regt.edit();
    regt[QStringLiteral("SafetyInspDate")].setAsString(record.inspectionCode);
    bool ok = false;
    // "0045210" is stored as 45210; "0000000", blank or non-numeric text leaves the deal's
    // odometer as it is.
    const qint64 odometer = record.odometer.trimmed().toLongLong(&ok);
    // The reply's reading is zero-filled to seven places; the deal keeps the
    // number (cutting the text to the field would drop its last digit).
    if (ok && odometer > 0)
        regt[QStringLiteral("VehOdom")].setAsString(QString::number(odometer));
    if (ctx.useEnhancedVehicleBodyClass) {
        // Decoded model and body replace the deal's values only when the VIN's check digit is
        // valid.
        if (!vin.trimmed().isEmpty() && decoded.checkDigitValid) {
            regt[QStringLiteral("VehModel")].setAsString(decoded.model);
            regt[QStringLiteral("VehBody")].setAsString(decoded.body);
        }
        // Without a class code both fields stay untouched. Slashes are taken out of the color, so
        // "RED/BLU" becomes "REDBLU".
        if (!bodyClass.classCode.isEmpty()) {
            regt[QStringLiteral("VehType")].setAsString(bodyClass.classCode);
            regt[QStringLiteral("Lease2Character")].setAsString(QString(record.color).remove(QLatin1Char('/')));
        }
    }
    regt.post();
}

// Removes whatever rows remain, in one transaction. The loop never calls next(), as each delete
// brings up the following row.
void DealImportDriver::EmptyStaging() {
    db::Table staged(db::Database::CompanyAlias, QStringLiteral("RegtImport"));
    staged.open();
    db::Transaction tx(staged.database());
    staged.first();
    while (!staged.eof())
        staged.deleteRecord();
    tx.commit();
    staged.close();
}

// False means either that the file does not start with "HEADER:" or that its conversion threw; the
// caller cannot tell which. A file shorter than those 7 bytes fails the first test.
bool DealImportDriver::FlattenHeaderFile(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || !in.read(7).startsWith("HEADER:"))
        return false;
    in.close();
    try {
        KvdAdpPlugin::ConvertDealFile(path);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
