#pragma once

#include <QObject>
#include <QPoint>

class EntryTransmit;
class QAction;
class QToolButton;
class RegEntryWindow;

// The entry window's Transmit: the action "&Transmit" (Alt+T) with its
// button TransmitBtn on RegEntryToolBar, bound to the widget-free
// EntryTransmit. It connects the transmit to the host (THost, the inquiry
// session, the CMF type and region of the host library), to its dialogs
// ("Transmit Options", "Issue New Temp Tag") and to the window's toolbars,
// and runs the address follow-up as a queued call once the transmit handler
// has returned.
class EntryTransmitAction : public QObject {
    Q_OBJECT
public:
    // Made by the window (its child); adds the button before Exit.
    explicit EntryTransmitAction(RegEntryWindow& window);

    EntryTransmit& transmit() { return *transmit_; }
    QAction* actTransmit = nullptr;
    QToolButton* TransmitBtn = nullptr;

    // The transmit of a window (nullptr when it has none).
    static EntryTransmitAction* of(const RegEntryWindow* window);

    // The open entry window's Transmit of the deals it holds (what the
    // registration list runs once the window took its hand-over).
    static void TransmitOpenWindow();
    // True while the open entry window reprints a temporary tag through the host.
    static bool ReprintingTempTag();

private:
    void run();
    void postFollowUp();

    RegEntryWindow& window_;
    EntryTransmit* transmit_ = nullptr;
};
