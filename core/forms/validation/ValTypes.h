#pragma once

#include <functional>

class QObject;
class EntryControl;
class TValControlItem;

// The status of one validated control.
using TValStatus = int;
constexpr TValStatus vsValid = 0;    // valid
constexpr TValStatus vsInvalid = 1;  // invalid
constexpr TValStatus vsOptional = 2; // the item's checking is off
constexpr TValStatus vsDisabled = 3; // the control is disabled and checking is not forced

// Which Tab direction an item's OnValTab handler is asked about.
enum TValTabEvent { vteNone = 0, vteForward = 1, vteBackward = 2, vteBoth = 3 };

// OnValidate (item, control, status): the handler sets the status; one that
// leaves it untouched leaves the control invalid.
using TValidateEvent = std::function<void(TValControlItem* sender, EntryControl* target, TValStatus& valid)>;
// OnValChange (sender, new validity) of an item, a group or a master group.
using TValChgEvent = std::function<void(QObject* sender, bool valid)>;
// OnGroupValidateAction (sender, validity): may turn a valid group invalid.
using TGroupValEvent = std::function<void(QObject* sender, bool& valid)>;
// OnValTab (form, direction, done): done keeps the focus where it is.
using TValTabNotifyEvent = std::function<void(QObject* sender, TValTabEvent eventType, bool& done)>;
