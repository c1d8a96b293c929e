#pragma once

#include "tests/common/ListClicks.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class RunningProgram;
class TCommitAbandon;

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

} // namespace list_keys
