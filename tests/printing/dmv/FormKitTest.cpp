/*
 * Checks the step from a JSON form sheet to binary field descriptors, and the sample forms shipped
 * with the program. The descriptor test assembles its expected bytes by hand with rec and i32 and
 * compares them with what ParseSheet and FieldDescriptors produce together; the refusal test feeds
 * ParseSheet one faulty sheet at a time. The sample test opens the PDF pictures with QPDF and
 * Poppler and then loads each report definition, so it needs the form sources in the program
 * directory, and it leaves PNG files under the working directory.
 */
#include "printing/dmv/FormKit.h"
#include "printing/dmv/TCSVReader.h"
#include "printing/dmv/TReportDef.h"

#include "platform/UiServices.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <poppler-qt6.h>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>

using formkit::ParseSheet;

namespace {

// Field records written out by hand: offsets as the descriptor layout gives.
QByteArray rec(int kind, int page, const char* field, const char* button, double size, double l, double t, double w,
               double h) {
    // 168 bytes: two 32-bit integers at 0 and 4, a length byte at 24 with up to 32 characters from
    // 25, a second name the same way at 57 and 58, and five doubles from 128, as 128 + 5 * 8 =
    // 168. Bytes not written stay zero. A field name over 32 characters would run into the length
    // byte at 57.
    QByteArray r(168, '\0');
    qToLittleEndian<qint32>(kind, r.data());
    qToLittleEndian<qint32>(page, r.data() + 4);
    r[24] = char(std::strlen(field));
    std::memcpy(r.data() + 25, field, std::strlen(field));
    r[57] = char(std::strlen(button));
    std::memcpy(r.data() + 58, button, std::strlen(button));
    const double values[5] = {size, l, t, w, h};
    for (int i = 0; i < 5; ++i) {
        quint64 bits;
        std::memcpy(&bits, &values[i], 8);
        qToLittleEndian(bits, r.data() + 128 + 8 * i);
    }
    return r;
}
QByteArray i32(int v) {
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

const QByteArray kSmall = R"({"name": "T-1", "title": "Test", "pages": 2, "fields": [
  {"name": "Name", "kind": "text", "page": 1, "left": 10, "top": 700, "width": 200, "height": 14, "size": 9},
  {"name": "Ok", "kind": "check", "page": 1, "left": 10, "top": 600, "width": 10, "height": 10, "size": 8},
  {"name": "Kind", "kind": "radio", "page": 2, "left": 10, "top": 500, "width": 90, "height": 10, "size": 7,
   "buttons": [{"name": "A", "page": 2, "left": 10, "top": 500, "width": 10, "height": 10},
               {"name": "B", "page": 2, "left": 40, "top": 500, "width": 10, "height": 10},
               {"name": "C", "page": 2, "left": 70, "top": 500, "width": 10, "height": 10}]}]})";

} // namespace

TEST(FormKit, DescriptorsOfASmallSheet) {
    // The number of fields comes first. After each field record stand two integers, the second
    // being the number of button records that follow: 0 for Name and Ok, 3 for Kind. Button
    // records have kind 0 and size 0 and carry their name at 57 instead of 24.
    const QByteArray expected = i32(3) +                                                   //
                                rec(1, 1, "Name", "", 9, 10, 700, 200, 14) + i32(0) + i32(0) + //
                                rec(3, 1, "Ok", "", 8, 10, 600, 10, 10) + i32(0) + i32(0) +    //
                                rec(4, 2, "Kind", "", 7, 10, 500, 90, 10) + i32(0) + i32(3) +  //
                                rec(0, 2, "", "A", 0, 10, 500, 10, 10) + rec(0, 2, "", "B", 0, 40, 500, 10, 10) +
                                rec(0, 2, "", "C", 0, 70, 500, 10, 10);
    EXPECT_EQ(formkit::FieldDescriptors(ParseSheet(kSmall)).toHex().toStdString(), expected.toHex().toStdString());
}

TEST(FormKit, RefusesBadSheets) {
    // The first name has 33 characters, one over the limit. The page case gives no page count, so
    // the sheet counts as one page and page 2 is refused.
    const std::pair<QByteArray, const char*> cases[] = {
        {R"({"name":"X","fields":[{"name":"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"}]})", "longer than 32"},
        {R"({"name":"X","fields":[{"name":"Ωmega"}]})", "outside Windows-1252"},
        {R"({"name":"X","fields":[{"name":"A","kind":"slider"}]})", "unknown kind"},
        {R"({"name":"X","fields":[{"name":"A","page":2}]})", "page 2 of a 1-page"},
        {"[]", "no JSON object"},
    };
    for (const auto& [json, what] : cases) {
        try {
            ParseSheet(json);
            ADD_FAILURE() << what;
        } catch (const formkit::SheetError& e) {
            EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
        }
    }
    // 32 characters and Windows-1252 letters are fine.
    EXPECT_NO_THROW(ParseSheet(R"({"name":"X","fields":[{"name":"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},{"name":"Café€"}]})"));
}

TEST(FormKit, ShippedSamplesHavePicturesWithoutFieldsAndDefinitionsThatLoad) {
    const QString sources = testing_support::programDir() + "/DMVForms/Sources/";
    const QString out = QDir::currentPath() + "/stateform-samples/";
    QDir().mkpath(out);
    for (const char* name : {"VR-005", "VR-009", "VR-018", "VR-471"}) {
        const QString base = sources + name;
        ASSERT_TRUE(QFile::exists(base + ".pdx")) << name;
        ASSERT_TRUE(QFile::exists(base + ".flds")) << name;
        QPDF pdf;
        pdf.processFile(qPrintable(base + ".pdx"));
        QPDFAcroFormDocumentHelper forms(pdf);
        EXPECT_FALSE(forms.hasAcroForm()) << name;
        EXPECT_TRUE(forms.getFormFields().empty()) << name;
        const int pages = int(pdf.getAllPages().size());
        EXPECT_EQ(pages, std::string(name) == "VR-005" ? 2 : 1) << name;
        // A picture per page, for a look.
        const auto doc = Poppler::Document::load(base + ".pdx");
        ASSERT_TRUE(doc) << name;
        for (int p = 0; p < doc->numPages(); ++p) {
            const QImage image = doc->page(p)->renderToImage(60, 60);
            EXPECT_FALSE(image.isNull());
            image.save(out + QStringLiteral("%1-%2.png").arg(name).arg(p + 1));
        }

        // ui collects the texts shown while the definition loads, so a load that returns true but
        // complained still fails the test.
        plat::ScopedScriptedUi ui;
        TCSVReader reader(base + ".rptd");
        TReportDef def;
        EXPECT_TRUE(def.Load(reader)) << name;
        EXPECT_TRUE(ui->texts().isEmpty()) << name << ": " << ui->texts().join("|").toStdString();
    }
}
