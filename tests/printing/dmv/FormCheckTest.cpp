// The form kit's check of a triple and its trial fill on a data root.

#include "printing/printers/PdfFormDocument.h"
#include "printing/dmv/FormCheck.h"
#include "tests/common/RegFixture.h"

#include <QFile>
#include <QtEndian>
#include <QImage>
#include <poppler-qt6.h>

namespace {

const QByteArray kCheckHeader = "GroupName,EFormFieldName,SubGroupName,Caption,TableName,DataName,StaticVal,FieldCode,Checked\n";

// dir has to end in a slash, since file names are appended to it directly. QFile::copy does not
// overwrite an existing file, so each old one is removed first; that lets a second call undo
// changes made to the copies.
QString copySample(const QString& dir, const QString& name) {
    QDir().mkpath(dir);
    for (const char* ext : {".pdx", ".flds", ".rptd"}) {
        QFile::remove(dir + name + ext);
        QFile::copy(testing_support::programDir() + "/DMVForms/Sources/" + name + ext, dir + name + ext);
    }
    return dir;
}

} // namespace

TEST(FormCheck, SamplesPassAndFaultsAreNamed) {
    QTemporaryDir tmp;
    const QString dir = copySample(tmp.path() + "/", "VR-009");
    plat::ScopedScriptedUi ui;
    EXPECT_EQ(formkit::CheckForm(dir, "VR-009"), QStringList());

    // A key without a field, and an unknown field code.
    testing_support::writeFile(dir + "VR-009.rptd", kCheckHeader + "G,Plate,,,,Plate,,Normal,1\nG,Nowhere,,,,Plate,,Normal,1\n");
    QStringList problems = formkit::CheckForm(dir, "VR-009");
    EXPECT_EQ(problems, QStringList{"VR-009.rptd: key \"Nowhere\" has no field"});
    testing_support::writeFile(dir + "VR-009.rptd", kCheckHeader + "G,Plate,,,,Plate,,NoSuchCode,1\n");
    problems = formkit::CheckForm(dir, "VR-009");
    // Loading takes an unknown code as Normal without a message, so the form check is where it
    // gets named. Only the first problem is compared, and the assert keeps that index valid.
    ASSERT_FALSE(problems.isEmpty());
    EXPECT_EQ(problems[0], "VR-009.rptd: unknown field code \"NoSuchCode\" of \"Plate\"");

    // A field on a page the template does not have.
    copySample(dir, "VR-009");
    QFile f(dir + "VR-009.flds");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Puts 3 into the 32-bit value at offset 8 and leaves the other bytes alone; the message about
    // page 3 of 1 shows that a field's page is read from there.
    qToLittleEndian<qint32>(3, bytes.data() + 4 + 4);
    // readAll left the position at the end, so without the seek the bytes would be appended. The
    // length is unchanged, so the write covers the old content.
    f.seek(0);
    f.write(bytes);
    f.close();
    problems = formkit::CheckForm(dir, "VR-009");
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains("is on page 3 of 1")) << problems[0].toStdString();
    EXPECT_TRUE(ui->texts().isEmpty());
}

class FormTry : public RegFixture {};

TEST_F(FormTry, FillsASampleForADealOfTheDataRoot) {
    db::Database& company = db::Database::atPath(TCompany::FolderOf(1));
    {
        db::Transaction tx(company);
        db::Table t(company, "Regt");
        addDeal(t, {{"Control", "00000077"}, {"Plate", "9ZZ9999"}, {"VehVIN", "1HGCM82633A004352"}});
        // The table is closed and the transaction committed before TryForm is asked for the deal
        // by its Control value 00000077.
        t.close();
        tx.commit();
    }
    const QString dir = copySample(root_.path() + "/Sources/", "VR-009");
    QStringList log;
    const QString pdf = formkit::TryForm(dir, "VR-009", "00000077", 1, root_.path() + "/DMV/Try/",
                                         root_.path() + "/LOGS/", [&log](const QString& l) { log << l; });
    ASSERT_FALSE(pdf.isEmpty()) << log.join('\n').toStdString() << ui_->texts().join('\n').toStdString();
    EXPECT_TRUE(pdf.endsWith("/DMV/Try/QEL00001_00000077_VR-009.pdf"));
    bool plate = false;
    for (const PdfFormField& f : PdfFormDocument::open(pdf).fields())
        plate |= f.name == "Plate" && f.value == "9ZZ9999";
    EXPECT_TRUE(plate);
    EXPECT_TRUE(log.contains("Processing: VR-009"));
    // A picture of the filled page for a look.
    const auto doc = Poppler::Document::load(pdf);
    ASSERT_TRUE(doc);
    // At 72 dpi one pixel is one point. The picture goes to the working directory, not under root_
    // like the other output.
    doc->page(0)->renderToImage(72, 72).save(QDir::currentPath() + "/tried-VR-009.png");
}
