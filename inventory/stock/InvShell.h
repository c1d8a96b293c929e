#pragma once

#include <QString>
#include <functional>

class QWidget;

// What the inventory module asks of the layers above it and of windows built
// later. The main window registers these at start-up; a hook that is not
// registered falls back to the stated default.
struct InvShell {
    // Posts a numbered text of the string-resource library to the main window
    // (message WM_USER+100 with the message type). Default: the text id is logged.
    std::function<void(int boxType, int textId)> postResMessage;
    // The inventory window re-reads its lists when it is open. Default: nothing.
    std::function<void()> refreshInventoryWindow;
    // The main window shows whether something needs ordering on its
    // purchase-order button. Default: nothing.
    std::function<void(bool orderNeeded)> showOrderNeeded;
    // The Returned Inventory dialog: asks the return reason for a serial; true
    // with `reasonCode` set on OK. Default (no dialog registered): not asked,
    // treated as Cancel and logged.
    std::function<bool(const QString& serial, QString& reasonCode)> askReturnReason;
    // The purchase-order window re-evaluates its View button after order lines
    // were posted or deleted. Default: nothing.
    std::function<void()> orderLinesChanged;
    // The support password dialog in fixed-user mode (Root Mode of the
    // inventory window): true when it closed with OK. Default (none
    // registered): refused and logged.
    std::function<bool(QWidget* owner)> askSupportPassword;
    // The inventory window locks its maintenance buttons again (after a
    // company switch). Default: nothing.
    std::function<void()> leaveEditMode;
};

// The hooks of this program.
InvShell& InvHooks();
