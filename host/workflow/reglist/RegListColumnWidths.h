#pragma once

#include <QList>

// The widths the clerk gave the registration list's columns, kept for each
// station in the configuration file: one comma-separated value per station
// code, a column's 0 standing for the width the list fits itself.
namespace RegListColumnWidths {

// This station's widths by column (fewer, or none, when none were kept or
// there is no configuration file).
QList<int> Remembered();
// Keeps `widths` for this station; throws what the configuration file's
// write throws. Nothing is kept without a configuration file.
void Remember(const QList<int>& widths);

} // namespace RegListColumnWidths
