#pragma once

#include "printing/printers/PrinterCatalogue.h"

#include <QDateTime>
#include <QString>

// "PDF file": the printer every printer list of the program offers beside
// the system's, so that a station without a printer can still produce every
// print-out. A job sent to it is written as a PDF file into the folder the
// clerk chose for this station, kept in the printer-slot file as the
// station's own (section [PdfFile], key Folder, StationPrinterFile) and
// changed in Printer Settings; the clerk is asked
// for it only when none is chosen yet or it is gone. GUI thread only.
namespace PdfFilePrinter {

inline constexpr const char* Name = "PDF file";
bool Is(const QString& printer);

// True when a file can be made in `folder` (a trial file is made and
// removed): a folder that is there but refuses files counts as not usable.
bool CanWriteInto(const QString& folder);

// Its one paper bin.
QList<PaperBin> Bins();

// The folder this station chose last (empty when none).
QString RememberedFolder();
void RememberFolder(const QString& folder);

// Writes the job's file into the station's folder and tells the clerk where
// it went (an announcement, which stays past the status texts that follow);
// returns the path written. A station folder that is gone or cannot be
// written is named to the clerk, with why, before the folder question; a
// cancelled question tells the clerk the print-out was not written and
// raises db::Abort; a folder or file that cannot be written raises
// rpt::ReportError naming it.
QString Write(const PrintJob& job);

// A title as a file's base name: characters other than letters, digits,
// blanks, ",", "-", "_" and "." made "_"; "Print-out" for an empty title.
QString BaseNameOf(const QString& title);

// The file name of a job in `folder`: its title as a base name, a blank,
// the time "yyyy-MM-dd hh.mm.ss" and ".pdf"; a name already taken gets
// " (2)", " (3)", ... before ".pdf".
QString FileNameFor(const QString& folder, const QString& title, const QDateTime& at);

// Makes `folder` (an existing folder) the run's folder and the remembered
// one: the clerk chose it in another question (a station without a printer).
void UseFolderForRun(const QString& folder);

// Forgets the run's folder, so the next job asks again (tests).
void ForgetRunFolder();

} // namespace PdfFilePrinter
