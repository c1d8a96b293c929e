#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Change Control Number": asks for a control number no deal uses yet. The
// box keeps letters, digits, "#", "&", control keys and characters above 127
// (typed; pasted text is only upper-cased and cut to 8); OK is enabled while
// the number is free and checks it once more when pressed. Closing other than
// with OK empties the box.
class TfrmControlChg : public QDialog {
public:
    explicit TfrmControlChg(QWidget* parent = nullptr);

    QString NewControlNumber() const;
    // Presets the box with the proposal for renumbering `control`.
    void SuggestControlNumber(const QString& control);

    QString OldPlateTagCode;
    QLineEdit* edNewControlNumber;
    QPushButton* btnOK;
    QPushButton* CancelBtn;

    void accept() override;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void textChanged();
    bool cancelled_ = false;
};

// Whether a deal of the company's deal table has `control`.
bool ControlNumberInUse(const QString& control);
