#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Inquiry Control Number" (callers may change the caption): asks for one new
// control number. Typed keys other than letters, digits, backspace and the
// copy, paste, cut and undo keys are dropped; the box keeps at most 8
// upper-case characters; OK is enabled and the default button while the box
// holds text, otherwise Cancel is the default.
class TInqNewForm : public QDialog {
public:
    explicit TInqNewForm(QWidget* parent = nullptr);

    QString ControlNumber() const;

    QLineEdit* ControlBox;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textChanged();
};
