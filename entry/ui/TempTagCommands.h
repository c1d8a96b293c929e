#pragma once

#include <QObject>

class QPushButton;
class RegEntryWindow;
class TempTagPage;

// The temporary-tag page's host work in the entry window: the transfer
// tag's inquiry button (".I.") sends the inquiry through the host layer and
// shows an accepted answer in preview. The button is enabled as the screen
// rules leave it in the model (its own flag, like the fields beside it).
class TempTagCommands : public QObject {
    Q_OBJECT
public:
    static void Install(RegEntryWindow& window);

private:
    TempTagCommands(RegEntryWindow& window, TempTagPage& page);
    void syncButton();

    RegEntryWindow& window_;
    TempTagPage& page_;
    QPushButton* inquiry_ = nullptr;
};
