#pragma once

#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

// Keeps a window that can be closed from outside (a child window of the main
// window: the nightly run closes them all, a screen reader can press a list's
// Exit behind its box) from going while a dialog or message box runs. The
// code that opened the box waits on the stack for its answer, often in the
// window's own member functions, and the window owns the dialogs it opens:
// deleted under them it would free what the waiting code and the box still
// use. Such a close ends the window's own dialogs first (each returns as if
// cancelled) and closes the window once every dialog's loop has returned to
// the loop the window was opened in.
class ModalCloseGuard : public QObject {
    Q_OBJECT
public:
    // Guards `window` for its life time (the guard is its child).
    static void Install(QWidget* window);
    // The dialogs and boxes on the screen whose owner chain leads to
    // `window`, innermost first.
    static QList<QWidget*> OwnedModals(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ModalCloseGuard(QWidget* window);
    void endOwnedModals();
    void retry();

    // Whether a dialog's (or menu's) own event loop runs above the one the
    // window was opened in.
    bool dialogRunning() const;

    QPointer<QWidget> window_;
    QTimer* retry_;
    int baseLevel_;
    bool closing_ = false;
};
