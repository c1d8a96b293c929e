#pragma once

#include "dealer/import/TImportCompletion.h"
#include "dealer/import/TXMLImport.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {
class DataSet;
class Table;
}
namespace plat {
class ImportPluginLoader;
}
struct TDealImportParams;

// The deal import run: stages the dealer system's deals in the company's
// RegtImport table (through the plug-in of the import extension, through the
// XML importer when the mapping file and style sheet are set, or through the
// direct request to the deal-import service), then copies each staged
// deal into Regt, completes it, asks the host about it, and lists its Control
// in ImportedControls.
//
// Two stations share the company's tables: one run per company at a time
// (the station lock DEALIMPORT.LCK in the company folder; a second station is
// told which station holds it), and per
// deal the copy into Regt and the delete of the staged row are one
// transaction, so a deal is never in both tables or in neither. No write
// transaction spans a question, a host exchange or a plug-in call.
//
// In XML mode a file that fails is moved to ImportDir/NotImported and the run
// goes on; with "Show Import Registration List" on, only the deals the clerk
// chose in the imported-deals dialog are copied, and the staging table is
// emptied (ImportFlushAfter) only when the clerk had that choice.
//
// The window side (the progress window, the direct-import dialog) is reached
// through the hooks below; without them the run is silent.
class DealImportDriver {
public:
    static constexpr const char* LockFileName = "DEALIMPORT.LCK";
    static constexpr const char* BusyText = "Deals are being imported at another station.";
    static constexpr const char* NoConverterText = "No import converter for extension %1; %2 file(s) kept.";
    static constexpr const char* ConvertErrorText = "Import File Convert Error: ";
    static constexpr const char* NoNewFileText =
        "No additional file was imported.\nRetrieving records previously imported.";
    static constexpr const char* NotImportedFolder = "NotImported";
    // A file import that found no deal file and no deal staged by an earlier
    // run: %1 the folder, %2 the extension.
    static constexpr const char* NoDealsWaitingText =
        "No deals are waiting: the folder \"%1\" holds no deal file (*.%2), and no deal is left from an "
        "earlier import. Let the dealer system write its deal files there, then use Get Deals again.";
    // What a file import that cannot find its deals tells the clerk: the
    // folder is missing, or nothing converts the extension's files (empty:
    // set up).
    static QString FileImportSetupText(const QString& importDir, bool folderExists, const QString& extension,
                                       bool converterFound, int filesFound);

    explicit DealImportDriver(QStringList& importedControls);
    ~DealImportDriver();
    DealImportDriver(const DealImportDriver&) = delete;
    DealImportDriver& operator=(const DealImportDriver&) = delete;

    // ---- hooks -----------------------------------------------------------------
    // The decoder (ActiveVinDecoder unless set).
    ImportVinDecoder Decoder;
    // Shows the direct-import dialog modally with the parameters; the dialog
    // stages the returned deals.
    std::function<void(TDealImportParams&)> RunDirectImport;
    // Each import file found, in the order found.
    std::function<void(const QString& fileName)> FileListed;
    // The copy's progress window: begin (total), step (running number, total,
    // Control), end.
    std::function<void(int total)> CopyBegin;
    std::function<void(int number, int total, const QString& control)> CopyStep;
    std::function<void()> CopyEnd;
    // The imported-deals dialog of the XML mode (see TXMLImport::DialogRunner);
    // without it nothing is chosen.
    TXMLImport::DialogRunner RunImportDialog;
    // Called between the copy into Regt and the delete of the staged row
    // (tests inject failures here).
    std::function<void(const QString& control)> BetweenCopyAndDelete;

    // Runs the import. Returns the number of deals added. Raises
    // plat::EDllLoadError (plug-in not loadable, file not converted),
    // plat::EOSError (plug-in without its export) and std::runtime_error
    // (a refused setting, a database error); then nothing was copied.
    int ImportDeals();

    // True when the plug-in mode or direct mode converted the staged rows.
    bool Converted() const { return converted_; }
    bool PluginMode() const { return pluginMode_; }
    bool DirectMode() const { return directMode_; }
    bool XmlMode() const { return xmlMode_; }

    // The XML mode: file import ("F") with the mapping and style sheet
    // settings filled and both files present.
    static bool UseXmlImport();
    // One deal file through the XML importer; False when it failed (the
    // reason is in ImpError.log).
    bool ImportXmlFile(const QString& path);
    void SetUpXmlImporter(const QString& path);
    TXMLImport* XmlImporter() { return xmlImporter_.get(); }
    // Moves a deal file whose conversion failed into ImportDir/NotImported
    // (a clash gets a number); the new path, or empty when it stayed.
    static QString MoveNotImported(const QString& importDir, const QString& name);
    QString StagingPath() const;

    // Copies the current staged row into Regt (completed first when the run
    // converted it) and deletes it from the staging table in one transaction;
    // a row without Control, or one the replace rule refuses, is only deleted.
    bool CopyStagedDeal(db::Table& staged, db::Table& regt);
    // The existing deal (current row of `regt`) may be replaced: asks for a
    // deal of status I or J, refuses every other.
    static bool ConfirmReplace(db::DataSet& regt);
    // The post-copy inquiries of one added deal.
    void CompleteFromHost(const QString& control);

    // Loads the plug-in at `path` (see plat::ImportPluginLoader::load).
    void LoadConverter(const QString& path);

    // A file whose first line starts with "HEADER:" is rewritten as plain
    // comma lines (through a temporary file and a rename); False when the file
    // is not such a file or cannot be read or rewritten.
    static bool FlattenHeaderFile(const QString& path);

    // "ImportExtension" may be 1 to 8 letters or digits.
    static bool ValidExtension(const QString& extension);

private:
    // The dealer's files a file import run found in its folder.
    struct FileRun {
        QString importDir;
        QStringList files;
        bool setupTold = false; // the clerk was told what the set-up lacks
    };
    // Stages the deals of the direct request to the deal-import service.
    void stageDirect(const ImportCompletionContext& context);
    // Stages the dealer's files of the import folder: through the XML
    // importer, the extension's converter plug-in, or none (the clerk is told).
    FileRun stageDealerFiles(const QString& extension);
    QStringList ListImportFiles(const QString& importDir, const QString& extension) const;
    int CopyAll(db::Table& staged);
    int CopyChosen(db::Table& staged, const QStringList& chosen);
    QStringList ImportXmlFiles(const QString& importDir, const QStringList& files);
    void EmptyStaging();

    QStringList& importedControls_;
    std::unique_ptr<plat::ImportPluginLoader> converter_;
    std::unique_ptr<TImportCompletion> completion_;
    bool converted_ = false;
    bool pluginMode_ = false;
    bool directMode_ = false;
    bool xmlMode_ = false;
    bool clearLoggingDir_ = false;
    std::unique_ptr<TXMLImport> xmlImporter_;
    std::unique_ptr<db::Table> stagingTable_;
    QString xmlError_;
};
