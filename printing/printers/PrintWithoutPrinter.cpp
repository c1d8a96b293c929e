/*
 * Finds the printer slots that have no printer to go to and keeps the station's choice for each.
 * OfStation() builds one choice per such slot from its setting, the printer catalogue and the
 * stored answer. The choices can then be changed in Slots and PdfFolder, and Take() stores them.
 * PrinterFromPreview() reads the stored answers directly, so a choice keeps working after the
 * object that made it is gone.
 */
#include "printing/printers/PrintWithoutPrinter.h"

#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/PrinterCatalogue.h"
#include "printing/printers/StationPrinterFile.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/printers/ReportError.h"

#include <QDir>
#include <QFileInfo>

namespace {

// StoredAnswer() compares the file's text with these values exactly, so a changed spelling would
// turn answers already kept into no answer.
const QString kSection = QStringLiteral("WithoutPrinter");
const QString kScreen = QStringLiteral("Screen");
const QString kPdfFile = QStringLiteral("PDF file");
// OfStation() asks about slots 1 to this number; a further slot needs a higher number here and its
// own case in StockOf().
constexpr int kSlots = 6;

QString keyOf(int slot) { return QStringLiteral("Slot%1").arg(slot); }

// The printer a slot names; the current printer when it names none.
QString namedPrinter(int slot) { return TWOXPrinterSetting(slot).PrinterName(); }

} // namespace

QString PrintWithoutPrinter::StockOf(int slot) {
    switch (slot) {
    case 1: return QStringLiteral("the reports");
    case 2: return QStringLiteral("the registration cards");
    case 3: return QStringLiteral("the title applications");
    case 4: return QStringLiteral("the laser registration certificates");
    case 5: return QStringLiteral("the temporary tags");
    case 6: return QStringLiteral("the salvage certificates");
    default: return QStringLiteral("this print-out");
    }
}

bool PrintWithoutPrinter::HasPrinter(int slot) {
    // A slot set to "PDF file" passes this test too, because printerCatalogue() lists that name
    // after the installed printers. Position 0 is a hit, hence >= 0.
    const QString name = namedPrinter(slot);
    if (!name.isEmpty() && printerCatalogue().indexOf(name) >= 0)
        return true;
    // A printer that is not installed leaves the station's current one.
    return !printerCatalogue().defaultPrinter().isEmpty();
}

bool PrintWithoutPrinter::WritesPdfFile(int slot) { return PdfFilePrinter::Is(namedPrinter(slot)); }

QString PrintWithoutPrinter::SlotText(const SlotChoice& choice) {
    QString stock = choice.stock;
    // Changing the first character needs one to be there, so an empty stock is left alone. "the
    // reports" with "no printer is set" gives "The reports: no printer is set".
    if (!stock.isEmpty())
        stock[0] = stock[0].toUpper();
    return stock + QStringLiteral(": ") + choice.reason;
}

QString PrintWithoutPrinter::PrinterFromPreview(int slot, QString& refusal) {
    // A slot number below 1 is not looked up and gets the general refusal below. An absent answer
    // compares unequal to PdfFile, so only a kept PDF answer passes the test.
    const std::optional<Output> answer = slot > 0 ? StoredAnswer(slot) : std::nullopt;
    if (answer == Output::PdfFile) {
        refusal.clear();
        return QString::fromLatin1(PdfFilePrinter::Name);
    }
    // An answer still present here can only be Screen, so the first text refers to that choice;
    // the second is for no answer at all.
    refusal = answer ? QStringLiteral("This station has no printer for %1: it shows them on the screen, as it was "
                                      "chosen here. To write them as PDF files, or to print them on a printer, change "
                                      "the choice in Tools > Printer Settings.")
                           .arg(StockOf(slot))
                     : QStringLiteral("No printer is installed on this station. Choose a printer, or \"PDF file\" "
                                      "to write the print-outs as PDF files, in Tools > Printer Settings.");
    return QString();
}

std::optional<PrintWithoutPrinter::Output> PrintWithoutPrinter::StoredAnswer(int slot, const QString& ini) {
    const QString stored = StationPrinterFile(ini).Value(kSection, keyOf(slot)).value_or(QString());
    if (stored == kPdfFile)
        return Output::PdfFile;
    if (stored == kScreen)
        return Output::Screen;
    // A missing key, the empty text StoreAnswer() writes for a forgotten answer and any unknown
    // text all count as no answer.
    return std::nullopt;
}

void PrintWithoutPrinter::StoreAnswer(int slot, std::optional<Output> answer, const QString& ini) {
    // An answer forgotten is kept empty: the shared file's older answer no
    // longer counts for this station.
    StationPrinterFile(ini).SetValue(kSection, keyOf(slot),
                                     !answer ? QString() : *answer == Output::PdfFile ? kPdfFile : kScreen);
}

PrintWithoutPrinter PrintWithoutPrinter::OfStation() {
    PrintWithoutPrinter question;
    for (int slot = 1; slot <= kSlots; ++slot) {
        if (HasPrinter(slot))
            continue;
        SlotChoice choice;
        choice.slot = slot;
        choice.stock = StockOf(slot);
        const QString name = namedPrinter(slot);
        choice.reason = name.isEmpty() ? QStringLiteral("no printer is set")
                                       : QStringLiteral("the printer \"%1\" is not installed").arg(name);
        // Without a kept answer the choice stays at its defaults, Screen and not answered, and the
        // latter is what NeedsQuestion() looks for.
        if (const std::optional<Output> answer = StoredAnswer(slot)) {
            choice.output = *answer;
            choice.answered = true;
        }
        question.Slots << choice;
    }
    question.PdfFolder = PdfFilePrinter::RememberedFolder();
    if (question.PdfFolder.isEmpty())
        question.PdfFolder = QDir::homePath();
    return question;
}

PrintWithoutPrinter::Output PrintWithoutPrinter::OutputOf(int slot) const {
    for (const SlotChoice& choice : Slots)
        if (choice.slot == slot)
            return choice.output;
    return Output::Screen;
}

bool PrintWithoutPrinter::NeedsQuestion() const {
    for (const SlotChoice& choice : Slots)
        if (!choice.answered)
            return true;
    return false;
}

bool PrintWithoutPrinter::WritesFiles() const {
    for (const SlotChoice& choice : Slots)
        if (choice.output == Output::PdfFile)
            return true;
    return false;
}

void PrintWithoutPrinter::Take() const {
    // When every choice is the screen, the folder is neither checked nor remembered, so an
    // unusable PdfFolder cannot stop the answers from being kept.
    if (!WritesFiles()) {
        for (const SlotChoice& choice : Slots)
            StoreAnswer(choice.slot, choice.output);
        return;
    }
    // The answers are kept only with a folder the files can go into: a
    // refused folder leaves the question to be asked again, never a kept
    // answer that writes nowhere.
    const QString folder = PdfFolder.trimmed();
    // A folder named without its whole path would lie wherever the program
    // was started.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        throw rpt::ReportError(QStringLiteral("The PDF folder \"%1\" is not a whole path (such as %2); the "
                                              "print-outs are shown on the screen instead.")
                                   .arg(folder, QDir::homePath() + QStringLiteral("/Print-outs")));
    // mkpath() makes missing parent folders as well. A folder made here stays even when the write
    // check below refuses it.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw rpt::ReportError(QStringLiteral("The folder %1 cannot be made; the print-outs are shown on the screen "
                                              "instead.")
                                   .arg(folder));
    if (!PdfFilePrinter::CanWriteInto(folder))
        throw rpt::ReportError(QStringLiteral("The folder %1 cannot be written to; the print-outs are shown on the "
                                              "screen instead. Choose a folder you may write to in Tools > Printer "
                                              "Settings.")
                                   .arg(QDir::toNativeSeparators(folder)));
    // Stored only after the folder checks have passed. Screen choices are stored along with the
    // PDF ones, so the next OfStation() finds these slots answered.
    for (const SlotChoice& choice : Slots)
        StoreAnswer(choice.slot, choice.output);
    PdfFilePrinter::UseFolderForRun(QDir(folder).absolutePath());
}
