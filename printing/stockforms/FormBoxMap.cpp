/*
 * Looks up the named boxes of a form and places text elements in them. The map is a plain list
 * searched by name. addText goes through addValue, which takes position and alignment from the box
 * and attaches a callback that shortens single-line text with FitToWidth when it prints.
 */
#include "printing/stockforms/FormBoxMap.h"

#include "printing/engine/PageSetup.h"
#include "printing/engine/ReportBand.h"
#include "printing/engine/ReportElement.h"
#include "printing/engine/ReportFonts.h"
#include "printing/engine/TextMetrics.h"

#include <stdexcept>

using namespace rpt;

FormBoxMap::FormBoxMap(QString formName, QSizeF pageSize, QVector<FormBox> boxes)
    : formName_(std::move(formName)), pageSize_(pageSize), boxes_(std::move(boxes)) {}

// The first box wins if a name occurs twice. The pointer refers into the map's own list, so it
// must not be kept longer than the map.
const FormBox* FormBoxMap::box(const QString& name) const {
    for (const FormBox& b : boxes_)
        if (b.name == name)
            return &b;
    return nullptr;
}

QRectF FormBoxMap::rect(const QString& name) const {
    const FormBox* b = box(name);
    if (!b)
        throw std::logic_error(QStringLiteral("%1 has no box %2").arg(formName_, name).toStdString());
    return b->rect;
}

QString FormBoxMap::FitToWidth(const QString& text, const QFont& font, double width) {
    const QFont f = ReportFonts::resolved(font);
    if (TextMetrics::textWidth(f, text) <= width)
        return text;
    // Longest fitting start by halving the range.
    int lo = 0, hi = static_cast<int>(text.size());
    while (lo < hi) {
        // Rounding up keeps the search moving: with lo 4 and hi 5, rounding down would test 4 for
        // ever. If 5 of 8 characters fit, the steps test 4, 6 and 5 and end at 5.
        const int mid = (lo + hi + 1) / 2;
        if (TextMetrics::textWidth(f, text.left(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

ReportElement* FormBoxMap::addValue(ReportBand* band, const QString& name, const QFont& font,
                                    std::function<QString()> value, bool wrap) const {
    const FormBox* b = box(name);
    // rect() throws for an unknown name, so b is not null when it is used below.
    const QRectF r = rect(name);
    ReportElement* e = band->addLabel(name, r, QString());
    e->font = font;
    e->autoSize = false;
    e->alignment = b->checkBox ? Qt::AlignCenter : (Qt::AlignLeft | (wrap ? Qt::AlignTop : Qt::AlignVCenter));
    e->wordWrap = wrap;
    // Font and width are copied in, so the callback does not need the map after this call.
    e->onPrint = [value = std::move(value), font, width = r.width(), wrap](ReportElement&, QString& v) {
        // The engine sets a wide value smaller; what is too wide even at
        // the smallest size is cut where it would run into the next box.
        v = wrap ? value() : FitToWidth(value(), TextMetrics::smallestFont(ReportFonts::resolved(font)), width);
    };
    return e;
}

ReportElement* FormBoxMap::addText(ReportBand* band, const QString& name, const QFont& font,
                                   const QString& text, bool wrap) const {
    return addValue(band, name, font, [text] { return text; }, wrap);
}

FormBox inchBox(const char* name, double x, double y, double w, double h, const char* caption, bool check) {
    return FormBox{QString::fromLatin1(name), QRectF(inch(x), inch(y), inch(w), inch(h)), QString::fromLatin1(caption),
                   check};
}

// The mark's box is 0.2 inch square, which is 14.4 points.
FormBox checkBox(const char* name, double x, double y, const char* caption) {
    return inchBox(name, x, y, 0.2, 0.2, caption, true);
}
