#include "printing/dmv/TfraReports.h"

#include "printing/dmv/TfraList.h"
#include "printing/dmv/TfraPrinter.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A three-state box that the user switches only between ticked and clear
// (the grey state shows "some").
class TAllBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};

Qt::CheckState stateOf(int checked, int unchecked) {
    if (unchecked == 0 && checked > 0)
        return Qt::Checked;
    if (checked == 0)
        return Qt::Unchecked;
    return Qt::PartiallyChecked;
}

} // namespace

TfraReports::TfraReports(const TReportList& forms, const TPrinterSet* printers, QWidget* parent)
    : QGroupBox(QStringLiteral("Reports"), parent) {
    setObjectName("fraReports");
    auto* layout = new QVBoxLayout(this);

    auto* heading = new QWidget(this);
    heading->setObjectName("pnlHeading");
    heading->setFixedHeight(44);
    const int x = TfraList::RowLeft;
    auto label = [&](const QString& text, int left) {
        auto* l = new QLabel(text, heading);
        l->move(x + left, 2);
    };
    label(QStringLiteral("Select:"), 0);
    label(QStringLiteral("Report Name:"), 60);
    label(QStringLiteral("Printer:"), TfraPrinter::PrinterLeft);
    label(QStringLiteral("Paper:"), TfraPrinter::PaperLeft);
    label(QStringLiteral("Copies:"), TfraPrinter::CopiesLeft);
    label(QStringLiteral("Direct:"), TfraPrinter::DirectLeft - 10);
    chkSelectAll = new TAllBox(heading);
    chkSelectAll->setObjectName("chkSelectAll");
    chkSelectAll->setTristate(true);
    chkSelectAll->move(x, 20);
    chkDirectAll = new TAllBox(heading);
    chkDirectAll->setObjectName("chkDirectAll");
    chkDirectAll->setTristate(true);
    chkDirectAll->move(x + TfraPrinter::DirectLeft, 20);
    auto* line = new QFrame(heading);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(0, 42, TfraList::RowLeft + TfraPrinter::RowWidth + 5, 2);
    layout->addWidget(heading);

    fraList1 = new TfraList(forms, printers);
    fraList1->setObjectName("fraList1");
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(fraList1);
    scroll->setMinimumWidth(fraList1->minimumWidth() + 20);
    layout->addWidget(scroll, 1);

    connect(chkSelectAll, &QCheckBox::clicked, this, [this] {
        if (!updating_)
            fraList1->SetAllChecked(chkSelectAll->checkState() == Qt::Checked);
    });
    connect(chkDirectAll, &QCheckBox::clicked, this, [this] {
        if (!updating_)
            fraList1->SetAllDirect(chkDirectAll->checkState() == Qt::Checked);
    });
}

void TfraReports::SetConfig(TConfig* config) {
    fraList1->SetConfig(config);
    fraList1->OnChkBoxChange = [this] { updateCheckAll(); };
    updateCheckAll();
}

void TfraReports::SetOnConfigChange(std::function<void(int, const TChoiceItem&)> handler) {
    fraList1->OnConfigChange = std::move(handler);
}

void TfraReports::updateCheckAll() {
    updating_ = true;
    int on = 0, off = 0;
    fraList1->CountChecked(on, off);
    chkSelectAll->setCheckState(stateOf(on, off));
    fraList1->CountDirect(on, off);
    chkDirectAll->setCheckState(stateOf(on, off));
    updating_ = false;
}
