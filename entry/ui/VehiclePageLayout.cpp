#include "entry/ui/VehiclePageLayout.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>

namespace {

struct Row {
    QWidget* label = nullptr;
    QWidget* field = nullptr;
};

// Takes the row of `field` out of the form layout it sits in; the widgets stay.
Row takeRow(QWidget* field) {
    Row row;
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
        const Row row = takeRow(w);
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

void arrangeTradeIns(QWidget* window) {
    auto* group = window->findChild<QGroupBox*>(QStringLiteral("gbTradeIn"));
    auto* form = group ? qobject_cast<QFormLayout*>(group->layout()) : nullptr;
    if (!form)
        return;
    const std::pair<const char*, const char*> pairs[] = {
        {"edtTrade1Vin", "edtTrade2Vin"},     {"chkMDTitle1", "chkMDTitle2"}, {"edtTrade1Title", "edtTrade2Title"},
        {"deTrade1Date", "deTrade2Date"},     {"edTrade1Milage", "edTrade2Milage"},
        {"ceTrade1Amt", "ceTrade2Amt"},
    };
    auto* grid = new QGridLayout;
    int line = 0;
    for (const auto& [first, second] : pairs) {
        int column = 0;
        for (const char* name : {first, second}) {
            QWidget* w = window->findChild<QWidget*>(QString::fromLatin1(name));
            const Row row = takeRow(w);
            if (row.field) {
                row.field->setParent(group);
                if (row.label) {
                    row.label->setParent(group);
                    grid->addWidget(row.label, line, column);
                    row.label->show();
                }
                grid->addWidget(row.field, line, column + 1);
                row.field->show();
            }
            column += 2;
        }
        ++line;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The grid goes on top; whatever else the group holds stays below it.
    form->insertRow(0, grid);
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
    takeRow(vehicle);
    takeRow(station);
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
    arrangeSafetyInspection(window);
}
