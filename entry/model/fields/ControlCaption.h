#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QString>

class FieldModel;

// The captions of the entry form's page controls, kept in one table: the
// text of a field's label, of a check box or button, of a group box's title.
// Where the page's own documents quote a caption it is used as written
// (colon, "#" and spacing included); every other caption is a clerk's
// wording of ours. No caption is made from a control name: a page control
// that shows a caption and is missing from the table shows none (and a test
// fails).
//
// The page rules change some captions while a deal is shown (the owner's
// "First Middle:" or "Company:", the issue date's "Transfer Date:"); those
// live in the field model and take precedence on the screen (Label with a
// model).
namespace ControlCaption {

// The control's caption as the page shows it by default; empty when the
// control shows none or is unknown.
QString Label(const QString& controlName);
// What the page shows now: the caption the rules set on the model, else
// the table's.
QString Label(const FieldModel& model, FieldId id);

// The control's caption as a name in a sentence ("Sales Price" for
// "Sales Price:"): without the blanks around it and its closing colon.
// Where the same caption names more than one control of the form ("Zip",
// "Date of Birth"), the title of the control's group comes first
// ("Lienholder 2 Zip", "CoSigner Date of Birth"). Empty when the table has
// no caption for the control.
QString Of(const QString& controlName);

// Whether the control shows a caption of its own on its page: beside it
// (value boxes), on it (check boxes, buttons, labels) or as its title
// (group boxes).
bool ShowsCaption(const ControlDef& def);

// What a clerk reads for a field in a message: the caption the rules set
// on the model now, without its closing colon and shortcut mark, else Of
// its control name, else the title of its group box.
QString Of(const FieldModel& model, FieldId id);

} // namespace ControlCaption
