/*
 * Lets the user pick one series from a drop-down and gives back the whole PoSeries record. The
 * combo box is filled from a sorted copy and stores each tag code as item data; Chosen() uses that
 * code to find the record in the unsorted series_. Pick() wraps construction, exec() and Chosen()
 * in one call.
 */
#include "inventory/windows/TfrmInventorySeriesList.h"

#include "core/data/TRegDataModule.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmInventorySeriesList::TfrmInventorySeriesList(const QList<PoSeries>& series, QWidget* parent)
    : QDialog(parent), series_(series) {
    setObjectName("frmInventorySeriesList");
    setWindowTitle("Inventory Series Selection");
    mcbAddInventorySeries = new QComboBox(this);
    mcbAddInventorySeries->setObjectName("mcbAddInventorySeries");
    mcbAddInventorySeries->setMinimumWidth(320);
    QList<PoSeries> sorted = series_;
    // The item text starts with the padded tag code, so that decides the order first and the
    // description only between equal codes.
    std::sort(sorted.begin(), sorted.end(),
              [](const PoSeries& a, const PoSeries& b) { return ItemText(a) < ItemText(b); });
    // Only the part before the first bar is shown; the tag code travels as item data.
    for (const PoSeries& s : sorted)
        mcbAddInventorySeries->addItem(ItemText(s).section('|', 0, 0), s.tagCode);
    // Qt selects the first item when a combo box is filled, so the selection is taken back to make
    // an untouched list count as no choice.
    mcbAddInventorySeries->setCurrentIndex(-1);
    btnOKInventorySeries = new QPushButton("&OK", this);
    btnOKInventorySeries->setDefault(true);
    btnCancelInventorySeries = new QPushButton("&Cancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOKInventorySeries);
    buttons->addWidget(btnCancelInventorySeries);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mcbAddInventorySeries);
    layout->addLayout(buttons);
    connect(btnOKInventorySeries, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelInventorySeries, &QPushButton::clicked, this, [this] {
        mcbAddInventorySeries->setCurrentIndex(-1);
        reject();
    });
}

QString TfrmInventorySeriesList::ItemText(const PoSeries& s) {
    // The three-argument arg() replaces all markers in one pass, so a "%1" inside a description
    // stays as it is.
    return QStringLiteral("%1 %2|%3").arg(TRegDataModule::PadCode(s.tagCode), s.description, s.tagCode);
}

// With index -1 the item data is empty and an empty PoSeries comes back. If two series share a tag
// code, the first in series_ wins.
PoSeries TfrmInventorySeriesList::Chosen() const {
    const QString code = mcbAddInventorySeries->currentData().toString();
    for (const PoSeries& s : series_)
        if (s.tagCode == code && !code.isEmpty()) return s;
    return {};
}

PoSeries TfrmInventorySeriesList::Pick(const QList<PoSeries>& series, QWidget* parent) {
    TfrmInventorySeriesList dialog(series, parent);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.Chosen();
}

void TfrmInventorySeriesList::mouseDoubleClickEvent(QMouseEvent* event) {
    // Accepting without a selection is possible here; Chosen() then returns an empty series.
    QDialog::mouseDoubleClickEvent(event);
    accept();
}

void TfrmInventorySeriesList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    mcbAddInventorySeries->setFocus();
    // Nothing chosen yet: the list drops down for the choice.
    if (mcbAddInventorySeries->currentIndex() < 0 && mcbAddInventorySeries->count() > 0)
        QTimer::singleShot(0, mcbAddInventorySeries, [c = mcbAddInventorySeries] {
            // Runs from the event loop after the show event is handled. Both conditions are tested
            // again because the dialog may have been hidden or an item chosen by then, and the
            // combo box as context drops the call if it is destroyed first.
            if (c->isVisible() && c->currentIndex() < 0) c->showPopup();
        });
}
