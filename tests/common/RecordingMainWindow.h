/*
 * Code under test reaches this object through the pointer given to SetMainWindow, and each
 * recorded call leaves one line of text in `calls`, where a test reads both the order and the
 * arguments. Answers come from public members the test sets beforehand, except for child forms,
 * whose answers follow from a bit mask kept by opening and closing. The const queries leave no
 * line.
 */
#pragma once

#include "core/MainWindowServices.h"

#include <QStringList>

// A main window for tests of the code below the shell: records every call in
// order ("ShowMaintView 2"), answers with settable values and registers itself
// while it lives.
class RecordingMainWindow : public MainWindowServices {
public:
    // The destructor registers null rather than an earlier window, so two of these should not be
    // alive at once.
    RecordingMainWindow() { SetMainWindow(this); }
    ~RecordingMainWindow() override { SetMainWindow(nullptr); }

    void LogError(const QString& text) override {
        calls << "LogError " + text;
        // The bare text is kept a second time so that a test can check errors without picking them
        // out of the other calls.
        errors << text;
    }
    bool ChildFormOpening(ChildKind kind) override {
        calls << QString("ChildFormOpening %1").arg(int(kind));
        // Each kind owns one bit, so kind 2 is mask 4. Opening a kind already open is recorded but
        // refused, and leaves the mask as it was.
        const unsigned bit = 1u << int(kind);
        if (open & bit)
            return false;
        open |= bit;
        return true;
    }
    // The cast keeps the low eight bits, so only kinds 0 to 7 can show up in the answer.
    std::uint8_t OpenChildForms() const override { return std::uint8_t(open); }
    bool ChildFormClosed(ChildKind kind) override {
        calls << QString("ChildFormClosed %1").arg(int(kind));
        const unsigned bit = 1u << int(kind);
        if (!(open & bit))
            return false;
        // With kinds 0 and 2 open the mask is 5, and closing kind 2 leaves 1.
        open &= ~bit;
        return true;
    }
    bool ShowRegEntryForm(int flag) override {
        calls << QString("ShowRegEntryForm %1").arg(flag);
        // The flag is kept even when the answer is false, and EntryFormFlag then returns it.
        entryFlag = flag;
        return windowsAvailable;
    }
    void SetNavigationEnabled(bool enabled) override {
        calls << QString("SetNavigationEnabled %1").arg(enabled ? 1 : 0);
    }
    bool ShowInqEntryForm() override {
        calls << "ShowInqEntryForm";
        return windowsAvailable;
    }
    bool ShowPurchaseOrders(bool startNew) override {
        calls << QString("ShowPurchaseOrders %1").arg(startNew ? 1 : 0);
        return windowsAvailable;
    }
    bool ShowMaintView(int page) override {
        calls << QString("ShowMaintView %1").arg(page);
        return windowsAvailable;
    }
    bool OnlyMainOpen() override {
        calls << "OnlyMainOpen";
        return onlyMainOpen;
    }
    bool AskCreateOrder() override {
        calls << "AskCreateOrder";
        return createOrder;
    }
    void PlaceForm(QWidget*, int left, int top) override { calls << QString("PlaceForm %1 %2").arg(left).arg(top); }
    void SetMessagePanelVisible(bool visible) override {
        calls << QString("SetMessagePanelVisible %1").arg(visible ? 1 : 0);
        panelVisible = visible;
        // Counts calls, not changes: showing a visible panel again still adds one.
        ++panelUpdates;
    }
    void ShowOrderNeeded(bool needed) override {
        calls << QString("ShowOrderNeeded %1").arg(needed ? 1 : 0);
        orderNeeded = needed;
    }
    void RefreshWindowState() override { calls << "RefreshWindowState"; }
    void PostResMessage(int boxType, int textId) override {
        calls << QString("PostResMessage %1 %2").arg(boxType).arg(textId);
    }
    void PostMainCommand(int command) override { calls << QString("PostMainCommand %1").arg(command); }
    bool Unattended() const override { return unattended; }
    int EntryFormFlag() const override { return entryFlag; }

    QStringList calls;
    QStringList errors;
    unsigned open = 0;
    int entryFlag = 0;
    bool windowsAvailable = true;
    bool onlyMainOpen = true;
    // The answer of the support password dialog.
    bool supportPassword = false;
    void UpdateAccountingButton() override { calls << "UpdateAccountingButton"; }
    bool AskSupportPassword(QWidget*) override {
        calls << "AskSupportPassword";
        return supportPassword;
    }
    bool createOrder = false;
    bool panelVisible = false;
    int panelUpdates = 0;
    bool orderNeeded = false;
    bool unattended = false;
};
