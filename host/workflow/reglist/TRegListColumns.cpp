/*
 * Sizes the grid's columns to their content and keeps the wider widths the clerk chose. Fit
 * records each content width in fitted_, and ClerkResized compares against it to decide whether a
 * new width is worth remembering. Both Fit and ShowOptional raise fitting_ while they change the
 * grid, so that ClerkResized ignores the resizes they cause. ShowOptional only hides or shows
 * columns, so Fit has to follow it.
 */
#include "host/workflow/reglist/TRegListColumns.h"

#include "core/config/TGlobal.h"
#include "core/forms/controls/TQELListView.h"
#include "host/workflow/reglist/RegListColumnWidths.h"
#include "host/workflow/reglist/TRegListModel.h"
#include "platform/UiServices.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QStyle>
#include <algorithm>
#include <exception>

void TRegListColumns::Fit() {
    TQELListView& grid = grid_;
    TRegListModel& model = model_;
    QHeaderView* header = grid.header();
    const QScopedValueRollback<bool> fitting(fitting_, true);
    const QFontMetrics captions(header->font());
    const QStyle* style = header->style();
    // The caption with its margins and the sort arrow; a cell with the
    // delegate's margins.
    const int captionRoom = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                            style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 8;
    // Must cover the margins the delegate draws with; a smaller value would cut off the widest
    // text.
    constexpr int CellRoom = 12;
    // A long owner name does not push the other columns out of the window.
    const int nameLimit = std::max(180, grid.viewport()->width() / 4);
    const QList<int> chosen = RegListColumnWidths::Remembered();
    for (int c = 0; c < RegListVisibleColumns; ++c) {
        if (grid.isColumnHidden(c)) continue;
        const QString caption = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        int width = std::max(captions.horizontalAdvance(caption) + captionRoom,
                             model.widestText(c, grid.font()) + CellRoom);
        // A 1000-pixel viewport caps the name at 250; a 600-pixel one at 180, since a quarter
        // would be only 150.
        if (c == rcName) width = std::min(width, nameLimit);
        fitted_[std::size_t(c)] = width;
        // value(c) is 0 for a column with no remembered width, so the fitted width wins: fitted 90
        // with 120 remembered gives 120, with 0 gives 90.
        grid.setColumnWidth(c, std::max(width, chosen.value(c)));
    }
}

void TRegListColumns::ClerkResized(int column, int width) {
    if (fitting_ || column < 0 || column >= RegListVisibleColumns || width <= 0) return;
    // Brought to exactly one entry per visible column, so that the index below is in range even
    // when fewer widths were stored.
    QList<int> widths = RegListColumnWidths::Remembered().mid(0, RegListVisibleColumns);
    while (widths.size() < RegListVisibleColumns) widths << 0;
    // Wider than its content: the clerk's width; narrower: the fitted one again.
    widths[column] = width > fitted_[std::size_t(column)] ? width : 0;
    try {
        RegListColumnWidths::Remember(widths);
    } catch (const std::exception& e) {
        // A failed save costs only the remembered width, so it goes to the status line and does
        // not interrupt the clerk.
        plat::ui().showStatus(QStringLiteral("The column width was not remembered: %1")
                                  .arg(QString::fromLocal8Bit(e.what())));
    }
}

void TRegListColumns::ShowOptional(int companyType) {
    const bool sticker = Settings && Settings->DispSticker();
    model_.setStickerCaption(sticker ? QStringLiteral("Sticker") : QString());
    const QScopedValueRollback<bool> fitting(fitting_, true);
    grid_.setColumnHidden(rcCustFees, companyType != 3);
    grid_.setColumnHidden(rcSticker, !sticker);
}
