#pragma once

#include "inventory/orders/PoCreateModel.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QPushButton;

// "Inventory Series Selection": the clerk picks one series of a list. Items
// read "%s %s|%s" of the padded tag code, the description and the tag code
// (the code). OK (also a double click on the dialog) accepts; Cancel clears
// the choice.
class TfrmInventorySeriesList : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInventorySeriesList(const QList<PoSeries>& series, QWidget* parent = nullptr);

    // The item text of a series.
    static QString ItemText(const PoSeries& series);

    QComboBox* mcbAddInventorySeries;
    QPushButton* btnOKInventorySeries;
    QPushButton* btnCancelInventorySeries;

    // The chosen series (empty tag code: nothing chosen).
    PoSeries Chosen() const;
    // Shows the dialog modally; the chosen series or an empty one.
    static PoSeries Pick(const QList<PoSeries>& series, QWidget* parent);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QList<PoSeries> series_;
};
