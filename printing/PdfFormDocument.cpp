#include "printing/PdfFormDocument.h"

#include "printing/engine/ReportError.h"

#include <QFile>
#include <QSaveFile>
#include <QSizeF>

#include <qpdf/Buffer.hh>
#include <qpdf/Constants.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

const char* const kStampFont = "/PlovanStampHelv";

std::string utf8(const QString& s) { return s.toStdString(); }

QPDFFormFieldObjectHelper findField(QPDFAcroFormDocumentHelper& form, const QString& name) {
    for (auto& f : form.getFormFields())
        if (f.getFullyQualifiedName() == utf8(name))
            return f;
    return QPDFFormFieldObjectHelper();
}

// Whether a check box is on: its value names a state other than "Off".
bool isOn(QPDFFormFieldObjectHelper& f) {
    QPDFObjectHandle v = f.getValue();
    return v.isName() && v.getName() != "/Off";
}

// A PDF literal string of Latin-1 text (Helvetica's WinAnsi encoding).
std::string literal(const QString& text) {
    std::string out = "(";
    for (QChar c : text) {
        const ushort u = c.unicode();
        const unsigned char b = u < 256 ? static_cast<unsigned char>(u) : '?';
        if (b == '(' || b == ')' || b == '\\')
            out += '\\';
        if (b < 32) {
            out += ' ';
            continue;
        }
        out += static_cast<char>(b);
    }
    return out + ")";
}

} // namespace

PdfFormDocument::PdfFormDocument() = default;
PdfFormDocument::~PdfFormDocument() = default;
PdfFormDocument::PdfFormDocument(PdfFormDocument&&) noexcept = default;
PdfFormDocument& PdfFormDocument::operator=(PdfFormDocument&&) noexcept = default;

QPDF& PdfFormDocument::pdf() const {
    if (!pdf_)
        throw rpt::ReportError(QStringLiteral("No PDF document is open"));
    return *pdf_;
}

void PdfFormDocument::fail(const QString& what, const std::exception& e) const {
    throw rpt::ReportError(QStringLiteral("PDF form %1: %2: %3").arg(name_, what, QString::fromUtf8(e.what())));
}

PdfFormDocument PdfFormDocument::open(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw rpt::ReportError(QStringLiteral("Cannot read the PDF form %1: %2").arg(path, file.errorString()));
    return fromBytes(file.readAll(), path);
}

PdfFormDocument PdfFormDocument::fromBytes(const QByteArray& bytes, const QString& name) {
    PdfFormDocument doc;
    doc.name_ = name;
    try {
        auto pdf = std::make_shared<QPDF>();
        pdf->setSuppressWarnings(true);
        const std::string description = utf8(name);
        // processMemoryFile reads the buffer lazily: keep the bytes with it.
        auto keep = std::make_shared<QByteArray>(bytes);
        pdf->processMemoryFile(description.c_str(), keep->constData(), static_cast<size_t>(keep->size()));
        pdf->getAllPages(); // parses the page tree now so a damaged file fails here
        doc.pdf_ = std::shared_ptr<QPDF>(pdf.get(), [pdf, keep](QPDF*) mutable {
            pdf.reset();
            keep.reset();
        });
    } catch (const std::exception& e) {
        doc.fail(QStringLiteral("cannot be read"), e);
    }
    return doc;
}

int PdfFormDocument::pageCount() const { return static_cast<int>(pdf().getAllPages().size()); }

QSizeF PdfFormDocument::pageSize(int pageIndex) const {
    auto pages = QPDFPageDocumentHelper(pdf()).getAllPages();
    if (pageIndex < 0 || pageIndex >= static_cast<int>(pages.size()))
        throw rpt::ReportError(QStringLiteral("PDF form %1 has no page %2").arg(name_).arg(pageIndex + 1));
    const QPDFObjectHandle::Rectangle box = pages[pageIndex].getMediaBox().getArrayAsRectangle();
    return {box.urx - box.llx, box.ury - box.lly};
}

QList<PdfFormField> PdfFormDocument::fields() const {
    QList<PdfFormField> out;
    try {
        QPDFAcroFormDocumentHelper form(pdf());
        for (auto& f : form.getFormFields()) {
            PdfFormField field;
            field.name = QString::fromStdString(f.getFullyQualifiedName());
            if (f.isText()) {
                field.kind = PdfFormField::Kind::Text;
            } else if (f.isCheckbox()) {
                field.kind = PdfFormField::Kind::CheckBox;
                field.checked = isOn(f);
            } else if (f.isRadioButton()) {
                field.kind = PdfFormField::Kind::Radio;
            } else if (f.isChoice()) {
                field.kind = PdfFormField::Kind::Choice;
                for (const std::string& c : f.getChoices())
                    field.options.push_back(QString::fromStdString(c));
            } else if (f.isPushbutton()) {
                field.kind = PdfFormField::Kind::PushButton;
            }
            QPDFObjectHandle v = f.getValue();
            if (v.isName())
                field.value = QString::fromStdString(v.getName()).mid(1);
            else
                field.value = QString::fromStdString(f.getValueAsString());
            out.push_back(std::move(field));
        }
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot list the fields"), e);
    }
    return out;
}

bool PdfFormDocument::hasField(const QString& name) const {
    QPDFAcroFormDocumentHelper form(pdf());
    return !findField(form, name).isNull();
}

void PdfFormDocument::setText(const QString& name, const QString& value) {
    QPDFAcroFormDocumentHelper form(pdf());
    QPDFFormFieldObjectHelper f = findField(form, name);
    if (f.isNull())
        throw rpt::ReportError(QStringLiteral("PDF form %1 has no field %2").arg(name_, name));
    if (!f.isText() && !f.isChoice())
        throw rpt::ReportError(QStringLiteral("PDF form %1: field %2 is not a text field").arg(name_, name));
    try {
        f.setV(utf8(value));
    } catch (const std::exception& e) {
        fail(QStringLiteral("field %1").arg(name), e);
    }
}

void PdfFormDocument::setChecked(const QString& name, bool checked) {
    QPDFAcroFormDocumentHelper form(pdf());
    QPDFFormFieldObjectHelper f = findField(form, name);
    if (f.isNull())
        throw rpt::ReportError(QStringLiteral("PDF form %1 has no field %2").arg(name_, name));
    if (!f.isCheckbox())
        throw rpt::ReportError(QStringLiteral("PDF form %1: field %2 is not a check box").arg(name_, name));
    try {
        // The box's own "on" state is the name of its appearance other than
        // "Off" (state forms use "Yes", "On", "1", ...).
        std::string on = "/Yes";
        for (auto& annot : form.getAnnotationsForField(f)) {
            QPDFObjectHandle n = annot.getObjectHandle().getKey("/AP").getKey("/N");
            if (n.isDictionary())
                for (const std::string& key : n.getKeys())
                    if (key != "/Off")
                        on = key;
        }
        const QPDFObjectHandle state = QPDFObjectHandle::newName(checked ? on : "/Off");
        f.getObjectHandle().replaceKey("/V", state);
        for (auto& annot : form.getAnnotationsForField(f))
            annot.getObjectHandle().replaceKey("/AS", state);
    } catch (const std::exception& e) {
        fail(QStringLiteral("field %1").arg(name), e);
    }
}

void PdfFormDocument::flatten() {
    try {
        QPDFAcroFormDocumentHelper form(pdf());
        form.generateAppearancesIfNeeded();
        QPDFPageDocumentHelper(pdf()).flattenAnnotations(an_print);
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot be flattened"), e);
    }
}

void PdfFormDocument::stampText(int pageIndex, double x, double y, const QString& text, double fontSize) {
    auto pages = QPDFPageDocumentHelper(pdf()).getAllPages();
    if (pageIndex < 0 || pageIndex >= static_cast<int>(pages.size()))
        throw rpt::ReportError(QStringLiteral("PDF form %1 has no page %2").arg(name_).arg(pageIndex + 1));
    try {
        QPDFPageObjectHelper& page = pages[pageIndex];
        const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
        QPDFObjectHandle resources = page.getAttribute("/Resources", true);
        if (!resources.isDictionary()) {
            resources = QPDFObjectHandle::newDictionary();
            page.getObjectHandle().replaceKey("/Resources", resources);
        }
        QPDFObjectHandle fonts = resources.getKey("/Font");
        if (!fonts.isDictionary()) {
            fonts = QPDFObjectHandle::newDictionary();
            resources.replaceKey("/Font", fonts);
        }
        if (!fonts.hasKey(kStampFont))
            fonts.replaceKey(kStampFont, QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                                                 "/Encoding /WinAnsiEncoding >>"));
        // The page's own content may leave its graphics state changed: it is
        // enclosed in q/Q before the stamp is drawn.
        const std::string stamp = "Q q BT 0 g " + std::string(kStampFont) + " " + std::to_string(fontSize) +
                                  " Tf " + std::to_string(box.llx + x) + " " + std::to_string(box.ury - y) + " Td " +
                                  literal(text) + " Tj ET Q\n";
        page.addPageContents(QPDFObjectHandle::newStream(&pdf(), "q\n"), true);
        page.addPageContents(QPDFObjectHandle::newStream(&pdf(), stamp), false);
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot stamp page %1").arg(pageIndex + 1), e);
    }
}

void PdfFormDocument::appendPages(const PdfFormDocument& other) {
    // The pages are copied from a written and re-read copy of `other`:
    // streams that were made in memory (the appearances a fill or a flatten
    // generates) would otherwise reach the copy without their data.
    const PdfFormDocument source = fromBytes(other.toBytes(), other.name_);
    try {
        QPDFPageDocumentHelper target(pdf());
        QPDFAcroFormDocumentHelper targetForm(pdf());
        QPDFAcroFormDocumentHelper sourceForm(source.pdf());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(source.pdf()).getAllPages()) {
            target.addPage(page, false);
            QPDFPageObjectHelper added = target.getAllPages().back();
            targetForm.fixCopiedAnnotations(added.getObjectHandle(), page.getObjectHandle(), sourceForm);
        }
        sources_.push_back(source.pdf_);
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot append %1").arg(other.name_), e);
    }
}

QByteArray PdfFormDocument::toBytes() const {
    try {
        QPDFWriter writer(pdf());
        writer.setOutputMemory();
        writer.write();
        std::unique_ptr<Buffer> buffer(writer.getBuffer());
        return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot be written"), e);
    }
}

void PdfFormDocument::save(const QString& path) const {
    const QByteArray bytes = toBytes();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw rpt::ReportError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}
