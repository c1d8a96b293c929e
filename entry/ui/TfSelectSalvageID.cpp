/*
 * Supplies the four salvage columns and their widths to TfSelectID, which does the rest; sort
 * column 1 is the name.
 */
#include "entry/ui/TfSelectSalvageID.h"

#include "core/forms/controls/TQELListView.h"

TfSelectSalvageID::TfSelectSalvageID(QWidget* parent)
    : TfSelectID(parent,
                 {QStringLiteral("CustomerID"), QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("City")},
                 {100, 150, 150, 150}, 1, true) {
    lvIdSelect->setObjectName(QStringLiteral("lvIdSelectSalvage"));
}
