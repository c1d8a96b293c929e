#include "entry/ui/FieldBinder.h"

#include "core/forms/controls/ControlEvents.h"
#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/validation/TValForm.h"
#include "core/forms/validation/WidgetControl.h"
#include "entry/model/fields/ControlCaption.h"
#include "entry/model/fields/DealBinding.h"
#include "entry/model/fields/FieldModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QValidator>
#include <utility>

namespace {

bool bindable(FieldId id) {
    return id != FieldId::ControlCombo && ControlRegistry::holdsValue(ControlRegistry::def(id).type);
}

// The texts a combo box lists for the model's items: a map combo box draws
// the description of its "description|code" items itself.
QStringList listed(const QComboBox* combo, const QStringList& items) {
    if (qobject_cast<const TMapComboBox*>(combo))
        return items;
    QStringList out;
    for (const QString& item : items)
        out << item.section(u'|', 0, 0);
    return out;
}

// A box shows the start of its text while the clerk is not in it (a name
// longer than the box shows its first words, not its last).
void showStart(QWidget* w) {
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        edit = combo->lineEdit();
    if (edit && !edit->hasFocus())
        edit->setCursorPosition(0);
}

// The box takes no more characters than what keeps its text in the deal
// (a combo box's edit too, made anew whenever the box takes typing again).
void limitTyping(FieldId id, QLineEdit* edit) {
    const int width = DealBinding::boxWidth(id);
    if (edit && width > 0 && !qobject_cast<TDateMaskEdit*>(edit) && !qobject_cast<TCurrencyEdit*>(edit))
        edit->setMaxLength(width);
}

} // namespace

FieldBinder::FieldBinder(FieldModel& model, QObject* parent)
    : QObject(parent), model_(model), widgets_(FieldCount, nullptr) {
    connect(&model_, &FieldModel::valueChanged, this, [this](FieldId id, ChangeOrigin origin) {
        if (id != typing_)
            toWidget(id);
        else if (origin == ChangeOrigin::Program)
            rewrittenWhileTyping_ = true; // a handler changed the box being typed in
    });
    connect(&model_, &FieldModel::stateChanged, this, [this](FieldId id) { stateToWidget(id); });
    connect(&model_, &FieldModel::retypingAsked, this, [this](FieldId id) {
        if (auto* box = qobject_cast<TDateMaskEdit*>(widgets_.value(int(id))))
            box->selectForRetyping();
    });
    // After the focus tracker: a box that refuses to be left has the focus
    // back by then.
    FocusTracker::instance();
    connect(qApp, &QApplication::focusChanged, this, [this] { focusChanged(); });
}

void FieldBinder::bindPage(EntryPage page, QWidget* root) {
    if (!root_)
        root_ = root;
    boundPages_.insert(int(page));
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
        paintToWidget(id);
    }
    for (const Pending& p : pending_.take(int(page)))
        if (p.context)
            p.work();
}

void FieldBinder::whenBound(FieldId id, QObject* context, std::function<void(QWidget*)> work) {
    whenPageBound(ControlRegistry::def(id).page, context, [this, id, work = std::move(work)] {
        if (QWidget* w = widgets_.value(int(id)))
            work(w);
    });
}

void FieldBinder::whenPageBound(EntryPage page, QObject* context, std::function<void()> work) {
    if (page == EntryPage::Shell || pageBound(page))
        work();
    else
        pending_[int(page)].append({context, std::move(work)});
}

QWidget* FieldBinder::widget(FieldId id) const {
    QWidget* w = widgets_.value(int(id));
    if (w || id == FieldId::Count || !makePage_ || !bindable(id))
        return w;
    const EntryPage page = ControlRegistry::def(id).page;
    if (page != EntryPage::Shell && !pageBound(page))
        makePage_(page);
    return widgets_.value(int(id));
}

QStringList FieldBinder::mismatches() const {
    QStringList out;
    for (int i = 0; i < FieldCount; ++i)
        if (bindable(FieldId(i)) && !widget(FieldId(i)))
            out << ControlRegistry::nameOf(FieldId(i));
    return duplicates_ + out;
}

QStringList FieldBinder::mismatchesOf(EntryPage page) const {
    QStringList out;
    for (const QString& name : duplicates_)
        if (const ControlDef* def = ControlRegistry::find(name); def && def->page == page)
            out << name;
    for (int i = 0; i < FieldCount; ++i)
        if (bindable(FieldId(i)) && ControlRegistry::def(FieldId(i)).page == page && !widgets_[i])
            out << ControlRegistry::nameOf(FieldId(i));
    return out;
}

FieldId FieldBinder::fieldOf(const QWidget* widget) const {
    QWidget* control = FocusTracker::controlOf(const_cast<QWidget*>(widget));
    if (!control)
        return FieldId::Count;
    const FieldId id = ControlRegistry::idOf(control->objectName());
    return id != FieldId::Count && widgets_.value(int(id)) == control ? id : FieldId::Count;
}

void FieldBinder::refreshAll() {
    for (int i = 0; i < FieldCount; ++i)
        if (widgets_[i]) {
            stateToWidget(FieldId(i));
            toWidget(FieldId(i));
            paintToWidget(FieldId(i));
        }
}

template <typename Push> void FieldBinder::fromWidget(FieldId id, bool keepTyped, Push push) {
    // A handler may write into another box, and that box's own change may
    // come back through here: each level keeps its own field.
    struct Level {
        FieldBinder& b;
        FieldId outer;
        bool outerRewritten;
        ~Level() {
            b.typing_ = outer;
            b.rewrittenWhileTyping_ = outerRewritten;
        }
    } level{*this, std::exchange(typing_, id), std::exchange(rewrittenWhileTyping_, false)};
    push();
    const bool rewritten = rewrittenWhileTyping_;
    typing_ = level.outer;
    // A pick or a click shows the model's form at once; typing stands as typed.
    if (rewritten || !keepTyped)
        toWidget(id);
}

void FieldBinder::hookEdit(FieldId id, QWidget* w) {
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (!edit)
        return;
    auto typed = [this, id](const QString& text) { fromWidget(id, true, [&] { model_.userText(id, text); }); };
    // A date box the clerk leaves with what it cannot read names itself by
    // the caption a message gives the field.
    if (auto* date = qobject_cast<TDateMaskEdit*>(edit))
        date->setAccessibleName(ControlCaption::Of(model_, id));
    if (qobject_cast<TDateMaskEdit*>(edit) || qobject_cast<TCurrencyEdit*>(edit))
        connect(edit, &QLineEdit::textChanged, this, typed);
    else
        connect(edit, &QLineEdit::textEdited, this, typed);
}

void FieldBinder::hook(FieldId id, QWidget* w) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        limitTyping(id, edit);
        hookEdit(id, w);
    } else if (auto* map = qobject_cast<TMapComboBox*>(w)) {
        connect(map, &TMapComboBox::changed, this,
                [this, id, map] { fromWidget(id, false, [&] { model_.userSelectIndex(id, map->currentIndex()); }); });
        connect(map, &TMapComboBox::listOpening, this, [this, id] { model_.openList(id); });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        connect(combo, &QComboBox::activated, this,
                [this, id](int index) { fromWidget(id, false, [&] { model_.userSelectIndex(id, index); }); });
        if (combo->isEditable() && combo->lineEdit()) {
            limitTyping(id, combo->lineEdit());
            connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                    [this, id](const QString& text) { fromWidget(id, true, [&] { model_.userText(id, text); }); });
        }
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        connect(box, &QCheckBox::clicked, this,
                [this, id](bool on) { fromWidget(id, false, [&] { model_.userCheck(id, on); }); });
    }
    connect(model_.control(id), &FieldControl::painted, this, [this, id] { paintToWidget(id); });
    // A box disabled or enabled with its group box changes its look too.
    w->installEventFilter(this);
}

void FieldBinder::focusChanged() {
    QWidget* now = QApplication::focusWidget();
    FieldId id = fieldOf(now);
    if (id == FieldId::Count) {
        // Tab from a page's last box to a button or the toolbar of the same
        // window leaves the box: its exit runs as on a move to another box.
        // Focus in another window (a dialog, the main menu) leaves it as it is.
        if (!now || !root_ || !root_->isAncestorOf(now) || model_.focused() == FieldId::Count)
            return;
    }
    const FieldId left = model_.focused();
    model_.focus(id);
    // The box left shows the model's own form of what was typed, from its start.
    if (left != id && left != FieldId::Count && widgets_.value(int(left))) {
        toWidget(left);
        showStart(widgets_.value(int(left)));
    }
}

void FieldBinder::toWidget(FieldId id) {
    QWidget* w = widgets_.value(int(id));
    if (!w)
        return;
    const QSignalBlocker block(w);
    if (auto* money = qobject_cast<TCurrencyEdit*>(w)) {
        money->SetCents(model_.storage(id).toLongLong());
        if (money->text() != model_.text(id))
            money->Redisplay();
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        const QString text = model_.text(id);
        if (edit->text() != text) {
            // The box shows what the deal holds: its validator shapes the
            // clerk's typing (capitals), not the value the model puts there.
            const QValidator* typing = edit->validator();
            edit->setValidator(nullptr);
            edit->setText(text);
            edit->setValidator(typing);
            showStart(edit);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable() != model_.takesTyping(id) && ControlRegistry::def(id).type == ControlType::Combo) {
            followTyping(id, combo); // shows the value as it goes
            return;
        }
        const QSignalBlocker blockEdit(combo->lineEdit());
        const int index = model_.items(id).isEmpty() ? -1 : model_.index(id);
        const QString shown = combo->currentText();
        if (combo->currentIndex() != index)
            combo->setCurrentIndex(index);
        if (combo->isEditable() && combo->currentText() != model_.text(id))
            combo->setEditText(model_.text(id));
        if (combo->currentText() != shown)
            showStart(combo);
        combo->update();
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        box->setChecked(model_.checked(id));
    }
}

void FieldBinder::followTyping(FieldId id, QComboBox* combo) {
    const ControlType type = ControlRegistry::def(id).type;
    const bool typing = model_.takesTyping(id);
    if ((type != ControlType::MapCombo && type != ControlType::Combo) || combo->isEditable() == typing)
        return;
    combo->setEditable(typing);
    if (typing && combo->lineEdit()) {
        limitTyping(id, combo->lineEdit());
        connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                [this, id](const QString& text) { fromWidget(id, true, [&] { model_.userText(id, text); }); });
    }
    toWidget(id);
}

void FieldBinder::paintToWidget(FieldId id) {
    QWidget* w = widgets_.value(int(id));
    if (!w)
        return;
    // One look per state, whoever disabled the box (a rule, or its group
    // box): grey and flat when the clerk cannot change it; otherwise framed,
    // in the colour its validation gave it (the not-ready tint), else white.
    // A box a page only shows a value in is framed in the window's colour.
    auto* edit = qobject_cast<QLineEdit*>(w);
    if ((edit && edit->isReadOnly()) || w->property(ReadOnlyBox).toBool()) {
        WidgetControl(w).paintStatus(QApplication::palette().color(QPalette::Window), true);
        return;
    }
    if (!w->isEnabled()) {
        WidgetControl(w).paintStatus(TValForm::btnFaceColor(), false);
        return;
    }
    const FieldControl* control = model_.control(id);
    const bool painted = control->statusColor.isValid() && control->statusLook3d;
    WidgetControl(w).paintStatus(painted ? control->statusColor : TValForm::windowColor(), true);
}

bool FieldBinder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        const FieldId id = ControlRegistry::idOf(watched->objectName());
        if (id != FieldId::Count && widgets_.value(int(id)) == watched)
            paintToWidget(id);
    } else if (event->type() == QEvent::FocusIn
               && static_cast<QFocusEvent*>(event)->reason() == Qt::OtherFocusReason) {
        // The program's own move into a box (a rule sending the clerk back)
        // puts the cursor after the text, where typing goes on; Tab selects
        // the text and a click places the cursor, as always.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (auto* combo = qobject_cast<QComboBox*>(watched))
            edit = combo->lineEdit();
        if (edit)
            edit->end(false);
    }
    return QObject::eventFilter(watched, event);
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
        followTyping(id, combo);
        const QStringList shown = listed(combo, model_.items(id));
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
