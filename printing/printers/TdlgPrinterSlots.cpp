/*
 * Shows one slot at a time and collects the user's changes for all slots in edits_. Choosing a
 * slot sets slot_ and runs loadSlot(), which fills the controls from the pending values; the
 * controls' signals then write user input back under slot_. Filling must not count as editing, so
 * most boxes are connected to activated, which Qt emits for user choices alone, and the spin boxes
 * are guarded by loading_. OK checks the PDF folder first and commits the slots last.
 */
#include "printing/printers/TdlgPrinterSlots.h"

#include "platform/UiServices.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/TPaperBinCombo.h"
#include "printing/printers/TPrinterCombo.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/printers/ReportError.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TdlgPrinterSlots::TdlgPrinterSlots(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Printer Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    slots_ = new QComboBox(this);
    // The slot number travels as item data, so index 0 stands for slot 1. The list is filled
    // before its signal is connected, so nothing loads until the constructor's last line.
    for (int s = 1; s <= 6; ++s)
        slots_->addItem(SlotCaption(s), s);
    printer_ = new TPrinterCombo(this);
    bin_ = new TPaperBinCombo(this);
    printer_->SetPaperBinCombo(bin_);
    auto spin = [this] {
        auto* b = new QSpinBox(this);
        b->setRange(-9999, 9999);
        return b;
    };
    length_ = spin();
    top_ = spin();
    left_ = spin();
    form->addRow(tr("Printer for"), slots_);
    form->addRow(tr("Printer"), printer_);
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    note_->hide();
    form->addRow(QString(), note_);
    form->addRow(tr("Paper bin"), bin_);
    form->addRow(tr("Paper length adjustment"), length_);
    form->addRow(tr("Top margin adjustment"), top_);
    form->addRow(tr("Left margin adjustment"), left_);
    withoutPrinter_ = new QComboBox(this);
    withoutPrinter_->setObjectName(QStringLiteral("cbxWithoutPrinter"));
    withoutPrinter_->addItems({QString::fromLatin1(AskText), QString::fromLatin1(ScreenText),
                               QString::fromLatin1(PdfFileText)});
    form->addRow(tr("Without a printer"), withoutPrinter_);
    pdfFolder_ = new QLineEdit(PdfFilePrinter::RememberedFolder(), this);
    pdfFolder_->setObjectName(QStringLiteral("edtPdfFolder"));
    pdfFolder_->setMinimumWidth(320);
    // Kept for comparison in accept(), so that a folder the user left alone is neither checked nor
    // set again.
    folderShown_ = pdfFolder_->text();
    browse_ = new QPushButton(tr("&Browse..."), this);
    browse_->setObjectName(QStringLiteral("btnBrowsePdfFolder"));
    browse_->setAutoDefault(false);
    connect(browse_, &QPushButton::clicked, this, [this] {
        const QString chosen =
            plat::ui().chooseFolder(tr("Folder for the print-outs written as PDF files"), pdfFolder_->text());
        if (!chosen.trimmed().isEmpty())
            pdfFolder_->setText(chosen);
    });
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(pdfFolder_, 1);
    folderRow->addWidget(browse_);
    form->addRow(tr("PDF folder"), folderRow);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgPrinterSlots::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgPrinterSlots::reject);
    layout->addWidget(buttons);
    connect(slots_, &QComboBox::currentIndexChanged, this, [this](int index) {
        slot_ = slots_->itemData(index).toInt();
        loadSlot();
    });
    // Only what the user does is an edit; filling the controls is not.
    connect(printer_, &QComboBox::activated, this, [this](int) {
        edits_.setPrinter(slot_, printer_->PrinterName());
        // With no bin selected PaperBin() gives -1, which is stored as 0.
        edits_.setPaperBin(slot_, qMax(0, bin_->PaperBin()));
        note_->hide();
    });
    connect(bin_, &QComboBox::activated, this, [this](int) {
        if (bin_->PaperBin() >= 0)
            edits_.setPaperBin(slot_, bin_->PaperBin());
    });
    // valueChanged fires for setValue() as well as for typing, hence the loading_ test in
    // takeAdjustments().
    for (QSpinBox* b : {length_, top_, left_})
        connect(b, &QSpinBox::valueChanged, this, [this](int) { takeAdjustments(); });
    connect(withoutPrinter_, &QComboBox::activated, this,
            [this](int index) { edits_.setWithoutPrinter(slot_, index); });
    loadSlot();
}

QString TdlgPrinterSlots::SlotCaption(int slot) {
    switch (slot) {
    case 1: return tr("Reports");
    case 2: return tr("Registration card");
    case 3: return tr("Title application");
    case 4: return tr("Laser registration certificate");
    case 5: return tr("Temporary tag");
    case 6: return tr("Salvage certificate");
    default: return QString();
    }
}

bool TdlgPrinterSlots::HasAdjustments(int slot) { return PrinterSlotEdits::HasAdjustments(slot); }

void TdlgPrinterSlots::selectSlot(int slot) {
    const int index = slots_->findData(slot);
    // Moving the index triggers the connected handler, which sets slot_ and loads the slot. An
    // unknown number leaves the current slot in place.
    if (index >= 0)
        slots_->setCurrentIndex(index);
}

void TdlgPrinterSlots::loadSlot() {
    // Stays set until the controls are filled. Otherwise the first setValue() would record the new
    // length together with the margins still shown for the previous slot.
    loading_ = true;
    const PrinterSlotEdits::Values v = edits_.values(slot_);
    try {
        printer_->SetPrinterName(v.printer);
    } catch (const rpt::ReportError& e) {
        // Caught here so that the remaining controls are still filled for this slot and loading_
        // is cleared at the end.
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
    }
    // Has to follow the printer, whose bins replace the list. If the stored number is not among
    // them the first bin is shown, but the stored one stays, as this is not an edit.
    bin_->SetPaperBin(v.paperBin);
    const bool adjust = HasAdjustments(slot_);
    // Slots 1 and 4 have no adjustments, so they show 0 in disabled boxes.
    length_->setValue(adjust ? v.paperLength : 0);
    top_->setValue(adjust ? v.topMargin : 0);
    left_->setValue(adjust ? v.leftMargin : 0);
    for (QSpinBox* b : {length_, top_, left_})
        b->setEnabled(adjust);
    withoutPrinter_->setCurrentIndex(v.withoutPrinter);
    note_->setText(printerNote());
    note_->setVisible(!note_->text().isEmpty());
    loading_ = false;
}

QString TdlgPrinterSlots::printerNote() {
    const PrinterSlotEdits::Values& it = edits_.values(slot_);
    if (it.printerInstalled)
        return QString();
    return tr("The printer \"%1\" of this slot is not installed on this computer; the current printer prints "
              "until it is. The slot keeps its printer unless you choose another.")
        .arg(it.printer);
}

void TdlgPrinterSlots::takeAdjustments() {
    if (loading_)
        return;
    // All three values are passed whichever box changed, so the boxes must show this slot's values
    // before an edit is taken.
    edits_.setAdjustments(slot_, length_->value(), top_->value(), left_->value());
}

void TdlgPrinterSlots::accept() {
    const QString folder = pdfFolder_->text().trimmed();
    // A folder that is unchanged or emptied is skipped, and the one in use stays.
    if (folder != folderShown_.trimmed() && !folder.isEmpty()) {
        // A folder named without its whole path would lie wherever the
        // program was started.
        if (QDir::isRelativePath(folder) || (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))) {
            plat::ui().showMessage(tr("The PDF folder \"%1\" cannot be used: name a folder with its whole path (such "
                                      "as %2) that can be made.")
                                       .arg(folder, QDir::homePath() + QStringLiteral("/Print-outs")),
                                   plat::MsgIcon::Error);
            pdfFolder_->setFocus();
            return;
        }
        PdfFilePrinter::UseFolderForRun(QDir(folder).absolutePath());
    }
    edits_.commit();
    QDialog::accept();
}
