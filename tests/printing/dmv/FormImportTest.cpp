// Importing a fillable PDF as the state publishes it: the descriptors, the
// template without its form and the skeleton definition, checked by the kit
// and filled like the form it was made from.

#include "platform/UiServices.h"
#include "printing/printers/PdfFormDocument.h"
#include "printing/dmv/FormCheck.h"
#include "printing/dmv/FormImport.h"
#include "printing/dmv/FormKit.h"
#include "printing/dmv/PdfFill.h"
#include "printing/dmv/TCSVReader.h"
#include "printing/dmv/TFldDefs.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kSamples = testing_support::programDir() + "/DMVForms/Sources/";

TFldDefs readDefs(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    TFldDefs defs;
    defs.LoadFromStream(file);
    return defs;
}

// The pairs that set every field of `defs`: a text per text field, "On" per
// check box, the last button of each radio group.
TKVList pairsFor(const TFldDefs& defs) {
    TKVList pairs;
    for (const TFldDef& d : defs) {
        if (d.Kind == TKidFld::Text)
            pairs.Add(d.FieldName, "V " + d.FieldName);
        else if (d.Kind == TKidFld::CheckBox || d.Kind == TKidFld::PushButton)
            pairs.Add(d.FieldName, "On");
        else if (d.Kind == TKidFld::RadioGroup && !d.KidFlds.isEmpty())
            pairs.Add(d.FieldName, d.KidFlds.last().ButtonName);
    }
    return pairs;
}

QStringList filledValues(const QString& pdf) {
    QStringList out;
    for (const PdfFormField& f : PdfFormDocument::open(pdf).fields())
        out << f.name + "=" + f.value + (f.checked ? " (on)" : "");
    return out;
}

} // namespace

TEST(FormImport, DescriptorNames) {
    const struct {
        const char* pdf;
        const char* name;
    } cases[] = {
        {"OwnerName", "OwnerName"},
        {"Kind.New", "Kind.New"},
        {"topmostSubform[0].Page1[0].OwnerMailingAddressLine2[0]", "Page1.OwnerMailingAddressLine2"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "EFGHIJKLMNOPQRSTUVWXYZ0123456789"},
        {"Name, first", "Name_ first"},
        {"Owner\"s name", "Owner_s name"},
        {"http://x", "http:_/x"},
        {"Caf\u00e9 \u20ac", "Caf\u00e9 \u20ac"},
        {"\u03a9mega", "_mega"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formkit::DescriptorName(QString::fromUtf8(c.pdf)), QString::fromUtf8(c.name)) << c.pdf;
}

TEST(FormImport, AFillablePdfImportedFillsLikeItsSource) {
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/";
    plat::ScopedScriptedUi ui;
    // The state's fillable PDF: the sample's fields made on its template, and
    // one with the long nested name such PDFs carry.
    const TFldDefs source = readDefs(kSamples + "VR-005.flds");
    ASSERT_FALSE(source.isEmpty());
    {
        PdfFormDocument pdf = PdfFormDocument::open(kSamples + "VR-005.pdx");
        CreateFormFields(pdf, source, false);
        PdfNewField extra;
        extra.name = "topmostSubform[0].Page1[0].OwnerMailingAddressLine2[0]";
        extra.pageIndex = 0;
        extra.rect = QRectF(300, 40, 200, 14);
        extra.fontSize = 8;
        pdf.createFields({extra});
        pdf.save(dir + "state-fillable.pdf");
    }

    const formkit::ImportResult result = formkit::ImportForm(dir + "state-fillable.pdf", dir + "Sources", "VR-105");
    EXPECT_EQ(result.fields, source.size() + 1) << result.notes.join("\n").toStdString();
    EXPECT_TRUE(result.notes.contains("\"topmostSubform[0].Page1[0].OwnerMailingAddressLine2[0]\": named "
                                      "\"Page1.OwnerMailingAddressLine2\""))
        << result.notes.join('\n').toStdString();

    // The descriptors give back the source's fields, in order.
    const TFldDefs imported = readDefs(dir + "Sources/VR-105.flds");
    ASSERT_EQ(imported.size(), source.size() + 1);
    for (int i = 0; i < source.size(); ++i) {
        const TFldDef& s = source[i];
        const TFldDef& m = imported[i];
        SCOPED_TRACE(s.FieldName.toStdString());
        EXPECT_EQ(m.FieldName, s.FieldName);
        EXPECT_EQ(m.Kind, s.Kind == TKidFld::PushButton ? int(TKidFld::CheckBox) : s.Kind);
        EXPECT_EQ(m.Page, s.Page);
        if (s.Kind != TKidFld::RadioGroup) { // a group has no place of its own: its buttons have
            EXPECT_NEAR(m.Left, s.Left, 0.01);
            EXPECT_NEAR(m.Top, s.Top, 0.01);
            EXPECT_NEAR(m.Width, s.Width, 0.01);
            EXPECT_NEAR(m.Height, s.Height, 0.01);
        }
        if (s.Kind == TKidFld::Text) {
            EXPECT_DOUBLE_EQ(m.TextSize, s.TextSize);
        }
        ASSERT_EQ(m.KidFlds.size(), s.KidFlds.size());
        for (int k = 0; k < s.KidFlds.size(); ++k) {
            EXPECT_EQ(m.KidFlds[k].ButtonName, s.KidFlds[k].ButtonName);
            EXPECT_EQ(m.KidFlds[k].Page, s.KidFlds[k].Page);
            EXPECT_NEAR(m.KidFlds[k].Left, s.KidFlds[k].Left, 0.01);
            EXPECT_NEAR(m.KidFlds[k].Top, s.KidFlds[k].Top, 0.01);
            EXPECT_NEAR(m.KidFlds[k].Width, s.KidFlds[k].Width, 0.01);
            EXPECT_NEAR(m.KidFlds[k].Height, s.KidFlds[k].Height, 0.01);
        }
    }
    EXPECT_EQ(imported.last().FieldName, "Page1.OwnerMailingAddressLine2");
    EXPECT_DOUBLE_EQ(imported.last().TextSize, 8);

    // The template has the pages and no form; the triple passes the check.
    PdfFormDocument pdx = PdfFormDocument::open(dir + "Sources/VR-105.pdx");
    EXPECT_EQ(pdx.pageCount(), PdfFormDocument::open(kSamples + "VR-005.pdx").pageCount());
    EXPECT_TRUE(pdx.fields().isEmpty());
    EXPECT_EQ(formkit::CheckForm(dir + "Sources", "VR-105"), QStringList());

    // The skeleton: every field once, Normal, unchecked.
    TCSVReader rptd(dir + "Sources/VR-105.rptd");
    ASSERT_EQ(rptd.Rows().size(), imported.size());
    for (int i = 0; i < imported.size(); ++i) {
        const QStringList row = rptd.Rows()[i];
        EXPECT_EQ(row.value(0), QString("Page %1").arg(imported[i].Page));
        EXPECT_EQ(row.value(1), imported[i].FieldName);
        EXPECT_EQ(row.value(7), "Normal");
        EXPECT_EQ(row.value(8), "0");
    }

    // Filled with the same pairs, both give the same values.
    const TKVList pairs = pairsFor(source);
    ASSERT_TRUE(FillPdfForm(kSamples + "VR-005.pdx", kSamples + "VR-005.flds", dir + "a.pdf", false, pairs));
    ASSERT_TRUE(FillPdfForm(dir + "Sources/VR-105.pdx", dir + "Sources/VR-105.flds", dir + "b.pdf", false, pairs));
    QStringList fromImport = filledValues(dir + "b.pdf");
    EXPECT_TRUE(fromImport.removeOne("Page1.OwnerMailingAddressLine2="));
    QStringList fromSource = filledValues(dir + "a.pdf");
    fromImport.sort();
    fromSource.sort();
    EXPECT_EQ(fromImport, fromSource);
    EXPECT_EQ(fromSource.size(), source.size());
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('\n').toStdString();
}

TEST(FormImport, WhatCannotBeImportedIsNamed) {
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/";
    // A PDF without fields, an unreadable file, and a form name that is no
    // file name.
    EXPECT_THROW(formkit::ImportForm(kSamples + "VR-005.pdx", dir, "X"), formkit::SheetError);
    testing_support::writeFile(dir + "broken.pdf", "%PDF-1.4 not really");
    EXPECT_THROW(formkit::ImportForm(dir + "broken.pdf", dir, "X"), formkit::SheetError);
    EXPECT_THROW(formkit::ImportForm(kSamples + "VR-005.pdx", dir, "../X"), formkit::SheetError);
    EXPECT_FALSE(QFile::exists(dir + "X.flds"));

    // Two fields that shorten to the same name are kept apart.
    PdfFormDocument pdf = PdfFormDocument::open(kSamples + "VR-005.pdx");
    PdfNewField a;
    a.name = "formA[0].SectionOne[0].OwnerNameOfTheVehicle[0]";
    a.rect = QRectF(40, 40, 100, 12);
    PdfNewField b = a;
    b.name = "formB[0].SectionOne[0].OwnerNameOfTheVehicle[0]";
    b.rect = QRectF(40, 60, 100, 12);
    pdf.createFields({a, b});
    pdf.save(dir + "twice.pdf");
    formkit::ImportForm(dir + "twice.pdf", dir, "T");
    const TFldDefs defs = readDefs(dir + "T.flds");
    ASSERT_EQ(defs.size(), 2);
    EXPECT_EQ(defs[0].FieldName, "SectionOne.OwnerNameOfTheVehicle");
    EXPECT_EQ(defs[1].FieldName, "SectionOne.OwnerNameOfTheVehic~2");
}
