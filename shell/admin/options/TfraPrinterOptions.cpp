/*
 * Builds the printer page and moves values between its boxes and two separate stores. The six
 * printer slots are read and written through PrinterSlotOptions, while the prompts and telephone
 * numbers go through the options model under each box's object name. The constructor lays out the
 * slots before the telephone group, which joins the same grid. Load fills everything; Collect
 * writes only the model and StoreSlots only the slots, so saving the whole page takes both calls.
 */
#include "shell/admin/options/TfraPrinterOptions.h"

#include "printing/printers/TPaperBinCombo.h"
#include "printing/printers/TPrinterCombo.h"
#include "shell/admin/options/OptionsModel.h"
#include "shell/admin/options/OptionsPageParts.h"
#include "shell/admin/options/PrinterSlotOptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

using options_page::check;
using options_page::spin;

namespace {

// Captions and object names of one slot's boxes. The adjustment members stay null for a slot
// without adjustments, so they may be read only after PrinterSlotOptions::HasAdjustments has said
// yes for that slot.
struct SlotUi {
    const char *group, *adjGroup, *printer, *paper, *top, *left, *height;
};
// Indexed by slot number, which runs from 1 to 6; entry 0 is an empty filler, as in the
// seven-element box arrays of the class.
const SlotUi kSlots[7] = {
    {},
    {" Reports Printer ", nullptr, "cbReportsPrinter", "cbReportsPaper", nullptr, nullptr, nullptr},
    {" Old Registration Certificate ", " Certificate Adjustments ", "cbRegCardPrinter", "cbRegCardPaper",
     "spinRegCertTop", "spinRegCertLeft", "spinRegCertHeight"},
    {" Graphics Printer ", " VR5 Application Adjustments ", "cbVR5Printer", "cbVR5Paper", "spinVR5AppTop",
     "spinVR5AppLeft", "spinVR5AppHeight"},
    {" Laser Registration Certificate ", nullptr, "cbLaserRegCardPrinter", "cbLaserRegCardPaper", nullptr, nullptr,
     nullptr},
    {" Temp Tag Printer ", "Temp Tag Adjustments ", "cbTempTagPrinter", "cbTempTagPaper", "SpinTempTagTop",
     "SpinTempTagLeft", "SpinTempTagHeight"},
    {"Parts Only Salvage Certificate Printer", "Salvage Certificate Adjustments ", "cbSalvPrinter",
     "cbSalvCertPaper", "SpinSalvCertTop", "SpinSalvCertLeft", "SpinSalvCertHeight"},
};

} // namespace

// The order matters: buildSlots installs the grid layout that buildPhones fetches back through
// layout().
TfraPrinterOptions::TfraPrinterOptions(OptionsModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    buildSlots();
    buildPhones();
}

void TfraPrinterOptions::buildSlots() {
    auto* grid = new QGridLayout(this);
    for (int slot = 1; slot <= 6; ++slot) {
        const SlotUi& ui = kSlots[slot];
        auto* group = new QGroupBox(QLatin1String(ui.group), this);
        auto* l = new QGridLayout(group);
        printers[slot] = new TPrinterCombo(group);
        printers[slot]->setObjectName(QLatin1String(ui.printer));
        bins[slot] = new TPaperBinCombo(group);
        bins[slot]->setObjectName(QLatin1String(ui.paper));
        printers[slot]->SetPaperBinCombo(bins[slot]);
        l->addWidget(new QLabel(QStringLiteral("Printer:")), 0, 0);
        l->addWidget(printers[slot], 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Paper:")), 1, 0);
        l->addWidget(bins[slot], 1, 1);
        // The three spin boxes exist only for slots that pass this test and stay null for the
        // others, so Load and StoreSlots repeat it before they touch them. A slot that starts to
        // pass it also needs its adjustment caption and three box names in kSlots.
        if (PrinterSlotOptions::HasAdjustments(slot)) {
            auto* adj = new QGroupBox(QLatin1String(ui.adjGroup), group);
            auto* al = new QHBoxLayout(adj);
            tops[slot] = spin(ui.top, -999, 999, adj);
            lefts[slot] = spin(ui.left, -999, 999, adj);
            heights[slot] = spin(ui.height, 0, 999, adj);
            al->addWidget(new QLabel(QStringLiteral("Top")));
            al->addWidget(tops[slot]);
            al->addWidget(new QLabel(QStringLiteral("Left")));
            al->addWidget(lefts[slot]);
            al->addWidget(new QLabel(QStringLiteral("Height")));
            al->addWidget(heights[slot]);
            l->addWidget(adj, 2, 0, 1, 2);
        }
        // Two groups to a row: slot 1 lands at row 0, column 0, slot 2 at row 0, column 1, and
        // slot 6 at row 2, column 1. The prompts therefore start at row 3.
        grid->addWidget(group, (slot - 1) / 2, (slot - 1) % 2);
    }
    cbxPromptTempTagPrint = check("cbxPromptTempTagPrint", QStringLiteral("Prompt when printing a Temp Tag"), this);
    chkPromptSalvCertPrint = check("chkPromptSalvCertPrint",
                                   QStringLiteral("Prompt when printing a Parts Only Salvage Certificate"), this);
    grid->addWidget(cbxPromptTempTagPrint, 3, 0);
    grid->addWidget(chkPromptSalvCertPrint, 3, 1);
}

void TfraPrinterOptions::buildPhones() {
    auto* phones = new QGroupBox(QStringLiteral(" MVA Telephone Numbers Printed on the Forms "), this);
    auto* pl = new QHBoxLayout(phones);
    // Takes the member pointer by reference, so the new box ends up in the class's own field. The
    // object name doubles as the key in the model, so renaming a box changes which value it shows
    // and stores.
    const auto phone = [&](QLineEdit*& edit, const char* name, const QString& caption) {
        edit = new QLineEdit(phones);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(20);
        auto* label = new QLabel(caption, phones);
        label->setBuddy(edit);
        pl->addWidget(label);
        pl->addWidget(edit);
    };
    phone(edMVAFraudHotline, "edMVAFraudHotline", QStringLiteral("Receipt's fraud &hotline:"));
    phone(edMVACustomerAgentPhone, "edMVACustomerAgentPhone", QStringLiteral("Customer a&gent:"));
    phone(edMVATtyPhone, "edMVATtyPhone", QStringLiteral("TT&Y:"));
    // The cast holds because buildSlots has already made this page's layout a QGridLayout. Row 4
    // is the first one free below the prompts, and the group spans both columns.
    static_cast<QGridLayout*>(layout())->addWidget(phones, 4, 0, 1, 2);
}

void TfraPrinterOptions::Load() {
    for (int slot = 1; slot <= 6; ++slot) {
        // Each slot has its own try, so one that fails is logged and the loop goes on with the
        // next. The values are fetched in full before the first box is set, which is why a failed
        // fetch leaves that slot's boxes alone.
        try {
            const PrinterSlotOptions::Values v = PrinterSlotOptions::Load(slot);
            printers[slot]->SetPrinterName(v.printer);
            bins[slot]->SetPaperBin(v.paperBin);
            if (PrinterSlotOptions::HasAdjustments(slot)) {
                tops[slot]->setValue(v.top);
                lefts[slot]->setValue(v.left);
                heights[slot]->setValue(v.height);
            }
        } catch (const std::exception& e) {
            PrinterSlotOptions::LogLoadError(slot, QString::fromUtf8(e.what()));
        }
    }
    for (QCheckBox* box : {cbxPromptTempTagPrint, chkPromptSalvCertPrint})
        box->setChecked(model_.Value(box->objectName()).toBool());
    for (QLineEdit* edit : {edMVAFraudHotline, edMVACustomerAgentPhone, edMVATtyPhone})
        edit->setText(model_.Value(edit->objectName()).toString());
}

// Must use the same object names as Load. The printer slots are not part of the model and are left
// to StoreSlots.
void TfraPrinterOptions::Collect() {
    for (QCheckBox* box : {cbxPromptTempTagPrint, chkPromptSalvCertPrint})
        model_.SetValue(box->objectName(), box->isChecked());
    for (const QLineEdit* edit : {edMVAFraudHotline, edMVACustomerAgentPhone, edMVATtyPhone})
        model_.SetValue(edit->objectName(), edit->text());
}

void TfraPrinterOptions::StoreSlots() {
    for (int slot = 1; slot <= 6; ++slot) {
        // For a slot without adjustments, top, left and height are stored as a fresh Values holds
        // them.
        PrinterSlotOptions::Values v;
        v.printer = printers[slot]->PrinterName();
        v.paperBin = bins[slot]->PaperBin();
        if (PrinterSlotOptions::HasAdjustments(slot)) {
            v.top = tops[slot]->value();
            v.left = lefts[slot]->value();
            v.height = heights[slot]->value();
        }
        PrinterSlotOptions::Store(slot, v);
    }
}

bool TfraPrinterOptions::TakesAnyKey(const QWidget* w) const {
    return w == edMVAFraudHotline || w == edMVACustomerAgentPhone || w == edMVATtyPhone;
}
