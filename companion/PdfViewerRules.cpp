#include "companion/PdfViewerRules.h"

#include <array>
#include <cmath>

namespace folvex {

namespace {
constexpr std::array<double, 13> kZoomSteps{10, 25, 50, 75, 100, 125, 150, 200, 300, 400, 600, 800, 1000};
}

QStringList PdfStatusPanels(const QString& hint, int pageCount, int pageIndex, double zoomPercent, bool changed) {
    QString first;
    if (!hint.isEmpty())
        first = hint;
    else if (pageCount > 0)
        first = QStringLiteral(" ") + QStringLiteral("Page %1 of %2").arg(pageIndex + 1).arg(pageCount);
    const QString second = QStringLiteral(" ") + QStringLiteral("Zoom") +
                           QStringLiteral(": %1%").arg(static_cast<long long>(std::llround(zoomPercent)));
    const QString third = changed ? QStringLiteral(" Changed: Yes") : QStringLiteral(" Changed: No");
    return {first, second, third};
}

QString LinkPrompt(const QString& target, int x, int y) {
    return QStringLiteral("Navigate to link: %1 (%2, %3)").arg(target).arg(x).arg(y);
}

bool IsOpenableLink(const QUrl& url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") && !url.path().isEmpty();
}

double ZoomInStep(double zoomPercent) {
    for (double step : kZoomSteps)
        if (step > zoomPercent + 0.5)
            return step;
    return kZoomSteps.back();
}

double ZoomOutStep(double zoomPercent) {
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
        if (*it < zoomPercent - 0.5)
            return *it;
    return kZoomSteps.front();
}

} // namespace folvex
