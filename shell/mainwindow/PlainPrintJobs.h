#pragma once

#include <QImage>
#include <QStringList>

// The main window's two plain print jobs on the default printer of the
// printer catalogue (printing/printers/PrinterCatalogue.h): the lines of a log file
// and the screen print. Each is drawn into a PDF file and handed to the
// catalogue as one job; a failure raises rpt::ReportError (no printer, or the
// catalogue refused the job).

// Every line, in order, in "Courier New" 10 point (its metric twin where the
// font itself is not installed), as many pages as needed.
void PrintTextLines(const QStringList& lines, const QString& title);

// The picture at the page's top left, scaled as ScreenPrintRect
// (shell/mainwindow/MainCommandRules.h) says, without margin.
void PrintScreenPicture(const QImage& picture);
