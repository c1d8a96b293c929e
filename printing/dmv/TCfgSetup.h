#pragma once

#include "printing/dmv/TConfigSet.h"

#include <QString>
#include <memory>
#include <stdexcept>

class TQELIniFile;

// A fault that ends start-up: the text to show in an error box and the
// program's exit code.
class TCfgSetupFatal : public std::runtime_error {
public:
    TCfgSetupFatal(const QString& text, int exitCode)
        : std::runtime_error(text.toStdString()), text_(text), exitCode_(exitCode) {}
    const QString& text() const { return text_; }
    int exitCode() const { return exitCode_; }

private:
    QString text_;
    int exitCode_;
};

// The state-form print configuration: the options of "DMVForms.ini" (program
// folder) and "DMVFormsCfg.Ini" (data root), the folders of the state-form
// printing, the deal types, the forms and the per-deal-type choices, and the
// installed printers with the default printer's bins. The one instance
// CfgSetup is made at start-up after the settings and lives until the main
// window goes; the printers and the lists are read at their first use
// (Load); the configuration dialog edits ConfigSet in place. GUI thread
// only.
class TCfgSetup {
public:
    // Sets up the folders and options for the data root; `programDir` is the
    // folder holding "DMVForms.ini" and "DMVForms/" (empty: the running
    // program's folder). Raises TCfgSetupFatal "Missing file: <path>" (exit
    // code 1) without "DMVForms.ini" and "Unable to create report config
    // directory" (exit code 3) when the configuration folder cannot be made.
    TCfgSetup(const QString& appId, const QString& dataRoot, const QString& programDir = QString());
    ~TCfgSetup();
    TCfgSetup(const TCfgSetup&) = delete;
    TCfgSetup& operator=(const TCfgSetup&) = delete;

    // Options.
    bool DMVDebug();
    QString DealKey();
    bool PrintOnCompletion();
    void SetPrintOnCompletion(bool value);
    bool ShowConfigOnPrint();
    void SetShowConfigOnPrint(bool value);
    bool AutoSizeFonts();

    // Reads the printers and then the lists (LoadPrinters, LoadConfigs) the
    // first time it is called: by the state-form print and the configuration
    // dialog, the first users of PrinterSet, BinList, the defaults and the
    // lists. Listing the printers loads the printing system's library, which
    // a start that prints no state form never needs.
    void Load();
    // Reads the printers, the default printer and its bins.
    void LoadPrinters();
    // Reads the three lists and brings "Configs.csv" up to the lists: every
    // configuration gets a choice for every form, every deal type a
    // configuration; a changed set is saved. Reported problems go to the
    // state-form log and the screen; start-up goes on.
    void LoadConfigs();
    // Drops every unsaved change: reads the three lists again.
    void ReloadConfigs();
    // Saves ConfigSet to ConfigsPath; raises plat::IoError.
    void SaveConfigs();
    // Deletes the regular "*.pdf" files (any case) directly in ReportsDir;
    // subfolders and links stay.
    void ClearReportPdfs();
    // Writes a line to the state-form log ("DMVForms.log" in LogDir).
    void Log(const QString& text);

    std::unique_ptr<TQELIniFile> DmvIni;
    std::unique_ptr<TQELIniFile> CfgIni;
    QString DealTypesPath;
    QString FormsPath;
    QString ConfigsPath;
    QString LogDir;
    QString FormsDataDir;
    QString SourcesDir;
    QString ConfigsDir;
    QString ReportsDir;
    std::unique_ptr<TPrinterSet> PrinterSet;
    std::unique_ptr<TBinList> BinList;
    QString DefaultPrinter;
    QString DefaultBin;
    bool PrintersLoaded = false;
    std::unique_ptr<TDealTypeList> DealTypes;
    std::unique_ptr<TReportList> Reports;
    std::unique_ptr<TConfigSet> ConfigSet;

private:
    // Adds the missing choices and configurations; true when any was added.
    bool Upgrade();
};

// The one configuration object (null until start-up made it).
extern TCfgSetup* CfgSetup;
