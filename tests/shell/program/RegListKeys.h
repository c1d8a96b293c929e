#pragma once

#include "tests/common/ListClicks.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class RegEntryWindow;
class RunningProgram;
class TCommitAbandon;
class TfrmReglist;

// The clerk's keys at the dialogs a transmit of a program-level test brings
// up, and a whole transmit from the registration list by clicks and keys
// (the clicks themselves: tests/common/ListClicks.h).
namespace list_keys {

// The clerk's answers to the dialogs of a transmit, for a ProgramClerk:
// "Transmit Options" with Send All (Alt+A); the commit dialog, once its OK
// is enabled, with Enter (commit) or Escape when `commit` answers false for
// it (it may read the dialog first). True when it answered `modal`.
bool answerTransmitDialogs(QWidget* modal, QStringList& boxes,
                           const std::function<bool(TCommitAbandon*)>& commit = {});

// The deals picked by clicks in the registration list and sent with Alt+T;
// waits for the run's summary in the status line and closes the entry
// window (Alt+X) it opened. The status line's text, empty when no summary
// came.
QString transmitByKeys(RunningProgram& program, const QStringList& controls);

// Get Deals (Alt+G) in the registration list, `takeRows` run inside the
// import: once the import has stored its deals, when the list marks them to
// hand them to the entry form, before anything has shown them (a write by
// showing a deal is so never taken for the import's). False, and a failure
// naming the step, when the list marked nothing or the entry window was
// already up by then.
bool getDealsTakingRows(TfrmReglist* list, const std::function<void()>& takeRows);

// The entry window once it shows `control`; nullptr (and a failure naming
// what it shows) when it did not come up.
RegEntryWindow* shownDeal(const QString& control);
// Exit pressed in the entry window (Alt+X); true once the list is the
// active window again with the keyboard on its rows.
bool exitToList(RegEntryWindow* entry, TfrmReglist* list);
// The control number of the list's current row ("" without one).
QString currentDeal(TfrmReglist* list);

} // namespace list_keys
