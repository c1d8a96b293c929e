#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace formkit {

// Checks one state form's triple in `sourcesDir` through the program's own
// readers: the template opens and has no form fields, the field descriptors
// read and stay within the template's pages, no field name comes twice, the
// report definition loads, and every key a checked row writes is a field or
// a radio button of the descriptors. Returns the problems found, one line
// each; empty when the form is fit to install.
QStringList CheckForm(const QString& sourcesDir, const QString& name);

// Fills form `name` of `sourcesDir` for deal `control` of company
// `companyId` on the data root the program is set up on (AppPaths), writing
// the PDF into `reportsDir` and the log into `logDir`; nothing is printed.
// Every log line goes to `onLog`. Returns the filled PDF's path, empty when
// the run made none.
QString TryForm(const QString& sourcesDir, const QString& name, const QString& control, int companyId,
                const QString& reportsDir, const QString& logDir, const std::function<void(const QString&)>& onLog);

} // namespace formkit
