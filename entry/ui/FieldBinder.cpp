#include "entry/ui/FieldBinder.h"

#include "entry/model/FieldModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

bool bindable(FieldId id) {
    return id != FieldId::ControlCombo && ControlRegistry::holdsValue(ControlRegistry::def(id).type);
}

QStringList descriptions(const QStringList& items) {
    QStringList out;
    for (const QString& item : items)
        out << item.section(u'|', 0, 0);
    return out;
}

} // namespace

FieldBinder::FieldBinder(FieldModel& model, QObject* parent)
    : QObject(parent), model_(model), widgets_(FieldCount, nullptr) {
    connect(&model_, &FieldModel::valueChanged, this, [this](FieldId id, ChangeOrigin) { toWidget(id); });
    connect(&model_, &FieldModel::stateChanged, this, [this](FieldId id) { stateToWidget(id); });
}

void FieldBinder::bind(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const FieldId id = ControlRegistry::idOf(w->objectName());
        if (id == FieldId::Count || !bindable(id))
            continue;
        if (widgets_[int(id)] && widgets_[int(id)] != w) {
            duplicates_ << w->objectName();
            continue;
        }
        widgets_[int(id)] = w;
        hook(id, w);
        stateToWidget(id);
        toWidget(id);
    }
}

QStringList FieldBinder::mismatches() const {
    QStringList out = duplicates_;
    for (int i = 0; i < FieldCount; ++i)
        if (bindable(FieldId(i)) && !widgets_[i])
            out << ControlRegistry::nameOf(FieldId(i));
    return out;
}

void FieldBinder::refreshAll() {
    for (int i = 0; i < FieldCount; ++i)
        if (widgets_[i]) {
            stateToWidget(FieldId(i));
            toWidget(FieldId(i));
        }
}

void FieldBinder::hook(FieldId id, QWidget* w) {
    w->installEventFilter(this);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) { model_.userText(id, text); });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        connect(combo, &QComboBox::activated, this, [this, id](int index) { model_.userSelectIndex(id, index); });
        if (combo->isEditable() && combo->lineEdit())
            connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                    [this, id](const QString& text) { model_.userText(id, text); });
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        connect(box, &QCheckBox::clicked, this, [this, id](bool on) { model_.userCheck(id, on); });
    }
}

void FieldBinder::toWidget(FieldId id) {
    QWidget* w = widgets_.value(int(id));
    if (!w)
        return;
    const QSignalBlocker block(w);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        const QString text = model_.text(id);
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const QSignalBlocker blockEdit(combo->lineEdit());
        const int index = model_.items(id).isEmpty() ? -1 : model_.index(id);
        if (combo->currentIndex() != index)
            combo->setCurrentIndex(index);
        if (combo->isEditable() && combo->currentText() != model_.text(id))
            combo->setEditText(model_.text(id));
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        box->setChecked(model_.checked(id));
    }
}

void FieldBinder::stateToWidget(FieldId id) {
    QWidget* w = widgets_.value(int(id));
    if (!w)
        return;
    const QSignalBlocker block(w);
    w->setEnabled(model_.enabled(id));
    // A width of 1 hides the control.
    w->setVisible(model_.visible(id) && model_.width(id) != 1);
    hintToWidget(id, w);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A coded box the program lets take typing (a city box) becomes editable.
        const bool typing = model_.comboStyle(id) != ComboStyle::List;
        if (ControlRegistry::def(id).type == ControlType::MapCombo && combo->isEditable() != typing) {
            combo->setEditable(typing);
            if (typing && combo->lineEdit())
                connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                        [this, id](const QString& text) { model_.userText(id, text); });
            toWidget(id);
        }
        const QStringList shown = descriptions(model_.items(id));
        QStringList current;
        for (int i = 0; i < combo->count(); ++i)
            current << combo->itemText(i);
        if (current != shown) {
            const QSignalBlocker blockEdit(combo->lineEdit());
            combo->clear();
            combo->addItems(shown);
            toWidget(id);
        }
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        if (!model_.caption(id).isEmpty())
            box->setText(model_.caption(id));
    }
}

void FieldBinder::hintToWidget(FieldId id, QWidget* w) {
    const QString hint = model_.hint(id);
    if (hint.isEmpty()) {
        if (ownTips_.contains(int(id)))
            w->setToolTip(ownTips_.take(int(id)));
        return;
    }
    if (!ownTips_.contains(int(id)))
        ownTips_.insert(int(id), w->toolTip());
    w->setToolTip(hint);
}

bool FieldBinder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const FieldId id = ControlRegistry::idOf(watched->objectName());
        if (id != FieldId::Count && widgets_.value(int(id)) == watched)
            model_.focus(id);
    }
    return QObject::eventFilter(watched, event);
}
