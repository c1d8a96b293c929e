#include "printing/dmv/TfraList.h"

#include "platform/UiServices.h"
#include "printing/dmv/CfgPrinters.h"
#include "printing/dmv/TfraPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <algorithm>

namespace {

// Refills a paper combo with the printer's bins and selects the first. A
// printer whose bins cannot be had leaves the combo empty and says why.
void loadBinsInto(const TPrinterDef& printer, QComboBox* paper) {
    TBinList bins;
    QString failure;
    try {
        LoadBins(printer, bins);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    paper->clear();
    for (int i = 0; i < bins.Count(); ++i)
        paper->addItem(bins.Items(i).Name);
    paper->setCurrentIndex(paper->count() ? 0 : -1);
    if (!failure.isEmpty())
        plat::ui().showMessage(failure, plat::MsgIcon::Error);
}

} // namespace

TfraList::TfraList(const TReportList& forms, const TPrinterSet* printers, QWidget* parent) : QWidget(parent) {
    setObjectName("fraList");
    int top = FirstTop;
    for (int k = 0; k < forms.Count(); ++k) {
        auto* row = new TfraPrinter(this);
        row->setObjectName(QStringLiteral("Printer%1").arg(k));
        row->move(RowLeft, top);
        top += row->height() + Gap;
        row->SetPrinters(printers);
        row->OnLoadBins = loadBinsInto;
        row->OnChange = [this](int kind, const TChoiceItem& choice) { rowChanged(kind, choice); };
        rows_.Add(row);
    }
    const int minimum = (TfraPrinter::RowHeight + Gap) * forms.Count() + FirstTop;
    setMinimumSize(RowLeft + TfraPrinter::RowWidth + 5, std::max(minimum, top));
    resize(minimumSize());
}

void TfraList::SetConfig(TConfig* config) {
    loading_ = true;
    config_ = config;
    if (config) {
        const int shown = std::min(rows_.Count(), config->Choices.Count());
        for (int k = 0; k < shown; ++k)
            rows_.Items(k)->ShowChoice(config->Choices.Items(k));
    }
    loading_ = false;
}

void TfraList::rowChanged(int kind, const TChoiceItem& choice) {
    if (loading_)
        return;
    if ((kind == TfraPrinter::ckPrint || kind == TfraPrinter::ckDirect) && OnChkBoxChange)
        OnChkBoxChange();
    if (OnConfigChange)
        OnConfigChange(kind, choice);
}

void TfraList::CountChecked(int& checked, int& unchecked) const {
    checked = unchecked = 0;
    for (int k = 0; k < rows_.Count(); ++k)
        ++(rows_.Items(k)->chkReport->isChecked() ? checked : unchecked);
}

void TfraList::CountDirect(int& checked, int& unchecked) const {
    checked = unchecked = 0;
    for (int k = 0; k < rows_.Count(); ++k)
        ++(rows_.Items(k)->chkDirect->isChecked() ? checked : unchecked);
}

void TfraList::SetAllChecked(bool value) {
    for (int k = 0; k < rows_.Count(); ++k)
        rows_.Items(k)->chkReport->setChecked(value);
}

void TfraList::SetAllDirect(bool value) {
    for (int k = 0; k < rows_.Count(); ++k)
        rows_.Items(k)->chkDirect->setChecked(value);
}
