#include "entry/ui/FieldKeyFilter.h"

#include "core/data/DealCapitals.h"
#include "entry/model/fields/EntryKeys.h"
#include "entry/model/fields/FieldKeyBindings.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/ui/FieldBinder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QValidator>

namespace {

// The text of an upper-case edit: whatever the clerk types or pastes is
// taken in capitals, with the cursor where it was. A box that joins names
// (EntryKeys::joinsNames) takes no "#" either, pasted or typed.
class UpperCaseText : public QValidator {
public:
    UpperCaseText(QObject* parent, bool joinsNames) : QValidator(parent), joinsNames_(joinsNames) {}
    State validate(QString& input, int& pos) const override {
        input = DealCapitals::Of(input);
        if (joinsNames_) {
            pos -= int(input.left(pos).count(u'#'));
            input.remove(u'#');
        }
        return Acceptable;
    }

private:
    bool joinsNames_;
};

// Keys that move between fields or close: no character handler sees them.
bool isMoveKey(int key) {
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_Escape;
}

EntryKeys::Key comboKeyOf(int key) {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return EntryKeys::Key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return EntryKeys::Key::Enter;
    case Qt::Key_Down: return EntryKeys::Key::Down;
    case Qt::Key_Backspace: return EntryKeys::Key::Backspace;
    case Qt::Key_Delete: return EntryKeys::Key::Delete;
    default: return EntryKeys::Key::Other;
    }
}

} // namespace

FieldKeyFilter::FieldKeyFilter(FieldBinder& binder, FieldModel& model, QObject* parent)
    : QObject(parent), binder_(binder), model_(model) {}

void FieldKeyFilter::install() {
    for (FieldId id : FieldKeyBindings::upperCaseEdits())
        binder_.whenBound(id, this, [id](QWidget* w) {
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->setValidator(new UpperCaseText(edit, EntryKeys::joinsNames(id)));
        });
    for (int i = 0; i < FieldCount; ++i) {
        const FieldId id = FieldId(i);
        if (FieldKeyBindings::handlersOf(id) == FieldKeyBindings::None)
            continue;
        binder_.whenBound(id, this, [this](QWidget* w) {
            w->installEventFilter(this);
            if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
                combo->lineEdit()->installEventFilter(this);
        });
    }
}

FieldId FieldKeyFilter::fieldOf(QObject* watched) const {
    for (QObject* o = watched; o; o = o->parent()) {
        const FieldId id = ControlRegistry::idOf(o->objectName());
        if (id != FieldId::Count)
            return binder_.widget(id) == o ? id : FieldId::Count;
        if (o != watched) // only the edit of a box stands for it
            break;
    }
    return FieldId::Count;
}

bool FieldKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const FieldId id = fieldOf(watched);
    if (id == FieldId::Count)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int handlers = FieldKeyBindings::handlersOf(id);
    const QString text = key->text();
    // A key held with Ctrl, Alt or Meta is a command (select all, copy), not typed text.
    const bool typed = text.size() == 1 && !isMoveKey(key->key()) &&
                       !(key->modifiers() & (Qt::AltModifier | Qt::MetaModifier | Qt::ControlModifier));

    // Control characters (the editing shortcuts, Delete) are no typed text.
    const bool printable = typed && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127;
    if (printable && (handlers & FieldKeyBindings::NumericOnly) && !EntryKeys::numericOnlyPasses(text.at(0)))
        return true;
    if (printable && (handlers & FieldKeyBindings::UpperCase)) {
        const QChar upper = EntryKeys::comboUpperCase(text.at(0));
        if (upper != text.at(0)) {
            QKeyEvent capital(QEvent::KeyPress, key->key(), key->modifiers(), QString(upper), key->isAutoRepeat(),
                              ushort(key->count()));
            QCoreApplication::sendEvent(watched, &capital);
            return true;
        }
    }
    if (handlers & FieldKeyBindings::ComboKeys) {
        QWidget* w = binder_.widget(id);
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return comboKey(id, combo, key);
    }
    return false;
}

bool FieldKeyFilter::comboKey(FieldId id, QComboBox* combo, QKeyEvent* key) {
    if (combo->view() && combo->view()->isVisible())
        return false; // the open list has the keys
    const ControlType type = ControlRegistry::def(id).type;
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (EntryKeys::comboKeyDown(type, comboKeyOf(key->key()), shift, true)) {
    case EntryKeys::ComboKeyAction::DropDown:
        combo->showPopup();
        return true;
    case EntryKeys::ComboKeyAction::ClearSelection: {
        // The typed text stays; the key then edits it.
        const QSignalBlocker block(combo);
        const QSignalBlocker blockEdit(combo->lineEdit());
        const QString text = combo->currentText();
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(text);
        return false;
    }
    case EntryKeys::ComboKeyAction::ClearSelectionAndText:
        if (model_.items(id).isEmpty())
            model_.userText(id, QString());
        else
            model_.userSelectIndex(id, -1);
        return true;
    case EntryKeys::ComboKeyAction::FocusNext:
    case EntryKeys::ComboKeyAction::FocusPrevious:
        // The form moves on (with its checks) for Tab and Enter.
    case EntryKeys::ComboKeyAction::None:
        break;
    }
    return false;
}
