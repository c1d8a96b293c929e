#include "printing/dmv/TCfgSetup.h"

#include "core/config/TLogFile.h"
#include "core/config/TQELIniFile.h"
#include "platform/CiPath.h"
#include "platform/IoError.h"
#include "platform/UiServices.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/dmv/CfgPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TCfgSetup* CfgSetup = nullptr;

namespace {

QString withSlash(const QString& path) { return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'); }

const QString kConfiguration = QStringLiteral("Configuration");
const QString kOptions = QStringLiteral("Options");

} // namespace

TCfgSetup::TCfgSetup(const QString& /*appId*/, const QString& dataRoot, const QString& programDir) {
    const QString root = withSlash(dataRoot);
    const QString program =
        withSlash(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir);
    LogDir = plat::ciPath(root + QStringLiteral("LOGS/"));
    FormsDataDir = plat::ciPath(root + QStringLiteral("Data/"));
    ReportsDir = plat::ciPath(root + QStringLiteral("DMV/Reports/"));
    ConfigsDir = plat::ciPath(program + QStringLiteral("DMVForms/Configs/"));
    SourcesDir = plat::ciPath(program + QStringLiteral("DMVForms/Sources/"));

    const QString dmvIniPath = plat::ciPath(program + QStringLiteral("DMVForms.ini"));
    if (!QFileInfo(dmvIniPath).isFile())
        throw TCfgSetupFatal(QStringLiteral("Missing file: ") + QDir::toNativeSeparators(dmvIniPath), 1);
    DmvIni = std::make_unique<TQELIniFile>(0, QString(), dmvIniPath);
    CfgIni = std::make_unique<TQELIniFile>(0, QString(), dataRoot + QStringLiteral("DMVFormsCfg.Ini"));

    if (!QDir().mkpath(ConfigsDir) || !QFileInfo(ConfigsDir).isDir())
        throw TCfgSetupFatal(QStringLiteral("Unable to create report config directory"), 3);

    ClearReportPdfs();
    DealTypesPath = ConfigsDir + QStringLiteral("DealTypes.csv");
    FormsPath = ConfigsDir + QStringLiteral("Forms.csv");
    ConfigsPath = ConfigsDir + QStringLiteral("Configs.csv");
    BinList = std::make_unique<TBinList>();
}

TCfgSetup::~TCfgSetup() {
    ConfigSet.reset();
    Reports.reset();
    DealTypes.reset();
    BinList.reset();
    PrinterSet.reset();
    DmvIni.reset();
    CfgIni.reset();
}

bool TCfgSetup::DMVDebug() { return DmvIni->ReadBool(kConfiguration, QStringLiteral("DMVDebug"), false); }
QString TCfgSetup::DealKey() {
    return DmvIni->ReadString(kConfiguration, QStringLiteral("DealKey"), QStringLiteral("PlateTagCode"));
}
bool TCfgSetup::PrintOnCompletion() { return CfgIni->ReadBool(kOptions, QStringLiteral("PrintOnCompletion"), false); }
void TCfgSetup::SetPrintOnCompletion(bool value) {
    CfgIni->WriteBool(kOptions, QStringLiteral("PrintOnCompletion"), value);
}
bool TCfgSetup::ShowConfigOnPrint() { return CfgIni->ReadBool(kOptions, QStringLiteral("ShowConfigOnPrint"), false); }
void TCfgSetup::SetShowConfigOnPrint(bool value) {
    CfgIni->WriteBool(kOptions, QStringLiteral("ShowConfigOnPrint"), value);
}
bool TCfgSetup::AutoSizeFonts() { return CfgIni->ReadBool(kOptions, QStringLiteral("AutoSizeFonts"), false); }

void TCfgSetup::Load() {
    if (PrintersLoaded && ConfigSet)
        return;
    LoadPrinters();
    LoadConfigs();
}

void TCfgSetup::LoadPrinters() {
    PrinterSet = EnumeratePrinters();
    const auto defaultDef = DefaultPrinterDef();
    DefaultPrinter.clear();
    DefaultBin.clear();
    BinList->Clear();
    // "PDF file" (listed after the system's printers) is chosen by the clerk,
    // never taken as the default: a station without a printer has none.
    if (PrinterSet->Count() > 0 && !PdfFilePrinter::Is(PrinterSet->Items(0).PrinterName)) {
        int chosen = 0;
        for (int i = 0; i < PrinterSet->Count(); ++i)
            if (PrinterSet->Items(i).PrinterName.compare(defaultDef->PrinterName, Qt::CaseInsensitive) == 0) {
                chosen = i;
                break;
            }
        const TPrinterDef& printer = PrinterSet->Items(chosen);
        DefaultPrinter = printer.PrinterName;
        try {
            LoadBins(printer, *BinList);
        } catch (const std::exception& e) {
            // A printer whose driver cannot be asked leaves the default bin
            // empty; start-up goes on.
            Log(QString::fromUtf8(e.what()));
        }
        DefaultBin = BinList->FirstName();
    }
    PrintersLoaded = true;
}

void TCfgSetup::LoadConfigs() {
    DealTypes = std::make_unique<TDealTypeList>();
    Reports = std::make_unique<TReportList>();
    if (!DealTypes->LoadFromFile(DealTypesPath))
        plat::ui().showMessage(QStringLiteral("No such file: ") + QDir::toNativeSeparators(DealTypesPath));
    if (!Reports->LoadFromFile(FormsPath))
        plat::ui().showMessage(QStringLiteral("No such file: ") + QDir::toNativeSeparators(FormsPath));

    ConfigSet = std::make_unique<TConfigSet>();
    const bool exists = QFileInfo(ConfigsPath).isFile();
    if (exists) {
        try {
            ConfigSet->LoadFromFile(ConfigsPath, DefaultPrinter, DefaultBin, [this](const QString& note) { Log(note); });
        } catch (const plat::IoError& e) {
            Log(e.message());
            plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
        }
    }
    if (!Upgrade() && exists)
        return;
    try {
        SaveConfigs();
        ConfigSet->LoadFromFile(ConfigsPath, DefaultPrinter, DefaultBin, [this](const QString& note) { Log(note); });
    } catch (const plat::IoError& e) {
        // The upgraded set stays in memory for this run.
        Log(e.message());
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
        for (int c = 0; c < ConfigSet->Count(); ++c)
            for (int k = 0; k < ConfigSet->Items(c).Choices.Count(); ++k) {
                TChoiceItem& choice = ConfigSet->Items(c).Choices.Items(k);
                if (choice.PrinterName.trimmed().isEmpty())
                    choice.PrinterName = DefaultPrinter;
                if (choice.PaperBin.trimmed().isEmpty())
                    choice.PaperBin = DefaultBin;
            }
    }
}

bool TCfgSetup::Upgrade() {
    bool changed = false;
    const int forms = Reports->Count();
    for (int c = 0; c < ConfigSet->Count(); ++c) {
        TChoiceList& choices = ConfigSet->Items(c).Choices;
        for (int k = choices.Count(); k < forms; ++k) {
            choices.Add(TChoiceItem::ForForm(k, Reports->Items(k)));
            changed = true;
        }
    }
    for (int d = ConfigSet->Count(); d < DealTypes->Count(); ++d) {
        TConfig& config = ConfigSet->Add();
        config.DealType = DealTypes->Items(d);
        for (int k = 0; k < forms; ++k)
            config.Choices.Add(TChoiceItem::ForForm(k, Reports->Items(k)));
        changed = true;
    }
    return changed;
}

void TCfgSetup::ReloadConfigs() {
    ConfigSet.reset();
    Reports.reset();
    DealTypes.reset();
    LoadConfigs();
}

void TCfgSetup::SaveConfigs() { ConfigSet->SaveToFile(ConfigsPath); }

void TCfgSetup::ClearReportPdfs() {
    const QDir dir(ReportsDir);
    if (!dir.exists())
        return;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& info : entries) {
        if (info.isSymLink() || !info.isFile())
            continue;
        if (info.fileName().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            QFile::remove(info.absoluteFilePath());
    }
}

void TCfgSetup::Log(const QString& text) {
    try {
        QDir().mkpath(LogDir);
        TLogFile log(LogDir, QStringLiteral("DMVForms.log"));
        log.WriteEntry(text, TLogLevel::Error);
    } catch (const std::exception&) {
        // A log that cannot be written must not stop the configuration.
    }
}
