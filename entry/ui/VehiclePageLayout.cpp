#include "entry/ui/VehiclePageLayout.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QPointer>
#include <QStringList>

#include <algorithm>

namespace {

struct VehicleRow {
    QWidget* label = nullptr;
    QWidget* field = nullptr;
};

// Takes the row of `field` out of the form layout it sits in; the widgets stay.
VehicleRow takeVehicleRow(QWidget* field) {
    VehicleRow row;
    if (!field || !field->parentWidget())
        return row;
    auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout());
    if (!form)
        return row;
    const QFormLayout::TakeRowResult taken = form->takeRow(field);
    if (taken.labelItem) {
        row.label = taken.labelItem->widget();
        delete taken.labelItem;
    }
    if (taken.fieldItem) {
        row.field = taken.fieldItem->widget();
        delete taken.fieldItem;
    }
    return row;
}

// Puts the named rows of a group's form first, in the given order.
void reorder(QWidget* window, QGroupBox* group, const QStringList& names) {
    auto* form = group ? qobject_cast<QFormLayout*>(group->layout()) : nullptr;
    if (!form)
        return;
    int at = 0;
    for (const QString& name : names) {
        QWidget* w = window->findChild<QWidget*>(name);
        if (!w)
            continue;
        const VehicleRow row = takeVehicleRow(w);
        if (!row.field)
            continue;
        row.field->setParent(group);
        if (row.label) {
            row.label->setParent(group);
            form->insertRow(at++, row.label, row.field);
        } else {
            form->insertRow(at++, row.field);
        }
        row.field->show();
        if (row.label)
            row.label->show();
    }
}

// Shows a label exactly while its field is shown (a hidden field takes its
// caption with it).
class LabelFollower : public QObject {
public:
    LabelFollower(QWidget* field, QWidget* label) : QObject(field), label_(label) {
        label->setVisible(!field->isHidden());
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent)
            label_->show();
        else if (event->type() == QEvent::HideToParent)
            label_->hide();
        return false;
    }

private:
    QPointer<QWidget> label_;
};

// Moves the row of the named field into `grid` at (line, column): its label
// in `column`, the field in the next one (a check box, with no label, too).
// Returns whether the field was found.
bool place(QWidget* window, QWidget* group, QGridLayout* grid, const char* name, int line, int column) {
    QWidget* w = window->findChild<QWidget*>(QString::fromLatin1(name));
    const VehicleRow row = takeVehicleRow(w);
    if (!row.field)
        return false;
    row.field->setParent(group);
    if (row.label) {
        row.label->setParent(group);
        grid->addWidget(row.label, line, column);
        new LabelFollower(row.field, row.label);
    }
    grid->addWidget(row.field, line, column + 1);
    row.field->show();
    return true;
}

// Lays the named fields of a group out in a grid of label/field column pairs
// (nullptr leaves a cell empty), put on top of the group's form; whatever
// else the group holds stays below it.
QGridLayout* gridInto(QWidget* window, QGroupBox* group, std::initializer_list<std::initializer_list<const char*>> lines) {
    auto* form = group ? qobject_cast<QFormLayout*>(group->layout()) : nullptr;
    if (!form)
        return nullptr;
    auto* grid = new QGridLayout;
    int line = 0;
    int columns = 0;
    for (const auto& names : lines) {
        int column = 0;
        for (const char* name : names) {
            if (name)
                place(window, group, grid, name, line, column);
            column += 2;
        }
        columns = std::max(columns, column);
        ++line;
    }
    for (int c = 1; c < columns; c += 2)
        grid->setColumnStretch(c, 1);
    form->insertRow(0, grid);
    return grid;
}

void arrangeTradeIns(QWidget* window) {
    gridInto(window, window->findChild<QGroupBox*>(QStringLiteral("gbTradeIn")),
             {{"edtTrade1Vin", "edtTrade2Vin"},
              {"chkMDTitle1", "chkMDTitle2"},
              {"edtTrade1Title", "edtTrade2Title"},
              {"deTrade1Date", "deTrade2Date"},
              {"edTrade1Milage", "edTrade2Milage"},
              {"ceTrade1Amt", "ceTrade2Amt"}});
}

// The insurance group: insurer name and code, then policy and effective
// date, side by side with the inspection group: the two inspection dates
// with the certificate and the title number, and the override below.
void arrangeInsuranceAndInspection(QWidget* window) {
    QWidget* sheet = window->findChild<QWidget*>(QStringLiteral("VehicleSheet"));
    auto* form = sheet ? qobject_cast<QFormLayout*>(sheet->layout()) : nullptr;
    auto* insurance = window->findChild<QGroupBox*>(QStringLiteral("gbInsurance"));
    auto* inspection = window->findChild<QGroupBox*>(QStringLiteral("gbInspection"));
    if (!form || !insurance || !inspection)
        return;
    gridInto(window, insurance,
             {{"mcbVehInsuranceCompany"}, {"mcbVehMVAInsuranceCode"}, {"edVehPolicyNumber"},
              {"deInsuranceEffectiveDate"}});
    gridInto(window, inspection,
             {{"dmeVehSafetyInspectionDate", "edSICertID"},
              {"dmeVehEmissionsInspectionDate", "edVehTitleNo"},
              {"ckbInsOverride"}});
    int at = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(inspection, &at, &role);
    takeVehicleRow(insurance);
    takeVehicleRow(inspection);
    auto* both = new QWidget(sheet);
    both->setObjectName(QStringLiteral("InsuranceInspectionRow"));
    auto* h = new QHBoxLayout(both);
    h->setContentsMargins(0, 0, 0, 0);
    insurance->setParent(both);
    inspection->setParent(both);
    h->addWidget(insurance, 1, Qt::AlignTop);
    h->addWidget(inspection, 1, Qt::AlignTop);
    insurance->show();
    inspection->show();
    form->insertRow(at >= 0 ? at : 0, both);
}

// The salvage type with its certificate beside it: the number and its
// change button on one line.
void arrangeSalvage(QWidget* window) {
    QWidget* sheet = window->findChild<QWidget*>(QStringLiteral("VehicleSheet"));
    auto* form = sheet ? qobject_cast<QFormLayout*>(sheet->layout()) : nullptr;
    auto* certificate = window->findChild<QGroupBox*>(QStringLiteral("gbSalvageCertificateInv"));
    if (!form || !certificate)
        return;
    auto* certForm = qobject_cast<QFormLayout*>(certificate->layout());
    if (certForm) {
        auto* line = new QHBoxLayout;
        for (const char* name : {"edtSalvageCertNum", "sbtnChgSalvageNum"}) {
            const VehicleRow row = takeVehicleRow(window->findChild<QWidget*>(QString::fromLatin1(name)));
            if (!row.field)
                continue;
            if (row.label) {
                line->addWidget(row.label);
                new LabelFollower(row.field, row.label);
            }
            line->addWidget(row.field, name[0] == 'e' ? 1 : 0);
        }
        certForm->insertRow(0, line);
    }
    int at = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(certificate, &at, &role);
    auto* salvage = new QWidget(sheet);
    salvage->setObjectName(QStringLiteral("SalvageRow"));
    auto* grid = new QGridLayout(salvage);
    grid->setContentsMargins(0, 0, 0, 0);
    place(window, salvage, grid, "mcbVehSalvageType", 0, 0);
    takeVehicleRow(certificate);
    certificate->setParent(salvage);
    grid->addWidget(certificate, 0, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    certificate->show();
    form->insertRow(at >= 0 ? at : form->rowCount(), salvage);
}

// The HOV permit: its check box with the permit box it refills, on one
// line of the vehicle group.
void arrangeHov(QWidget* window) {
    auto* vehicle = window->findChild<QGroupBox*>(QStringLiteral("gbVehicle"));
    auto* form = vehicle ? qobject_cast<QFormLayout*>(vehicle->layout()) : nullptr;
    if (!form)
        return;
    QWidget* hov = window->findChild<QWidget*>(QStringLiteral("cbxHOV"));
    QWidget* caption = window->findChild<QWidget*>(QStringLiteral("lblATVPermit"));
    QWidget* permit = window->findChild<QWidget*>(QStringLiteral("cbATVPermit"));
    if (!hov || !caption || !permit)
        return;
    int at = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(hov, &at, &role);
    takeVehicleRow(hov);
    takeVehicleRow(caption);
    const VehicleRow permitRow = takeVehicleRow(permit);
    // The permit's own label is its caption control.
    delete permitRow.label;
    auto* line = new QHBoxLayout;
    line->addWidget(hov);
    line->addSpacing(16);
    line->addWidget(caption);
    line->addWidget(permit, 1);
    form->insertRow(at >= 0 ? std::min(at, form->rowCount()) : form->rowCount(), line);
}

void arrangeSafetyInspection(QWidget* window) {
    QWidget* sheet = window->findChild<QWidget*>(QStringLiteral("SafetyInspectionSheet"));
    auto* form = sheet ? qobject_cast<QFormLayout*>(sheet->layout()) : nullptr;
    auto* vehicle = window->findChild<QGroupBox*>(QStringLiteral("grpSIVehInfo"));
    auto* station = window->findChild<QGroupBox*>(QStringLiteral("gbStationInfo"));
    if (!form || !vehicle || !station)
        return;
    reorder(window, vehicle,
            {"edtSITitleNum", "edSITagNum", "mcbSITagType", "edtSIVin", "cbSIVehMake", "edtSIVehOdom",
             "dmeSISafetyInsDate", "edSafetyInsCertNum"});
    reorder(window, station,
            {"edStnName", "edStnNumber", "edStnAddress", "edStnZip", "cbStnCity", "edStnState", "cbStnCounty",
             "edStnInspectorName"});
    takeVehicleRow(vehicle);
    takeVehicleRow(station);
    auto* both = new QWidget(sheet);
    auto* h = new QHBoxLayout(both);
    h->setContentsMargins(0, 0, 0, 0);
    vehicle->setParent(both);
    station->setParent(both);
    h->addWidget(vehicle, 1, Qt::AlignTop);
    h->addWidget(station, 1, Qt::AlignTop);
    vehicle->show();
    station->show();
    form->insertRow(0, both);
}

} // namespace

void VehiclePageLayout::Arrange(QWidget* window) {
    arrangeTradeIns(window);
    arrangeInsuranceAndInspection(window);
    arrangeSalvage(window);
    arrangeHov(window);
    arrangeSafetyInspection(window);
}
