#pragma once

#include <QByteArray>

namespace folvex {

// A form's default resources (/DR of the AcroForm) are optional in PDF, but
// the PDF library builds a field's new appearance from them when its text or
// choice changes, and fails badly without them. A form that has none gets the
// standard ones (Helvetica as /Helv, ZapfDingbats as /ZaDb) before the viewer
// opens it; nothing else in the file changes.
struct PreparedForm {
    QByteArray bytes;       // the file with resources supplied (empty: use the file as it is)
    bool supplied = false;  // resources were added
    bool unreadable = false; // the form could not be inspected: field text must not be changed
};

PreparedForm SupplyFormResources(const QByteArray& pdf);

} // namespace folvex
