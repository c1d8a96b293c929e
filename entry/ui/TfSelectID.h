#pragma once

#include "entry/model/lookups/IdSelectList.h"

#include <QDialog>

class TQELListView;

// "ID Selection": the list of saved customers (or, by list mode, private
// lienholders or insurers) with their ID and name, sorted by ID; a click on
// a column header sorts by it (again: the other way). A letter typed opens
// the list's search over the sorted column, whose Enter makes the row found
// the current one. Enter or a double click chooses the current row (OK),
// Escape cancels. SelectID picks the row of an ID, also before the dialog
// is shown.
class TfSelectID : public QDialog {
public:
    explicit TfSelectID(QWidget* parent = nullptr);

    // The insurer choice of the defaults editor: the dialog in insurer mode
    // over `parent` with the code `preselect` selected; true on OK with the
    // chosen code and name.
    static bool SelectInsurer(QWidget* parent, const QString& preselect, QString& code, QString& name);

    IdSelectList::Mode listMode = IdSelectList::SavedCustomers;
    void SelectID(const QString& id);
    QString SelectedID() const;
    QString SelectedName() const;

    TQELListView* lvIdSelect;

protected:
    // The salvage list's shape: its columns and widths and the column it
    // is sorted by first.
    TfSelectID(QWidget* parent, const QStringList& columns, const QList<int>& widths, int initialSort, bool salvage);
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillView();
    void lvIdSelectColumnClick(int column);

    IdSelectList list_;
    int initialSort_ = 0;
    bool salvage_ = false;
    bool filled_ = false;
    QString pendingId_;
};
