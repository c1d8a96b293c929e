#include "companion/TPdfDocument.h"

#include "companion/PdfFormResources.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>

#include <poppler/qt6/poppler-form.h>
#include <poppler/qt6/poppler-link.h>
#include <poppler/qt6/poppler-qt6.h>

#include <algorithm>

namespace folvex {

namespace {

// Printing renders each page at the printer's resolution, at most this.
constexpr int kMaxPrintDpi = 300;

QRectF normalisedToPage(const QRectF& points, const QSizeF& size) {
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    return {points.x() / size.width(), points.y() / size.height(), points.width() / size.width(),
            points.height() / size.height()};
}

void collectOutline(const QVector<Poppler::OutlineItem>& items, QList<TPdfDocument::OutlineEntry>& out) {
    for (const Poppler::OutlineItem& item : items) {
        TPdfDocument::OutlineEntry entry;
        entry.title = item.name();
        if (const QSharedPointer<const Poppler::LinkDestination> dest = item.destination(); dest && dest->pageNumber() > 0)
            entry.pageIndex = dest->pageNumber() - 1;
        if (item.hasChildren())
            collectOutline(item.children(), entry.children);
        out.append(entry);
    }
}

Poppler::FormField* findField(const std::vector<std::unique_ptr<Poppler::FormField>>& fields, int id) {
    for (const auto& f : fields)
        if (f->id() == id)
            return f.get();
    return nullptr;
}

} // namespace

TPdfDocument::TPdfDocument() = default;
TPdfDocument::~TPdfDocument() = default;

void TPdfDocument::clear() {
    doc_.reset();
    modified_ = false;
}

bool TPdfDocument::adopt(std::unique_ptr<Poppler::Document> doc, QString* error) {
    clear();
    if (!doc) {
        if (error)
            *error = QStringLiteral("The file is not a readable PDF document.");
        return false;
    }
    if (doc->isLocked()) {
        if (error)
            *error = QStringLiteral("The PDF document is protected by a password.");
        return false;
    }
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    doc_ = std::move(doc);
    return true;
}

bool TPdfDocument::load(const QString& fileName, QString* error) {
    if (!QFileInfo(fileName).isFile()) {
        clear();
        if (error)
            *error = QStringLiteral("File not found: %1").arg(fileName);
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        clear();
        if (error)
            *error = QStringLiteral("The file %1 cannot be read: %2").arg(fileName, file.errorString());
        return false;
    }
    return loadFromData(file.readAll(), error);
}

bool TPdfDocument::loadFromData(const QByteArray& bytes, QString* error) {
    // A form without default resources gets the standard ones first (the PDF
    // library cannot draw an edited field without them).
    const PreparedForm prepared = SupplyFormResources(bytes);
    const bool ok = adopt(Poppler::Document::loadFromData(prepared.supplied ? prepared.bytes : bytes), error);
    textEditsRefused_ = ok && prepared.unreadable;
    return ok;
}

int TPdfDocument::pageCount() const { return doc_ ? doc_->numPages() : 0; }

QSizeF TPdfDocument::pageSize(int pageIndex) const {
    if (!doc_ || pageIndex < 0 || pageIndex >= pageCount())
        return {};
    const auto page = doc_->page(pageIndex);
    return page ? page->pageSizeF() : QSizeF();
}

QImage TPdfDocument::renderPage(int pageIndex, double dpi) const {
    if (!doc_ || pageIndex < 0 || pageIndex >= pageCount())
        return {};
    const auto page = doc_->page(pageIndex);
    return page ? page->renderToImage(dpi, dpi) : QImage();
}

QList<TPdfDocument::OutlineEntry> TPdfDocument::outline() const {
    QList<OutlineEntry> out;
    if (doc_)
        collectOutline(doc_->outline(), out);
    return out;
}

QList<TPdfDocument::LinkArea> TPdfDocument::links(int pageIndex) const {
    QList<LinkArea> out;
    if (!doc_ || pageIndex < 0 || pageIndex >= pageCount())
        return out;
    const auto page = doc_->page(pageIndex);
    if (!page)
        return out;
    for (const auto& link : page->links()) {
        LinkArea area;
        // Link areas are normalised already, but may come with a negative height.
        area.area = link->linkArea().normalized();
        if (link->linkType() == Poppler::Link::Browse) {
            area.kind = LinkKind::External;
            area.target = static_cast<const Poppler::LinkBrowse*>(link.get())->url();
        } else if (link->linkType() == Poppler::Link::Goto) {
            const auto* go = static_cast<const Poppler::LinkGoto*>(link.get());
            if (go->isExternal() || go->destination().pageNumber() <= 0)
                continue;
            area.kind = LinkKind::Page;
            area.pageIndex = go->destination().pageNumber() - 1;
        } else {
            continue;
        }
        out.append(area);
    }
    return out;
}

QList<TPdfDocument::FindHit> TPdfDocument::find(const QString& text) const {
    QList<FindHit> out;
    if (!doc_ || text.isEmpty())
        return out;
    for (int i = 0; i < pageCount(); ++i) {
        const auto page = doc_->page(i);
        if (!page)
            continue;
        const QSizeF size = page->pageSizeF();
        for (const QRectF& r : page->search(text, Poppler::Page::IgnoreCase))
            out.append({i, normalisedToPage(r, size)});
    }
    return out;
}

QList<TPdfDocument::FieldInfo> TPdfDocument::fields(int pageIndex) const {
    QList<FieldInfo> out;
    if (!doc_ || pageIndex < 0 || pageIndex >= pageCount())
        return out;
    const auto page = doc_->page(pageIndex);
    if (!page)
        return out;
    for (const auto& field : page->formFields()) {
        if (!field->isVisible())
            continue;
        FieldInfo info;
        info.id = field->id();
        info.name = field->fullyQualifiedName();
        info.area = field->rect().normalized();
        info.readOnly = field->isReadOnly() ||
                        (textEditsRefused_ && (field->type() == Poppler::FormField::FormText ||
                                               field->type() == Poppler::FormField::FormChoice));
        switch (field->type()) {
        case Poppler::FormField::FormText: {
            const auto* text = static_cast<const Poppler::FormFieldText*>(field.get());
            info.kind = FieldKind::Text;
            info.text = text->text();
            info.multiline = text->textType() == Poppler::FormFieldText::Multiline;
            break;
        }
        case Poppler::FormField::FormButton: {
            const auto* button = static_cast<const Poppler::FormFieldButton*>(field.get());
            if (button->buttonType() == Poppler::FormFieldButton::CheckBox)
                info.kind = FieldKind::CheckBox;
            else if (button->buttonType() == Poppler::FormFieldButton::Radio)
                info.kind = FieldKind::RadioButton;
            else
                info.kind = FieldKind::Other;
            info.checked = button->state();
            break;
        }
        case Poppler::FormField::FormChoice: {
            const auto* choice = static_cast<const Poppler::FormFieldChoice*>(field.get());
            info.kind = FieldKind::Choice;
            info.choices = choice->choices();
            const QList<int> current = choice->currentChoices();
            info.currentChoice = current.isEmpty() ? -1 : current.first();
            break;
        }
        default:
            info.kind = FieldKind::Other;
        }
        out.append(info);
    }
    return out;
}

bool TPdfDocument::setFieldText(int pageIndex, int fieldId, const QString& text) {
    if (!doc_ || pageIndex < 0 || pageIndex >= pageCount())
        return false;
    const auto page = doc_->page(pageIndex);
    const auto fields = page ? page->formFields() : std::vector<std::unique_ptr<Poppler::FormField>>();
    Poppler::FormField* field = findField(fields, fieldId);
    if (textEditsRefused_ || !field || field->type() != Poppler::FormField::FormText || field->isReadOnly())
        return false;
    auto* textField = static_cast<Poppler::FormFieldText*>(field);
    if (textField->text() == text)
        return true;
    textField->setText(text);
    modified_ = true;
    return true;
}

bool TPdfDocument::setFieldChecked(int pageIndex, int fieldId, bool checked) {
    if (!doc_ || pageIndex < 0 || pageIndex >= pageCount())
        return false;
    const auto page = doc_->page(pageIndex);
    const auto fields = page ? page->formFields() : std::vector<std::unique_ptr<Poppler::FormField>>();
    Poppler::FormField* field = findField(fields, fieldId);
    if (!field || field->type() != Poppler::FormField::FormButton || field->isReadOnly())
        return false;
    auto* button = static_cast<Poppler::FormFieldButton*>(field);
    if (button->buttonType() == Poppler::FormFieldButton::Push)
        return false;
    if (button->state() == checked)
        return true;
    button->setState(checked);
    modified_ = true;
    return true;
}

bool TPdfDocument::setFieldChoice(int pageIndex, int fieldId, int choice) {
    if (!doc_ || pageIndex < 0 || pageIndex >= pageCount())
        return false;
    const auto page = doc_->page(pageIndex);
    const auto fields = page ? page->formFields() : std::vector<std::unique_ptr<Poppler::FormField>>();
    Poppler::FormField* field = findField(fields, fieldId);
    if (textEditsRefused_ || !field || field->type() != Poppler::FormField::FormChoice || field->isReadOnly())
        return false;
    auto* choiceField = static_cast<Poppler::FormFieldChoice*>(field);
    if (choice < -1 || choice >= choiceField->choices().size())
        return false;
    const QList<int> wanted = choice < 0 ? QList<int>() : QList<int>{choice};
    if (choiceField->currentChoices() == wanted)
        return true;
    choiceField->setCurrentChoices(wanted);
    modified_ = true;
    return true;
}

QByteArray TPdfDocument::saveToBytes(QString* error) const {
    if (!doc_) {
        if (error)
            *error = QStringLiteral("No PDF document is open.");
        return {};
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const auto converter = doc_->pdfConverter();
    converter->setOutputDevice(&buffer);
    converter->setPDFOptions(Poppler::PDFConverter::WithChanges);
    if (!converter->convert() || bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("The PDF document could not be written.");
        return {};
    }
    return bytes;
}

bool TPdfDocument::saveAs(const QString& fileName, QString* error) {
    const QByteArray bytes = saveToBytes(error);
    if (bytes.isEmpty())
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Unable to write %1: %2").arg(fileName, file.errorString());
        return false;
    }
    modified_ = false;
    return true;
}

bool TPdfDocument::print(QPrinter& printer, QString* error) const {
    const QByteArray bytes = saveToBytes(error);
    if (bytes.isEmpty())
        return false;
    TPdfDocument copy;
    if (!copy.loadFromData(bytes, error))
        return false;
    const int dpi = std::clamp(printer.resolution(), 72, kMaxPrintDpi);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("Unable to start printing.");
        return false;
    }
    for (int i = 0; i < copy.pageCount(); ++i) {
        if (i > 0 && !printer.newPage()) {
            if (error)
                *error = QStringLiteral("Unable to start a new page.");
            painter.end();
            return false;
        }
        const QImage image = copy.renderPage(i, dpi);
        if (image.isNull())
            continue;
        // The page, kept in proportion, as large as the printable area allows.
        const QRectF target = printer.pageLayout().paintRectPixels(printer.resolution());
        QSizeF size = image.size();
        size.scale(target.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(QPointF(0, 0), size), image);
    }
    painter.end();
    return true;
}

} // namespace folvex
