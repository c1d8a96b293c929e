#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace rpt {

// The fonts print-outs name and the installed families that print them.
//
// Print-outs name the families of the state's forms ("Arial", "Courier New",
// "OCR A Extended"). On this system each is printed by an installed family of
// the same metrics: the Liberation families and the shipped OCR-A font under
// its real family name ("OCRA"). A family with no installed match is missing:
// the run is refused naming it, never printed in whatever proportional font
// the system would put in its place (a scan line in the wrong font cannot be
// read by the state's scanners, and columns of pre-printed stock would shift).
class ReportFonts {
public:
    // The installed family that prints `family`; empty when none is installed.
    static QString installedFamily(const QString& family);
    // The families of this list that have no installed match, each once.
    static QStringList missing(const QStringList& families);
    // `font` with its family replaced by the installed one (unchanged when
    // the family is missing).
    static QFont resolved(const QFont& font);
};

} // namespace rpt
