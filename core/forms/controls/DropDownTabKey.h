#pragma once

#include <QObject>

class QComboBox;

// Tab and Shift+Tab in the open list of a combo box. The list a clerk
// opened (or a key typed into an empty box opened) would otherwise swallow
// them, and the keys typed after them would land in the list instead of the
// next field. Here Tab closes the list on its highlighted item, as Return
// does (the box's activated signal fires), and the focus then moves on as
// from the closed box, through the form's own key handling.
class DropDownTabKey : public QObject {
    Q_OBJECT
public:
    // Watches `box`'s list for its lifetime (a child of the box).
    explicit DropDownTabKey(QComboBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* box_;
};
