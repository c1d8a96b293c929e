#include "core/forms/controls/ComboKeys.h"

#include <QComboBox>
#include <QKeyEvent>

bool ComboKeys::Press(QComboBox& box, const QKeyEvent& event, bool allowClearKey, bool autoDropDown) {
    const int key = event.key();
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && allowClearKey) {
        box.setCurrentIndex(-1);
        return true;
    }
    // A box that takes typing keeps the typed keys: its list, dropped down,
    // would take them as a search and hand its own item to the Tab.
    if (autoDropDown && !box.isEditable() && box.currentText().isEmpty() && !event.text().isEmpty() && key != Qt::Key_Tab &&
        key != Qt::Key_Backtab && key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
        box.showPopup();
    return false;
}
