// The state-form PDF layer on a small template made here: two text fields
// and a check box on one page, filled, flattened, stamped, joined and read
// back with poppler.

#include "platform/OnDemandLibrary.h"
#include "platform/RuntimeLibraries.h"
#include "printing/printers/PdfFormBuild.h"
#include "printing/printers/PdfFormDocument.h"
#include "printing/printers/PdfFormEngine.h"
#include "printing/printers/ReportError.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <poppler-form.h>
#include <poppler-qt6.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

// A one-page Letter template with fields "OwnerName", "VehVIN" (text) and
// "Salvage" (check box whose on state is "On").
QByteArray makeTemplate() {
    // emptyPDF gives the document a catalogue without pages, which the indirect objects made below
    // need to belong to.
    QPDF pdf;
    pdf.emptyPDF();
    // The font is one indirect object, so the page's resources and the form's /DR further down
    // share it instead of holding two copies.
    QPDFObjectHandle helv = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    QPDFObjectHandle content = QPDFObjectHandle::newStream(&pdf, "BT /Helv 12 Tf 72 740 Td (VEHICLE FORM) Tj ET\n");
    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << >> >> >>"));
    // getKey hands back a handle on the same dictionary, so this changes the page itself. The
    // parsed text holds an empty /Font for that purpose.
    page.getKey("/Resources").getKey("/Font").replaceKey("/Helv", helv);
    page.replaceKey("/Contents", content);

    // Makes a text field and its widget as one merged dictionary. The y value is the bottom of a
    // box 300 by 20 points: 700 gives /Rect [72 700 372 720]. There is no /V, so the field starts
    // empty.
    auto text = [&](const char* name, int y) {
        QPDFObjectHandle f = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            std::string("<< /FT /Tx /T (") + name + ") /Type /Annot /Subtype /Widget /F 4 /Rect [72 " +
            std::to_string(y) + " 372 " + std::to_string(y + 20) + "] /DA (/Helv 10 Tf 0 g) >>"));
        f.replaceKey("/P", page);
        return f;
    };
    // A black square from 2 to 12 in a box of 14 points. Its middle is the pixel that the flatten
    // test looks at.
    QPDFObjectHandle on = QPDFObjectHandle::newStream(&pdf, "0 g 2 2 10 10 re f\n");
    // replaceDict swaps the stream's whole dictionary, so type, subtype and box must be given
    // together for the stream to serve as an appearance.
    on.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 14 14] >>"));
    QPDFObjectHandle off = QPDFObjectHandle::newStream(&pdf, "");
    off.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 14 14] >>"));
    // /V and /AS both say /Off, so value and drawn state agree at the start. The states a viewer
    // can show are the keys put into /AP /N below.
    QPDFObjectHandle box = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /FT /Btn /T (Salvage) /Type /Annot /Subtype /Widget /F 4 /Rect [72 600 86 614] /V /Off /AS /Off "
        "/AP << /N << >> >> >>"));
    box.getKey("/AP").getKey("/N").replaceKey("/On", on);
    box.getKey("/AP").getKey("/N").replaceKey("/Off", off);
    box.replaceKey("/P", page);

    QPDFObjectHandle owner = text("OwnerName", 700), vin = text("VehVIN", 660);
    QPDFObjectHandle annots = QPDFObjectHandle::newArray();
    QPDFObjectHandle fields = QPDFObjectHandle::newArray();
    // Both arrays get the same objects in the same order, so a value set through the form shows in
    // the page's widget. The tests count on this order: index 2 is the check box.
    for (auto& f : {owner, vin, box}) {
        annots.appendItem(f);
        fields.appendItem(f);
    }
    page.replaceKey("/Annots", annots);
    // The /DA strings name /Helv, which a viewer looks up in /DR. Without that entry it could not
    // find the font for a filled value.
    QPDFObjectHandle form = QPDFObjectHandle::parse("<< /DA (/Helv 0 Tf 0 g) /DR << /Font << >> >> >>");
    form.getKey("/DR").getKey("/Font").replaceKey("/Helv", helv);
    form.replaceKey("/Fields", fields);
    pdf.getRoot().replaceKey("/AcroForm", form);
    QPDFPageDocumentHelper(pdf).addPage(page, false);

    QPDFWriter w(pdf);
    // The memory output must be chosen before write(), and getBuffer() may be called only
    // afterwards.
    w.setOutputMemory();
    w.write();
    // The caller owns the buffer that getBuffer() returns. The byte array copies it by length, as
    // a PDF may hold zero bytes, before it is freed.
    std::unique_ptr<Buffer> b(w.getBuffer());
    return QByteArray(reinterpret_cast<const char*>(b->getBuffer()), static_cast<qsizetype>(b->getSize()));
}

std::unique_ptr<Poppler::Document> popplerOf(const QString& path) {
    return std::unique_ptr<Poppler::Document>(Poppler::Document::load(path));
}

// A null rectangle asks poppler for the text of the whole page. simplified() folds line breaks and
// runs of blanks, so a phrase can be searched as one string. The page index counts from 0 and must
// exist.
QString pageText(Poppler::Document& doc, int i) {
    std::unique_ptr<Poppler::Page> p(doc.page(i));
    return p->text(QRectF()).simplified();
}

} // namespace

TEST(PdfFormDocument, ListsAndFillsTheFields) {
    PdfFormDocument doc = PdfFormDocument::fromBytes(makeTemplate(), "VR-005.pdf");
    ASSERT_EQ(doc.pageCount(), 1);
    const QList<PdfFormField> fields = doc.fields();
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0].name, "OwnerName");
    EXPECT_EQ(fields[0].kind, PdfFormField::Kind::Text);
    EXPECT_EQ(fields[2].kind, PdfFormField::Kind::CheckBox);
    EXPECT_FALSE(fields[2].checked);

    // Parentheses delimit strings in PDF syntax, so this value comes back whole only if they are
    // escaped or balanced when written.
    doc.setText("OwnerName", "SMITH, JOHN (JR)");
    doc.setText("VehVIN", "1HGCM82633A004352");
    doc.setChecked("Salvage", true);
    QTemporaryDir dir;
    doc.save(dir.filePath("filled.pdf"));

    // Unflattened: the values are field values a viewer reads.
    auto pop = popplerOf(dir.filePath("filled.pdf"));
    ASSERT_TRUE(pop);
    std::unique_ptr<Poppler::Page> page(pop->page(0));
    QHash<QString, QString> texts;
    bool salvage = false;
    for (auto& f : page->formFields()) {
        // The type is checked before each static_cast, since formFields() returns text fields and
        // buttons through one base class.
        if (f->type() == Poppler::FormField::FormText)
            texts.insert(f->name(), static_cast<Poppler::FormFieldText*>(f.get())->text());
        if (f->type() == Poppler::FormField::FormButton && f->name() == "Salvage")
            salvage = static_cast<Poppler::FormFieldButton*>(f.get())->state();
    }
    EXPECT_EQ(texts.value("OwnerName"), "SMITH, JOHN (JR)");
    EXPECT_EQ(texts.value("VehVIN"), "1HGCM82633A004352");
    EXPECT_TRUE(salvage);
    EXPECT_TRUE(PdfFormDocument::open(dir.filePath("filled.pdf")).fields()[2].checked);
}

// Both documents come from the same template, so their fields and fonts have equal names. Joining
// them must still leave each page with its own owner.
TEST(PdfFormDocument, FlattenStampAndConcatenate) {
    const QByteArray tpl = makeTemplate();
    PdfFormDocument first = PdfFormDocument::fromBytes(tpl, "VR-005.pdf");
    first.setText("OwnerName", "SMITH JOHN");
    first.setChecked("Salvage", true);
    // Flattening turns values into page content and leaves no fields, so the fields have to be set
    // before it.
    first.flatten();
    EXPECT_TRUE(first.fields().isEmpty());
    first.stampText(0, 400, 100, "CONTROL K0001");

    PdfFormDocument second = PdfFormDocument::fromBytes(tpl, "VR-005.pdf");
    second.setText("OwnerName", "DOE JANE");
    second.flatten();
    first.appendPages(second);
    ASSERT_EQ(first.pageCount(), 2);

    QTemporaryDir dir;
    const QString out = dir.filePath("forms.pdf");
    first.save(out);
    auto pop = popplerOf(out);
    ASSERT_TRUE(pop);
    ASSERT_EQ(pop->numPages(), 2);
    const QString one = pageText(*pop, 0), two = pageText(*pop, 1);
    EXPECT_TRUE(one.contains("SMITH JOHN")) << one.toStdString();
    EXPECT_TRUE(one.contains("CONTROL K0001")) << one.toStdString();
    EXPECT_TRUE(one.contains("VEHICLE FORM"));
    EXPECT_TRUE(two.contains("DOE JANE")) << two.toStdString();
    EXPECT_FALSE(two.contains("SMITH"));
    // The check box is drawn into the page: its square is dark.
    std::unique_ptr<Poppler::Page> page(pop->page(0));
    // At 72 dpi one pixel is one point. The box spans 72 to 86 and 600 to 614, so its middle is x
    // 79 and, counted from the top of the image, y 792 - 607 = 185.
    const QImage img = page->renderToImage(72, 72);
    EXPECT_LT(qGray(img.pixel(72 + 7, 792 - 607)), 100);
    std::unique_ptr<Poppler::Page> page2(pop->page(1));
    // The second form was never checked, so the same spot stays light.
    EXPECT_GT(qGray(page2->renderToImage(72, 72).pixel(72 + 7, 792 - 607)), 200);
    // The stamp sits where it was asked for (from the page's top left).
    const auto boxes = page->textList();
    bool found = false;
    // Poppler lists single words, hence the search for "CONTROL" and not for the whole stamp.
    for (const auto& t : boxes)
        if (t->text() == "CONTROL") {
            found = true;
            EXPECT_NEAR(t->boundingBox().left(), 400, 1);
            EXPECT_NEAR(t->boundingBox().bottom(), 100, 3);
        }
    // Without this check a page that lacks the stamp would pass, because the loop would compare
    // nothing.
    EXPECT_TRUE(found);
}

TEST(PdfFormDocument, FailuresNameTheFileAndField) {
    PdfFormDocument doc = PdfFormDocument::fromBytes(makeTemplate(), "VR-005.pdf");
    // The calls share one document and differ in what is wrong. Page index 3 is reported as page
    // 4, because messages count pages from one.
    const struct {
        std::function<void()> call;
        const char* expected;
    } cases[] = {
        {[&] { doc.setText("NoField", "x"); }, "PDF form VR-005.pdf has no field NoField"},
        {[&] { doc.setText("Salvage", "x"); }, "PDF form VR-005.pdf: field Salvage is not a text field"},
        {[&] { doc.setChecked("OwnerName", true); }, "PDF form VR-005.pdf: field OwnerName is not a check box"},
        {[&] { doc.stampText(3, 0, 0, "x"); }, "PDF form VR-005.pdf has no page 4"},
        {[] { PdfFormDocument::fromBytes("not a pdf", "junk.pdf"); }, "PDF form junk.pdf: cannot be read"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // ADD_FAILURE records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.expected;
        } catch (const rpt::ReportError& e) {
            EXPECT_TRUE(e.message().startsWith(c.expected)) << e.message().toStdString();
        }
    }
    QTemporaryDir dir;
    EXPECT_THROW(PdfFormDocument::open(dir.filePath("missing.pdf")), rpt::ReportError);
    // Saving does not create missing folders; it ends in the same error type as a failed open.
    EXPECT_THROW(doc.save(dir.filePath("no/such/folder/out.pdf")), rpt::ReportError);
}

// The plug-in works for the program of its own build and refuses any other,
// telling its build either way.
TEST(PdfFormPlugin, RefusesAProgramOfAnotherBuild) {
    const plat::OnDemandLibrary library(plat::runtime_library::PdfForm, "PDF form");
    // The pointer takes its type from the declared entry function, so a changed signature shows up
    // here when compiling.
    decltype(&plovan_pdf_form_plugin_of_build) entry = nullptr;
    library.bind(entry, "plovan_pdf_form_plugin_of_build");
    const char* pluginBuild = nullptr;
    // The refusal is a null result, while the out parameter is filled all the same, so a caller
    // can say which build it met.
    EXPECT_EQ(entry("another build", &pluginBuild), nullptr);
    ASSERT_NE(pluginBuild, nullptr);
    EXPECT_STREQ(pluginBuild, PLOVAN_PDF_FORM_BUILD);
    pluginBuild = nullptr;
    // A null build name is refused like a foreign one.
    EXPECT_EQ(entry(nullptr, &pluginBuild), nullptr);
    EXPECT_NE(entry(PLOVAN_PDF_FORM_BUILD, &pluginBuild), nullptr);
}
