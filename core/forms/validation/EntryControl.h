#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class TValControlItem;

// How the loader moves a value into and out of a control (tested in this
// order): a map combo box works by code, a two-column combo by item, another
// combo by item or text, a date box in "yyyymmdd", a money box in integer
// cents, anything else by its text.
enum class ControlKind { MapCombo, Combo2, Combo, DateEdit, CurrencyEdit, Other };

// The control abstraction the form framework works on: validation items,
// groups and loaders see a field only through it, so their rules run in tests
// without a screen. A widget gets its EntryControl from EntryControl::forWidget
// (a WidgetControl that lives as the widget's child); tests use their own.
//
// The link from a control to its validation item (the old `Tag`) is kept here:
// a control without an item is not validated.
class EntryControl : public QObject {
    Q_OBJECT
public:
    explicit EntryControl(QObject* parent = nullptr);
    ~EntryControl() override;

    virtual ControlKind kind() const = 0;
    virtual QString controlName() const = 0;
    virtual bool isControlEnabled() const = 0;
    // The text the blank test reads; may throw when it cannot be read.
    virtual QString text() const = 0;
    // Puts a field's edit text into the control in its display form.
    virtual void setDisplayValue(const QString& value) = 0;
    // The control's value in the storage form of its field.
    virtual QString storageValue() = 0;
    // Shows a validation status: the colour and whether the control keeps
    // its 3-D (framed) look.
    virtual void paintStatus(const QColor& color, bool look3d) = 0;
    // The widget behind the control, when there is one.
    virtual QWidget* widget() const { return nullptr; }

    TValControlItem* valItem() const;
    void setValItem(TValControlItem* item);

    // The abstraction of `object`: itself when it is one, a widget's existing
    // WidgetControl, else nullptr.
    static EntryControl* of(QObject* object);
    // The widget's abstraction, made on first use.
    static EntryControl* forWidget(QWidget* widget);
    // The control that `widget` belongs to: the widget itself or the nearest
    // ancestor (up to, not past, `stopAt`) that has an abstraction.
    static EntryControl* owning(QWidget* widget, const QWidget* stopAt);

private:
    QPointer<QObject> item_; // the TValControlItem
};
