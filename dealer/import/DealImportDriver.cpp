/*
 * Brings the dealer system's deals into the company's Regt table by way of the staging table
 * RegtImport. ImportDeals runs the whole course under a lock: staging by direct import, XML
 * importer or plug-in, copying each staged deal in its own transaction, completing the new deals
 * from the host, and emptying the staging table where allowed. The mode flags and converted_ are
 * set while staging and steer the copying. importedControls_ carries the control numbers from the
 * copying to the host completion.
 */
#include "dealer/import/DealImportDriver.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/config/TStringLibrary.h"
#include "core/config/TextLines.h"
#include "core/data/TCompany.h"
#include "core/data/TRecUtils.h"
#include "dealer/import/ImportHostInquiries.h"
#include "dealer/import/TQUZDirectImport.h"
#include "platform/ImportPluginLoader.h"
#include "platform/OffThread.h"
#include "platform/StationLock.h"
#include "plugins/KvdAdpPlugin.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// An empty folder stays empty; with a slash added it would name the root folder.
QString withSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// Throws instead of returning an empty folder, which would turn the staging and lock paths into
// bare file names.
QString companyFolder() {
    if (!ActiveCompany || ActiveCompany->Folder.isEmpty())
        throw std::runtime_error("No company is active.");
    return withSlash(ActiveCompany->Folder);
}

} // namespace

DealImportDriver::DealImportDriver(QStringList& importedControls) : importedControls_(importedControls) {}

DealImportDriver::~DealImportDriver() = default;

// The extension becomes part of a file filter and is handed on for the plug-in path, so wildcards,
// dots and slashes must not pass: "ADP" matches, "D*T" and "../x" do not.
bool DealImportDriver::ValidExtension(const QString& extension) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    return pattern.match(extension).hasMatch();
}

QString DealImportDriver::StagingPath() const {
    return companyFolder() + QStringLiteral("RegtImport.DB");
}

// The loader is filled before it replaces converter_, so a load that throws leaves the previous
// converter in place.
void DealImportDriver::LoadConverter(const QString& path) {
    auto loader = std::make_unique<plat::ImportPluginLoader>();
    loader->load(path);
    converter_ = std::move(loader);
}

// Hidden and system files are listed too. The order by name, ignoring case, is also the order in
// which the files are converted.
QStringList DealImportDriver::ListImportFiles(const QString& importDir, const QString& extension) const {
    QDir dir(importDir);
    dir.setNameFilters({QStringLiteral("*.") + extension});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

// The rows come from the RunDirectImport callback. Without one nothing new is staged, and the run
// goes on with the rows the table already holds.
void DealImportDriver::stageDirect(const ImportCompletionContext& context) {
    db::Table stagingTable(db::Database::CompanyAlias, QStringLiteral("RegtImport"));
    TDealImportParams params;
    params.Table = &stagingTable;
    params.ImportedControls = &importedControls_;
    params.ApplicationCode = QStringLiteral("21");
    // The company's direct-import settings, under the key the options wrote them by.
    const QString company = TCompany::SettingsKeyOf(context.qelCode);
    params.EnterpriseID = Settings->EnterpriseID(company);
    params.StoreID = Settings->StoreID(company);
    params.CompanyCode = company;
    params.DmsType = Settings->QuzImpDms(company);
    params.SourceSystem = QStringLiteral("QEL");
    if (RunDirectImport)
        RunDirectImport(params);
    // Lets CopyStagedDeal run the completion on the staged rows.
    converted_ = true;
}

// Stages the dealer's files by one of two ways: XML import if it is set up, otherwise the plug-in
// for the extension. With neither, the files stay where they are and the run continues with rows
// staged earlier. The result tells ImportDeals which files were found and whether the clerk was
// already told of a setup problem.
DealImportDriver::FileRun DealImportDriver::stageDealerFiles(const QString& extension) {
    FileRun run;
    const QString stagingPath = StagingPath();
    if (!ValidExtension(extension))
        throw std::runtime_error(
            QStringLiteral("The setting ImportExtension (\"%1\") must be 1 to 8 letters or digits.")
                .arg(extension)
                .toStdString());
    run.importDir = withSlash(Settings->ImportDir());
    run.files = run.importDir.isEmpty() ? QStringList() : ListImportFiles(run.importDir, extension);
    const QString& importDir = run.importDir;
    const QStringList& files = run.files;
    for (const QString& name : files)
        if (FileListed)
            FileListed(name);
    xmlMode_ = UseXmlImport();
    const QString pluginFolder = AppPaths ? AppPaths->AppImportDir : QString();
    const QString definition = plat::ImportPluginLoader::definitionPath(pluginFolder, extension);
    // The definition file is optional: without one the converter is given an empty path.
    const QString dataDefFile = QFileInfo(definition).isFile() ? definition : QString();
    const QString pluginPath = plat::ImportPluginLoader::pluginPath(pluginFolder, extension);
    pluginMode_ = !xmlMode_ && QFileInfo::exists(pluginPath);
    const QString setup = FileImportSetupText(importDir, !importDir.isEmpty() && QFileInfo(importDir).isDir(),
                                              extension, xmlMode_ || pluginMode_, int(files.size()));
    // Remembered so that ImportDeals does not add the "no deals waiting" message to this one.
    run.setupTold = !setup.isEmpty();
    if (run.setupTold) plat::ui().showMessage(setup, plat::MsgIcon::Information);
    if (xmlMode_) {
        const QStringList imported = ImportXmlFiles(importDir, files);
        converted_ = true;
        // The dealer's file that succeeded goes; a failed one was
        // moved aside.
        for (const QString& name : imported)
            if (!QFile::remove(importDir + name))
                MainWindow().LogError(
                    QStringLiteral("Deal import: the converted file %1 could not be deleted.")
                        .arg(importDir + name));
    } else if (pluginMode_) {
        LoadConverter(pluginPath);
        // The first file that fails ends the run by exception, before the deletion below, so the
        // files of the run all remain in the import folder.
        for (const QString& name : files) {
            if (!converter_->processFile(importDir + name, dataDefFile, stagingPath))
                throw plat::EDllLoadError(QString::fromLatin1(ConvertErrorText) + importDir + name);
            // Pump: the plug-in writes the company's database, the window
            // thread's, so the files are converted here one after another;
            // between two of them, each one's rows committed, the window
            // shows the files.
            plat::pumpEventsHoldingInput();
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
    return run;
}

// Returns the number of deals copied into Regt; 0 also stands for a run that did not start because
// the lock was busy. Missing settings, no active company and an unusable lock file are reported by
// exception.
int DealImportDriver::ImportDeals() {
    if (!Settings)
        throw std::runtime_error("The settings are not loaded.");
    const ImportCompletionContext context = ImportCompletionContext::FromSettings();
    directMode_ = context.directMode;
    const QString folder = companyFolder();

    // One run per company: a run empties the staging table at its end, which
    // would take another station's staged deals with it.
    plat::StationLock lock(folder + QLatin1String(LockFileName));
    if (!lock.tryLock(0)) {
        if (lock.unusable())
            throw std::runtime_error(lock.unusableText().toStdString());
        plat::ui().showMessage(lock.busyText(QString::fromLatin1(BusyText)), plat::MsgIcon::Information);
        return 0;
    }

    // The flags belong to one run. A converted_ left from an earlier call would make the copying
    // complete rows that this run did not convert.
    converted_ = false;
    pluginMode_ = false;
    xmlMode_ = false;

    // Ends the run's objects whatever happens.
    struct RunEnd {
        DealImportDriver& d;
        ~RunEnd() {
            // The importer goes first because it holds a plain pointer to the staging table.
            d.xmlImporter_.reset();
            d.stagingTable_.reset();
        }
    } runEnd{*this};

    FileRun run;
    if (directMode_)
        stageDirect(context);
    else
        run = stageDealerFiles(context.importExtension);

    // Must exist before the copying, which completes staged rows with it, and is used again for
    // the host step and the text on lessees. A Decoder set on the driver takes precedence over
    // ActiveVinDecoder.
    completion_ = std::make_unique<TImportCompletion>(context, Decoder ? Decoder : ImportVinDecoder(ActiveVinDecoder));

    db::Table staged(db::Database::CompanyAlias, QStringLiteral("RegtImport"));
    staged.open();
    // The table is counted as well as the files, because deals left from an earlier run can still
    // be copied when no new file has come.
    if (!directMode_ && run.files.isEmpty() && !run.setupTold && staged.recordCount() == 0)
        plat::ui().showMessage(QString::fromLatin1(NoDealsWaitingText).arg(run.importDir, context.importExtension),
                               plat::MsgIcon::Information);
    // Taken after the staging and before the copying: the controls from this index on are the ones
    // copied below, and entries already in the list are not completed again.
    const qsizetype before = importedControls_.size();
    const bool chosenVariant = xmlMode_ && Settings->ImportDialogSetting();
    int added = 0;
    if (chosenVariant) {
        QStringList chosen;
        // The selection is one comma-separated text; "A1, ,B2" gives A1 and B2.
        for (const QString& c :
             (xmlImporter_ ? xmlImporter_->SelectedControls : QString()).split(QLatin1Char(',')))
            if (!c.trimmed().isEmpty()) chosen << c.trimmed();
        added = CopyChosen(staged, chosen);
    } else {
        added = CopyAll(staged);
    }
    staged.close();
    if (converter_)
        converter_->unload();

    // Runs when the copying is over, each deal already committed in Regt, so the slow host
    // inquiries hold up no copy transaction.
    for (qsizetype i = before; i < importedControls_.size(); ++i)
        CompleteFromHost(importedControls_.at(i));
    const QString lesseesLeftOut = completion_->LesseesLeftOutText(importedControls_.mid(before));
    if (!lesseesLeftOut.isEmpty())
        plat::ui().showMessage(lesseesLeftOut, plat::MsgIcon::Warning);

    // In XML mode with ImportFlushAfter off, unchosen deals wait for a later
    // run. With the dialog on, the staging table is emptied only after the
    // clerk had the choice: a run in which a file failed never reaches the
    // dialog, and its staged deals (whose files are gone) stay.
    bool flush = !xmlMode_ || Settings->ImportFlushAfter();
    // Without an importer the dialog counts as not finished, and the staged rows are kept.
    if (chosenVariant && !(xmlImporter_ && xmlImporter_->EndOfRunDone())) flush = false;
    if (flush) EmptyStaging();
    return added;
}

// XML import needs the type "F" and both the mapping and the style sheet as existing files. If one
// is missing, stageDealerFiles looks for a plug-in instead.
bool DealImportDriver::UseXmlImport() {
    if (!Settings || Settings->ImportType().trimmed().toUpper() != QLatin1String("F")) return false;
    const QString mapping = Settings->ImportXMLFile();
    const QString sheet = Settings->ImportXSLTFile();
    return !mapping.isEmpty() && !sheet.isEmpty() && QFileInfo(mapping).isFile() && QFileInfo(sheet).isFile();
}

// Returns the names of the files that were imported, which the caller then deletes. A failed file
// does not stop the run: it is reported, logged and moved aside, and the next one is tried.
QStringList DealImportDriver::ImportXmlFiles(const QString& importDir, const QStringList& files) {
    // Asks for a clearing of the logging directory with the first file. ImportXmlFile switches it
    // off once Execute has returned, so that later files of the run do not ask again.
    clearLoggingDir_ = true;
    xmlImporter_ = std::make_unique<TXMLImport>();
    stagingTable_ = std::make_unique<db::Table>(db::Database::CompanyAlias, QStringLiteral("RegtImport"));
    TXMLImport& importer = *xmlImporter_;
    importer.Table = stagingTable_.get();
    importer.ImportedControls = &importedControls_;
    importer.NoOfFiles = int(files.size());
    importer.DealTypeList = Settings->ImportTransTypeList(Settings->StationType());
    importer.DefaultDealType = Settings->DefaultImportTransType_New();
    importer.RunDialog = RunImportDialog;

    QStringList imported;
    // Without new files, deals still staged from an earlier run are offered in the dialog again.
    // The returned list stays empty, so the caller deletes nothing.
    if (files.isEmpty()) {
        if (Settings->ImportDialogSetting()) {
            stagingTable_->open();
            const bool any = stagingTable_->recordCount() > 0;
            if (any) {
                plat::ui().showMessage(QString::fromLatin1(NoNewFileText), plat::MsgIcon::Information);
                importer.ShowImportDialog();
            }
        }
        return imported;
    }
    for (const QString& name : files) {
        const QString path = importDir + name;
        if (ImportXmlFile(path)) {
            imported << name;
        } else {
            plat::ui().showMessage(QString::fromLatin1(ConvertErrorText) + path, plat::MsgIcon::None);
            importer.LogError(
                QString::fromLatin1(ConvertErrorText) +
                (xmlError_.isEmpty() ? path : path + QStringLiteral(" (") + xmlError_ + QLatin1Char(')')));
            // Out of the import folder, the file is not listed again by the next run. If the move
            // fails, the name comes back empty and the file is tried again next time.
            const QString moved = MoveNotImported(importDir, name);
            if (!moved.isEmpty()) importer.LogError(QStringLiteral("The file was moved to ") + moved);
        }
        // Pump: each file's deals are staged in the company's database, the
        // window thread's; between two files, the first one's rows
        // committed, the window shows the files.
        plat::pumpEventsHoldingInput();
    }
    return imported;
}

// Gives false both for an import that reports failure and for one that throws; only the exception
// leaves a text in xmlError_, which the caller adds to the log line.
bool DealImportDriver::ImportXmlFile(const QString& path) {
    xmlError_.clear();
    // Has to come before the importer reads the path. The result is not needed: a file without the
    // header is imported as it stands.
    FlattenHeaderFile(path);
    try {
        SetUpXmlImporter(path);
        const bool ok = xmlImporter_->Execute();
        clearLoggingDir_ = false;
        return ok;
    } catch (const std::exception& e) {
        xmlError_ = QString::fromUtf8(e.what());
        return false;
    }
}

// Run for each file, since path and clearing flag change between files while the importer object
// is kept.
void DealImportDriver::SetUpXmlImporter(const QString& path) {
    TXMLImport& importer = *xmlImporter_;
    importer.Table = stagingTable_.get();
    importer.ImportFileName = path;
    importer.ClearLoggingDir = clearLoggingDir_;
    importer.FieldsQuoted = true;
    const QString extension = Settings->ImportExtension().toUpper();
    // The extension is compared in upper case, so "adp" counts as "ADP". It sets Encrypted only
    // together with a mapping file, whereas "REY" sets it by itself.
    if (!Settings->ImportXMLFile().isEmpty() && extension == QLatin1String("ADP"))
        importer.Encrypted = true;
    else
        importer.Encrypted = extension == QLatin1String("REY");
}

// Returns the first setup problem found, or an empty text. Files without a converter are not
// reported here, because stageDealerFiles has its own message for them that gives their number.
QString DealImportDriver::FileImportSetupText(const QString& importDir, bool folderExists, const QString& extension,
                                              bool converterFound, int filesFound) {
    const QString where = QStringLiteral("Options, General page, Import/Export");
    if (!folderExists)
        return QStringLiteral("The folder of the deal files, \"%1\", does not exist. Set the folder the dealer "
                              "system writes its deal files to under %2 (File Import), then use Get Deals again.")
            .arg(importDir, where);
    if (!converterFound && filesFound == 0)
        return QStringLiteral("No import plug-in is installed for the deal file extension \"%1\". Choose the "
                              "extension of the dealer system's deal files, or set the XML mapping files, under "
                              "%2 (File Import), then use Get Deals again.")
            .arg(extension, where);
    return QString();
}

// Returns the new path, or an empty string if the folder could not be made or the file not
// renamed.
QString DealImportDriver::MoveNotImported(const QString& importDir, const QString& name) {
    const QString folder = importDir + QLatin1String(NotImportedFolder) + QLatin1Char('/');
    if (!QDir().mkpath(folder)) return QString();
    QString target = folder + name;
    const QFileInfo info(name);
    // Looks for a free name so that an earlier failed file is kept: with deal.dat and deal(1).dat
    // present, the new one becomes deal(2).dat.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = folder + info.completeBaseName() + QStringLiteral("(%1)").arg(n) +
                 (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    return QFile::rename(importDir + name, target) ? target : QString();
}

// Copies the deals in the order of the selection and leaves the unchosen ones staged. A chosen
// control that is no longer in the staging table is passed over.
int DealImportDriver::CopyChosen(db::Table& staged, const QStringList& chosen) {
    if (chosen.isEmpty()) return 0;
    db::Table regt(db::Database::CompanyAlias, QStringLiteral("Regt"));
    regt.open();
    const int total = int(chosen.size());
    if (CopyBegin) CopyBegin(total);
    // Calls CopyEnd on every way out, also when a copy throws, so that each CopyBegin is matched
    // by its end.
    struct End {
        const std::function<void()>& end;
        ~End() {
            if (end) end();
        }
    } end{CopyEnd};
    int added = 0;
    for (int i = 0; i < total; ++i) {
        const QString& control = chosen.at(i);
        // CopyStagedDeal deleted the previous deal's row, so the table is read anew before the
        // search.
        staged.refresh();
        if (!staged.locate(QStringLiteral("Control"), control)) continue;
        try {
            if (CopyStep) CopyStep(i + 1, total, control);
            // The deal type of the clerk's default for a row without one.
            if (staged[QStringLiteral("PlateTagCode")].isNull() ||
                staged[QStringLiteral("PlateTagCode")].asString().isEmpty()) {
                staged.edit();
                staged[QStringLiteral("PlateTagCode")].setAsString(Settings->DefaultImportTransType_New());
                staged.post();
            }
        } catch (const std::exception&) {
            // A default type that cannot be stored does not hold up the deal: the edit is dropped,
            // which brings the row back to browse state, and the copy goes ahead.
            if (staged.state() != db::DataSetState::Browse) staged.cancel();
        }
        if (CopyStagedDeal(staged, regt)) {
            importedControls_.append(control);
            ++added;
        }
    }
    return added;
}

// Works on the first row until the table is empty. That ends only because CopyStagedDeal removes
// the staged row whenever it returns, whether it copied the deal or not; a new return path that
// keeps the row would make this loop endless.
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
        // Direct import counts the deals added, the other modes the rows handled. With three rows
        // of which the second is refused, the steps show 1, 2, 2 in direct mode and 1, 2, 3
        // otherwise.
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

// Moves the current staged row into Regt and returns true if it was copied. Copying and deleting
// share one transaction, so a deal is not left in both tables. A row without a control number, or
// one the clerk declines to replace, is deleted and gives false.
bool DealImportDriver::CopyStagedDeal(db::Table& staged, db::Table& regt) {
    const QString control = staged[QStringLiteral("Control")].asString();
    db::Database& database = staged.database();
    // The row is usually still in edit state from the completion; those unposted edits are
    // cancelled before the row is deleted.
    auto deleteStaged = [&staged] {
        if (staged.state() != db::DataSetState::Browse)
            staged.cancel();
        staged.deleteRecord();
    };
    // Without a control number the row cannot be matched with a deal in Regt.
    if (control.isEmpty()) {
        deleteStaged();
        return false;
    }
    // The completion edits the staged row without posting it: the copy reads
    // its edited values. Nothing is written before the deal's transaction.
    staged.edit();
    // Rows from an earlier run are copied uncompleted when this run converted nothing, as with
    // files that have no converter.
    if (converted_ && completion_)
        completion_->CompleteImportedDeal(staged);

    // Read anew so that deals saved by other stations in the meantime are found.
    regt.refresh();
    const bool exists = regt.locate(QStringLiteral("Control"), control);
    // The question is asked before a transaction is opened, so none stays open while the clerk
    // decides. After a refusal the staged row goes, and the deal is not offered again from
    // staging.
    if (exists && !ConfirmReplace(regt)) {
        db::Transaction tx(database);
        deleteStaged();
        tx.commit();
        return false;
    }
    db::Transaction tx(database);
    // The locate above left regt on the deal to be overwritten, so it must not be moved before
    // this copy.
    if (exists) {
        TRecUtils::CopyRecord(staged, regt);
    } else {
        TRecUtils::InsertRecord(staged, regt);
    }
    // Called inside the transaction: an exception here leaves both the copy and the deletion
    // uncommitted.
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
    // Named as the question names it: the clerk knows which deal stayed.
    plat::ui().showMessage(QStringLiteral("(%1) ").arg(regt[QStringLiteral("Control")].asString().left(10)) +
                               libraryText(kReplaceRefusedId, "Registration exists and cannot be replaced"),
                           plat::MsgIcon::Information);
    return false;
}

// Adds the host's answers to a deal already in Regt. The deal is looked up twice: first for the
// VIN and body the inquiries need, then again for the writing.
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
    // A blank VIN is not decoded and leaves decoded at its defaults, but the body class is still
    // asked for.
    if (ctx.useEnhancedVehicleBodyClass) {
        if (!vin.trimmed().isEmpty()) {
            const ImportVinDecoder decoder = Decoder ? Decoder : ImportVinDecoder(ActiveVinDecoder);
            decoded = decoder(vin);
        }
        bodyClass = host.AskHostBodyClass(vin, body);
    }

    // The inquiries take time, and another station may have changed or deleted the deal meanwhile;
    // a deal that is gone is left alone.
    regt.refresh();
    if (!regt.locate(QStringLiteral("Control"), control))
        return;
    regt.edit();
    regt[QStringLiteral("SafetyInspDate")].setAsString(record.inspectionCode);
    bool ok = false;
    // "0012345" becomes 12345. A reading that is no number, or is zero, leaves the odometer that
    // came with the deal.
    const qint64 odometer = record.odometer.trimmed().toLongLong(&ok);
    // The reply's reading is zero-filled to seven places; the deal keeps the
    // number (cutting the text to the field would drop its last digit).
    if (ok && odometer > 0)
        regt[QStringLiteral("VehOdom")].setAsString(QString::number(odometer));
    if (ctx.useEnhancedVehicleBodyClass) {
        // With a wrong check digit the decoded values are not used, and the deal keeps its
        // imported model and body.
        if (!vin.trimmed().isEmpty() && decoded.checkDigitValid) {
            regt[QStringLiteral("VehModel")].setAsString(decoded.model);
            regt[QStringLiteral("VehBody")].setAsString(decoded.body);
        }
        // Type and colour are written together, and only if the host gave a class code. Slashes
        // are taken out of the colour: "RED/BLU" is stored as "REDBLU".
        if (!bodyClass.classCode.isEmpty()) {
            regt[QStringLiteral("VehType")].setAsString(bodyClass.classCode);
            regt[QStringLiteral("Lease2Character")].setAsString(QString(record.color).remove(QLatin1Char('/')));
        }
    }
    regt.post();
}

// Deletes all staged rows in one transaction, so they go together. The loop has no next(): it
// relies on deleteRecord leaving the cursor on the following row.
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

// Converts a file that begins with the seven characters "HEADER:" and returns true if that worked.
// A file that cannot be opened, has another beginning or fails to convert gives false, without an
// exception.
bool DealImportDriver::FlattenHeaderFile(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || !in.read(7).startsWith("HEADER:"))
        return false;
    // Closed first, because the conversion is given the same path and an open handle could get in
    // its way.
    in.close();
    try {
        KvdAdpPlugin::ConvertDealFile(path);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
