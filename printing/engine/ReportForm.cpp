#include "printing/engine/ReportForm.h"

#include "platform/Clock.h"
#include "printing/printers/ReportError.h"
#include "printing/engine/ReportFonts.h"
#include "printing/engine/TextMetrics.h"

#include <QLocale>

namespace rpt {

ReportForm::ReportForm(QString name) : name(std::move(name)) {}

ReportForm::~ReportForm() = default;

void ReportForm::setDataSource(ReportDataSource* source) {
    source_ = source;
    mode_ = source ? DataMode::Bound : DataMode::Unbound;
    needData_ = nullptr;
}

void ReportForm::setUnbound() {
    mode_ = DataMode::Unbound;
    needData_ = nullptr;
}

void ReportForm::setNeedData(std::function<bool()> needData) {
    needData_ = std::move(needData);
    mode_ = DataMode::PassDriven;
}

ReportBand* ReportForm::addBand(BandKind kind, const QString& name, double height) {
    if (kind == BandKind::Child || kind == BandKind::GroupHeader || kind == BandKind::GroupFooter)
        throw ReportError(QStringLiteral("Band %1: use addChild or addGroupHeader/Footer").arg(name));
    if (single(kind))
        throw ReportError(QStringLiteral("Band %1: the form already has a band of this kind").arg(name));
    bands_.push_back(std::make_unique<ReportBand>(this, kind, name, height));
    return bands_.back().get();
}

ReportBand* ReportForm::addChild(ReportBand* parent, const QString& name, double height) {
    if (!parent || parent->child)
        throw ReportError(QStringLiteral("Band %1: parent missing or already has a child").arg(name));
    bands_.push_back(std::make_unique<ReportBand>(this, BandKind::Child, name, height));
    ReportBand* b = bands_.back().get();
    b->parent = parent;
    parent->child = b;
    return b;
}

ReportBand* ReportForm::addGroupHeader(const QString& name, double height, const QString& field) {
    bands_.push_back(std::make_unique<ReportBand>(this, BandKind::GroupHeader, name, height));
    ReportBand* b = bands_.back().get();
    b->groupField = field;
    groups_.push_back(b);
    return b;
}

ReportBand* ReportForm::addGroupFooter(ReportBand* header, const QString& name, double height) {
    if (!header || header->kind() != BandKind::GroupHeader || header->groupFooter)
        throw ReportError(QStringLiteral("Band %1: needs a group header without a footer").arg(name));
    bands_.push_back(std::make_unique<ReportBand>(this, BandKind::GroupFooter, name, height));
    header->groupFooter = bands_.back().get();
    return header->groupFooter;
}

ReportBand* ReportForm::band(const QString& name) const {
    for (const auto& b : bands_)
        if (b->name() == name)
            return b.get();
    return nullptr;
}

ReportElement* ReportForm::element(const QString& name) const {
    for (const auto& b : bands_)
        if (auto* e = b->element(name))
            return e;
    return nullptr;
}

ReportBand* ReportForm::single(BandKind kind) const {
    for (const auto& b : bands_)
        if (b->kind() == kind)
            return b.get();
    return nullptr;
}

// One run of a form into prepared pages.
class ReportRun {
public:
    explicit ReportRun(ReportForm& form) : f_(form) {}

    PreparedReport run() {
        f_.pageNumber_ = 0;
        f_.runTime_ = plat::clock().now();
        out_.title = f_.reportTitle;

        bool printReport = true;
        if (f_.beforePrint)
            f_.beforePrint(f_, printReport);
        out_.title = f_.reportTitle;
        if (!printReport)
            return std::move(out_);
        checkFonts();

        pageHeader_ = f_.single(BandKind::PageHeader);
        pageFooter_ = f_.single(BandKind::PageFooter);
        columnHeader_ = f_.single(BandKind::ColumnHeader);
        detail_ = f_.single(BandKind::Detail);
        ReportBand* title = f_.single(BandKind::Title);
        ReportBand* summary = f_.single(BandKind::Summary);

        bool hasRows = false;
        ReportDataSource* ds = f_.source_;
        if (f_.mode_ == DataMode::Bound) {
            if (!ds)
                throw ReportError(QStringLiteral("Report %1 has no data").arg(f_.name));
            ds->first();
            hasRows = !ds->eof();
            if (!hasRows && !f_.printIfEmpty)
                return std::move(out_);
        }

        startPage(title);
        switch (f_.mode_) {
        case DataMode::Bound:
            if (hasRows)
                boundRows(*ds);
            break;
        case DataMode::Unbound:
            chain(detail_);
            break;
        case DataMode::PassDriven:
            passes();
            break;
        }
        openGroups_ = 0;
        chain(summary);
        finishPage(true);
        return std::move(out_);
    }

private:
    QStringList groupKeys() const {
        QStringList keys;
        keys.reserve(static_cast<int>(f_.groups_.size()));
        for (ReportBand* g : f_.groups_) {
            if (g->groupExpression)
                keys.push_back(g->groupExpression());
            else if (!g->groupField.isEmpty() && f_.source_)
                keys.push_back(f_.source_->fieldText(g->groupField));
            else
                keys.push_back(QString());
        }
        return keys;
    }

    static int firstDifference(const QStringList& a, const QStringList& b) {
        for (int i = 0; i < a.size(); ++i)
            if (i >= b.size() || a[i] != b[i])
                return i;
        return static_cast<int>(a.size());
    }

    // openGroups_ counts the groups (outer first) whose header has printed
    // and whose footer has not: the headers a new page repeats.
    void headersFrom(int level, const QStringList& keys) {
        for (int i = level; i < static_cast<int>(f_.groups_.size()); ++i) {
            f_.groups_[i]->currentGroupValue = keys[i];
            openGroups_ = i;
            chain(f_.groups_[i]);
            openGroups_ = i + 1;
        }
    }

    void footersDownTo(int level) {
        for (int i = static_cast<int>(f_.groups_.size()) - 1; i >= level; --i) {
            openGroups_ = i + 1;
            chain(f_.groups_[i]->groupFooter);
            openGroups_ = i;
        }
    }

    // The group headers marked for it, printed again at the top of a page
    // that continues their groups.
    void reprintGroupHeaders() {
        for (int i = 0; i < openGroups_ && i < static_cast<int>(f_.groups_.size()); ++i) {
            ReportBand* g = f_.groups_[i];
            if (!g->reprintOnNewPage)
                continue;
            g->reprinting = true;
            struct Reset {
                ReportBand* b;
                ~Reset() { b->reprinting = false; }
            } reset{g};
            for (ReportBand* b = g; b; b = b->child)
                place(*b, false);
        }
    }

    bool anyFooter() const {
        for (ReportBand* g : f_.groups_)
            if (g->groupFooter)
                return true;
        return false;
    }

    void boundRows(ReportDataSource& ds) {
        const bool lookAhead = anyFooter();
        QStringList last;
        bool firstRow = true;
        while (!ds.eof()) {
            const QStringList keys = groupKeys();
            headersFrom(firstRow ? 0 : firstDifference(last, keys), keys);
            last = keys;
            firstRow = false;
            chain(detail_);
            if (!lookAhead) {
                ds.next();
                continue;
            }
            // The group footers print while the group's last row is current:
            // look at the next row, come back, print them, then move on.
            ds.next();
            if (ds.eof()) {
                footersDownTo(0);
                break;
            }
            const int level = firstDifference(keys, groupKeys());
            ds.prior();
            footersDownTo(level);
            ds.next();
        }
    }

    void passes() {
        QStringList last;
        bool firstPass = true;
        while (f_.needData_ && f_.needData_()) {
            const QStringList keys = groupKeys();
            const int level = firstPass ? 0 : firstDifference(last, keys);
            if (!firstPass)
                footersDownTo(level);
            headersFrom(level, keys);
            last = keys;
            firstPass = false;
            chain(detail_);
        }
        if (!firstPass)
            footersDownTo(0);
    }

    // Every font the form's text elements name must be installed (or have
    // its installed equivalent); all missing families are named at once.
    void checkFonts() const {
        QStringList families;
        for (const auto& b : f_.bands_)
            for (const auto& e : b->elements())
                if (e->isText())
                    families.push_back(e->font.family());
        const QStringList missing = ReportFonts::missing(families);
        if (!missing.isEmpty())
            throw ReportError(QStringLiteral("Report %1 needs the font %2, which is not installed on this computer")
                                  .arg(f_.name.isEmpty() ? f_.reportTitle : f_.name,
                                       missing.join(QStringLiteral(", "))));
    }

    void chain(ReportBand* band) {
        for (ReportBand* b = band; b; b = b->child)
            place(*b, true);
    }

    double footerHeight() const { return pageFooter_ && pageFooter_->enabled ? pageFooter_->height : 0; }

    void startPage(ReportBand* title = nullptr) {
        ++f_.pageNumber_;
        PreparedPage page;
        page.size = QSizeF(f_.page.pageWidth(), f_.page.pageLength());
        out_.pages.push_back(std::move(page));
        y_ = f_.page.topMargin;
        bottom_ = f_.page.layoutLength() - f_.page.bottomMargin - footerHeight();
        bodyOnPage_ = false;
        if (f_.onStartPage)
            f_.onStartPage(f_);
        if (pageHeader_ && (f_.pageNumber_ > 1 || f_.firstPageHeader))
            for (ReportBand* b = pageHeader_; b; b = b->child)
                place(*b, false);
        if (title)
            for (ReportBand* b = title; b; b = b->child)
                place(*b, false);
        if (columnHeader_)
            for (ReportBand* b = columnHeader_; b; b = b->child)
                place(*b, false);
    }

    void finishPage(bool last) {
        if (!pageFooter_ || (last && !f_.lastPageFooter))
            return;
        y_ = f_.page.layoutLength() - f_.page.bottomMargin - footerHeight();
        bottom_ = f_.page.layoutLength();
        for (ReportBand* b = pageFooter_; b; b = b->child)
            place(*b, false);
    }

    void newPage() {
        finishPage(false);
        startPage();
        reprintGroupHeaders();
    }

    QString systemText(const ReportElement& e) const {
        const QString fixed = e.caption;
        switch (e.sysData) {
        case SysDataKind::Date:
            return fixed + f_.runTime_.date().toString(QStringLiteral("MM/dd/yyyy"));
        case SysDataKind::Time:
            return fixed + QLocale::c().toString(f_.runTime_.time(), QStringLiteral("h:mm:ss AP"));
        case SysDataKind::DateTime:
            return fixed + f_.runTime_.date().toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char(' ') +
                   QLocale::c().toString(f_.runTime_.time(), QStringLiteral("h:mm:ss AP"));
        case SysDataKind::PageNumber:
            return fixed + QString::number(f_.pageNumber_);
        case SysDataKind::ReportTitle:
            return fixed + f_.reportTitle;
        }
        return fixed;
    }

    QString valueOf(ReportElement& e) {
        QString value;
        switch (e.kind()) {
        case ElementKind::Label:
            value = e.caption;
            break;
        case ElementKind::DBText:
            value = f_.source_ ? f_.source_->fieldText(e.field) : QString();
            break;
        case ElementKind::Memo:
        case ElementKind::Barcode:
            value = (!e.field.isEmpty() && f_.source_) ? f_.source_->fieldText(e.field) : e.caption;
            break;
        case ElementKind::SysData:
            value = systemText(e);
            break;
        default:
            break;
        }
        if (e.onPrint)
            e.onPrint(e, value);
        return value;
    }

    // Places one band occurrence at the current position; returns whether it
    // printed.
    bool place(ReportBand& band, bool body) {
        if (!band.enabled)
            return false;
        bool printBand = true;
        if (band.beforePrint)
            band.beforePrint(band, printBand);
        if (!printBand) {
            if (band.afterPrint)
                band.afterPrint(band, false);
            return false;
        }

        // Stretching memos are read first: the band's height depends on them.
        double height = band.height;
        QHash<const ReportElement*, QString> memoValues;
        for (const auto& up : band.elements()) {
            ReportElement& e = *up;
            if (!e.enabled || e.kind() != ElementKind::Memo || !e.autoStretch)
                continue;
            const QString v = valueOf(e);
            memoValues.insert(&e, v);
            const double h = qMax(e.geometry.height(), TextMetrics::wrappedHeight(e.font, e.geometry.width(), v));
            height = qMax(height, e.geometry.top() + h);
        }

        if (body) {
            if (band.forceNewPage && bodyOnPage_)
                newPage();
            else if (y_ + height > bottom_ + 1e-6 && bodyOnPage_)
                newPage();
        }

        PreparedPage& page = out_.pages.back();
        const double left = f_.page.leftMargin;
        const double top = y_;
        for (const auto& up : band.elements()) {
            ReportElement& e = *up;
            if (!e.enabled)
                continue;
            QRectF r = e.geometry.translated(left, top);
            PreparedItem it;
            it.name = e.name();
            switch (e.kind()) {
            case ElementKind::Shape:
                it.penWidth = e.penWidth;
                it.penStyle = e.penStyle;
                it.color = e.color;
                it.fill = e.fill;
                it.outline = e.outline;
                if (e.shape == ShapeKind::HorLine) {
                    it.type = PreparedItem::Line;
                    const double cy = r.center().y();
                    it.rect = QRectF(QPointF(r.left(), cy), QPointF(r.right(), cy));
                } else if (e.shape == ShapeKind::VertLine) {
                    it.type = PreparedItem::Line;
                    const double cx = r.center().x();
                    it.rect = QRectF(QPointF(cx, r.top()), QPointF(cx, r.bottom()));
                } else {
                    it.type = PreparedItem::Rect;
                    it.rect = r;
                }
                break;
            case ElementKind::Image:
                it.type = PreparedItem::Image;
                it.rect = r;
                it.image = e.image;
                it.keepAspect = e.keepAspect;
                break;
            case ElementKind::Barcode: {
                it.type = PreparedItem::Barcode;
                it.text = valueOf(e);
                it.color = e.color;
                const BarcodeSymbol symbol = encodeBarcode(e.barcode, it.text);
                if (!symbol.ok()) {
                    // The form prints on without the symbol; the caller learns why.
                    if (!it.text.isEmpty())
                        out_.warnings.push_back(QStringLiteral("Barcode %1 not printed: %2").arg(e.name(), symbol.error));
                    continue;
                }
                it.image = symbol.modules;
                it.rect = QRectF(r.topLeft(), symbol.size(e.barcode.moduleWidth, r.height()));
                break;
            }
            default: {
                it.type = PreparedItem::Text;
                auto mv = memoValues.constFind(&e);
                it.text = mv != memoValues.cend() ? *mv : valueOf(e);
                if (e.kind() == ElementKind::Memo && e.autoStretch)
                    r.setHeight(qMax(r.height(), height - e.geometry.top()));
                it.rect = r;
                it.font = ReportFonts::resolved(e.font);
                it.flags = int(e.alignment) | (e.wordWrap ? int(Qt::TextWordWrap) : 0);
                it.clip = !e.autoSize;
                // One line too wide for its box is set smaller, so a name or
                // an address is neither cut inside a word nor run into the
                // next box; only beyond the smallest size is it clipped (or,
                // auto-sized, drawn on beyond its box).
                if (!e.wordWrap && !it.text.contains(QLatin1Char('\n')))
                    it.font = TextMetrics::fittedFont(it.font, it.text, r.width());
                it.color = e.color;
                break;
            }
            }
            page.items.push_back(std::move(it));
        }
        page.bands.push_back(PlacedBand{band.name(), top, height});
        y_ += height;
        if (body)
            bodyOnPage_ = true;
        if (band.afterPrint)
            band.afterPrint(band, true);
        return true;
    }

    ReportForm& f_;
    PreparedReport out_;
    ReportBand* pageHeader_ = nullptr;
    ReportBand* pageFooter_ = nullptr;
    ReportBand* columnHeader_ = nullptr;
    ReportBand* detail_ = nullptr;
    double y_ = 0;
    double bottom_ = 0;
    bool bodyOnPage_ = false;
    int openGroups_ = 0;
};

PreparedReport ReportForm::prepare() {
    ReportRun run(*this);
    PreparedReport r = run.run();
    return r;
}

} // namespace rpt
