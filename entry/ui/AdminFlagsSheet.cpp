/*
 * Turns the Admin Flags page into a display. Install ties a sheet to the session's page, dressPage
 * locks the boxes and prepares the grid once the widgets exist, and fillGrid redraws the grid from
 * the page's rows at that moment and on each gridChanged.
 */
#include "entry/ui/AdminFlagsSheet.h"

#include "entry/model/pages/AdminFlagsPage.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

using F = FieldId;

void AdminFlagsSheet::Install(RegEntryWindow& window) {
    // A session without this page gets no sheet. The new sheet is a child of the window, which
    // deletes it.
    if (auto* page = window.session().findChild<AdminFlagsPage*>())
        new AdminFlagsSheet(window, *page);
}

AdminFlagsSheet::AdminFlagsSheet(RegEntryWindow& window, AdminFlagsPage& page) : QObject(&window), page_(page) {
    // The page's boxes are made when it first shows.
    window.binder().whenPageBound(EntryPage::AdminFlags, this, [this, &window] { dressPage(window); });
}

void AdminFlagsSheet::dressPage(RegEntryWindow& window) {
    for (F id : {F::edtAFTransDate, F::edtAFCount, F::edtAFAmount, F::edtAFVIN, F::edtAFTag, F::edtAFOwner}) {
        QWidget* w = window.binder().widget(id);
        auto* edit = qobject_cast<QLineEdit*>(w);
        // The bound widget may be a container, in which case the line edit inside it is locked
        // while the look is still set on the container.
        if (!edit && w)
            edit = w->findChild<QLineEdit*>();
        if (edit) {
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::NoFocus);
            w->setProperty(FieldBinder::ReadOnlyBox, true);
            window.binder().refreshLook(id);
        }
    }
    if (auto* combo = qobject_cast<QComboBox*>(window.binder().widget(F::mcbAFTagType))) {
        // Shown like the page's other boxes: the deal's type in plain text,
        // in a box that takes no change.
        QPalette p = combo->palette();
        // Copying the active colours to the disabled group keeps the text from turning grey when
        // the box is disabled.
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
        combo->setPalette(p);
        combo->setProperty(FieldBinder::ReadOnlyBox, true);
        window.binder().refreshLook(F::mcbAFTagType);
    }
    grid_ = window.findChild<QTableWidget*>(ControlRegistry::nameOf(F::grdAFStops));
    if (grid_) {
        grid_->setColumnCount(2);
        grid_->horizontalHeader()->hide();
        grid_->verticalHeader()->hide();
        grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid_->setSelectionMode(QAbstractItemView::NoSelection);
        grid_->horizontalHeader()->setStretchLastSection(true);
        grid_->setMinimumWidth(420);
        connect(&page_, &AdminFlagsPage::gridChanged, this, &AdminFlagsSheet::fillGrid);
        // Rows made before the connection raised no signal here, so the first fill is done by
        // hand.
        fillGrid();
    }
}

void AdminFlagsSheet::fillGrid() {
    const QList<QStringList> rows = page_.rows();
    grid_->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 2; ++c) {
            // value() gives an empty string for a row with fewer than two entries. setItem takes
            // ownership of the item and deletes the one it replaces.
            auto* item = new QTableWidgetItem(rows[r].value(c));
            if (r == 0) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            if (c == 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(r, c, item);
        }
    grid_->resizeColumnToContents(0);
    // The first column gets 16 pixels of air and at least 110 in all: 80 becomes 110, 120 becomes
    // 136.
    grid_->setColumnWidth(0, qMax(grid_->columnWidth(0) + 16, 110));
    // The hidden vertical header's length is the height of all rows together, so the grid grows to
    // show them without scrolling.
    grid_->setMinimumHeight(grid_->verticalHeader()->length() + 2 * grid_->frameWidth() + 4);
}
