// Filling a state form: field descriptors written byte by byte, fields made
// on a two-page template, the pairs written and read back with qpdf and
// poppler, and the print copy sent to a recording printer catalogue.

#include "platform/UiServices.h"
#include "tests/common/FakePrinterCatalogue.h"
#include "printing/printers/PdfFormDocument.h"
#include "printing/dmv/PdfFill.h"
#include "printing/dmv/TFldDefs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

// Appends through a local buffer so the bytes come out little-endian on any host. sampleFlds uses
// it for the counts that stand between records.
void put32(QByteArray& b, qint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// One 168-byte field record.
QByteArray record(int kind, int page, const QByteArray& name, const QByteArray& button, double size, double left,
                  double top, double width, double height) {
    // Starts as 168 zero bytes, so whatever is not set below, such as bytes 8 to 23, reads as
    // zero.
    QByteArray r(168, '\0');
    qToLittleEndian<qint32>(kind, r.data());
    qToLittleEndian<qint32>(page, r.data() + 4);
    // The name is length-prefixed: its length at byte 24, its text from byte 25. The button's
    // length sits at byte 57, so a name has room for 32 bytes; a longer one passed here would run
    // into the button.
    r[24] = char(name.size());
    std::memcpy(r.data() + 25, name.constData(), size_t(name.size()));
    r[57] = char(button.size());
    std::memcpy(r.data() + 58, button.constData(), size_t(button.size()));
    const double d[5] = {size, left, top, width, height};
    for (int i = 0; i < 5; ++i) {
        quint64 bits;
        // Copies the double's bit pattern into an integer of the same size, so that it can be
        // stored in a fixed byte order.
        std::memcpy(&bits, &d[i], 8);
        // The five doubles fill the record to its end: size at 128, left at 136, top at 144, width
        // at 152, height at 160, whose last byte is 167.
        qToLittleEndian(bits, r.data() + 128 + 8 * i);
    }
    return r;
}

// Text "Owner", check box "Salvage", kind-2 "Lease", radio "Color" of three
// buttons, text "VIN" on page 2, text "Caf\xe9" (Windows-1252), one sub entry.
QByteArray sampleFlds() {
    QByteArray b;
    // The file opens with the number of top-level fields. After each field's record come a count
    // of 66-byte sub entries with those entries, then a count of button records with those
    // records; both counts are present even when zero.
    put32(b, 6);
    b += record(1, 1, "Owner", "", 9, 72, 720, 200, 16);
    put32(b, 1);
    b += QByteArray(66, '\0');
    put32(b, 0);
    b += record(3, 1, "Salvage", "", 9, 72, 690, 14, 14);
    put32(b, 0);
    put32(b, 0);
    b += record(2, 1, "Lease", "", 9, 100, 690, 14, 14);
    put32(b, 0);
    put32(b, 0);
    // The group record has an empty rectangle; its place on the page comes from the three button
    // records below, which carry a button name and no field name.
    b += record(4, 1, "Color", "", 9, 0, 0, 0, 0);
    put32(b, 0);
    put32(b, 3);
    b += record(0, 1, "", "Red", 0, 72, 660, 14, 14);
    b += record(0, 1, "", "Blue", 0, 100, 660, 14, 14);
    b += record(0, 1, "", "Green", 0, 128, 660, 14, 14);
    b += record(1, 2, "VIN", "", 10, 72, 720, 200, 16);
    put32(b, 0);
    put32(b, 0);
    b += record(1, 1, "Caf\xe9", "", 9, 72, 600, 60, 14);
    put32(b, 0);
    put32(b, 0);
    return b;
}

QByteArray twoPageTemplate() {
    QPDF pdf;
    pdf.emptyPDF();
    for (int i = 0; i < 2; ++i) {
        QPDFObjectHandle page = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] /Resources << >> >>"));
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, ""));
        // False appends the page at the end.
        QPDFPageDocumentHelper(pdf).addPage(page, false);
    }
    QPDFWriter w(pdf);
    w.setOutputMemory();
    w.write();
    // getBuffer passes ownership to the caller, and the byte array returned below is a deep copy,
    // so it outlives this buffer.
    std::unique_ptr<Buffer> buf(w.getBuffer());
    return QByteArray(reinterpret_cast<const char*>(buf->getBuffer()), qsizetype(buf->getSize()));
}

class PdfFill : public ::testing::Test {
protected:
    // Each test gets its own folder with a fresh template and descriptor file, so a test may
    // overwrite either one.
    void SetUp() override {
        writeFile(dir.filePath("VR-005.pdx"), twoPageTemplate());
        writeFile(dir.filePath("VR-005.flds"), sampleFlds());
    }
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Writes to the same output path on every call, so a second fill in one test replaces what
    // values() and textIn() read.
    bool fill(const TKVList& pairs, bool autoSize = false) {
        PdfFillEnv env;
        env.AutoSize = autoSize;
        env.Log = [this](const QString& t) { log << t; };
        return FillPdfForm(dir.filePath("VR-005.pdx"), dir.filePath("VR-005.flds"), out(), false, pairs, env);
    }
    QString out() const { return dir.filePath("K1_C1_VR-005.pdf"); }
    // Name -> /V and the /AS of each widget, read with qpdf.
    QHash<QString, QString> values() {
        QHash<QString, QString> v;
        PdfFormDocument doc = PdfFormDocument::open(out());
        for (const PdfFormField& f : doc.fields())
            v.insert(f.name, f.value);
        return v;
    }
    // The page index counts from 0, while descriptor pages count from 1. The rectangle is given by
    // its lower left corner in PDF points: a field with top 720 and height 16 is asked for at y
    // 704, which becomes 792 - 704 - 16 = 72 from the top.
    QString textIn(int page, const QRectF& rect) {
        std::unique_ptr<Poppler::Document> d(Poppler::Document::load(out()));
        std::unique_ptr<Poppler::Page> p(d->page(page));
        // poppler's rectangle is from the top left.
        return p->text(QRectF(rect.x(), 792 - rect.y() - rect.height(), rect.width(), rect.height())).trimmed();
    }

    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    QStringList log;
};

} // namespace

TEST(FldDefs, ReadsHandWrittenFile) {
    TFldDefs defs;
    defs.LoadFromBytes(sampleFlds());
    ASSERT_EQ(defs.size(), 6);
    EXPECT_EQ(defs[0].Kind, 1);
    EXPECT_EQ(defs[0].FieldName, "Owner");
    EXPECT_EQ(defs[0].SubFlds.size(), 1);
    EXPECT_DOUBLE_EQ(defs[0].Left, 72);
    EXPECT_DOUBLE_EQ(defs[0].Height, 16);
    EXPECT_EQ(defs[2].Kind, 2);
    ASSERT_EQ(defs[3].KidFlds.size(), 3);
    EXPECT_EQ(defs[3].KidFlds[1].ButtonName, "Blue");
    EXPECT_EQ(defs[4].Page, 2);
    EXPECT_EQ(defs[5].FieldName, QString::fromUtf8("Café"));
}

TEST(FldDefs, BadFilesFailCleanly) {
    const QByteArray good = sampleFlds();
    QList<QByteArray> bad;
    // The cuts end, in turn, inside the field count, the first record, its sub-entry count, the
    // sub entry, the button count, and the very last count of the file.
    for (int cut : {2, 4 + 100, 4 + 168 + 2, 4 + 168 + 4 + 30, 4 + 168 + 4 + 66 + 2, int(good.size()) - 1})
        bad << good.left(cut);
    QByteArray minus = good;
    qToLittleEndian<qint32>(-1, minus.data());
    QByteArray huge = good;
    qToLittleEndian<qint32>(1000000000, huge.data());
    QByteArray longName = good;
    // Byte 28 is the first record's name length; 40 exceeds the 32 bytes a name has.
    longName[4 + 24] = char(40);
    bad << minus << huge << longName;
    for (const QByteArray& b : bad) {
        TFldDefs defs;
        EXPECT_THROW(defs.LoadFromBytes(b), TFldDefsError) << b.size();
        // Fields read before the error must not remain. With the last byte missing, nearly the
        // whole file has been read by then, and the list is still empty.
        EXPECT_TRUE(defs.isEmpty());
    }
}

TEST_F(PdfFill, PagesOutsideTheTemplateEndTheForm) {
    // The nearest page numbers on either side of the template's valid 1 and 2.
    for (int page : {0, 3}) {
        QByteArray b;
        put32(b, 1);
        b += record(1, page, "Owner", "", 9, 72, 720, 200, 16);
        put32(b, 0);
        put32(b, 0);
        writeFile(dir.filePath("VR-005.flds"), b);
        ui->clear();
        TKVList pairs;
        pairs.Add("Owner", "X");
        EXPECT_FALSE(fill(pairs));
        ASSERT_EQ(ui->texts().size(), 1);
        EXPECT_TRUE(ui->texts()[0].startsWith("Field descriptors unreadable: " + dir.filePath("VR-005.flds")));
        EXPECT_FALSE(QFile::exists(out()));
    }
}

TEST_F(PdfFill, WritesValuesReadBackWithQpdfAndPoppler) {
    TKVList pairs;
    pairs.Add("owner", "SMITH JOHN");       // case differs
    pairs.Add("VIN", "1HGCM82633A004352");  // page 2
    pairs.Add("Salvage", "On");
    pairs.Add("Lease", "On");
    pairs.Add("Color", "Blue");
    // Matches the field "Café", so ignoring case has to work beyond ASCII. Windows-1252 has the
    // euro sign but no omega, which is drawn as a question mark and named in the log.
    pairs.Add(QString::fromUtf8("CAFÉ"), QString::fromUtf8("€5 Ω"));
    EXPECT_TRUE(fill(pairs));
    const auto v = values();
    EXPECT_EQ(v.value("Owner"), "SMITH JOHN");
    // The pair says "On", but the value stored in the PDF is "Yes".
    EXPECT_EQ(v.value("Salvage"), "Yes");
    EXPECT_EQ(v.value("Lease"), "Yes");
    EXPECT_EQ(v.value("Color"), "Blue");
    EXPECT_EQ(textIn(0, QRectF(72, 704, 200, 16)), "SMITH JOHN");
    EXPECT_EQ(textIn(1, QRectF(72, 704, 200, 16)), "1HGCM82633A004352");
    EXPECT_EQ(textIn(0, QRectF(72, 586, 60, 14)), QString::fromUtf8("€5 ?"));
    EXPECT_TRUE(log.join("\n").contains(QString::fromUtf8("Ω")));

    // The saved PDF keeps its fields and its own appearances.
    QPDF q;
    q.processFile(out().toStdString().c_str());
    EXPECT_FALSE(q.getRoot().getKey("/AcroForm").getKey("/NeedAppearances").getBoolValue());
}

TEST_F(PdfFill, CheckBoxAndRadioRules) {
    struct Case {
        const char* field;
        const char* value;
        const char* expected;
    };
    // The "On" of a check box is case-sensitive, so "on" leaves it off. A radio value that names
    // no button leaves the group off too. Neither counts as a failure: fill still returns true.
    for (const Case& c : {Case{"Salvage", "on", "Off"}, Case{"Salvage", "Off", "Off"}, Case{"Lease", "Off", "Off"},
                          Case{"Color", "Purple", "Off"}, Case{"Color", "Green", "Green"}}) {
        TKVList pairs;
        pairs.Add(c.field, c.value);
        EXPECT_TRUE(fill(pairs));
        EXPECT_EQ(values().value(c.field), c.expected) << c.field << " " << c.value;
    }
    // Two pairs for one group: the last wins.
    TKVList two;
    two.Add("Color", "Red");
    two.Add("Color", "Blue");
    EXPECT_TRUE(fill(two));
    EXPECT_EQ(values().value("Color"), "Blue");
}

TEST_F(PdfFill, MissesAreCountedAndTheTenthAborts) {
    TKVList nine;
    for (int i = 0; i < 9; ++i)
        nine.Add(QStringLiteral("Nope%1").arg(i), "x");
    nine.Add("Owner", "KEPT");
    // Nine misses give nine messages and a false result, yet the form is saved with the pair that
    // did match.
    EXPECT_FALSE(fill(nine));
    EXPECT_EQ(ui->texts().size(), 9);
    EXPECT_EQ(values().value("Owner"), "KEPT");

    ui->clear();
    TKVList ten;
    for (int i = 0; i < 10; ++i)
        ten.Add(QStringLiteral("Nope%1").arg(i), "x");
    ten.Add("Owner", "LOST");
    EXPECT_FALSE(fill(ten));
    // Ten messages for the misses plus the closing one.
    EXPECT_EQ(ui->texts().size(), 11);
    EXPECT_EQ(ui->texts().last(), "Too many fields not found - aborting!");
    // The first fill left "KEPT" at this same path, so an empty value also shows that the earlier
    // result is gone.
    EXPECT_EQ(values().value("Owner"), "");
}

TEST_F(PdfFill, AutoSizeKeepsLongTextInItsBox) {
    TKVList pairs;
    const QString name = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD");
    pairs.Add("Owner", name);
    EXPECT_TRUE(fill(pairs, true));
    // The search area is two points wider than the field's box on each side. Spaces are dropped
    // because text extraction can put them between letters.
    EXPECT_EQ(textIn(0, QRectF(70, 702, 204, 20)).remove(' '), name);
}

TEST_F(PdfFill, PrintsCollatedCopiesAsOneJob) {
    TKVList pairs;
    pairs.Add("Owner", "SMITH");
    ASSERT_TRUE(fill(pairs));
    ScopedFakePrinters printers;
    printers->addPrinter("Office", {{"Tray 1", 1}, {"Tray 2", 2}});
    TPrtInfo info;
    info.PrinterName = "Office";
    info.BinNumber = 2;
    info.Copies = 3;
    info.Title = "VR-005 C1";
    EXPECT_TRUE(PrintPdfDirect(out(), info));
    ASSERT_EQ(printers->jobs().size(), 1);
    const PrintJob& job = printers->jobs()[0].job;
    // Three copies of two pages are sent as six pages in a single-copy job, so the collating is
    // done in the document and not left to the printer.
    EXPECT_EQ(job.copies, 1);
    EXPECT_EQ(job.paperBin, 2);
    EXPECT_EQ(job.title, "VR-005 C1");
    EXPECT_EQ(job.pageCount, 6);
    PdfFormDocument sent = PdfFormDocument::fromBytes(printers->jobs()[0].pdf, "sent");
    EXPECT_EQ(sent.pageCount(), 6);
    EXPECT_TRUE(sent.fields().isEmpty()); // flattened
    // A viewer names the sent document by the form and the deal too.
    const std::unique_ptr<Poppler::Document> shown(Poppler::Document::loadFromData(printers->jobs()[0].pdf));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->info("Title"), "VR-005 C1");
    // Flattening applies to the copy that is sent; the six top-level fields are still in the file
    // on disk.
    EXPECT_EQ(PdfFormDocument::open(out()).fields().size(), 6); // the saved file keeps its fields

    // A bin the printer lacks leaves the printer's default.
    info.BinNumber = -1;
    info.Copies = 1;
    EXPECT_TRUE(PrintPdfDirect(out(), info));
    EXPECT_EQ(printers->jobs().last().job.paperBin, 7);

    // A refused job yields false and one message for the user, and the filled PDF stays on disk.
    printers->setFailure("no such queue");
    EXPECT_FALSE(PrintPdfDirect(out(), info));
    EXPECT_EQ(ui->texts().last(), "Unable to print the PDF document.");
    EXPECT_TRUE(QFile::exists(out()));
}
