#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class FieldModel;
class QGridLayout;
class QLabel;

// Builds the pages of the entry window: every registered control of a page,
// in the group box or panel the control registry names, laid out as the page
// layout table says (PageLayout: three columns of group boxes, each a grid of
// caption and field, rows in reading order), with the tab order following
// the same order. Captions come from the caption table (ControlCaption);
// none is made from a control name.
//
// What the layout adds keeps in step with the field model for as long as the
// window lives: a caption label shows the caption the rules set and hides
// with its field (as do the buttons beside a field); a group box or panel
// shows, hides and takes its title as the model says. The value controls
// themselves are the field binder's.
class PageLayoutBuilder : public QObject {
    Q_OBJECT
public:
    // Makes the widget of one value control, label or button (the window's
    // own control kinds); nullptr leaves the control out.
    using MakeControl = std::function<QWidget*(const ControlDef&, QWidget* parent)>;

    PageLayoutBuilder(FieldModel& model, MakeControl make, QObject* parent = nullptr);

    // Builds the page inside `sheet`, its scrolled content widget (named as
    // the page's sheet).
    void build(EntryPage page, QWidget* sheet);

    // The page's tab order: its reading order, then its jump panel.
    static QStringList tabOrder(EntryPage page);
    // Chains the tab order from `first` through `widgets` in turn, passing
    // over a missing one and one that takes no focus.
    static void chainTabOrder(QWidget* first, const QList<QWidget*>& widgets);

private:
    QWidget* makeContainer(const ControlDef& def, QWidget* parent);
    void fill(EntryPage page, const QString& container, QGridLayout* grid, QWidget* owner, QStringList& placed);
    // Lays a cell at `row`; with `above` its caption takes that row and the
    // field the next one, both across `span` + 1 columns.
    void placeCell(const QStringList& names, QGridLayout* grid, QWidget* owner, int row, int column, int span,
                   QStringList& placed, bool above = false);
    QWidget* widget(const QString& name) const { return widgets_.value(name); }
    void follow(FieldId id);

    FieldModel& model_;
    MakeControl make_;
    QHash<QString, QPointer<QWidget>> widgets_;
    QHash<int, QLabel*> captions_; // the caption labels made beside value controls
};
