#pragma once

#include "printing/dmv/TConfigSet.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QSpinBox;

// One row of the state-form choice list: whether the form prints, printer,
// paper bin, copies and whether it goes straight to the printer. The row
// keeps its own copy of the choice; every change by the user updates the copy
// and reports it through the change handler with its kind.
class TfraPrinter : public QWidget {
public:
    enum ChangeKind { ckPrint = 0, ckPrinter = 1, ckPaper = 2, ckCopies = 3, ckDirect = 4 };
    using BinLoader = std::function<void(const TPrinterDef& printer, QComboBox* paper)>;
    using ChangeHandler = std::function<void(int kind, const TChoiceItem& choice)>;

    static constexpr int RowHeight = 24;
    // Left edges of the columns (the headings line up with them).
    static constexpr int PrinterLeft = 270;
    static constexpr int PaperLeft = 475;
    static constexpr int CopiesLeft = 630;
    static constexpr int DirectLeft = 700;
    static constexpr int RowWidth = 730;

    explicit TfraPrinter(QWidget* parent = nullptr);

    // Keeps the set (not owned), lists its printers and selects the first.
    void SetPrinters(const TPrinterSet* printers);
    // Shows the choice; a named printer that is not installed is reported
    // ("Invalid printer selection:") and leaves paper, copies and direct as
    // they were. A choice without a printer selects none, without a message.
    void ShowChoice(const TChoiceItem& choice);

    BinLoader OnLoadBins;
    ChangeHandler OnChange;

    const TChoiceItem& Choice() const { return choice_; }
    QCheckBox* chkReport;
    QComboBox* cbxPrinter;
    QComboBox* cbxPaper;
    QSpinBox* seCopies;
    QCheckBox* chkDirect;

private:
    void changed(int kind);
    void fillBins(int printerIndex);

    const TPrinterSet* printers_ = nullptr;
    TChoiceItem choice_;
    bool showing_ = false;
};
