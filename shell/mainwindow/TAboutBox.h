#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QPlainTextEdit;

// The About box, also the start-up splash (shown without its OK button).
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner);
    // Shows the box without waiting, its OK button hidden.
    void ShowAsSplash();

    QLabel* lblVersion = nullptr;
    QLabel* lblNotice = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* ReleaseType = nullptr;
    QPlainTextEdit* jvsPoweredBy = nullptr;
    QPushButton* OkBtn = nullptr;

private:
    // Sizes the credits box to show every line whole.
    void FitCredits();
};
