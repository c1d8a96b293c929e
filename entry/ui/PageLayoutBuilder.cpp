/*
 * Builds the widgets of an entry page from the control registry and arranges them by the page
 * layout table. A build makes the containers, then the controls inside them, then places the
 * table's blocks in header rows and columns, adds whatever the table left out, and chains the tab
 * order. The passes share the widgets by control name and a list of names already placed, so a
 * control without a widget drops out of the later steps. Afterwards the model's state changes keep
 * captions, titles and container visibility up to date through follow.
 */
#include "entry/ui/PageLayoutBuilder.h"

#include "entry/model/fields/ControlCaption.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/fields/PageLayout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using PageLayout::Place;

bool isContainer(ControlType type) { return type == ControlType::GroupBox || type == ControlType::Panel; }

// Jump panels are known by their name alone, so a container whose name gains or loses this ending
// changes its treatment in every pass below.
bool isJumpPanel(const ControlDef& def) { return def.name.endsWith(QLatin1String("JumpPanel")); }

// The value boxes that show their caption in a label beside them (a check
// box carries its own, a grid its group's title).
bool captionBeside(ControlType type) {
    return ControlRegistry::holdsValue(type) && type != ControlType::CheckBox && type != ControlType::Grid;
}

// The blanks some captions carry to line up in a fixed-width label mean
// nothing in a grid.
QString shown(const QString& caption) { return caption.trimmed(); }

// Shows and hides widgets together with the field they stand beside.
class Follower : public QObject {
public:
    // The follower is a child of the field and goes with it. The field's own hidden flag is asked
    // for, because isVisible would also be false merely while the page around it is not shown.
    Follower(QWidget* field, const QList<QWidget*>& followers) : QObject(field) {
        for (QWidget* w : followers) {
            w->setVisible(!field->isHidden());
            followers_ << w;
        }
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // These two events report the field's own show or hide, even inside a hidden page, so
        // switching pages does not touch the followers.
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            for (QWidget* w : followers_)
                if (w)
                    w->setVisible(event->type() == QEvent::ShowToParent);
        return false;
    }

private:
    // Guarded pointers, since a follower may be deleted before its field.
    QList<QPointer<QWidget>> followers_;
};

// Reuses the container's grid, so later rows join those already there. Not for the sheet, whose
// own layout is a vertical box and which can hold no second one.
QGridLayout* gridOf(QWidget* container) {
    if (auto* grid = qobject_cast<QGridLayout*>(container->layout()))
        return grid;
    auto* grid = new QGridLayout(container);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    return grid;
}

// A row across the top of the page stands at its left, each box about as
// wide as the boxes of a column, the rest of the line left free.
void keepNarrow(QGridLayout* grid) {
    // Must run after fill, which gives the odd columns their stretch. Captions stand in even
    // columns and boxes in odd ones: with four columns, the boxes in 1 and 3 get the minimum
    // width, and the new column 4 takes all the spare room. Cells holding a nested layout have no
    // widget and are skipped.
    const int columns = grid->columnCount();
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 0);
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rows = 0, spans = 0;
        grid->getItemPosition(i, &row, &column, &rows, &spans);
        if (QWidget* w = grid->itemAt(i)->widget(); w && column % 2 == 1)
            w->setMinimumWidth(180);
    }
    grid->setColumnStretch(columns, 1);
}

// The first row of a grid that holds nothing yet.
int nextRow(const QGridLayout* grid) { return grid->count() == 0 ? 0 : grid->rowCount(); }

} // namespace

PageLayoutBuilder::PageLayoutBuilder(FieldModel& model, MakeControl make, QObject* parent)
    : QObject(parent), model_(model), make_(std::move(make)) {
    connect(&model_, &FieldModel::stateChanged, this, &PageLayoutBuilder::follow);
}

QWidget* PageLayoutBuilder::makeContainer(const ControlDef& def, QWidget* parent) {
    QWidget* box = nullptr;
    if (isJumpPanel(def)) {
        // Takes the focus at the end of its page and carries it on (the window's key filter).
        auto* jump = new QFrame(parent);
        // Tab can reach the panel but a click cannot, and at one pixel it hardly shows.
        jump->setFocusPolicy(Qt::TabFocus);
        jump->setFixedSize(1, 1);
        box = jump;
    } else if (def.type == ControlType::GroupBox) {
        box = new QGroupBox(shown(ControlCaption::Label(model_, def.id)), parent);
    } else {
        box = new QFrame(parent);
    }
    // The field binder finds widgets by this name.
    box->setObjectName(def.name);
    return box;
}

// Meant for a sheet that has no layout yet. Every widget must exist before the layout passes
// start, since they look widgets up by name and skip the ones they do not find.
void PageLayoutBuilder::build(EntryPage page, QWidget* sheet) {
    const QString sheetName = ControlRegistry::sheetName(page);
    // Registered like any container, so controls whose parent is the sheet find it by the same
    // lookup.
    widgets_.insert(sheetName, sheet);

    // Containers first, each inside its parent (which may come later in the registry).
    QList<const ControlDef*> pending;
    for (const ControlDef& def : ControlRegistry::all())
        if (def.page == page && isContainer(def.type))
            pending << &def;
    // Each pass makes the containers whose parent exists by then. If a panel is listed before the
    // group that holds it, the first pass makes the group and puts the panel off, and the second
    // makes the panel. A parent name the registry does not know drops the container at once.
    while (!pending.isEmpty()) {
        QList<const ControlDef*> later;
        for (const ControlDef* def : pending) {
            if (QWidget* parent = widget(def->parent))
                widgets_.insert(def->name, makeContainer(*def, parent));
            else if (ControlRegistry::find(def->parent))
                later << def;
        }
        // A pass that made and dropped nothing would repeat forever.
        if (later.size() == pending.size())
            break; // a parent that is no container of this page: left out
        pending = later;
    }
    QList<FieldId> jumpPanels;
    for (const ControlDef& def : ControlRegistry::all()) {
        if (def.page != page || def.type == ControlType::Sheet)
            continue;
        if (isContainer(def.type)) {
            if (isJumpPanel(def))
                jumpPanels << def.id;
            continue;
        }
        QWidget* parent = widget(def.parent);
        if (!parent)
            continue;
        // The maker may return null for a control; it then has no entry and is not laid out.
        if (QWidget* w = make_(def, parent)) {
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                // Long item texts widen the list, not the page.
                combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                // Under this policy the width hint comes from six characters, not from the longest
                // item.
                combo->setMinimumContentsLength(6);
            }
            widgets_.insert(def.name, w);
        }
    }

    auto* sheetLayout = new QVBoxLayout(sheet);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(10);
    // Two columns at least (a page of one group keeps it narrow), three
    // when the page fills the third.
    const PageLayout::Page* layout = PageLayout::of(page);
    // A page without a table entry runs through an empty block list and gets two columns; all its
    // controls then come in by the last pass.
    bool third = false;
    for (const PageLayout::Block& block : layout ? layout->blocks : QList<PageLayout::Block>{})
        third = third || block.place == Place::Right;
    QList<QVBoxLayout*> column;
    for (int i = 0; i < (third ? 3 : 2); ++i) {
        column << new QVBoxLayout;
        column.last()->setSpacing(6);
        columns->addLayout(column.last(), 1);
    }
    QStringList placed{sheetName};
    for (const PageLayout::Block& block : layout ? layout->blocks : QList<PageLayout::Block>{}) {
        // An inside block is laid out when fill meets its container in another block's row.
        if (block.place == Place::Inside)
            continue;
        QWidget* box = widget(block.container);
        if (!box)
            continue;
        QGridLayout* grid = nullptr;
        // Rows that belong to the sheet itself get a grid of their own in the sheet's vertical
        // layout, since they have no box around them.
        if (box == sheet) {
            grid = new QGridLayout;
            grid->setHorizontalSpacing(8);
            sheetLayout->addLayout(grid);
        } else {
            // The column number is the distance of the block's place from Left, so Left gives 0.
            // The enum's values must therefore keep the order of the columns.
            grid = gridOf(box);
            placed << block.container;
            if (block.place == Place::Header)
                sheetLayout->addWidget(box);
            else
                column[int(block.place) - int(Place::Left)]->addWidget(box);
        }
        fill(page, block.container, grid, box, placed);
        if (block.place == Place::Header)
            keepNarrow(grid);
    }
    // Added only after the loop, so header rows stand above the columns wherever the table lists
    // them.
    sheetLayout->addLayout(columns);

    // Whatever the table does not place still shows, at the end of its
    // container (the layout test names it).
    for (const ControlDef& def : ControlRegistry::all()) {
        // The list of placed names grows while this loop runs, so children that a fill below has
        // just placed are passed over when their turn comes.
        if (def.page != page || def.type == ControlType::Sheet || placed.contains(def.name) || isJumpPanel(def))
            continue;
        QWidget* w = widget(def.name);
        QWidget* parent = widget(def.parent);
        if (!w || !parent)
            continue;
        if (parent == sheet) {
            column[0]->addWidget(w);
        } else {
            QGridLayout* grid = gridOf(parent);
            placeCell({def.name}, grid, parent, nextRow(grid), 0, 1, placed);
        }
        if (isContainer(def.type))
            fill(page, def.name, gridOf(w), w, placed);
    }
    for (QVBoxLayout* c : column)
        c->addStretch(1);
    for (FieldId id : jumpPanels)
        if (QWidget* jump = widget(ControlRegistry::nameOf(id)))
            sheetLayout->addWidget(jump);
    sheetLayout->addStretch(1);

    QList<QWidget*> order;
    for (const QString& name : tabOrder(page))
        order << widget(name);
    chainTabOrder(sheet, order);

    // The containers as the model has them now.
    for (const ControlDef& def : ControlRegistry::all())
        if (def.page == page && isContainer(def.type) && !isJumpPanel(def))
            follow(def.id);
}

QStringList PageLayoutBuilder::tabOrder(EntryPage page) {
    // Jump panels go last, whatever their place in the registry, so Tab reaches them after the
    // page's fields.
    QStringList order = PageLayout::readingOrder(page);
    for (const ControlDef& def : ControlRegistry::all())
        if (def.page == page && isContainer(def.type) && isJumpPanel(def))
            order << def.name;
    return order;
}

void PageLayoutBuilder::chainTabOrder(QWidget* first, const QList<QWidget*>& widgets) {
    QWidget* previous = first;
    for (QWidget* w : widgets) {
        // The chain moves on only over widgets that take the focus, so a skipped one leaves no
        // gap: A, a plain label, B links A straight to B.
        if (!w || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void PageLayoutBuilder::fill(EntryPage page, const QString& container, QGridLayout* grid, QWidget* owner,
                             QStringList& placed) {
    const PageLayout::Block* block = PageLayout::blockOf(page, container);
    // A container without a block keeps its children unplaced here; build's last pass adds them.
    if (!block)
        return;
    // Each cell owns two grid columns, caption and field, so the row with the most cells sets the
    // width of the whole grid.
    int widest = 1;
    for (const QString& row : block->rows)
        widest = std::max(widest, int(PageLayout::cells(row).size()));
    int line = nextRow(grid);
    for (const QString& row : block->rows) {
        const QList<QStringList> cells = PageLayout::cells(row);
        const bool above = PageLayout::captionAbove(row);
        for (int i = 0; i < cells.size(); ++i) {
            // The last cell of a short row stretches to the right edge. With three cells at the
            // widest, a row of two gives its second cell a span of 2 * (3 - 1) - 1 = 3: caption in
            // column 2, field over 3 to 5.
            const int span = i == cells.size() - 1 ? 2 * (widest - i) - 1 : 1;
            const QStringList& names = cells.at(i);
            const ControlDef* first = ControlRegistry::find(names.first());
            if (first && isContainer(first->type)) {
                // A group box laid across the row, with its own rows.
                QWidget* box = widget(first->name);
                if (!box)
                    continue;
                placed << first->name;
                // One column more than a field's span, as the box covers the caption column too.
                grid->addWidget(box, line, 2 * i, 1, span + 1);
                fill(page, first->name, gridOf(box), box, placed);
                continue;
            }
            placeCell(names, grid, owner, line, 2 * i, span, placed, above);
            if (above)
                ++line;
        }
        ++line;
    }
    for (int c = 0; c < 2 * widest; ++c)
        grid->setColumnStretch(c, c % 2);
}

void PageLayoutBuilder::placeCell(const QStringList& names, QGridLayout* grid, QWidget* owner, int row, int column,
                                  int span, QStringList& placed, bool above) {
    QList<QWidget*> widgets;
    QList<const ControlDef*> defs;
    // Names without a widget are left out and not marked as placed. The two lists run in step, so
    // whatever is taken from one must be taken from the other.
    for (const QString& name : names)
        if (QWidget* w = widget(name)) {
            widgets << w;
            defs << ControlRegistry::find(name);
            placed << name;
        }
    if (widgets.isEmpty())
        return;
    QWidget* caption = nullptr;
    // A label alone in its cell is no caption but the field itself.
    if (defs.first()->type == ControlType::Label && widgets.size() > 1) {
        // The label control is the caption of the control after it.
        caption = widgets.takeFirst();
        follow(defs.takeFirst()->id);
        if (auto* label = qobject_cast<QLabel*>(caption))
            label->setBuddy(widgets.first());
    }
    QWidget* field = widgets.takeFirst();
    const ControlDef* def = defs.takeFirst();
    if (!caption && captionBeside(def->type)) {
        auto* label = new QLabel(shown(ControlCaption::Label(model_, def->id)), owner);
        label->setObjectName(def->name + QStringLiteral("Caption"));
        label->setBuddy(field);
        // Remembered by field id so that follow can change the text when the model does.
        captions_.insert(int(def->id), label);
        caption = label;
    }
    QList<QWidget*> followers = widgets;
    if (caption) {
        // The row moves on after the caption is placed, so the field below lands in the next one.
        if (above)
            grid->addWidget(caption, row++, column, 1, span + 1);
        else
            grid->addWidget(caption, row, column);
        followers.prepend(caption);
    }
    // A grid or a lone button takes the caption's place too, as does a
    // field under its caption.
    const bool wide = above || (!caption && (def->type == ControlType::Grid || def->type == ControlType::Label));
    // At column 2 with span 1, a field beside its caption takes column 3 only; a wide one starts
    // at 2 and covers two columns.
    const int at = wide ? column : column + 1;
    const int width = wide ? span + 1 : span;
    if (widgets.isEmpty()) {
        grid->addWidget(field, row, at, 1, width);
    } else {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        // Only the field stretches; the widgets after it keep their own width.
        line->addWidget(field, 1);
        for (QWidget* w : widgets) {
            // The short button texts (".I.", "...", "CHG") need no wide button.
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24);
            line->addWidget(w);
        }
        grid->addLayout(line, row, at, 1, width);
    }
    if (!followers.isEmpty())
        new Follower(field, followers);
}

void PageLayoutBuilder::follow(FieldId id) {
    const ControlDef& def = ControlRegistry::def(id);
    // For a field with a caption made here, only the caption text is refreshed; its visibility
    // comes through the Follower.
    if (QLabel* caption = captions_.value(int(id))) {
        caption->setText(shown(ControlCaption::Label(model_, id)));
        return;
    }
    QWidget* w = widget(def.name);
    // State changes also arrive for fields of pages not built yet.
    if (!w)
        return;
    switch (def.type) {
    case ControlType::GroupBox:
        static_cast<QGroupBox*>(w)->setTitle(shown(ControlCaption::Label(model_, id)));
        w->setVisible(model_.visible(id));
        break;
    case ControlType::Panel:
        // A jump panel stays shown whatever the model says, since a hidden widget cannot take the
        // focus.
        if (!isJumpPanel(def))
            w->setVisible(model_.visible(id));
        break;
    case ControlType::Label:
        // The maker may have chosen another kind of widget for a label control; its text is then
        // left alone.
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(shown(ControlCaption::Label(model_, id)));
        break;
    default:
        break;
    }
}
