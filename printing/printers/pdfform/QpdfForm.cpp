/*
 * Reads a PDF form from bytes, changes it in memory through qpdf and writes it out as bytes again.
 * QpdfForm holds one document: fromBytes fills it, the methods edit its object tree in place, and
 * toBytes serialises the result. Field methods look a field up by its fully qualified name on each
 * call, so no field handle is kept between calls. FieldWriter builds new fields whose state names,
 * default appearances and fallback size are what setChecked, setRadio and fillText later read
 * back. The program reaches this through the exported function at the end, which hands out a table
 * of functions once the build strings agree.
 */
#include "printing/printers/PdfFormBuild.h"
#include "printing/printers/PdfFormEngine.h"

#include "printing/printers/ReportError.h"

#include <QSizeF>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include <qpdf/Buffer.hh>
#include <qpdf/Constants.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

// The plug-in library that does the PDF form layer's work over qpdf
// (PdfFormEngine.h): the program loads it at the first PDF form it opens, so
// that qpdf and the libraries behind it (GnuTLS and its own) cost no start.
namespace {

// The document sits behind a shared_ptr, so a copied QpdfForm works on the same document and not
// on a duplicate. A default-built object has no document, and pdf() throws for it.
class QpdfForm final : public PdfFormEngine {
public:
    static QpdfForm fromBytes(const QByteArray& bytes, const QString& name);
    static double helveticaWidth(const QString& text, double size);
    static QString unprintable(const QString& text);

    int pageCount() const override;
    QSizeF pageSize(int pageIndex) const override;
    QList<PdfFieldLayout> fieldLayouts() const override;
    void removeFields() override;
    QList<PdfFormField> fields() const override;
    bool hasField(const QString& name) const override;
    void setText(const QString& name, const QString& value) override;
    void setChecked(const QString& name, bool checked) override;
    void createFields(const QList<PdfNewField>& fields) override;
    void fillText(const QString& name, const QString& value) override;
    QStringList onStates(const QString& name) const override;
    void setRadio(const QString& name, const QString& state) override;
    void flatten() override;
    void stampText(int pageIndex, double x, double y, const QString& text, double fontSize) override;
    void appendPages(const PdfFormEngine& other) override;
    void setTitle(const QString& title) override;
    QByteArray toBytes() const override;

private:
    QPDF& pdf() const;
    [[noreturn]] void fail(const QString& what, const std::exception& e) const;

    // Its deleter also owns the bytes the document was parsed from; see fromBytes.
    std::shared_ptr<QPDF> pdf_;
    // qpdf may fetch the stream data of copied pages from their source document as late as the
    // moment this one is written, so the sources must live as long as this object.
    std::vector<std::shared_ptr<QPDF>> sources_; // copies of the documents pages were taken from
    // Used in error messages and as qpdf's description of the input, not to open anything.
    QString name_;
};

} // namespace

namespace {

// A resource name apart from the form's /Helv, so that a stamp does not replace a font entry the
// page uses under that name.
const char* const kStampFont = "/PlovanStampHelv";

std::string utf8(const QString& s) { return s.toStdString(); }

// The field a widget without a name of its own belongs to (a radio
// group's buttons are listed as terminal fields of the group's name).
QPDFFormFieldObjectHelper owningField(QPDFFormFieldObjectHelper f) {
    // Climbs until a node has its own /T or there is no parent dictionary left. A radio button
    // without /T thus ends at its group, while a field that already has a name is returned
    // unchanged.
    while (!f.getObjectHandle().hasKey("/T") && f.getObjectHandle().getKey("/Parent").isDictionary())
        f = QPDFFormFieldObjectHelper(f.getObjectHandle().getKey("/Parent"));
    return f;
}

// The widgets of a field: its kids, or the field itself when merged.
std::vector<QPDFObjectHandle> widgetsOf(QPDFFormFieldObjectHelper& f) {
    std::vector<QPDFObjectHandle> out;
    // A merged field is its own widget: one dictionary holds both the field keys and the
    // annotation keys, and there is no /Kids array. The text fields and check boxes made by
    // FieldWriter have this form.
    QPDFObjectHandle kids = f.getObjectHandle().getKey("/Kids");
    if (kids.isArray())
        for (int i = 0; i < kids.getArrayNItems(); ++i)
            out.push_back(kids.getArrayItem(i));
    else
        out.push_back(f.getObjectHandle());
    return out;
}

// The form's fields in order, each once.
std::vector<QPDFFormFieldObjectHelper> formFields(QPDFAcroFormDocumentHelper& form) {
    std::vector<QPDFFormFieldObjectHelper> out;
    std::set<QPDFObjGen> seen;
    for (auto& f : form.getFormFields()) {
        QPDFFormFieldObjectHelper top = owningField(f);
        // A radio group with three unnamed buttons comes up three times and climbs to the same
        // group each time. The object number lets the first through and drops the other two.
        if (seen.insert(top.getObjectHandle().getObjGen()).second)
            out.push_back(top);
    }
    return out;
}

// Compares full names, where the parts of nested fields are joined with dots, and returns the
// first match. When nothing matches, the helper wraps a null object, which callers must test with
// isNull() before use.
QPDFFormFieldObjectHelper findField(QPDFAcroFormDocumentHelper& form, const QString& name) {
    for (auto& f : formFields(form))
        if (f.getFullyQualifiedName() == utf8(name))
            return f;
    return QPDFFormFieldObjectHelper();
}

// The text size of a default appearance ("/Helv 9 Tf 0 g" -> 9; 0 when none).
double daSize(const std::string& da);

// Whether a check box is on: its value names a state other than "Off".
bool isOn(QPDFFormFieldObjectHelper& f) {
    // A box with no value yields a null object, which is not a name, and so counts as off.
    QPDFObjectHandle v = f.getValue();
    return v.isName() && v.getName() != "/Off";
}

// A PDF literal string of Latin-1 text (Helvetica's WinAnsi encoding).
std::string literal(const QString& text) {
    // Differs from pdfLiteral below in taking characters and not encoded bytes: code points from
    // 256 up become "?", and control characters become spaces. For example a(b comes out as
    // (a\(b).
    std::string out = "(";
    for (QChar c : text) {
        const ushort u = c.unicode();
        const unsigned char b = u < 256 ? static_cast<unsigned char>(u) : '?';
        // Parentheses delimit a PDF string and the backslash starts an escape, so each needs a
        // backslash before it or the string would end early or change its meaning.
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

// Hands out a mutable document from a const method, because qpdf's helpers and its writer take a
// non-const QPDF even for reading. Going through here gives a clear error in place of a null
// dereference.
QPDF& QpdfForm::pdf() const {
    if (!pdf_)
        throw rpt::ReportError(QStringLiteral("No PDF document is open"));
    return *pdf_;
}

void QpdfForm::fail(const QString& what, const std::exception& e) const {
    // The three values go into one arg call, so a percent sign inside the name or the message is
    // not taken for a placeholder. As the function never returns, methods with a result can end in
    // a catch block that calls it.
    throw rpt::ReportError(QStringLiteral("PDF form %1: %2: %3").arg(name_, what, QString::fromUtf8(e.what())));
}

QpdfForm QpdfForm::fromBytes(const QByteArray& bytes, const QString& name) {
    QpdfForm doc;
    doc.name_ = name;
    try {
        auto pdf = std::make_shared<QPDF>();
        // qpdf repairs some damage as it reads and reports this as warnings; they are kept off the
        // error output. Errors it cannot repair still arrive as exceptions.
        pdf->setSuppressWarnings(true);
        const std::string description = utf8(name);
        // processMemoryFile reads the buffer lazily: keep the bytes with it.
        auto keep = std::make_shared<QByteArray>(bytes);
        pdf->processMemoryFile(description.c_str(), keep->constData(), static_cast<size_t>(keep->size()));
        pdf->getAllPages(); // parses the page tree now so a damaged file fails here
        // The outer pointer's deleter captures both the document and its bytes. It lets go of the
        // document first and the bytes second, since the document holds a bare pointer into the
        // buffer. Whoever shares pdf_, such as sources_, thereby keeps the bytes alive too.
        doc.pdf_ = std::shared_ptr<QPDF>(pdf.get(), [pdf, keep](QPDF*) mutable {
            pdf.reset();
            keep.reset();
        });
    } catch (const std::exception& e) {
        doc.fail(QStringLiteral("cannot be read"), e);
    }
    return doc;
}

int QpdfForm::pageCount() const { return static_cast<int>(pdf().getAllPages().size()); }

QSizeF QpdfForm::pageSize(int pageIndex) const {
    auto pages = QPDFPageDocumentHelper(pdf()).getAllPages();
    // Page indexes count from 0 and the message counts from 1: index 2 in a document of two pages
    // is reported as page 3.
    if (pageIndex < 0 || pageIndex >= static_cast<int>(pages.size()))
        throw rpt::ReportError(QStringLiteral("PDF form %1 has no page %2").arg(name_).arg(pageIndex + 1));
    // The box need not start at the origin, so the size is the difference of its corners, in PDF
    // units: [10 10 605 852] gives 595 by 842. The page's rotation is not applied.
    const QPDFObjectHandle::Rectangle box = pages[pageIndex].getMediaBox().getArrayAsRectangle();
    return {box.urx - box.llx, box.ury - box.lly};
}

QList<PdfFormField> QpdfForm::fields() const {
    QList<PdfFormField> out;
    try {
        QPDFAcroFormDocumentHelper form(pdf());
        for (auto& f : formFields(form)) {
            PdfFormField field;
            field.name = QString::fromStdString(f.getFullyQualifiedName());
            if (f.isText()) {
                field.kind = PdfFormField::Kind::Text;
            } else if (f.isCheckbox()) {
                field.kind = PdfFormField::Kind::CheckBox;
                // Only check boxes get the checked flag; the chosen button of a radio group is
                // reported through value below.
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
            // Button values are PDF names, and the leading slash is cut off: "/Yes" becomes "Yes",
            // the form in which onStates returns states and setRadio takes them. Other values are
            // read as text.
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

QList<PdfFieldLayout> QpdfForm::fieldLayouts() const {
    QList<PdfFieldLayout> out;
    try {
        // The page of every widget, from the pages' annotation lists.
        std::map<QPDFObjGen, int> pageOf;
        // Widgets are looked up from the pages' side because a widget's own /P entry is optional
        // in PDF. A widget listed on two pages keeps the first, as emplace does not overwrite.
        auto pages = QPDFPageDocumentHelper(pdf()).getAllPages();
        for (size_t i = 0; i < pages.size(); ++i)
            for (auto& a : pages[i].getAnnotations("/Widget"))
                pageOf.emplace(a.getObjectHandle().getObjGen(), static_cast<int>(i));
        // The form's own order: its field tree, depth first.
        std::map<QPDFObjGen, int> orderOf;
        std::vector<QPDFObjectHandle> stack;
        QPDFObjectHandle top = pdf().getRoot().getKey("/AcroForm").getKey("/Fields");
        // Items go onto the stack last to first, so that the first one is popped first and the
        // walk follows the order of the arrays.
        for (int i = top.isArray() ? top.getArrayNItems() - 1 : -1; i >= 0; --i)
            stack.push_back(top.getArrayItem(i));
        while (!stack.empty()) {
            QPDFObjectHandle node = stack.back();
            stack.pop_back();
            // The number given is the count of nodes seen before, so ranks run 0, 1, 2 in visiting
            // order. A node met a second time fails to insert and is skipped, which also ends the
            // walk when /Kids loops back on itself.
            if (!node.isDictionary() || !orderOf.emplace(node.getObjGen(), int(orderOf.size())).second)
                continue;
            QPDFObjectHandle kids = node.getKey("/Kids");
            for (int i = kids.isArray() ? kids.getArrayNItems() - 1 : -1; i >= 0; --i)
                stack.push_back(kids.getArrayItem(i));
        }
        QPDFAcroFormDocumentHelper form(pdf());
        std::vector<QPDFFormFieldObjectHelper> ordered = formFields(form);
        // A field the tree walk did not reach ranks behind every field it did reach.
        const auto rank = [&orderOf](QPDFFormFieldObjectHelper f) {
            const auto it = orderOf.find(f.getObjectHandle().getObjGen());
            return it == orderOf.end() ? int(orderOf.size()) : it->second;
        };
        // The sort is stable, so fields of equal rank, namely those missing from the tree, stay in
        // the order formFields gave them.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [&rank](const QPDFFormFieldObjectHelper& a, const QPDFFormFieldObjectHelper& b) {
                             return rank(a) < rank(b);
                         });
        for (auto& f : ordered) {
            PdfFieldLayout field;
            field.name = QString::fromStdString(f.getFullyQualifiedName());
            if (f.isText())
                field.kind = PdfFormField::Kind::Text;
            else if (f.isCheckbox())
                field.kind = PdfFormField::Kind::CheckBox;
            else if (f.isRadioButton())
                field.kind = PdfFormField::Kind::Radio;
            else if (f.isChoice())
                field.kind = PdfFormField::Kind::Choice;
            else if (f.isPushbutton())
                field.kind = PdfFormField::Kind::PushButton;
            // 0 stands for a default appearance that names no size or asks for automatic sizing.
            field.fontSize = daSize(f.getDefaultAppearance());
            for (QPDFObjectHandle& widget : widgetsOf(f)) {
                PdfFieldLayout::Widget w;
                const auto page = pageOf.find(widget.getObjGen());
                // -1 marks a widget that no page lists among its annotations.
                w.pageIndex = page == pageOf.end() ? -1 : page->second;
                const QPDFObjectHandle::Rectangle r = QPDFAnnotationObjectHelper(widget).getRect();
                // A PDF rectangle may name its corners in either order, so they are sorted first.
                // The result stays in PDF coordinates with y growing upwards: top() is the lower
                // edge on the page and bottom() the upper one.
                w.rect = QRectF(QPointF(std::min(r.llx, r.urx), std::min(r.lly, r.ury)),
                                QPointF(std::max(r.llx, r.urx), std::max(r.lly, r.ury)));
                // The state is the first key of the normal appearance other than "Off", without
                // its slash. For a text field /N is a stream and not a dictionary, so state stays
                // empty.
                QPDFObjectHandle n = widget.getKey("/AP").getKey("/N");
                if (n.isDictionary())
                    for (const std::string& key : n.getKeys())
                        if (key != "/Off" && w.state.isEmpty())
                            w.state = QString::fromStdString(key).mid(1);
                field.widgets.append(w);
            }
            out.append(field);
        }
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot list the fields"), e);
    }
    return out;
}

void QpdfForm::removeFields() {
    try {
        for (auto& page : QPDFPageDocumentHelper(pdf()).getAllPages()) {
            QPDFObjectHandle page_ = page.getObjectHandle();
            QPDFObjectHandle annots = page_.getKey("/Annots");
            if (!annots.isArray())
                continue;
            // The kept annotations go into a new array, which avoids removing items from the old
            // one while its indexes are being walked. Links, notes and other annotations that are
            // not widgets survive in their order.
            QPDFObjectHandle kept = QPDFObjectHandle::newArray();
            for (int i = 0; i < annots.getArrayNItems(); ++i) {
                QPDFObjectHandle a = annots.getArrayItem(i);
                if (!(a.isDictionary() && a.getKey("/Subtype").isName() && a.getKey("/Subtype").getName() == "/Widget"))
                    kept.appendItem(a);
            }
            // An empty array is not left behind; the page simply loses the key.
            if (kept.getArrayNItems() == 0)
                page_.removeKey("/Annots");
            else
                page_.replaceKey("/Annots", kept);
        }
        // With the widgets gone from the pages, dropping the form dictionary removes the field
        // tree. Nothing is drawn in place of the fields, unlike in flatten, which puts their
        // appearances into the page.
        pdf().getRoot().removeKey("/AcroForm");
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot remove the form"), e);
    }
}

bool QpdfForm::hasField(const QString& name) const {
    QPDFAcroFormDocumentHelper form(pdf());
    return !findField(form, name).isNull();
}

void QpdfForm::setText(const QString& name, const QString& value) {
    QPDFAcroFormDocumentHelper form(pdf());
    QPDFFormFieldObjectHelper f = findField(form, name);
    if (f.isNull())
        throw rpt::ReportError(QStringLiteral("PDF form %1 has no field %2").arg(name_, name));
    if (!f.isText() && !f.isChoice())
        throw rpt::ReportError(QStringLiteral("PDF form %1: field %2 is not a text field").arg(name_, name));
    try {
        // In this form setV also marks the document as needing new appearances, and flatten relies
        // on that mark to have qpdf generate them. fillText is the alternative that draws the
        // appearance itself.
        f.setV(utf8(value));
    } catch (const std::exception& e) {
        fail(QStringLiteral("field %1").arg(name), e);
    }
}

void QpdfForm::setChecked(const QString& name, bool checked) {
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
        // The field's value and each widget's /AS must name the same state: /V is what a reader of
        // the data sees, /AS selects the appearance that is shown and flattened.
        f.getObjectHandle().replaceKey("/V", state);
        for (auto& annot : form.getAnnotationsForField(f))
            annot.getObjectHandle().replaceKey("/AS", state);
    } catch (const std::exception& e) {
        fail(QStringLiteral("field %1").arg(name), e);
    }
}

void QpdfForm::flatten() {
    try {
        QPDFAcroFormDocumentHelper form(pdf());
        // Must come before flattening, which draws the appearance streams as it finds them; a
        // value set through setText would otherwise not be in them yet.
        form.generateAppearancesIfNeeded();
        // Only annotations with the print flag are drawn into the page. makeWidget sets that flag
        // on the fields created here.
        QPDFPageDocumentHelper(pdf()).flattenAnnotations(an_print);
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot be flattened"), e);
    }
}

// x and y are measured from the top left corner of the media box, with y running down to the
// text's baseline.
void QpdfForm::stampText(int pageIndex, double x, double y, const QString& text, double fontSize) {
    auto pages = QPDFPageDocumentHelper(pdf()).getAllPages();
    if (pageIndex < 0 || pageIndex >= static_cast<int>(pages.size()))
        throw rpt::ReportError(QStringLiteral("PDF form %1 has no page %2").arg(name_).arg(pageIndex + 1));
    try {
        QPDFPageObjectHelper& page = pages[pageIndex];
        const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
        // The true asks for a private copy when the resources are inherited or shared with other
        // pages, so that the stamp font is added to this page alone.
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
        // A second stamp on the same page finds the font already there and reuses it.
        if (!fonts.hasKey(kStampFont))
            fonts.replaceKey(kStampFont, QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                                                 "/Encoding /WinAnsiEncoding >>"));
        // The page's own content may leave its graphics state changed: it is
        // enclosed in q/Q before the stamp is drawn.
        const std::string stamp = "Q q BT 0 g " + std::string(kStampFont) + " " + std::to_string(fontSize) +
                                  " Tf " + std::to_string(box.llx + x) + " " + std::to_string(box.ury - y) + " Td " +
                                  literal(text) + " Tj ET Q\n";
        // true puts this stream before the existing content and false puts the next one after it.
        // The two belong together, since the leading Q of the stamp has no partner without this q.
        page.addPageContents(QPDFObjectHandle::newStream(&pdf(), "q\n"), true);
        page.addPageContents(QPDFObjectHandle::newStream(&pdf(), stamp), false);
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot stamp page %1").arg(pageIndex + 1), e);
    }
}

void QpdfForm::appendPages(const PdfFormEngine& engine) {
    // The cast is unchecked: the other engine must be a QpdfForm too, that is, one created by this
    // plug-in.
    const auto& other = static_cast<const QpdfForm&>(engine);
    // The pages are copied from a written and re-read copy of `other`:
    // streams that were made in memory (the appearances a fill or a flatten
    // generates) would otherwise reach the copy without their data.
    const QpdfForm source = fromBytes(other.toBytes(), other.name_);
    try {
        QPDFPageDocumentHelper target(pdf());
        QPDFAcroFormDocumentHelper targetForm(pdf());
        QPDFAcroFormDocumentHelper sourceForm(source.pdf());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(source.pdf()).getAllPages()) {
            target.addPage(page, false);
            // The page just added is the last one, so the list is fetched anew after each
            // addition. The handle from the source document cannot serve here, because it still
            // refers to the source's page.
            QPDFPageObjectHelper added = target.getAllPages().back();
            // Copying a page brings its widgets along but does not enter their fields in this
            // document's form. This step makes that link, so that the appended fields can be found
            // and filled here.
            targetForm.fixCopiedAnnotations(added.getObjectHandle(), page.getObjectHandle(), sourceForm);
        }
        sources_.push_back(source.pdf_);
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot append %1").arg(other.name_), e);
    }
}

void QpdfForm::setTitle(const QString& title) {
    try {
        QPDFObjectHandle trailer = pdf().getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            // The information dictionary is made an indirect object because the PDF trailer must
            // refer to it by reference. An existing one is kept, with its other entries untouched.
            info = pdf().makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(utf8(title)));
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot take the title %1").arg(title), e);
    }
}

QByteArray QpdfForm::toBytes() const {
    try {
        QPDFWriter writer(pdf());
        writer.setOutputMemory();
        writer.write();
        // getBuffer passes ownership to the caller, so the pointer is wrapped at once. The
        // QByteArray copies the data before the buffer is freed on return.
        std::unique_ptr<Buffer> buffer(writer.getBuffer());
        return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), static_cast<qsizetype>(buffer->getSize()));
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot be written"), e);
    }
}

// ---- form fields made here ----------------------------------------------------

namespace {

// These names appear literally in the /DA strings written below, so the font dictionaries must use
// the same keys.
const char* const kHelv = "/Helv";
const char* const kZaDb = "/ZaDb";

// Helvetica's advance widths (1/1000 em) of the WinAnsi codes 32..126.
constexpr short kAsciiWidths[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667, 611, 778,
    722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278,
    278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};

// The WinAnsi byte of a character (Windows-1252); 0 when it has none.
unsigned char winAnsi(QChar c) {
    // Entry i belongs to byte 0x80 + i, the range where Windows-1252 departs from Latin-1; 0 marks
    // a byte without a character. The euro sign is entry 0 and gives 0x80, the en dash entry 22
    // and gives 0x96.
    static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    const char16_t u = c.unicode();
    // Codes in these two ranges equal their Unicode values. Control characters, 0x7F and U+0080 to
    // U+009F lie outside them and end up as 0.
    if ((u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF))
        return static_cast<unsigned char>(u);
    // The test for a non-zero entry keeps U+0000 from matching one of the unassigned slots.
    for (int i = 0; i < 32; ++i)
        if (high[i] && high[i] == u)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

// Takes a WinAnsi byte, not a Unicode value, and gives thousandths of the font size. Codes that no
// branch covers fall through to 556, which is also the width of a digit.
int codeWidth(unsigned char b) {
    if (b >= 32 && b < 127)
        return kAsciiWidths[b - 32];
    switch (b) {
    case 0x85: case 0x89: case 0x97: return 1000; // ellipsis, per mille, em dash
    case 0x91: case 0x92: case 0x82: return 222;
    case 0x93: case 0x94: case 0x84: return 333;
    case 0x95: return 350;
    case 0x99: return 1000;
    case 0x8C: case 0x9C: return 1000;
    case 0xA0: return 278;
    case 0xC6: return 1000;
    case 0xE6: return 889;
    default: break;
    }
    if (b >= 0xC0) {
        // Accented letters take the width of their base letter.
        const QString base = QString(QChar(b)).normalized(QString::NormalizationForm_D);
        const ushort u = base.isEmpty() ? 0 : base.at(0).unicode();
        if (u >= 32 && u < 127)
            return kAsciiWidths[u - 32];
    }
    return 556;
}

// WinAnsi bytes of text, "?" for characters without a code.
QByteArray winAnsiBytes(const QString& text) {
    QByteArray out;
    // Works by UTF-16 unit, so a character outside the basic plane, stored as two units, becomes
    // two question marks. helveticaWidth and fillText both use these bytes, so the text measured
    // is the text drawn.
    for (QChar c : text) {
        const unsigned char b = winAnsi(c);
        out += b ? static_cast<char>(b) : '?';
    }
    return out;
}

// Takes text that is already encoded. Control bytes need no handling for input from winAnsiBytes,
// which has turned them into "?".
std::string pdfLiteral(const QByteArray& bytes) {
    std::string out = "(";
    for (char ch : bytes) {
        if (ch == '(' || ch == ')' || ch == '\\')
            out += '\\';
        out += ch;
    }
    return out + ")";
}

std::string num(double v) {
    // Fixed notation with a point, whatever the locale: PDF numbers allow neither an exponent nor
    // a decimal comma. 1.5 is written as 1.500.
    return QString::number(v, 'f', 3).toStdString();
}

// Wraps drawing operators as an appearance stream whose box starts at 0 0, so content is placed
// relative to the widget's lower left corner and not to the page. The resources handle is shared
// by the streams that are given it, not copied for each.
QPDFObjectHandle formXObject(QPDF& pdf, const std::string& content, double w, double h, QPDFObjectHandle resources) {
    QPDFObjectHandle s = QPDFObjectHandle::newStream(&pdf, content);
    QPDFObjectHandle dict = QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form >>");
    dict.replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 " + num(w) + " " + num(h) + "]"));
    dict.replaceKey("/Resources", resources);
    s.replaceDict(dict);
    return s;
}

QPDFObjectHandle rectArray(const QRectF& r) {
    // Writes the corners in PDF order, lower left and then upper right. This holds because these
    // rectangles carry PDF coordinates, in which top() is the smaller y, the same convention
    // fieldLayouts returns.
    return QPDFObjectHandle::parse("[" + num(r.left()) + " " + num(r.top()) + " " + num(r.right()) + " " +
                                   num(r.bottom()) + "]");
}

// "/Helv 9 Tf 0 g" -> 9.
double daSize(const std::string& da) {
    const QStringList parts = QString::fromStdString(da).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int tf = parts.indexOf(QStringLiteral("Tf"));
    // The size is the operand just before Tf, so Tf must not be the first token. A missing Tf
    // gives index -1, which the same test turns into 0.
    return tf > 0 ? parts.at(tf - 1).toDouble() : 0;
}

// Writes new fields into a document: the form dictionary with its fonts
// first, then each field with its widgets and their appearances.
class FieldWriter {
public:
    // The page list is taken once here, and the document is held by reference: a writer is meant
    // for one run of createFields, during which no pages are added.
    FieldWriter(QPDF& doc, const QString& documentName)
        : doc_(doc), pages_(QPDFPageDocumentHelper(doc).getAllPages()), documentName_(documentName) {}

    // The document's form (made when it has none) with its field list and
    // the Helvetica and ZapfDingbats fonts the appearances use.
    QPDFObjectHandle prepareForm() {
        QPDFObjectHandle root = doc_.getRoot();
        QPDFObjectHandle form = root.getKey("/AcroForm");
        if (!form.isDictionary()) {
            form = doc_.makeIndirectObject(QPDFObjectHandle::newDictionary());
            root.replaceKey("/AcroForm", form);
        }
        // The widgets written here bring their own appearances, so viewers are told not to build
        // new ones.
        form.replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(false));
        if (!form.getKey("/Fields").isArray())
            form.replaceKey("/Fields", QPDFObjectHandle::newArray());
        QPDFObjectHandle fonts = subDictionary(subDictionary(form, "/DR"), "/Font");
        QPDFObjectHandle helv = doc_.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
        QPDFObjectHandle zadb = doc_.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>"));
        fonts.replaceKey(kHelv, helv);
        fonts.replaceKey(kZaDb, zadb);
        // The form's own default appearance is kept if there is one. Fields made here do not
        // depend on it, as text fields and marks each set their own /DA.
        if (!form.hasKey("/DA"))
            form.replaceKey("/DA", QPDFObjectHandle::newString("/Helv 0 Tf 0 g"));
        // The appearance streams get the same indirect font objects as the form's /DR, so each
        // font is stored once however many fields are written.
        helvRes_.getKey("/Font").replaceKey(kHelv, helv);
        zadbRes_.getKey("/Font").replaceKey(kZaDb, zadb);
        return form;
    }

    // The new field, its widgets on their pages.
    QPDFObjectHandle write(const PdfNewField& f) {
        // Indirect, because the field is referred to from several places: the form's /Fields, the
        // page's /Annots and, in a radio group, each button's /Parent.
        QPDFObjectHandle field = doc_.makeIndirectObject(QPDFObjectHandle::newDictionary());
        field.replaceKey("/T", QPDFObjectHandle::newUnicodeString(utf8(f.name)));
        switch (f.kind) {
        case PdfNewField::Kind::Text: textField(field, f); break;
        case PdfNewField::Kind::CheckBox:
        case PdfNewField::Kind::CircleBox: checkField(field, f); break;
        case PdfNewField::Kind::RadioGroup: radioGroup(field, f); break;
        }
        return field;
    }

private:
    // The dictionary under `key`, made when missing.
    static QPDFObjectHandle subDictionary(QPDFObjectHandle parent, const char* key) {
        QPDFObjectHandle d = parent.getKey(key);
        if (!d.isDictionary()) {
            d = QPDFObjectHandle::newDictionary();
            parent.replaceKey(key, d);
        }
        // The handle refers to the dictionary inside the parent, so keys the caller adds to it
        // show up in the document.
        return d;
    }

    static void makeWidget(QPDFObjectHandle widget, const QRectF& r) {
        widget.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
        widget.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
        // 4 is the annotation's print flag, the one flatten asks for with an_print. Without it the
        // field would neither print nor be drawn into the page.
        widget.replaceKey("/F", QPDFObjectHandle::newInteger(4));
        widget.replaceKey("/Rect", rectArray(r));
    }

    void attach(QPDFObjectHandle widget, int pageIndex) {
        if (pageIndex < 0 || pageIndex >= static_cast<int>(pages_.size()))
            throw rpt::ReportError(QStringLiteral("PDF form %1 has no page %2").arg(documentName_).arg(pageIndex + 1));
        QPDFPageObjectHelper& page = pages_[static_cast<size_t>(pageIndex)];
        // The link goes both ways: the widget names its page in /P, and the page lists the widget
        // in /Annots, which is where fieldLayouts looks for it.
        widget.replaceKey("/P", page.getObjectHandle());
        QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
        if (!annots.isArray()) {
            annots = QPDFObjectHandle::newArray();
            page.getObjectHandle().replaceKey("/Annots", annots);
        }
        annots.appendItem(widget);
    }

    // A check mark's "on" and "Off" appearances.
    void markAppearance(QPDFObjectHandle widget, const QRectF& r, const std::string& state, char mark) {
        // The mark takes 80 % of the shorter side, at least 1 pt, and is centred by its width and
        // an assumed height of 0.7 of its size. In a 10 by 10 box with mark 4 the size is 8, the
        // width 6.768, and the text starts at 1.616, 2.2.
        const double size = std::max(1.0, std::min(r.width(), r.height()) * 0.8);
        const double markWidth = (mark == 'l' ? 0.791 : 0.846) * size;
        const std::string content = "q BT 0 g " + std::string(kZaDb) + " " + num(size) + " Tf " +
                                    num((r.width() - markWidth) / 2) + " " + num((r.height() - size * 0.7) / 2) +
                                    " Td (" + mark + ") Tj ET Q\n";
        QPDFObjectHandle n = QPDFObjectHandle::newDictionary();
        // state carries its leading slash and becomes the key of the "on" appearance. That key is
        // the one source from which setChecked, setRadio and onStates learn the state's name.
        n.replaceKey(state, formXObject(doc_, content, r.width(), r.height(), zadbRes_));
        n.replaceKey("/Off", formXObject(doc_, "", r.width(), r.height(), QPDFObjectHandle::newDictionary()));
        QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
        ap.replaceKey("/N", n);
        widget.replaceKey("/AP", ap);
        // The box starts out off. The callers set the field's /V to "/Off" as well, so value and
        // appearance agree.
        widget.replaceKey("/AS", QPDFObjectHandle::newName("/Off"));
        QPDFObjectHandle mk = QPDFObjectHandle::newDictionary();
        mk.replaceKey("/CA", QPDFObjectHandle::newString(std::string(1, mark)));
        widget.replaceKey("/MK", mk);
        widget.replaceKey("/DA", QPDFObjectHandle::newString("/ZaDb 0 Tf 0 g"));
    }

    void textField(QPDFObjectHandle field, const PdfNewField& f) {
        field.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
        makeWidget(field, f.rect);
        // A font size of 0 is written as is and means automatic: fillText then picks a size that
        // fits the box.
        field.replaceKey("/DA", QPDFObjectHandle::newString("/Helv " + num(f.fontSize) + " Tf 0 g"));
        // A private key that fillText reads when the size is automatic and no size from 12 down to
        // 4 pt fits.
        field.replaceKey("/PlovanFallbackSize", QPDFObjectHandle::newReal(f.fallbackSize, 3));
        QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
        // An empty appearance of the right size, so that an unfilled field shows nothing; fillText
        // replaces it.
        ap.replaceKey("/N", formXObject(doc_, "", f.rect.width(), f.rect.height(), helvRes_));
        field.replaceKey("/AP", ap);
        attach(field, f.pageIndex);
    }

    void checkField(QPDFObjectHandle field, const PdfNewField& f) {
        field.replaceKey("/FT", QPDFObjectHandle::newName("/Btn"));
        field.replaceKey("/V", QPDFObjectHandle::newName("/Off"));
        makeWidget(field, f.rect);
        // The "on" state is "/Yes" for both kinds; they differ just in the ZapfDingbats character,
        // 4 for a check mark and l for a filled circle.
        markAppearance(field, f.rect, "/Yes", f.kind == PdfNewField::Kind::CheckBox ? '4' : 'l');
        attach(field, f.pageIndex);
    }

    // A group of radio buttons without "off" (flags 15 and 16): one widget a button.
    void radioGroup(QPDFObjectHandle field, const PdfNewField& f) {
        field.replaceKey("/FT", QPDFObjectHandle::newName("/Btn"));
        // PDF counts flag bits from 1, so bit 16 (radio) is 1 << 15 and bit 15 (no toggle to off)
        // is 1 << 14, together 49152. Without the radio bit the group would be read as a check
        // box.
        field.replaceKey("/Ff", QPDFObjectHandle::newInteger((1 << 15) | (1 << 14)));
        field.replaceKey("/V", QPDFObjectHandle::newName("/Off"));
        QPDFObjectHandle kids = QPDFObjectHandle::newArray();
        for (const PdfNewField::Button& b : f.buttons) {
            QPDFObjectHandle w = doc_.makeIndirectObject(QPDFObjectHandle::newDictionary());
            makeWidget(w, b.rect);
            // The button gets no /T of its own. Through /Parent it takes the group's name, and
            // owningField climbs the same link.
            w.replaceKey("/Parent", field);
            // setRadio sends its state through the same newName and getName steps, so that the key
            // written here and the key looked up there have the same spelling.
            markAppearance(w, b.rect, QPDFObjectHandle::newName("/" + utf8(b.state)).getName(), '4');
            attach(w, b.pageIndex);
            kids.appendItem(w);
        }
        field.replaceKey("/Kids", kids);
    }

    QPDF& doc_;
    std::vector<QPDFPageObjectHelper> pages_;
    QString documentName_;
    QPDFObjectHandle helvRes_ = QPDFObjectHandle::parse("<< /Font << >> >>");
    QPDFObjectHandle zadbRes_ = QPDFObjectHandle::parse("<< /Font << >> >>");
};

} // namespace

double QpdfForm::helveticaWidth(const QString& text, double size) {
    double units = 0;
    // Adds up plain advance widths without kerning. "Hi" at 9 pt is 722 + 222 = 944 units, times 9
    // / 1000 = 8.496 pt.
    for (char b : winAnsiBytes(text))
        units += codeWidth(static_cast<unsigned char>(b));
    return units * size / 1000.0;
}

QString QpdfForm::unprintable(const QString& text) {
    QString out;
    // Collects the characters that winAnsiBytes would turn into "?", in text order and with
    // repeats. An empty result means that the text can be drawn as it stands.
    for (QChar c : text)
        if (!winAnsi(c))
            out += c;
    return out;
}

void QpdfForm::createFields(const QList<PdfNewField>& fields) {
    try {
        QPDF& doc = pdf();
        FieldWriter writer(doc, name_);
        // Comes before the first write, as it creates the /Fields array and puts the fonts into
        // the resources that the appearances refer to.
        QPDFObjectHandle form = writer.prepareForm();
        for (const PdfNewField& f : fields)
            form.getKey("/Fields").appendItem(writer.write(f));
    } catch (const rpt::ReportError&) {
        // An error raised in attach already names the form and the page, so it passes on unchanged
        // instead of being wrapped a second time by fail.
        throw;
    } catch (const std::exception& e) {
        fail(QStringLiteral("cannot create the fields"), e);
    }
}

QStringList QpdfForm::onStates(const QString& name) const {
    QStringList out;
    QPDFAcroFormDocumentHelper form(pdf());
    QPDFFormFieldObjectHelper f = findField(form, name);
    // An unknown field gives an empty list here, where the setters throw.
    if (f.isNull())
        return out;
    // States come in widget order, so for a group made by radioGroup they follow the order of its
    // buttons. Two widgets with the same state give it twice.
    for (QPDFObjectHandle& w : widgetsOf(f)) {
        QPDFObjectHandle n = w.getKey("/AP").getKey("/N");
        if (n.isDictionary())
            for (const std::string& key : n.getKeys())
                if (key != "/Off")
                    out.append(QString::fromStdString(key).mid(1));
    }
    return out;
}

void QpdfForm::setRadio(const QString& name, const QString& state) {
    QPDFAcroFormDocumentHelper form(pdf());
    QPDFFormFieldObjectHelper f = findField(form, name);
    if (f.isNull())
        throw rpt::ReportError(QStringLiteral("PDF form %1 has no field %2").arg(name_, name));
    try {
        // The state is passed without its slash, as onStates returns it.
        const std::string on = QPDFObjectHandle::newName("/" + utf8(state)).getName();
        f.getObjectHandle().replaceKey("/V", QPDFObjectHandle::newName(on));
        for (QPDFObjectHandle& w : widgetsOf(f)) {
            QPDFObjectHandle n = w.getKey("/AP").getKey("/N");
            // A button is the chosen one if its normal appearance has a key for the state. The
            // others are set to "/Off", so that a previous choice is cleared in the same pass.
            const bool mine = n.isDictionary() && n.hasKey(on);
            w.replaceKey("/AS", QPDFObjectHandle::newName(mine ? on : "/Off"));
        }
    } catch (const std::exception& e) {
        fail(QStringLiteral("field %1").arg(name), e);
    }
}

void QpdfForm::fillText(const QString& name, const QString& value) {
    QPDFAcroFormDocumentHelper form(pdf());
    QPDFFormFieldObjectHelper f = findField(form, name);
    if (f.isNull())
        throw rpt::ReportError(QStringLiteral("PDF form %1 has no field %2").arg(name_, name));
    try {
        // false leaves the form's mark for missing appearances alone, since the appearance is
        // drawn right here.
        f.setV(utf8(value), false);
        QPDFObjectHandle helvRes = QPDFObjectHandle::parse("<< /Font << >> >>");
        // Takes the font that createFields put into the form's resources, so filling many fields
        // does not add a font for each. Forms without a /Helv dictionary get a new Helvetica
        // object.
        QPDFObjectHandle helv = pdf().getRoot().getKey("/AcroForm").getKey("/DR").getKey("/Font").getKey(kHelv);
        if (helv.isNull() || !helv.isDictionary())
            helv = pdf().makeIndirectObject(QPDFObjectHandle::parse(
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
        helvRes.getKey("/Font").replaceKey(kHelv, helv);
        for (auto& annot : form.getAnnotationsForField(f)) {
            QPDFObjectHandle w = annot.getObjectHandle();
            const QPDFObjectHandle::Rectangle r = w.getKey("/Rect").getArrayAsRectangle();
            // The corners may be stored in either order, hence the absolute values. Size and
            // appearance are worked out for each widget separately, as the widgets of one field
            // can differ in their boxes.
            const double width = std::abs(r.urx - r.llx), height = std::abs(r.ury - r.lly);
            double size = daSize(f.getDefaultAppearance());
            if (size <= 0) {
                // The largest size up to 12 pt fitting the height less 2 pt
                // and the width; else the field's own size.
                size = 0;
                // Width grows in proportion to size, so one measurement at 1 pt serves every size
                // tried below.
                const double textWidth1 = helveticaWidth(value, 1.0);
                for (double s = 12; s >= 4; s -= 0.5)
                    if (s <= height - 2 && s * textWidth1 <= width - 4) {
                        size = s;
                        break;
                    }
                if (size == 0) {
                    // Read from the widget, which is the field itself for text fields made by
                    // textField. Foreign fields lack the key and get 10, as does a stored size of
                    // 0 or less.
                    QPDFObjectHandle fb = w.getKey("/PlovanFallbackSize");
                    size = fb.isNumber() ? fb.getNumericValue() : 10;
                    if (size <= 0)
                        size = 10;
                }
            }
            // Centres letters taken to be 0.72 of the size tall: height 14 and size 9.5 give (14 -
            // 6.84) / 2 = 3.58. In a low box the baseline stays 1 pt above the lower edge.
            const double baseline = std::max(1.0, (height - size * 0.72) / 2);
            // The clip lies 1 pt inside the box, so text that is too long is cut off at the edge
            // and does not run over the page. The /Tx BMC and EMC pair marks the part of the
            // appearance that viewers replace when the field is edited.
            const std::string content = "/Tx BMC q 1 1 " + num(std::max(0.0, width - 2)) + " " +
                                        num(std::max(0.0, height - 2)) + " re W n BT " + kHelv + " " + num(size) +
                                        " Tf 0 g 2 " + num(baseline) + " Td " + pdfLiteral(winAnsiBytes(value)) +
                                        " Tj ET Q EMC\n";
            QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
            ap.replaceKey("/N", formXObject(pdf(), content, width, height, helvRes));
            w.replaceKey("/AP", ap);
        }
    } catch (const std::exception& e) {
        fail(QStringLiteral("field %1").arg(name), e);
    }
}

// Qt objects and C++ classes cross this border, so both sides must share their layouts, and a
// match of the build strings is demanded before anything is handed out. The plug-in's own string
// is stored before the comparison, so the caller has it even when the result is null; pluginBuild
// itself must not be null.
extern "C" const PdfFormPlugin* plovan_pdf_form_plugin_of_build(const char* programBuild, const char** pluginBuild) {
    *pluginBuild = PLOVAN_PDF_FORM_BUILD;
    if (!programBuild || std::strcmp(programBuild, PLOVAN_PDF_FORM_BUILD) != 0)
        return nullptr;
    // Static, so the returned pointer stays valid while the library is loaded, and later calls
    // return the same table.
    static const PdfFormPlugin plugin{
        [](const QByteArray& bytes, const QString& name) -> PdfFormEngine* {
            // The new object belongs to the caller, as nothing here keeps track of it. A file that
            // cannot be read ends in the ReportError thrown by fromBytes, not in a null pointer.
            return new QpdfForm(QpdfForm::fromBytes(bytes, name));
        },
        &QpdfForm::helveticaWidth,
        &QpdfForm::unprintable,
    };
    return &plugin;
}
