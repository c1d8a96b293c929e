/*
 * Keeps each choice as one string holding a description and a code, and splits it at delimiter_
 * whenever one part is needed. closedText() and listText() decide which part is visible, and the
 * painting, the list width and the size hints follow that same choice. A pick in the list arrives
 * through activated and the clear key through keyPressEvent(), both ending in changed(), while the
 * Select methods just move the current index. Opening the list emits listOpening first, so a
 * listener can refill the items before they are measured.
 */
#include "core/forms/controls/TMapComboBox.h"

#include "core/forms/controls/ComboKeys.h"
#include "core/forms/controls/DropDownListWidth.h"
#include "core/forms/controls/DropDownTabKey.h"
#include "core/forms/controls/MapItemList.h"
#include "core/forms/controls/SlotGuard.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>

namespace {

// Draws an item of the open list: its description part, 2 pixels from the
// left edge of the filled item rectangle.
class MapItemDelegate : public QStyledItemDelegate {
public:
    MapItemDelegate(TMapComboBox* box) : QStyledItemDelegate(box), box_(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The painter is shared by the rows of the list, so save and restore keep this row's pen
        // and font from leaking into the next one.
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        // The text comes from the box by row number, because the index's own display text is the
        // whole item with its code.
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          box_->listText(index.row()));
        painter->restore();
    }

private:
    TMapComboBox* box_;
};

} // namespace

TMapComboBox::TMapComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // Qt emits activated for a user's choice and not for setCurrentIndex(), which keeps program
    // changes silent.
    connect(this, &QComboBox::activated, this, [this](int) { SlotGuard::run([this] { emit changed(); }); });
    tabKey_ = new DropDownTabKey(this);
}

void TMapComboBox::setDisplayMappedCode(bool on) {
    displayMappedCode_ = on;
    update();
}

void TMapComboBox::setMapList(bool on) {
    mapList_ = on;
    update();
}

void TMapComboBox::SetDroppedWidth(int width) {
    // Takes effect the next time showPopup() runs.
    droppedWidth_ = width;
}

void TMapComboBox::showPopup() {
    emit listOpening();
    // The list is made when it first opens, not with the box.
    if (!dynamic_cast<MapItemDelegate*>(view()->itemDelegate())) setItemDelegate(new MapItemDelegate(this));
    tabKey_->watchList();
    // Measures what the delegate draws: "Cash|C" counts as "Cash", so the codes do not widen the
    // list.
    QStringList shown;
    shown.reserve(count());
    for (int i = 0; i < count(); ++i)
        shown << listText(i);
    DropDownListWidth::Apply(*this, shown, droppedWidth_);
    QComboBox::showPopup();
}

QStringList TMapComboBox::items() const {
    QStringList list;
    list.reserve(count());
    for (int i = 0; i < count(); ++i)
        list << itemText(i);
    return list;
}

QString TMapComboBox::CodeOfDescription(const QString& description) const {
    // With mapping off there is no code to look up, so the argument is ignored and the current
    // text is the answer.
    if (!mapList_)
        return currentText();
    return MapItemList::codeOfDescription(items(), description, delimiter_);
}

void TMapComboBox::SelectCode(const QString& code) {
    if (mapList_) {
        setCurrentIndex(MapItemList::indexOfCode(items(), code, delimiter_));
        return;
    }
    // findText() gives -1 when nothing matches, which deselects. Case counts here: "ab" does not
    // select "AB".
    setCurrentIndex(findText(code, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // An editable box still shows a code that is not among its items.
    if (isEditable())
        setEditText(code);
}

QString TMapComboBox::SelectedDescription() const {
    if (!mapList_)
        return currentText();
    return MapItemList::descriptionPart(currentText(), delimiter_);
}

void TMapComboBox::SelectDescription(const QString& description) {
    // With mapping off an editable box takes the text without a lookup. A fixed box looks it up,
    // and no match gives -1 and deselects, unlike the mapped case below.
    if (!mapList_) {
        if (isEditable())
            setEditText(description);
        else
            setCurrentIndex(findText(description, Qt::MatchExactly | Qt::MatchCaseSensitive));
        return;
    }
    const int i = MapItemList::indexOfDescription(items(), description, delimiter_);
    if (i >= 0)
        setCurrentIndex(i);
}

void TMapComboBox::ClearSelection() {
    setCurrentIndex(-1);
    if (isEditable())
        clearEditText();
}

// For "Cash|C" this gives "Cash", or "C" when displayMappedCode_ is on. With mapping off that flag
// has no effect.
QString TMapComboBox::closedText() const {
    const QString text = currentText();
    if (!mapList_)
        return text;
    return displayMappedCode_ ? MapItemList::codePart(text, delimiter_)
                              : MapItemList::descriptionPart(text, delimiter_);
}

// Ignores displayMappedCode_, so the open list shows descriptions even while the closed box shows
// a code.
QString TMapComboBox::listText(int index) const {
    const QString text = itemText(index);
    return mapList_ ? MapItemList::descriptionPart(text, delimiter_) : text;
}

void TMapComboBox::Loaded() {
    if (loaded_)
        return;
    // Set before the call, so a builder that leads back here does not run twice, and one that
    // throws is not tried again at the next show.
    loaded_ = true;
    if (OnBuildList)
        OnBuildList(this);
}

void TMapComboBox::showEvent(QShowEvent* event) {
    SlotGuard::run([this] { Loaded(); }); // a failing list builder is reported, not thrown out of show
    QComboBox::showEvent(event);
}

void TMapComboBox::keyPressEvent(QKeyEvent* event) {
    if (ComboKeys::Press(*this, *event, allowClearKey_, autoDropDown_))
        emit changed();
    // The base class gets the key whether or not Press() reported a change.
    QComboBox::keyPressEvent(event);
}

QSize TMapComboBox::sizeHint() const { return fitToShownTexts(QComboBox::sizeHint()); }

QSize TMapComboBox::minimumSizeHint() const { return fitToShownTexts(QComboBox::minimumSizeHint()); }

QSize TMapComboBox::fitToShownTexts(QSize base) const {
    // The base hint is right for other size policies and for unmapped items, whose whole text is
    // shown.
    if (sizeAdjustPolicy() != QComboBox::AdjustToContents || !mapList_)
        return base;
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        // Has to choose the same part as closedText(), or the box would be sized for text it does
        // not show.
        const QString text = displayMappedCode_ ? MapItemList::codePart(itemText(i), delimiter_) : listText(i);
        widest = std::max(widest, fontMetrics().horizontalAdvance(text));
    }
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The style adds the frame and arrow to the text width; only the width is taken, the height
    // stays that of the base hint.
    const QSize fit = style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(widest, fontMetrics().height()), this);
    return {fit.width(), base.height()};
}

void TMapComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // initStyleOption() has filled in the whole item text, so it is replaced before the label is
    // drawn.
    opt.currentText = closedText();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}
