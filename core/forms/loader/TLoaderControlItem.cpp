/*
 * Pairs a control with a field name for the TLoader that owns it as QObject parent, and builds a
 * readable label for the pair.
 */
#include "core/forms/loader/TLoaderControlItem.h"

#include "core/forms/validation/EntryControl.h"
#include "core/forms/loader/TLoader.h"

TLoaderControlItem::TLoaderControlItem(TLoader* loader) : QObject(loader) {}

void TLoaderControlItem::setDataField(const QString& field) {
    dataField_ = field;
    if (name_.isEmpty())
        name_ = field;
}

QString TLoaderControlItem::displayName() const {
    if (!control_ && dataField_.isEmpty())
        return name_;
    const QString field = dataField_.isEmpty() ? QStringLiteral("...") : dataField_;
    const QString control =
        control_ && !control_->controlName().isEmpty() ? control_->controlName() : QStringLiteral("...");
    // Field "QTY" without a control gives "QTY <-> ...".
    return QStringLiteral("%1 <-> %2").arg(field, control);
}
