#include "core/forms/controls/DropDownListWidth.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace DropDownListWidth {

int Needed(const QComboBox& box, const QStringList& shownTexts) {
    const QAbstractItemView* list = box.view();
    if (!list)
        return 0;
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (const QString& text : shownTexts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    const QStyle* style = list->style();
    // The item's text margins, as the item views draw them, and a little
    // room so that the last letter never touches the edge.
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 4;
    const int frame = 2 * list->frameWidth();
    const bool scrolls = box.count() > box.maxVisibleItems();
    const int scrollBar = scrolls ? style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->verticalScrollBar()) : 0;
    return widest + margins + frame + scrollBar;
}

void Apply(QComboBox& box, const QStringList& shownTexts, int dropped) {
    if (QAbstractItemView* list = box.view())
        list->setMinimumWidth(std::max(dropped, Needed(box, shownTexts)));
}

} // namespace DropDownListWidth
