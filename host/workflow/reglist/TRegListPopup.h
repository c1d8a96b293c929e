#pragma once

#include <QMenu>

class TfrmReglist;

// The registration list's popup menu, opened by the right mouse button over
// the list; its items' keys (F3-F8) work anywhere in the window. The items
// act on the selected deals: deal type change, select and deselect all, save
// as repeat, the information box and a new control number. Opening the menu
// enables each item for the selection (one deal, list mode, its status).
class TRegListPopup : public QMenu {
    Q_OBJECT
public:
    explicit TRegListPopup(TfrmReglist& list);

    // The items' enabling, as on opening.
    void UpdatePopup();

    QAction* itChgRegType = nullptr;
    QAction* itSelectAll = nullptr;
    QAction* itDeselectAll = nullptr;
    QAction* itSaveAsRepeat = nullptr;
    QAction* ShowInformationbox = nullptr;
    QAction* itChangeControlNumber = nullptr;

    void itSelectAllClick();
    void itDeselectAllClick();
    void itSaveAsRepeatClick();
    void ShowInformationboxClick();
    // The first selected deal under the number the clerk gives it, when its
    // status allows the change.
    void itChangeControlNumberClick();

private:
    TfrmReglist& list_;
};
