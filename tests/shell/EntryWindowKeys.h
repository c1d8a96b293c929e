#pragma once

#include "entry/model/ControlRegistry.h"

#include <QString>
#include <QStringList>

class QScrollArea;
class QWidget;
class RegEntryWindow;
class RunningProgram;

// The clerk's keyboard at the deal entry window of a program-level test.
// A field is reached as the clerk reaches it: its page brought up by its
// tab (a hidden tab cannot be clicked, so a field on one fails the test),
// the field scrolled into view and given the focus, the keys typed one at a
// time with the event loop running between them, and the field left with
// Tab. Failures are gtest assertions naming the field.
namespace entry_keys {

// The scroll area a page of the window sits in (the tab's widget);
// nullptr when the window has no such page.
QScrollArea* pageArea(RegEntryWindow* entry, EntryPage page);
// True when the page's tab is shown in the tab row.
bool tabShown(RegEntryWindow* entry, EntryPage page);

// The page brought up by its tab (which must be shown).
void showPage(RegEntryWindow* entry, EntryPage page);
// The field's page brought up by its tab and the field scrolled into view.
void showField(RegEntryWindow* entry, FieldId field);

// The window made active and `w` given the focus as Tab gives it; fails the
// test when neither `w` nor a child of it holds the focus in time.
void focus(RegEntryWindow* entry, QWidget* w);

// Focuses the field, types `keys` one at a time and leaves it with Tab. A
// line box's text is replaced; a list box finds its item by the letters
// (the ones typed into the previous box are out of its search interval).
// Each key goes where the focus is; once a key opened a list box's list the
// next keys go to the open list; while a question a key brought up has
// taken the focus out of the window, the next keys go to the field again.
// When the list the Tab closed leaves no window active, the window is made
// active again.
void typeKeys(RegEntryWindow* entry, FieldId field, const QString& keys);

// The folder pictures are kept in (screens/ beside the test program).
QString screensFolder();
// The picture file <name>-<platform>.png in the screens folder.
QString screenFile(const QString& name);
// `window` pictured as <name>-<platform>.png in the screens folder, once
// the events waiting have run.
void shoot(QWidget* window, const QString& name);
// The page of `field` shown and the whole window pictured as the clerk sees it.
void shootField(RegEntryWindow* entry, FieldId field, const QString& name);

// A new deal made from the registration list (the program's clerk answers
// the new-deal dialog); nullptr when no deal came up.
RegEntryWindow* newDeal(RunningProgram& program);
// The deals `controls` selected in the registration list and opened;
// nullptr when the entry window did not come up.
RegEntryWindow* openDeals(RunningProgram& program, const QStringList& controls);
// Exit pressed; true once the window is gone.
bool exitDeal(RegEntryWindow* entry);

} // namespace entry_keys
