#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QScrollArea;
class QWidget;
class RegEntryWindow;
class RunningProgram;

// The clerk's keyboard and mouse at the deal entry window of a program-level
// test. Nothing here sets a page, a focus or a value directly: a page comes
// up by its tab's Alt key (or a click on the tab when it has none, or when
// the focus is not in the window), a field is scrolled into view with the
// mouse wheel and reached by a click on it (a list box's list closed again
// with Escape; a button or check box pressed and the mouse let go beside
// it, so that it does not act), the keys are typed one at a time with the
// event loop running between them, and the field is left with Tab. A hidden
// tab cannot be clicked, so a field on one fails the test. Failures are
// gtest assertions naming the field.
namespace entry_keys {

// The scroll area a page of the window sits in (the tab's widget);
// nullptr when the window has no such page.
QScrollArea* pageArea(RegEntryWindow* entry, EntryPage page);
// True when the page's tab is shown in the tab row.
bool tabShown(RegEntryWindow* entry, EntryPage page);

// The page brought up by its tab's Alt key, typed where the focus is in the
// window, or by a click on the tab (which must be shown).
void showPage(RegEntryWindow* entry, EntryPage page);
// The page brought up by a click on its tab (which must be shown).
void clickTab(RegEntryWindow* entry, EntryPage page);
// The tab of the page (which must be shown) clicked, whether its page comes
// up or not (a box refusing to be left keeps the page shown).
void clickTabOnly(RegEntryWindow* entry, EntryPage page);
// The field's page brought up and the field scrolled into view with the
// mouse wheel.
void showField(RegEntryWindow* entry, FieldId field);

// `w` reached as the clerk reaches it: its page brought up, scrolled into
// view and clicked (see above); fails the test when neither `w` nor a child
// of it holds the focus in time.
void focus(RegEntryWindow* entry, QWidget* w);
// `w` (a button, a check box, a line box) clicked with the mouse once it is
// in view; a disabled one takes no click, as on the screen.
void click(RegEntryWindow* entry, QWidget* w);
// The clerk's click into the box of `field` where the window shows it, at
// once and without waiting for what it brings, whatever stands in front of
// the window: as a clerk clicks into the form while the program works (a
// question the program asks keeps the click from the window). True when the
// box was shown to be clicked.
bool clickWhileBusy(RegEntryWindow* entry, FieldId field);
// The window made the active one again after a question or message closed,
// as the window manager makes it; its focus is the one the program left.
void backToWindow(RegEntryWindow* entry);
// The key typed where the focus is in the window.
void press(RegEntryWindow* entry, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Reaches the field, types `keys` one at a time and leaves it with Tab. A
// line box's text is replaced (Ctrl+A selects it first); a list box finds
// its item by the letters (the ones typed into the previous box are out of
// its search interval). Each key goes where the focus is; once a key opened
// a list box's list the next keys go to the open list; while a question a
// key brought up has taken the focus out of the window, the next keys go to
// the field again. When the list the Tab closed leaves no window active, the
// window is activated again, as the window manager does on the clerk's click.
// With `leave` false the field keeps the focus: an open list takes its item
// with Return instead of the Tab.
void typeKeys(RegEntryWindow* entry, FieldId field, const QString& keys, bool leave = true);
// The item of the field's list box whose text starts with `letters` picked
// in one step, as the clerk picks an item the first letters would pass by:
// the box reached, its list opened with Alt+Down, the letters typed into the
// open list (which moves its highlight only) and the item taken with
// Return; the box keeps the focus. False (and a failure naming the field)
// when the list does not open or close.
bool pickFromOpenedList(RegEntryWindow* entry, FieldId field, const QString& letters);
// The clerk's pause before typing into the list of `box`: a list finds its
// item by the letters typed within the platform's keyboard interval, so
// when keys went into this box's list less than that ago, the rest of the
// interval is waited out (as a clerk's next keys come later); a box no key
// reached lately is typed into at once.
void pauseBeforeTypingInto(QComboBox* box);
// The clerk typing on where the focus is in the window, without reaching a
// field first (nothing selected): `keys` one at a time, the event loop
// running between them as between a clerk's keys; each key waits for a box
// of the window to hold the focus, and the test fails when none does.
void typeOn(RegEntryWindow* entry, const QString& keys);

// What the clerk reads in the field's box once its page is up and the box
// scrolled into view: a line box's text, a list box's closed text, a combo
// box's text; a box not shown reads "<not shown>".
QString shownText(RegEntryWindow* entry, FieldId field);

// The folder pictures are kept in (screens/ beside the test program).
QString screensFolder();
// The picture file <name>-<platform>.png in the screens folder.
QString screenFile(const QString& name);
// `window` pictured as <name>-<platform>.png in the screens folder, once
// the events waiting have run.
void shoot(QWidget* window, const QString& name);
// The page of `field` shown and the whole window pictured as the clerk sees it.
void shootField(RegEntryWindow* entry, FieldId field, const QString& name);

// A new deal made from the registration list by a click on its New button
// (the program's clerk answers the new-deal dialog); nullptr when no deal
// came up.
RegEntryWindow* newDeal(RunningProgram& program);
// The registration list closed and opened again (it reads the deals
// written meanwhile) and sorted by a click on its Control header, the deals
// `controls` clicked in it (Ctrl held for the second and later ones) and
// opened with its Open button: the entry window shows them in the order of
// their control numbers. nullptr when the entry window did not come up; a
// list window held from before is gone.
RegEntryWindow* openDeals(RunningProgram& program, const QStringList& controls);
// Exit clicked; true once the window is gone.
bool exitDeal(RegEntryWindow* entry);
// Exit by its Alt key (Alt+X) where the focus is in the window; true once
// the window is gone (a failure names the step).
bool exitByAltX(RegEntryWindow* entry);
// Alt+T in the window made the active one: the Transmit of its deals (the
// program's clerk answers what it asks). Answers the run's summary in the
// status line ("Transmit: ..." or "Transmit stopped: ...") once the run ended and the window (unless it
// closed itself, every deal it had sent) is no longer busy with the host; a failure names the step that did
// not come.
QString transmitByAltT(RunningProgram& program, RegEntryWindow* entry);

} // namespace entry_keys
