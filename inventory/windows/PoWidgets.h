#pragma once

#include "core/forms/controls/SlotGuard.h"

#include <QAbstractButton>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableView;
class QToolBar;
class TQELToolBtn;
namespace db {
class DataSetModel;
}

// The controls the sheets of the purchase-order window are built from, so
// every sheet's buttons, fields and grids look and behave alike.
namespace powidgets {

// A tool button on `bar`; the "&" of the caption marks its Alt key.
TQELToolBtn* ToolButton(QToolBar* bar, const QString& name, const QString& caption);
QPushButton* PushButton(QWidget* parent, const QString& name, const QString& caption);
// A field the clerk reads but never enters.
QLineEdit* ReadOnlyField(QWidget* parent, const QString& name);
// A field of up to five digits.
QLineEdit* NumberField(QWidget* parent, const QString& name);
// A read-only grid of whole rows over `model`, one row chosen at a time.
QTableView* Grid(QWidget* parent, const QString& name, db::DataSetModel* model);

// Runs `f` on a click, its exceptions shown as every handler's are.
template <class F>
void OnClick(QAbstractButton* b, QObject* context, F f) {
    QObject::connect(b, &QAbstractButton::clicked, context, [f] { SlotGuard::run(f); });
}

} // namespace powidgets
