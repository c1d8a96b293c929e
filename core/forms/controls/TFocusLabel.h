#pragma once

#include <QLabel>
#include <QPointer>

// The caption of a field: a click focuses the field (its FocusControl, the
// label's buddy) when it is enabled and then fires clicked(); with
// LinkEnabled, enabling or disabling the label itself does the same to the
// field (a parent's enabling is not the label's: disabling and re-enabling
// a group box leaves a field the program disabled disabled);
// with LinkVisibility, showing or hiding the label shows or hides the field.
class TFocusLabel : public QLabel {
    Q_OBJECT
public:
    explicit TFocusLabel(QWidget* parent = nullptr);
    explicit TFocusLabel(const QString& text, QWidget* parent = nullptr);

    QWidget* FocusControl() const { return buddy(); }
    void setFocusControl(QWidget* control) { setBuddy(control); }
    bool LinkEnabled() const { return linkEnabled_; }
    void setLinkEnabled(bool on) { linkEnabled_ = on; }
    bool LinkVisibility() const { return linkVisibility_; }
    void setLinkVisibility(bool on) { linkVisibility_ = on; }

    void setVisible(bool visible) override;
    // The click of the old label: focus the field, then clicked().
    void click();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool linkEnabled_ = false;
    bool linkVisibility_ = true;
    bool ownEnabled_ = true; // the label's own flag as last passed on
};
