/*
 * Rearranges widgets that already exist on three pages of a window into captioned rows inside
 * group boxes, then sets those boxes side by side in columns. Widgets are reached by object name
 * through the window, so a name must be unique there, and one that isn't found is passed over
 * silently. For a page, rows are first pulled out of whatever form holds them and put into their
 * group in the listed order; then the page's groups are moved into columns. No field is created or
 * replaced, only captions and the small holders that pair a box with its button.
 */
#include "entry/ui/RenewalPagesLayout.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>

namespace {

// What takeRow lifted out of a form. A null field means nothing was taken and the caller skips the
// item; a null label means the row had no caption widget.
struct Row {
    QWidget* label = nullptr;
    QWidget* field = nullptr;
};

QWidget* child(QWidget* window, const char* name) { return window->findChild<QWidget*>(QString::fromLatin1(name)); }

// Takes the row of `field` out of the form layout it sits in; the widgets stay.
Row takeRow(QWidget* field) {
    Row row;
    if (!field || !field->parentWidget())
        return row;
    // Only a direct parent laid out by a form counts. A field in another kind of layout, such as
    // the horizontal one of a pair made by fill, gives an empty Row and stays where it is.
    auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout());
    if (!form)
        return row;
    const QFormLayout::TakeRowResult taken = form->takeRow(field);
    if (taken.labelItem) {
        row.label = taken.labelItem->widget();
        // After takeRow the layout items belong to the caller. Deleting one frees only the
        // wrapper, not the widget it points to, so the widget must be read first.
        delete taken.labelItem;
    }
    if (taken.fieldItem) {
        row.field = taken.fieldItem->widget();
        delete taken.fieldItem;
    } else {
        // The form handed back no field item, so the widget asked for stands in and can still be
        // placed.
        row.field = field;
    }
    return row;
}

struct Item {
    const char* field;
    const char* caption = nullptr; // the row's caption; nullptr keeps the generated one
    const char* button = nullptr;  // a button beside the field
};

// Fills `group`'s form with the items in order (rows moved from wherever
// the window put them), before the rows it already holds.
void fill(QWidget* window, const char* groupName, std::initializer_list<Item> items) {
    auto* group = window->findChild<QGroupBox*>(QString::fromLatin1(groupName));
    auto* form = group ? qobject_cast<QFormLayout*>(group->layout()) : nullptr;
    if (!form)
        return;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Advances only when a row is inserted, so a missing field leaves no gap: if the second of
    // three items isn't found, the third goes to row 1.
    int at = 0;
    for (const Item& item : items) {
        const Row row = takeRow(child(window, item.field));
        if (!row.field)
            continue;
        // A caption rewrites an existing QLabel or makes one where the row had none; a label of
        // another widget class keeps its look. Without either, the row spans both columns, as for
        // ckbAddressChange.
        QWidget* label = row.label;
        if (item.caption) {
            if (auto* l = qobject_cast<QLabel*>(label))
                l->setText(QString::fromLatin1(item.caption));
            else if (!label)
                label = new QLabel(QString::fromLatin1(item.caption), group);
        }
        QWidget* shown = row.field;
        if (item.button) {
            const Row button = takeRow(child(window, item.button));
            if (button.field) {
                // The pair needs one caption, the field's, so the button's own is destroyed.
                // Pointers to that label must not be used afterwards.
                delete button.label;
                // The inventory buttons change the issued number.
                if (auto* b = qobject_cast<QAbstractButton*>(button.field); b && item.field[0] == 'e' &&
                                                                            QByteArray(item.button).startsWith("sbtn"))
                    b->setText(QStringLiteral("CHG"));
                // A form row takes one field widget, so box and button share a holder, named for
                // example edRenStickerPair. The box takes the spare width. Both keep their own
                // object names and are still found from the window.
                auto* pair = new QWidget(group);
                pair->setObjectName(QString::fromLatin1(item.field) + QStringLiteral("Pair"));
                auto* h = new QHBoxLayout(pair);
                h->setContentsMargins(0, 0, 0, 0);
                row.field->setParent(pair);
                button.field->setParent(pair);
                h->addWidget(row.field, 1);
                h->addWidget(button.field);
                button.field->show();
                shown = pair;
            }
        }
        shown->setParent(group);
        if (label) {
            label->setParent(group);
            form->insertRow(at++, label, shown);
            label->show();
        } else {
            form->insertRow(at++, shown);
        }
        // Moving a widget to a new parent hides it, hence the show calls. They also reveal a field
        // that was hidden before, so hiding on purpose has to come after the arrangement.
        row.field->show();
        shown->show();
    }
}

// Lays the sheet's groups out in columns, each column stacked from the top
// on its own, below the rows left on the sheet's own form.
void columns(QWidget* window, const char* sheetName, const QList<QStringList>& cols) {
    QWidget* sheet = child(window, sheetName);
    auto* form = sheet ? qobject_cast<QFormLayout*>(sheet->layout()) : nullptr;
    if (!form)
        return;
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    for (const QStringList& names : cols) {
        auto* column = new QVBoxLayout;
        for (const QString& name : names) {
            auto* group = sheet->findChild<QWidget*>(name);
            if (!group)
                continue;
            // A widget may sit in only one layout, so the group leaves the form before it joins
            // its column.
            form->removeWidget(group);
            column->addWidget(group);
        }
        // The stretch takes the spare height below the groups, so a short column isn't pulled
        // apart beside a tall one. Equal factors share the width between the columns.
        column->addStretch(1);
        row->addLayout(column, 1);
    }
    // Adding the row hands the nested layouts to the form, which then owns them.
    form->addRow(row);
}

void arrangeRenewal(QWidget* w) {
    fill(w, "gbRenewalInfomation",
         {{"mcbTypeOfRenewal", "Type of Renewal:"},
          {"mcbRenCurrentTagType", "Current Tag Type:"},
          {"edRenCurrentTagNumber", "Current Tag Number:"},
          {"mcbRenTagType", "Tag Type:"},
          {"edRenNewExpirationYear", "New Expiration Year:"},
          {"deNewExpirationDate", "New Expiration Date:"},
          {"edRegistrationPeriod", "Registration Period:"},
          {"edRenTagNumber", "New Tag Number:", "sbtnRenTagNumber"},
          {"edRenSticker", "Sticker:", "sbtnRenSticker"},
          {"edRenUnsticker", "Unsticker:", "sbtnRenUnsticker"},
          {"cbRenCorrectionInv", "Correction Inventory:"},
          {"edRenVIN", "VIN:"}});
    fill(w, "gbCurrentRegistrationInformation",
         {{"dmeRenCurrentTagExpiration", "Current Tag Expiration:"},
          {"MapComboBoxVehicleType", "Vehicle Type:"},
          {"EditVehicleModelYear", "Model Year:"},
          {"EditVehicleWeight", "Rated Weight:"},
          {"edtVehMileage", "Mileage:"},
          {"mcbRenPurpose", "Purpose:"},
          {"dmeSafetyInspection", "Safety Inspection:"}});
    fill(w, "gbRenInsuranceInformation",
         {{"mcbRenInsuranceCompany", "Insurance Company:"},
          {"mcbRenMVAInsuranceCode", "MVA Insurance Code:"},
          {"edRenPolicyNumber", "Policy Number:"},
          {"deInsuranceEffDate", "Effective Date:"}});
    fill(w, "gbOwnerInformation", {{"edSoundex", "CustomerID:"}});
    fill(w, "gbPhyAddress",
         {{"ckbAddressChange"}, {"edStreetAddress", "Street:"}, {"edZip", "Zip:"}, {"cbCity", "City:"},
          {"edState", "State:"}, {"cbCounty", "County:"}, {"ckbUpdateAddressP"}});
    fill(w, "gbMailingAddress",
         {{"ckbAddressChangeM"}, {"edStreetAddressM", "Street:"}, {"edZipM", "Zip:"}, {"cbCityM", "City:"},
          {"edStateM", "State:"}, {"cbCountyM", "County:"}});
    // The caption of the type box follows the deal type (flblTypeOfRenewal).
    if (QWidget* label = child(w, "flblTypeOfRenewal")) {
        // Taking the row only ends its layout; the label would stay visible on its parent, so it
        // is hidden as well.
        takeRow(label);
        label->hide();
    }
    columns(w, "RenewSheet",
            {{"gbRenewalInfomation", "gbCurrentRegistrationInformation"},
             {"gbOwnerInformation", "gbPhyAddress", "gbMailingAddress", "gbRenInsuranceInformation"}});
}

void arrangeDuplicate(QWidget* w) {
    fill(w, "gbDuplicateTitleVehicleInformation",
         {{"edDuplicateTitleNumber", "Maryland Title #:"}, {"edDuplicateTitleVIN", "VIN:"},
          {"cbIsDealerDuplicate"}});
    fill(w, "gbDealerMailingAddress",
         {{"edDlrMailName", "Name:"}, {"edDlrMailAddress", "Address:"}, {"edDlrMailZip", "Zip:"},
          {"cbDlrMailCity", "City:"}, {"edDlrMailState", "State:"}});
    fill(w, "gbDuplicateTitleOdometereInformation",
         {{"edDuplicateTitleMileage", "Mileage:"}, {"mcbDuplicateTitleStatus", "Odometer Status:"},
          {"dmeVehSafetyIns", "Safety Inspection:"}});
    columns(w, "DuplicateTitleSheet",
            {{"gbDuplicateTitleVehicleInformation", "gbDuplicateTitleOdometereInformation"},
             {"gbDealerMailingAddress"}});
}

void arrangeAddressChange(QWidget* w) {
    // fill looks for a QGroupBox, so pnl2 and grp2 get their rows only if they are group boxes,
    // while columns accepts any widget.
    fill(w, "pnl2", {{"mcbACOwnerType", "Owner Type:"}});
    fill(w, "grpOwnerAC",
         {{"edtCustId", "Customer ID:"},
          {"edtACFirstMiddle", "First/Middle:", "btnACOwn1FirstMiddleCompany"},
          {"edtACLast", "Last:"},
          {"edtACStreet", "Street:"},
          {"edtACZip", "Zip:"},
          {"cbbACCity", "City:"},
          {"edtACState", "State:"},
          {"cbbACCounty", "County:"},
          {"cbbCountry", "Country:"}});
    fill(w, "grp2",
         {{"chkDEMA"}, {"edtACMAdd", "Street:"}, {"edtACMZIP", "Zip:"}, {"cbbACMCity", "City:"},
          {"edtACMState", "State:"}});
    // The customer look-up beside the name.
    if (auto* lookUp = qobject_cast<QAbstractButton*>(child(w, "btnACOwn1FirstMiddleCompany")))
        lookUp->setText(QStringLiteral("..."));
    columns(w, "tsAddCh", {{"pnl2", "grpOwnerAC"}, {"grp2"}});
}

} // namespace

// Expects the pages' widgets to exist already, since whatever is made later is not picked up. The
// three pages name different widgets, so their order doesn't matter.
void RenewalPagesLayout::Arrange(QWidget* window) {
    if (!window)
        return;
    arrangeRenewal(window);
    arrangeDuplicate(window);
    arrangeAddressChange(window);
}
