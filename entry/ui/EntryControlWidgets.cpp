/*
 * Creates the Qt widget that matches a control definition's type and names it after the
 * definition, so that it can be found by that name. The parent passed in owns the widget, and a
 * type without a case here gives null, which the caller must handle.
 */
#include "entry/ui/EntryControlWidgets.h"

#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/controls/TMapComboBox.h"
#include "entry/model/fields/ControlCaption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The caption a check box, button or label shows: the rules' caption, else the caption table's.
QString labelFor(const ControlDef& def, const QString& caption) {
    // Trimming comes after the choice: a caption of two blanks is not empty, so it gives an empty
    // label, not the table's.
    return (caption.isEmpty() ? ControlCaption::Label(def.name) : caption).trimmed();
}

} // namespace

QWidget* EntryControlWidgets::Make(const ControlDef& def, const QString& caption, QWidget* parent) {
    QWidget* w = nullptr;
    switch (def.type) {
    case ControlType::Edit:
        w = new QLineEdit(parent);
        break;
    case ControlType::DateEdit:
        w = new TDateMaskEdit(parent);
        break;
    case ControlType::CurrencyEdit:
        w = new TCurrencyEdit(parent);
        break;
    case ControlType::MapCombo:
        w = new TMapComboBox(parent);
        break;
    // A radio group becomes a drop-down list that takes no typed text, unlike Combo below.
    case ControlType::RadioGroup:
        w = new QComboBox(parent);
        break;
    case ControlType::Combo: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        // Typed text stays in the edit field; without this, pressing Enter would add it to the
        // list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        w = combo;
        break;
    }
    case ControlType::CheckBox:
        w = new QCheckBox(labelFor(def, caption), parent);
        break;
    case ControlType::Label:
        // A label shows the caption as it is, without the fallback to the caption table.
        w = new QLabel(caption, parent);
        break;
    case ControlType::Button:
        w = new QPushButton(labelFor(def, caption), parent);
        w->setEnabled(false); // its page issue gives it its command
        break;
    case ControlType::Grid:
        w = new QTableWidget(parent);
        w->setMinimumHeight(80);
        break;
    case ControlType::ListBox:
        w = new QListWidget(parent);
        w->setMinimumHeight(60);
        break;
    default:
        return nullptr;
    }
    w->setObjectName(def.name);
    return w;
}
