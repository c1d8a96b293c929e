/*
 * Takes three Alt shortcuts from a list and queues them for its top-level window.
 */
#include "core/forms/windows/MainWindowKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

bool IsMainWindowKey(const QKeyEvent* key) {
    if (!key || key->modifiers() != Qt::AltModifier)
        return false;
    return key->key() == Qt::Key_I || key->key() == Qt::Key_R || key->key() == Qt::Key_V;
}

bool PassKeyToMainWindow(QWidget* list, const QKeyEvent* key) {
    if (!list || !IsMainWindowKey(key))
        return false;
    // Posting needs a heap event, which Qt then owns and deletes; it is handled after the list's
    // own handler returns.
    if (QWidget* main = list->window(); main && main != list)
        QCoreApplication::postEvent(main, new QKeyEvent(QEvent::KeyPress, key->key(), Qt::AltModifier, key->text(),
                                                        false, 1));
    return true;
}
