/*
 * Builds the buttons, fields and grids shared by the purchase-order sheets. Each function creates
 * a control under the given parent, sets its object name and fixed behaviour, and returns it for
 * the caller to place and connect.
 */
#include "inventory/windows/PoWidgets.h"

#include "core/forms/controls/ColumnFit.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "platform/db/DataSetModel.h"

#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

namespace powidgets {

TQELToolBtn* ToolButton(QToolBar* bar, const QString& name, const QString& caption) {
    auto* b = new TQELToolBtn(bar);
    b->setObjectName(name);
    // The caption's "&" underlines the letter of the button's Alt key.
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

QPushButton* PushButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLineEdit* ReadOnlyField(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    // Read-only alone would still let the field take the focus; this makes Tab and clicks pass it
    // by.
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QLineEdit* NumberField(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(5);
    // The validator limits typing only, and an empty field can still be left. The length limit
    // also cuts text set by code: "123456" becomes "12345". As a child of the field, the validator
    // is deleted with it.
    e->setValidator(new QIntValidator(0, 99999, e));
    return e;
}

QTableView* Grid(QWidget* parent, const QString& name, db::DataSetModel* model) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    // The view does not take ownership, so the caller keeps the model.
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // The series (first column) takes the room the others leave.
    ColumnFit::Keep(view, {100});
    return view;
}

} // namespace powidgets
