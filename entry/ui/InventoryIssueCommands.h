#pragma once

#include <QHash>
#include <QObject>

class FieldModel;
class InventoryIssue;
class QWidget;
class RegEntryWindow;

// The entry window's side of the items a deal takes from stock: the
// reservation bookkeeping (InventoryIssue) reaches the inventory through the
// registered inventory services, the "CHG" buttons open the "Inventory
// Correction" dialog, a returned tag number is typed again in the "Tag
// Validation" dialog, and a failure text goes to the main window. Each button
// is enabled as the screen rules leave its control in the model.
class InventoryIssueCommands : public QObject {
    Q_OBJECT
public:
    static void Install(RegEntryWindow& window);

private:
    InventoryIssueCommands(RegEntryWindow& window, InventoryIssue& issue);
    void syncButtons();

    FieldModel& model_;
    QHash<QWidget*, int> buttons_; // button -> its field
};
