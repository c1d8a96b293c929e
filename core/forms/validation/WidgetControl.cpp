/*
 * Reads, writes and colours a widget through one interface, whatever its class. The kind is worked
 * out once on construction, and setDisplayValue() and storageValue() switch on it to convert
 * between the stored and the shown form. Kinds without a conversion of their own fall back to the
 * plain text helpers. The widget is held by a guarded pointer, so the methods give an empty result
 * or do nothing once it is gone.
 */
#include "core/forms/validation/WidgetControl.h"

#include "core/config/EConvertError.h"
#include "core/forms/controls/TCombo2Box.h"
#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/controls/TMapComboBox.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTextEdit>

// The static_casts in the value methods rely on this kind, so it must come from the same widget
// that is stored.
WidgetControl::WidgetControl(QWidget* widget) : EntryControl(widget), widget_(widget), kind_(kindOf(widget)) {}

ControlKind WidgetControl::kindOf(const QWidget* w) {
    // The special combo classes are tested before QComboBox, because a cast to that base class
    // would match them as well and they would lose their own handling.
    if (qobject_cast<const TMapComboBox*>(w))
        return ControlKind::MapCombo;
    if (qobject_cast<const TCombo2Box*>(w))
        return ControlKind::Combo2;
    if (qobject_cast<const QComboBox*>(w))
        return ControlKind::Combo;
    if (qobject_cast<const TDateMaskEdit*>(w))
        return ControlKind::DateEdit;
    if (qobject_cast<const TCurrencyEdit*>(w))
        return ControlKind::CurrencyEdit;
    return ControlKind::Other;
}

QString WidgetControl::widgetText(const QWidget* w) {
    if (!w)
        return {};
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return p->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->toPlainText();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->text();
    // Other widget classes are asked for a Qt property named "text"; an invalid QVariant means the
    // widget has none.
    const QVariant v = w->property("text");
    return v.isValid() ? v.toString() : QString();
}

void WidgetControl::setWidgetText(QWidget* w, const QString& text) {
    if (!w)
        return;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A combo that is not editable can show only one of its entries. A text that is not listed
        // gives index -1, which leaves the box without a selection.
        if (c->isEditable())
            c->setEditText(text);
        else
            c->setCurrentIndex(c->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setPlainText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else
        w->setProperty("text", text);
}

QString WidgetControl::controlName() const {
    return widget_ ? widget_->objectName() : QString();
}

// Qt sets this attribute when the widget itself is disabled, whereas isEnabled() is also false
// when just a parent is.
bool WidgetControl::isControlEnabled() const {
    return widget_ && !widget_->testAttribute(Qt::WA_ForceDisabled);
}

QString WidgetControl::text() const {
    return widgetText(widget_);
}

void WidgetControl::setDisplayValue(const QString& value) {
    QWidget* w = widget_;
    if (!w)
        return;
    switch (kind_) {
    case ControlKind::MapCombo:
        static_cast<TMapComboBox*>(w)->SelectCode(value);
        break;
    case ControlKind::Combo2: {
        auto* c = static_cast<QComboBox*>(w);
        c->setCurrentIndex(c->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
        break;
    }
    case ControlKind::Combo: {
        auto* c = static_cast<QComboBox*>(w);
        // The order matters for an editable box: with an unlisted value the index becomes -1,
        // which empties the edit line, and only then is the value written into it.
        const int i = c->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
        c->setCurrentIndex(i);
        if (i < 0 && c->isEditable())
            c->setEditText(value);
        break;
    }
    case ControlKind::DateEdit: {
        auto* d = static_cast<TDateMaskEdit*>(w);
        if (value.isEmpty())
            d->Clear();
        else
            d->SetStorageText(value);
        break;
    }
    case ControlKind::CurrencyEdit: {
        auto* m = static_cast<TCurrencyEdit*>(w);
        if (value.isEmpty())
            m->Clear();
        else
            m->SetCentsText(value);
        break;
    }
    case ControlKind::Other:
        setWidgetText(w, value);
        break;
    }
}

QString WidgetControl::storageValue() {
    QWidget* w = widget_;
    if (!w)
        return {};
    switch (kind_) {
    case ControlKind::MapCombo: {
        auto* c = static_cast<TMapComboBox*>(w);
        const QString shown = c->SelectedDescription();
        return shown.isEmpty() ? QString() : c->CodeOfDescription(shown);
    }
    case ControlKind::Combo2: {
        auto* c = static_cast<QComboBox*>(w);
        // With nothing selected the index is -1 and this throws instead of returning an empty
        // value, so callers must expect EConvertError from this kind.
        if (c->currentIndex() < 0 || c->currentIndex() >= c->count())
            throw EConvertError(QStringLiteral("List index out of bounds (%1)").arg(c->currentIndex()));
        return c->itemText(c->currentIndex());
    }
    case ControlKind::DateEdit:
        return static_cast<TDateMaskEdit*>(w)->GetStorageText();
    case ControlKind::CurrencyEdit:
        return static_cast<TCurrencyEdit*>(w)->GetCentsText();
    // These kinds store what they show. For an editable combo that is the edit line, so typed text
    // that is not in the list counts too.
    case ControlKind::Combo:
    case ControlKind::Other:
        break;
    }
    return widgetText(w);
}

void WidgetControl::paintStatus(const QColor& color, bool look3d) {
    QWidget* w = widget_;
    if (!w)
        return;
    // setFrame() is declared separately in each of these classes, not in QWidget, hence the three
    // casts; other widgets keep their frame.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setFrame(look3d);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setFrame(look3d);
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        s->setFrame(look3d);
    QPalette pal = w->palette();
    // Which role a widget draws its background with depends on its class, so all three are set.
    // The palette starts as a copy of the widget's own, which keeps its text colours.
    pal.setColor(QPalette::Base, color);
    pal.setColor(QPalette::Window, color);
    pal.setColor(QPalette::Button, color);
    w->setPalette(pal);
}
