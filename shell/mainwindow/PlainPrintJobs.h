#pragma once

#include "printing/engine/PreparedReport.h"

#include <QImage>
#include <QStringList>

// The main window's two plain print-outs: the lines of a log file and the
// screen print. Each is laid out as pages and goes out through the report
// hub on the reports printer slot (TdmReport::PrintPages), as every
// print-out of the station does: the slot's printer, "PDF file", or on a
// station without a printer for it the station's answer. A failed print
// raises rpt::ReportError; a PDF folder the clerk did not choose, db::Abort.

// Every line, in order, in "Courier New" 10 point (its metric twin where the
// font itself is not installed) on letter pages with half-inch margins, as
// many pages as needed; tabs stand for blanks up to every eighth column, and
// a line wider than the page goes on in the next line (TextLinePieces), so
// nothing of it is cut off. The pages are titled `title`.
rpt::PreparedReport TextLinePages(const QStringList& lines, const QString& title);
// One line of text as the printed lines of `columns` characters it takes:
// tabs as blanks to every eighth column; a line wider than that goes on in
// the next line at a word boundary, the blanks at the break dropped, and
// only a word wider than a whole line is broken inside. An empty line is
// one empty piece.
QStringList TextLinePieces(const QString& line, int columns);
void PrintTextLines(const QStringList& lines, const QString& title);

// The picture at the page's top left, scaled as ScreenPrintRect
// (shell/mainwindow/MainCommandRules.h) says, without margin, on one letter page.
rpt::PreparedReport ScreenPicturePage(const QImage& picture);
void PrintScreenPicture(const QImage& picture);
