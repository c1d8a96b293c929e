#pragma once

#include <QObject>

class AdminFlagsPage;
class QTableWidget;
class RegEntryWindow;

// The Admin Flags page in the entry window: the flags grid shows the rows
// the page made of the deal's flag lines, and every box of the page is for
// reading only.
class AdminFlagsSheet : public QObject {
    Q_OBJECT
public:
    static void Install(RegEntryWindow& window);

private:
    AdminFlagsSheet(RegEntryWindow& window, AdminFlagsPage& page);
    // Every box read-only and the grid set up, once the page's widgets exist.
    void dressPage(RegEntryWindow& window);
    void fillGrid();

    AdminFlagsPage& page_;
    QTableWidget* grid_ = nullptr;
};
