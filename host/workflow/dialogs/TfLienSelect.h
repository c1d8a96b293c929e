#pragma once

#include "host/workflow/dialogs/LienSelectPager.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;

// "Lienholder Selection": a searchable page-wise list of the shared
// lienholders. A click on a column header makes it the search and sort
// column; a double click on a row picks its lien code, toggles its private
// mark and closes with 6 (yes), and so does Enter on the current row (the
// first one while none is current); "Exit" closes with 2 and picks nothing. The
// paging and the toggle live in LienSelectPager.
class TfLienSelect : public QDialog {
public:
    explicit TfLienSelect(QWidget* parent = nullptr);

    QString SelectedLienCode() const { return selected_; }

    QLineEdit* edSearch;
    QLabel* lbSearch;
    QToolButton *btnScrollUp, *btnScrollDown, *btnExit;
    QTableWidget* grid;
    LienSelectPager pager;

    void ScrollDownClick();
    void ScrollUpClick();
    void HeaderClick(int section);
    void RowDoubleClick(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Lists the lienholders matching the search text, searched and sorted by
    // `searchColumn`.
    void rebuild(int searchColumn);
    void showPage(const QList<QStringList>& page);

    QString selected_;
};
