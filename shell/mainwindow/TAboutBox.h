#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QPlainTextEdit;

// The About box, also the start-up splash (shown without its OK button).
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner);
    // Shows the box without waiting as a splash window (no title bar), its
    // OK button hidden, centred on the screen, and returns once it is painted on the display (or after
    // ExposeWaitMs, on a display that never shows it). The splash stays in
    // front only until a window the clerk must read or answer comes up (the
    // access notice, a message of the start): it steps back then.
    void ShowAsSplash();
    static constexpr int ExposeWaitMs = 3000;

    QFrame* pnlMain = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblNotice = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* ReleaseType = nullptr;
    QPlainTextEdit* jvsPoweredBy = nullptr;
    QPushButton* OkBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sizes the credits box to show every line whole.
    void FitCredits();
};
