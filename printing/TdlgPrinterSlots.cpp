#include "printing/TdlgPrinterSlots.h"

#include "platform/UiServices.h"
#include "printing/TPaperBinCombo.h"
#include "printing/TPrinterCombo.h"
#include "printing/TWOXPrinterSetting.h"
#include "printing/engine/ReportError.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

TdlgPrinterSlots::TdlgPrinterSlots(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Printer Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    slots_ = new QComboBox(this);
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
    form->addRow(tr("Paper bin"), bin_);
    form->addRow(tr("Paper length adjustment"), length_);
    form->addRow(tr("Top margin adjustment"), top_);
    form->addRow(tr("Left margin adjustment"), left_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgPrinterSlots::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgPrinterSlots::reject);
    layout->addWidget(buttons);
    connect(slots_, &QComboBox::currentIndexChanged, this, [this](int index) {
        saveSlot();
        slot_ = slots_->itemData(index).toInt();
        loadSlot();
    });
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

bool TdlgPrinterSlots::HasAdjustments(int slot) { return slot == 2 || slot == 3 || slot == 5 || slot == 6; }

void TdlgPrinterSlots::selectSlot(int slot) {
    const int index = slots_->findData(slot);
    if (index >= 0)
        slots_->setCurrentIndex(index);
}

void TdlgPrinterSlots::loadSlot() {
    TWOXPrinterSetting* s = GetPrinterSetting(slot_);
    try {
        printer_->SetPrinterName(s->PrinterName());
    } catch (const rpt::ReportError& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
    }
    bin_->SetPaperBin(s->PaperIndex());
    const bool adjust = HasAdjustments(slot_);
    length_->setValue(adjust ? s->PaperLength() : 0);
    top_->setValue(adjust ? s->TopMargin() : 0);
    left_->setValue(adjust ? s->LeftMargin() : 0);
    for (QSpinBox* b : {length_, top_, left_})
        b->setEnabled(adjust);
}

void TdlgPrinterSlots::saveSlot() {
    TWOXPrinterSetting* s = GetPrinterSetting(slot_);
    s->SetPrinterName(printer_->PrinterName());
    if (bin_->PaperBin() >= 0)
        s->SetPaperIndex(bin_->PaperBin());
    if (HasAdjustments(slot_)) {
        s->SetPaperLength(length_->value());
        s->SetTopMargin(top_->value());
        s->SetLeftMargin(left_->value());
    }
}

void TdlgPrinterSlots::accept() {
    saveSlot();
    QDialog::accept();
}
