#pragma once

#include "core/forms/controls/TQELListView.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>

// The clerk's mouse and keyboard at the registration list and the windows
// around it, for widget and program-level tests: rows are picked by clicking
// them where the list shows them (Ctrl+click adds a row), headers clicked,
// commands given by their keys where the window has its focus, so the
// window's own shortcuts and handlers answer; nothing is called on the form.
namespace clicks {

// The window of `widget` made the active one, as the window manager makes
// the window the clerk works in: asked of the display (the offscreen
// platform answers at once), and waited for until the display's activation
// arrived; the test fails, naming the window asked for and the one active
// instead, when it does not come. Never set in the program alone: the
// program's active window would then part from the display's keyboard
// focus, and a window the display still focuses could not be made active
// again. A window that closes meanwhile is no failure: it gets nothing.
// Answers whether the window is the active one.
inline bool activate(QWidget* widget) {
    const QPointer<QWidget> window = widget->window();
    if (QApplication::activeWindow() == window)
        return true;
    window->raise();
    window->activateWindow();
    // A loaded display may take seconds to hand the activation over.
    return testing_support::waitForStep(
               "the window " + testing_support::describedWidget(window) + " made the active one",
               [window] { return !window || QApplication::activeWindow() == window; },
               [] {
                   return "active window " + testing_support::describedWidget(QApplication::activeWindow());
               },
               15000) &&
           window;
}

// A key pressed in the window of `widget` (made the active window), where
// that window has its focus (else on `widget`).
// A window that closes itself while it is being made active gets no key.
inline void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointer<QWidget> alive(widget);
    activate(widget);
    if (!alive)
        return;
    QWidget* focused = QApplication::focusWidget();
    QWidget* target = focused && widget->window()->isAncestorOf(focused) ? focused : widget;
    testing_support::pressAsClerk(target, key, modifiers);
}

// The focus given to `box` as the clerk gives it: a click into its text, or
// on a box without one a click that opens its list and Escape that closes it.
inline void clickInto(QComboBox* box) {
    activate(box);
    if (box->isEditable() && box->lineEdit()) {
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton, Qt::NoModifier, box->lineEdit()->rect().center());
    } else {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        const std::string name = box->objectName().toStdString();
        if (!testing_support::waitForStep(
                "the list of " + name + " opened on the click", [box] { return box->view()->isVisible(); },
                5000))
            return;
        testing_support::pressAsClerk(box->view(), Qt::Key_Escape);
        if (!testing_support::waitForStep(
                "the list of " + name + " closed on Escape", [box] { return !box->view()->isVisible(); },
                5000))
            return;
        activate(box);
    }
    testing_support::waitForStep(
        "the click gave " + box->objectName().toStdString() + " the focus", [box] { return box->hasFocus(); },
        15000);
}

// Whether the keyboard focus is in `w` (or the part it hands it to).
inline bool holdsFocus(QWidget* w) {
    QWidget* f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f) || f->focusProxy() == w);
}

// The focus given to `w` by the clerk's click where the click does nothing
// else: into a line box or a box's text, on a list at the row it stands on
// (its top left corner when none), on a box without text (its list opened and
// closed again), on a button pressed and let go beside it. Answers whether
// the focus arrived; a failure names where it is instead.
inline bool clickToFocus(QWidget* w) {
    const QPointer<QWidget> alive(w);
    activate(w);
    if (!alive) {
        ADD_FAILURE() << "the window closed before the click";
        return false;
    }
    if (holdsFocus(w))
        return true;
    if (auto* box = qobject_cast<QComboBox*>(w)) {
        clickInto(box);
    } else if (qobject_cast<QAbstractButton*>(w)) {
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() + 20, w->height() + 20));
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        const QRect current = view->visualRect(view->currentIndex());
        const QPoint at = current.isValid() && view->viewport()->rect().contains(current.center()) ? current.center()
                                                                                                  : QPoint(4, 4);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    } else if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    } else {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }
    return testing_support::waitForStep(
        "the click gave " + w->objectName().toStdString() + " the focus", [w] { return holdsFocus(w); },
        15000);
}

// The close button on the title bar of `widget`'s window. The title bar is
// the window manager's, out of the program's reach: a click there has the
// window system ask the window to close, which is what this asks, and the
// window's close event is then the program's as after the click. What the
// window asks meanwhile is answered by the test's clerk.
inline void clickCloseButton(QWidget* widget) {
    QWidget* window = widget->window();
    activate(window);
    if (QWindow* handle = window->windowHandle())
        handle->close();
    else
        ADD_FAILURE() << window->windowTitle().toStdString() << " has no window to close";
}

// `button` clicked with the mouse where a clerk clicks it: a radio button or
// check box on its mark (a click in the empty room a layout gives it beside
// its label does not take), any other button in its middle.
inline void clickButton(QAbstractButton* button) {
    const QPointer<QAbstractButton> alive(button);
    activate(button);
    if (!alive) {
        ADD_FAILURE() << "the window closed before the click";
        return;
    }
    QPoint at = button->rect().center();
    QStyleOptionButton option;
    option.initFrom(button);
    if (qobject_cast<QRadioButton*>(button))
        at = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button).center();
    else if (qobject_cast<QCheckBox*>(button))
        at = button->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, button).center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

// A click on `button` that comes while the program is busy: its press and
// release queued behind what runs now, as the window system hands over a
// clerk's click on a window that has not answered yet. Nothing waits for it.
inline void landClick(QAbstractButton* button) {
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(button, new QMouseEvent(type, at, global, Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                             : Qt::NoButton,
                                                            Qt::NoModifier));
}

// The row of `control` clicked in the list (with `modifiers`); false when
// the list does not show that deal in its visible part.
inline bool clickRow(TfrmReglist* list, const QString& control, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    int row = -1;
    for (int r = 0; r < list->model->rowCount() && row < 0; ++r)
        if (list->model->rowAt(r).control() == control) row = r;
    if (row < 0) return false;
    QTreeView* grid = list->lvRegListGrid;
    const QRect cell = grid->visualRect(list->model->index(row, rcControl));
    if (!cell.isValid() || !grid->viewport()->rect().contains(cell.center())) return false;
    activate(grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
    QCoreApplication::processEvents();
    return true;
}

// The deals selected in the list, sorted.
inline QStringList selectedDeals(TfrmReglist* list) {
    QMap<QString, QChar> chosen;
    list->CollectSelected(chosen);
    return chosen.keys();
}

// The deals picked by clicks: the first clicked, the others added with
// Ctrl+click. False (and a test failure naming it) when a deal is not shown
// or the selection is not exactly these deals afterwards.
inline bool selectByClicks(TfrmReglist* list, const QStringList& controls) {
    for (int i = 0; i < controls.size(); ++i)
        if (!clickRow(list, controls.at(i), i == 0 ? Qt::NoModifier : Qt::ControlModifier)) {
            ADD_FAILURE() << "the list does not show " << controls.at(i).toStdString();
            return false;
        }
    QStringList want = controls;
    want.sort();
    const QStringList have = selectedDeals(list);
    if (have != want) {
        ADD_FAILURE() << "selected " << have.join(',').toStdString() << " instead of " << want.join(',').toStdString();
        return false;
    }
    return true;
}

// A header of the list clicked (its sort).
inline void clickHeader(TfrmReglist* list, int column) {
    QHeaderView* header = list->lvRegListGrid->header();
    activate(header);
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    QCoreApplication::processEvents();
}

// The groove of `bar` above (or left of) its handle, or below (right of) it.
inline QRect pageArea(QScrollBar* bar, bool forward) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                        forward ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage, bar);
}

// The row at `index` brought whole into the visible part of `list` by
// clicks on the list's vertical scroll bar; false (and a failure naming the
// row) when the clicks could not bring it there.
inline bool showRow(QAbstractItemView* list, const QModelIndex& index) {
    QScrollBar* bar = list->verticalScrollBar();
    const auto place = [list, &index] {
        const QRect row = list->visualRect(index);
        const int height = list->viewport()->height();
        return row.top() < 0 ? -1 : (row.bottom() >= height ? 1 : 0);
    };
    // Each click moves the handle a page; the bound only ends a click that
    // the bar does not answer.
    for (int click = 0; click <= bar->maximum() - bar->minimum() + 1 && place() != 0; ++click) {
        if (!bar->isVisible())
            break;
        const QRect groove = pageArea(bar, place() > 0);
        if (groove.isEmpty())
            break;
        clicks::activate(bar);
        const int before = bar->value();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, groove.center());
        if (bar->value() == before)
            break;
    }
    if (place() == 0 && list->visualRect(index).isValid())
        return true;
    ADD_FAILURE() << "the scroll bar did not bring the row \"" << index.data().toString().toStdString()
                  << "\" into view";
    return false;
}

// The cell at `index` of a list or grid brought into view by clicks on its
// scroll bar and clicked where it shows (with `modifiers`); a failure names
// the row when the clicks could not bring it there.
inline void clickIndex(QAbstractItemView* view, const QModelIndex& index,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    if (!showRow(view, index))
        return;
    activate(view);
    const QRect shown = view->visualRect(index).intersected(view->viewport()->rect());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, shown.center());
}

// The rows selected in `view`, by the text of their `column`, for a
// failure's message.
inline std::string selectedRowsSeen(QAbstractItemView* view, int column) {
    QStringList rows;
    for (const QModelIndex& row : view->selectionModel()->selectedRows(column))
        rows << row.data().toString();
    return "selected rows: " + (rows.isEmpty() ? QStringLiteral("none") : rows.join(", ")).toStdString();
}

// The row of `view` whose `column` shows `text` clicked alone where it shows
// (brought into view by clicks on the scroll bar), and waited for until the
// view has it selected; false, with a failure naming the row and the rows
// selected instead, when the view has no such row or does not select it.
inline bool clickRowShowing(QAbstractItemView* view, int column, const QString& text) {
    QAbstractItemModel* rows = view->model();
    for (int r = 0; r < rows->rowCount(); ++r) {
        const QModelIndex index = rows->index(r, column);
        if (index.data().toString() != text)
            continue;
        clickIndex(view, index);
        return testing_support::waitForStep(
            "the row " + text.toStdString() + " selected by its click",
            [view, index] { return view->selectionModel()->isRowSelected(index.row(), QModelIndex()); },
            [view, column] { return selectedRowsSeen(view, column); });
    }
    ADD_FAILURE() << "the list has no row " << text.toStdString();
    return false;
}

// The menu opened as the clerk opens it: its title clicked in the menu bar,
// or, for a submenu, its entry clicked in the menu that holds it (opened
// first the same way).
inline void openMenu(QMenu* menu) {
    QAction* title = menu->menuAction();
    for (QObject* holder : title->associatedObjects()) {
        if (auto* bar = qobject_cast<QMenuBar*>(holder)) {
            activate(bar);
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
            break;
        }
        if (auto* outer = qobject_cast<QMenu*>(holder); outer && outer != menu) {
            openMenu(outer);
            QTest::mouseClick(outer, Qt::LeftButton, Qt::NoModifier, outer->actionGeometry(title).center());
            break;
        }
    }
    ASSERT_TRUE(testing_support::waitFor([menu] { return menu->isVisible(); }, 5000))
        << "the menu " << menu->title().toStdString() << " did not open";
}

// An entry of a menu chosen by the clerk's clicks: the menu opened, the
// entry clicked. What the entry opens runs before the click returns. Menus a
// click on a disabled entry leaves open are closed with Escape.
inline void chooseFromMenu(QMenu* menu, QAction* entry) {
    openMenu(menu);
    if (testing::Test::HasFatalFailure())
        return;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
    for (int open = 0; open < 5 && QApplication::activePopupWidget(); ++open)
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(testing_support::waitFor([menu] { return !menu->isVisible(); }, 5000))
        << "the menu " << menu->title().toStdString() << " stayed open";
}

} // namespace clicks
