/*
 * Maps one printer slot to keys of its "PrinterSetting<n>" section. The object holds just the
 * path, slot and section name; each getter and setter goes through a temporary StationPrinterFile,
 * which picks the station's own or the shared section. GetPrinterSetting hands out a single object
 * that is re-aimed at the wanted slot, so read what you need before anyone asks for another slot.
 */
#include "printing/printers/TWOXPrinterSetting.h"

#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "platform/UiServices.h"
#include "printing/printers/PrinterCatalogue.h"
#include "printing/printers/StationPrinterFile.h"

namespace {
std::unique_ptr<TWOXPrinterSetting> shared;
const QString kNotDefined = QStringLiteral("Printer was not defined.  Selecting default pritner.");
} // namespace

QString DefaultPrinterName() { return printerCatalogue().defaultPrinter(); }

QString TWOXPrinterSetting::DefaultIniPath() {
    // Without AppPaths the path is empty. That is not final: StationPrinterFile calls this again
    // for an empty path at each access, so a setting built early finds the file later.
    if (!AppPaths)
        return QString();
    return AddBackslash(AppPaths->DataRoot) + AppPaths->ProgramPrefix() + QStringLiteral("Printer.INI");
}

TWOXPrinterSetting::TWOXPrinterSetting(int slot) : TWOXPrinterSetting(slot, DefaultIniPath()) {}

TWOXPrinterSetting::TWOXPrinterSetting(int slot, QString iniPath) : iniPath_(std::move(iniPath)) { SetSlot(slot); }

// Number and section name change together, since file access uses the section alone: slot 2 gives
// "PrinterSetting2".
void TWOXPrinterSetting::SetSlot(int slot) {
    slot_ = slot;
    section_ = QStringLiteral("PrinterSetting") + QString::number(slot);
}

int TWOXPrinterSetting::readInt(const QString& key) const {
    const std::optional<QString> text = StationPrinterFile(iniPath_).Value(section_, key);
    // A missing key and a text that is no number both read as 0.
    return text ? progfmt::StrToIntDef(*text, 0) : 0;
}

void TWOXPrinterSetting::writeString(const QString& key, const QString& value) {
    StationPrinterFile(iniPath_).SetValue(section_, key, value);
}

QString TWOXPrinterSetting::PrinterName() const {
    return StationPrinterFile(iniPath_).Value(section_, QStringLiteral("PrinterName")).value_or(DefaultPrinterName());
}

int TWOXPrinterSetting::PaperIndex() const { return readInt(QStringLiteral("PaperIndex")); }
int TWOXPrinterSetting::PaperLength() const { return readInt(QStringLiteral("PaperLength")); }
int TWOXPrinterSetting::TopMargin() const { return readInt(QStringLiteral("TopMargin")); }
int TWOXPrinterSetting::LeftMargin() const { return readInt(QStringLiteral("LeftMargin")); }

// The key is read directly and not through PrinterName(), whose empty result could be either a
// name stored empty or a missing key on a PC without a current printer.
int TWOXPrinterSetting::PrinterIndex() const {
    const std::optional<QString> named = StationPrinterFile(iniPath_).Value(section_, QStringLiteral("PrinterName"));
    const bool stored = named.has_value();
    const QString name = named.value_or(QString());
    if (!name.isEmpty())
        return printerCatalogue().indexOf(name);
    // Only a name stored empty is "not defined"; a missing key means the
    // current printer (also on a PC that has none, without a message).
    if (stored)
        plat::ui().showMessage(kNotDefined, plat::MsgIcon::Information);
    return printerCatalogue().indexOf(DefaultPrinterName());
}

void TWOXPrinterSetting::SetPrinterName(const QString& value) { writeString(QStringLiteral("PrinterName"), value); }
void TWOXPrinterSetting::SetPaperIndex(int value) { writeString(QStringLiteral("PaperIndex"), QString::number(value)); }
void TWOXPrinterSetting::SetPaperLength(int value) {
    writeString(QStringLiteral("PaperLength"), QString::number(value));
}
void TWOXPrinterSetting::SetTopMargin(int value) { writeString(QStringLiteral("TopMargin"), QString::number(value)); }
void TWOXPrinterSetting::SetLeftMargin(int value) {
    writeString(QStringLiteral("LeftMargin"), QString::number(value));
}

TWOXPrinterSetting* GetPrinterSetting(int slot) {
    if (!shared)
        shared = std::make_unique<TWOXPrinterSetting>(slot);
    else
        shared->SetSlot(slot);
    // The pointer stays owned here and dangles after FreePrinterSettings(). The object also keeps
    // the path it was created with, which is why a change of data root calls for freeing it first.
    return shared.get();
}

void FreePrinterSettings() { shared.reset(); }
