#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QSet>
#include <QVector>
#include <QWidget>
#include <functional>

class FieldModel;
class QComboBox;

// Binds the entry form's widgets to the field model by object name. Model
// changes reach the widgets with their signals blocked; only the user's own
// signals go back into the model, so no change ever loops:
// - an edit: textEdited; a date or money box: textChanged (its own
//   redisplays on leaving, the arrow keys and "C" are the clerk's too);
// - a map combo box: changed (a pick or the clear key); another combo box:
//   activated, and the typing in its edit.
// A box shows the model's text as it is, whatever its validator makes of
// typing. What the clerk types is never written back into the box being
// typed in: the model's own form of the value (a money box's formatted
// amount, a date's full year) reaches the box when the box is left or
// loaded, so a keystroke is never lost or moved. Only a handler that changes the field
// itself while the clerk types writes into it at once.
//
// Focus moves into a bound widget become the model's focus (its exit and
// enter events) once the form framework's focus tracker has run the box's
// own exit check: a date box that refuses its text keeps the model's focus
// too. The status colours the validation groups paint reach the widgets;
// a box the clerk cannot change (itself or through its group box) is grey
// and flat, every other box framed and white unless its group marks it
// not ready. A box not being typed in shows the start of its text.
// ControlCombo is the window's own.
// A field's hint shows as its widget's tool tip while it is set; the
// widget's own tip comes back when it is cleared.
//
// The window builds a page's widgets when the page is first shown (a New
// opens without making hundreds of boxes the clerk may never see): the
// binder binds each page as it comes, from the model's state at that
// moment, and runs the work others queued for its widgets. Asking for a
// widget of a page not built yet builds that page first.
class FieldBinder : public QObject {
    Q_OBJECT
public:
    FieldBinder(FieldModel& model, QObject* parent = nullptr);

    // The widget property a page sets on a box it only shows a value in
    // (read-only line edits count without it): such a box is framed in the
    // window's colour whatever its state.
    static constexpr const char* ReadOnlyBox = "readOnlyBox";

    // The window the fields live in (focus moves elsewhere in it leave a box).
    void setRoot(QWidget* root) { root_ = root; }
    // Builds a page's widgets on demand (the window's page maker).
    void setPageMaker(std::function<void(EntryPage)> make) { makePage_ = std::move(make); }
    // Binds every registered value control found under `root`, the page's
    // content, then runs the work queued for the page and its fields.
    void bindPage(EntryPage page, QWidget* root);
    bool pageBound(EntryPage page) const { return boundPages_.contains(int(page)); }
    // Runs `work` with the field's widget once it is bound: at once when it
    // is, else when its page is built (dropped with `context`).
    void whenBound(FieldId id, QObject* context, std::function<void(QWidget*)> work);
    // Runs `work` once the page is bound: at once, or when it is built.
    void whenPageBound(EntryPage page, QObject* context, std::function<void()> work);
    // Registry and widgets one to one: the names of value controls without a
    // widget, and of widgets bound twice. Empty when they match. The first
    // builds every page; the second looks at one page as it is.
    QStringList mismatches() const;
    QStringList mismatchesOf(EntryPage page) const;
    // The field's widget, its page built first when it was not yet.
    QWidget* widget(FieldId id) const;
    // The bound field a focus widget stands for (the edit of a combo box
    // counts as the box); FieldId::Count for none.
    FieldId fieldOf(const QWidget* widget) const;
    // Copies every bound control's model state into its widget.
    void refreshAll();
    // Paints the field's widget for its state again (after a page changed
    // what the widget is, read-only for one).
    void refreshLook(FieldId id) { paintToWidget(id); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toWidget(FieldId id);
    void stateToWidget(FieldId id);
    void paintToWidget(FieldId id);
    void hook(FieldId id, QWidget* w);
    // The combo box takes typing exactly while the model lets it (a list
    // only gives a pick), its edit made anew and hooked when it does.
    void followTyping(FieldId id, QComboBox* combo);
    void hookEdit(FieldId id, QWidget* edit);
    // Runs the clerk's change of `id` into the model without writing the
    // model's form of it back into the box.
    // `keepTyped`: the box holds the clerk's typing, which stays as typed.
    template <typename Push> void fromWidget(FieldId id, bool keepTyped, Push push);
    void focusChanged();
    void hintToWidget(FieldId id, QWidget* w);

    struct Pending {
        QPointer<QObject> context;
        std::function<void()> work;
    };

    FieldModel& model_;
    QPointer<QWidget> root_; // the window the fields live in
    std::function<void(EntryPage)> makePage_;
    QSet<int> boundPages_;
    QHash<int, QList<Pending>> pending_; // by page, in the order queued
    QVector<QWidget*> widgets_;
    QStringList duplicates_;
    FieldId typing_ = FieldId::Count;
    bool rewrittenWhileTyping_ = false;
    QHash<int, QString> ownTips_; // by field while its hint is shown
};
