#pragma once

#include <QList>
#include <QString>

#include <optional>

// A station without a printer for some of its printer slots. A slot has no
// printer to go to when the printer it names is not installed (or it names
// none) and the station has no current printer either; a slot set to
// "PDF file" has one. The clerk answers once per station, for every slot
// without a printer, whether its print-outs are shown on the screen or
// written as PDF files into one folder: the question comes before the first
// print-out that meets a slot without an answer, and the answers are kept
// per station in the printer-slot file (section [WithoutPrinter], keys
// "Slot<n>", with the "PDF file" folder; each station's own,
// StationPrinterFile) until the clerk changes them in
// Printer Settings. The first proposal is the screen. Nothing is dropped:
// every answer keeps the print-out.
class PrintWithoutPrinter {
public:
    enum class Output { Screen, PdfFile };
    struct SlotChoice {
        int slot = 0;   // 1..6, as TWOXPrinterSetting numbers them
        QString stock;  // "the reports", "the temporary tags", ...
        QString reason; // "no printer is set", "the printer "X" is not installed"
        Output output = Output::Screen;
        bool answered = false; // the station's answer is kept
    };

    // The slots of this station without a printer to go to, with the
    // station's last choices, and the remembered "PDF file" folder (the
    // home folder when none is remembered).
    static PrintWithoutPrinter OfStation();
    // The station's kept answer for `slot`; nothing when it has none. `ini`
    // empty: the program's printer-slot file.
    static std::optional<Output> StoredAnswer(int slot, const QString& ini = QString());
    // Keeps (or, with nothing, forgets) the station's answer for `slot`.
    static void StoreAnswer(int slot, std::optional<Output> answer, const QString& ini = QString());
    // True when `slot` has a printer to go to (read without a message).
    static bool HasPrinter(int slot);
    // True when `slot` names the "PDF file" printer.
    static bool WritesPdfFile(int slot);
    // What the slot's printer holds ("the reports", ...).
    static QString StockOf(int slot);
    // The question's text for one slot: its stock and why it has no printer.
    static QString SlotText(const SlotChoice& choice);
    // Where a print-out of `slot` goes when the clerk prints it from its
    // preview and the station has no printer for it: the "PDF file" printer
    // when the station's kept answer for the slot says so (read at each
    // print); otherwise no printer, and `refusal` tells the clerk why and to
    // change it where the question says (Tools > Printer Settings).
    static QString PrinterFromPreview(int slot, QString& refusal);

    // The output chosen for `slot`; the screen for a slot not asked about.
    Output OutputOf(int slot) const;
    // True when any slot writes PDF files.
    bool WritesFiles() const;
    // True when a slot without a printer has no kept answer: the clerk is
    // asked.
    bool NeedsQuestion() const;
    // Takes the answer: the choices become this station's answers, and,
    // when a slot writes PDF files, the folder (made when missing) becomes
    // the run's and the remembered "PDF file" folder. Raises rpt::ReportError
    // naming a folder that is not a whole path, cannot be made or cannot be
    // written to; then no answer is kept, and the clerk is asked again.
    void Take() const;

    QList<SlotChoice> Slots;
    QString PdfFolder;
};
