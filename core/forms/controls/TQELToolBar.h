#pragma once

#include <QToolBar>

// The tool bar of the program's windows. Qt makes the button of an action
// put on a tool bar show the action's icon text, which leaves the "&" of the
// caption out: the button would neither underline its letter nor answer Alt
// with it. Here an action put on the bar whose caption marks a letter and
// that has no key of its own gets its caption as its icon text, so its
// button underlines the letter and answers its Alt key as a push button
// does: only while the button is shown and enabled, in the dialog or the
// child window of the main window the clerk works in. An action with keys of
// its own keeps them alone (the same key on its button too would make the
// two ambiguous), and one that gets a key later gives its caption back.
// Buttons put on the bar as widgets (TQELToolBtn) carry their Alt keys in
// their captions themselves.
class TQELToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit TQELToolBar(QWidget* parent = nullptr);

protected:
    void actionEvent(QActionEvent* event) override;
};
