#pragma once

#include <QMenu>

class TRegListMarks;
class TRegListModel;

// The registration list's popup menu, opened by the right mouse button over
// the list; its items' keys (F3-F8) work anywhere in the window (the window
// takes the items as its own actions). The items act on the marked deals:
// deal type change, select and deselect all, save as repeat, the information
// box and a new control number. Opening the menu enables each item for the
// marks (one deal, list mode, its status).
class TRegListPopup : public QMenu {
    Q_OBJECT
public:
    // What the menu asks of the list window it belongs to.
    class Window {
    public:
        virtual bool IsReportMode() const = 0;
        // The list read again in its sort order (a deal got a new number).
        virtual void ReloadSorted() = 0;
        // "Change registration type..." (the toolbar's Deal Type without its
        // station check).
        virtual void ChangeDealType() = 0;

    protected:
        ~Window() = default;
    };

    // The menu of `parent` (its dialogs' owner) over the rows of `model`
    // and their `marks`.
    TRegListPopup(QWidget& parent, Window& list, TRegListMarks& marks, const TRegListModel& model);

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
    Window& list_;
    TRegListMarks& marks_;
    const TRegListModel& model_;
};
