/*
 * Lays out the form check boxes, four of them paired with a copy count, beside a second group for
 * the bundle report. Load fills the widgets from the model under their object names, then sets
 * what depends on the values: which counts can be edited and whether the laser box shows. Collect
 * writes back a slightly smaller set of boxes and all four counts.
 */
#include "shell/admin/options/TfraFormsOptions.h"

#include "shell/admin/options/OptionsModel.h"
#include "shell/admin/options/OptionsPageParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

using options_page::check;
using options_page::spin;

TfraFormsOptions::TfraFormsOptions(OptionsModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* outer = new QHBoxLayout(this);
    auto* forms = new QGroupBox(QStringLiteral(" Forms Configuration "), this);
    auto* g = new QGridLayout(forms);
    cbxPrintPullTicket = check("cbxPrintPullTicket", QStringLiteral("Print Pull Ticket"), forms);
    spinPullTicketCopies = spin("spinPullTicketCopies", 1, 10, forms);
    chkbxreceipt = check("chkbxreceipt", QStringLiteral("Print Receipt"), forms);
    spinReceipt = spin("spinReceipt", 1, 10, forms);
    cbxVR3 = check("cbxVR3", QStringLiteral("Print VR-3 Application for Duplicate Certificate"), forms);
    cbxVR5 = check("cbxVR5", QStringLiteral("Print VR-5 Application for Title"), forms);
    // Stays disabled for the life of the page. Collect still writes this box, which puts back the
    // state that Load gave it.
    cbxVR5->setEnabled(false);
    cbxVR9 = check("cbxVR9", QStringLiteral("Print VR-9 Application Substitute Sticker, Tag or Card"), forms);
    cbxVR9->setEnabled(false);
    cbxVR18 = check("cbxVR18", QStringLiteral("Print VR-18 Application for Duplicate Titles"), forms);
    cbxVR18->setEnabled(false);
    spinVR18Copies = spin("spinVR18Copies", 1, 10, forms);
    cbxVR28 = check("cbxVR28", QStringLiteral("Print VR-28 Application for Salvage Certficate"), forms);
    spinVR28Copies = spin("spinVR28Copies", 1, 10, forms);
    cbxLaserRegCert = check("cbxLaserRegCert", QStringLiteral("Laser Form for Registration Certificates"), forms);
    int row = 0;
    // Adds one grid row per call and moves the shared row counter on, so the order of the calls is
    // the order on screen. A null spin box leaves columns 1 and 2 empty, and the label is then not
    // read, which is why null may be passed for it too.
    const auto addPair = [&](QCheckBox* box, const char* label, QSpinBox* s) {
        g->addWidget(box, row, 0);
        if (s) {
            g->addWidget(new QLabel(QLatin1String(label)), row, 1);
            g->addWidget(s, row, 2);
            // Keeps the count editable just while its form is ticked.
            connect(box, &QCheckBox::toggled, s, &QSpinBox::setEnabled);
        }
        ++row;
    };
    addPair(cbxPrintPullTicket, "Pull Ticket Copies:", spinPullTicketCopies);
    addPair(chkbxreceipt, "Receipt Copies:", spinReceipt);
    addPair(cbxVR3, nullptr, nullptr);
    addPair(cbxVR5, nullptr, nullptr);
    addPair(cbxVR9, nullptr, nullptr);
    addPair(cbxVR18, "VR-18 Copies:", spinVR18Copies);
    addPair(cbxVR28, "VR-28 Copies:", spinVR28Copies);
    addPair(cbxLaserRegCert, nullptr, nullptr);
    outer->addWidget(forms);
    auto* bundle = new QGroupBox(QStringLiteral("Bundle Report"), this);
    auto* bl = new QVBoxLayout(bundle);
    cbBundleReceipt = check("cbBundleReceipt", QStringLiteral("Print M.V.A. Receipt"), bundle);
    cb30daymetaltag = check("cb30daymetaltag", QStringLiteral("Print 30 Day Metal Tag"), bundle);
    bl->addWidget(cbBundleReceipt);
    bl->addWidget(cb30daymetaltag);
    bl->addStretch();
    outer->addWidget(bundle, 0, Qt::AlignTop);
}

void TfraFormsOptions::Load() {
    for (QCheckBox* box : {cbxPrintPullTicket, chkbxreceipt, cbxVR3, cbxVR5, cbxVR9, cbxVR18, cbxVR28,
                           cbBundleReceipt, cb30daymetaltag, cbxLaserRegCert})
        box->setChecked(model_.Value(box->objectName()).toBool());
    for (QSpinBox* box : {spinPullTicketCopies, spinReceipt, spinVR18Copies, spinVR28Copies})
        box->setValue(model_.Value(box->objectName()).toInt());
    // Set by hand because toggled fires on a change alone: a box that was unchecked and is loaded
    // as false emits nothing, and its count would stay enabled.
    spinPullTicketCopies->setEnabled(cbxPrintPullTicket->isChecked());
    spinReceipt->setEnabled(chkbxreceipt->isChecked());
    spinVR18Copies->setEnabled(cbxVR18->isChecked());
    spinVR28Copies->setEnabled(cbxVR28->isChecked());
    // A stored true hides the box, but it stays checked, so Collect writes true again.
    cbxLaserRegCert->setVisible(!model_.Value(QStringLiteral("cbxLaserRegCert")).toBool());
}

void TfraFormsOptions::Collect() {
    // VR-9 and VR-18 are shown as stored; the clerk cannot change them.
    for (QCheckBox* box : {cbxPrintPullTicket, chkbxreceipt, cbBundleReceipt, cb30daymetaltag, cbxVR3, cbxVR5,
                           cbxVR28, cbxLaserRegCert})
        model_.SetValue(box->objectName(), box->isChecked());
    // Counts are kept even when their form is off, so ticking the form again later brings back the
    // former number.
    for (QSpinBox* box : {spinPullTicketCopies, spinReceipt, spinVR18Copies, spinVR28Copies})
        model_.SetValue(box->objectName(), box->value());
}
