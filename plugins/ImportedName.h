#pragma once

#include <QString>

// A person's name in reading order as the plug-ins write it into a deal's
// name field (a lease's LeaseName): first, middle and last name, each without
// its surrounding blanks, joined by one blank. An empty part is left out, so
// a lessee without a middle name reads "MARY JONES", never with two blanks.
QString ImportedFullName(const QString& first, const QString& middle, const QString& last);
