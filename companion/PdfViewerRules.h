#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace folvex {

// The three status bar panels of the PDF viewer: the hint, or the page
// caption when there are pages; the zoom; whether anything was changed.
QStringList PdfStatusPanels(const QString& hint, int pageCount, int pageIndex, double zoomPercent, bool changed);

// The confirmation asked before a link is followed.
QString LinkPrompt(const QString& target, int x, int y);

// Only web and mail addresses are handed to the desktop from a PDF link.
bool IsOpenableLink(const QUrl& url);

// The zoom steps of zoom in and zoom out, in percent.
double ZoomInStep(double zoomPercent);
double ZoomOutStep(double zoomPercent);

} // namespace folvex
