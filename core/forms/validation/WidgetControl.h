#pragma once

#include "core/forms/validation/EntryControl.h"

#include <QPointer>
#include <QWidget>

// The control abstraction of a real widget: one value adapter per control
// kind, shared by the loader and the blank test. It lives as the widget's
// child and dies with it.
class WidgetControl : public EntryControl {
    Q_OBJECT
public:
    explicit WidgetControl(QWidget* widget);

    ControlKind kind() const override { return kind_; }
    QString controlName() const override;
    // The control's own Enabled flag (a control inside a disabled container
    // still counts as enabled, as in the old class library).
    bool isControlEnabled() const override;
    QString text() const override;
    void setDisplayValue(const QString& value) override;
    QString storageValue() override;
    void paintStatus(const QColor& color, bool look3d) override;
    QWidget* widget() const override { return widget_.data(); }

    // The kind a widget is handled as.
    static ControlKind kindOf(const QWidget* widget);
    // The plain text of a widget (edits, labels, buttons, combos, text boxes).
    static QString widgetText(const QWidget* widget);
    static void setWidgetText(QWidget* widget, const QString& text);

private:
    QPointer<QWidget> widget_;
    ControlKind kind_;
};
