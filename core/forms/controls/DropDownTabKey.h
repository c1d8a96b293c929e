#pragma once

#include <QObject>

class QComboBox;

// Tab and Shift+Tab in the open list of a combo box. The list a clerk
// opened (or a key typed into an empty box opened) would otherwise swallow
// them, and the keys typed after them would land in the list instead of the
// next field. Here Tab closes the list on its highlighted item, as Return
// does (the box's activated signal fires), and the focus then moves on as
// from the closed box, through the form's own key handling.
//
// A box makes its list only when it is first needed (a form holds hundreds
// of boxes most of which are never opened): the box calls watchList when it
// opens its list.
class DropDownTabKey : public QObject {
    Q_OBJECT
public:
    // For `box`'s list, for the box's lifetime (a child of the box).
    explicit DropDownTabKey(QComboBox* box);
    // Watches the list from now on (again: nothing); called by the box as
    // it opens the list.
    void watchList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* box_;
    bool watching_ = false;
};
