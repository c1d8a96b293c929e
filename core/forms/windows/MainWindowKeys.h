#pragma once

class QKeyEvent;
class QWidget;

// Alt+I, Alt+R and Alt+V (Alt the only modifier) belong to the main window's
// commands "&Inquiry", "&Registration" and "In&ventory", not to the list
// windows inside it. A list window hands such a key to the main window: the
// key is posted there (one press, no repeat) and the list does nothing with
// it. True when `key` is one of them (the list then drops it); a list shown
// as a window of its own drops the key as well.
bool PassKeyToMainWindow(QWidget* list, const QKeyEvent* key);

// True for Alt+I, Alt+R and Alt+V with Alt as the only modifier.
bool IsMainWindowKey(const QKeyEvent* key);
