// Every shipped sample state form filled from a full deal, every form field
// of the filled PDF read back with qpdf: each field the report definition
// maps holds the deal's value, written out here by hand from the deal and
// the definition (the owner's address from OwnAddress1, OwnCity, OwnState
// and OwnZIP), and no field is left out of the table. A definition shipped
// without a table here fails, so a new sample form comes with its values.

#include "tests/printing/DealFixture.h"

#include "core/data/TCompany.h"
#include "printing/printers/PdfFormDocument.h"
#include "printing/dmv/TReportPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

using dealfixture::FullDeal;

namespace {

const QString kDefinitions = QStringLiteral(PLOVAN_SHIPPED_FORM_DEFINITIONS);
const QString kBuiltForms = QStringLiteral(PLOVAN_BUILT_SAMPLE_FORMS);

struct ShippedForm {
    const char* name;
    const char* plateTagCode; // the deal type the form is printed for
    QMap<QString, QString> fields;
};

const QString kOwner = QStringLiteral("CHRISTOPHER WELLINGTON WORTHINGTON-FITZGERALD");
const QString kVin = QStringLiteral("1HGCY1F34RA004352");

const QList<ShippedForm>& shippedForms() {
    static const QList<ShippedForm> forms = {
        {"VR-005",
         "N",
         {{"OwnerName", kOwner},
          {"OwnerStreet", "12345 OLD NATIONAL PIKE APT 2B"},
          {"OwnerCity", "CHESAPEAKE BEACH"},
          {"OwnerState", "MD"},
          {"OwnerZip", "207321234"},
          {"VIN", kVin},
          {"Year", "2026"},
          {"Make", "HONDA"},
          {"Odometer", "000012"},
          {"Kind", "New"},
          {"LienName", "CHESAPEAKE BAY FEDERAL EMPLOYEES CREDIT UNION"},
          {"LienStreet", "1 BANK PLAZA FLOOR 12"},
          {"LienDate", "12/01/2026"}}},
        {"VR-009", "SS", {{"OwnerName", kOwner}, {"Plate", "2DX4817"}, {"VIN", kVin}, {"Sticker", "Yes"}}},
        {"VR-018", "LR", {{"OwnerName", kOwner}, {"VIN", kVin}, {"Year", "2026"}, {"Make", "HONDA"}}},
        {"VR-471", "N", {{"OwnerName", kOwner}, {"Beneficiary", "FITZGERALD-HALE"}, {"VIN", kVin}}},
    };
    return forms;
}

class ShippedStateForms : public DealFixture {
protected:
    TReportInfo info(const QString& control) const {
        TReportInfo i;
        i.LogDir = dir_.path() + "/LOGS/";
        i.SourcesDir = dir_.path() + "/Sources/";
        i.ReportsDir = dir_.path() + "/Reports/";
        i.CompanyCMF = ActiveCompany->QELCode;
        i.CompanyDBN = AppPaths->DataDir;
        i.CompanySRC = "Company.db";
        i.QueryTBLS = AppPaths->TblsDir;
        i.QueryDBN = TCompany::FolderOf(ActiveCompany->CompanyId);
        i.QuerySRC = "Regt.db";
        i.Control = control;
        i.DealType = "N";
        i.DealTypeDesc = "New";
        return i;
    }
    QTemporaryDir dir_;
};

TEST_F(ShippedStateForms, EveryFieldOfEveryFormHoldsTheDealsValue) {
    QStringList shipped;
    for (const QFileInfo& f : QDir(kDefinitions).entryInfoList({"*.rptd"}, QDir::Files, QDir::Name))
        shipped << f.completeBaseName();
    QStringList tabled;
    for (const ShippedForm& form : shippedForms())
        tabled << QString::fromLatin1(form.name);
    EXPECT_EQ(shipped, tabled) << "every shipped definition has its table here";

    QDir().mkpath(dir_.path() + "/Sources");
    int control = 0;
    for (const ShippedForm& form : shippedForms()) {
        const QString name = QString::fromLatin1(form.name);
        SCOPED_TRACE(form.name);
        for (const char* ext : {".pdx", ".flds"})
            ASSERT_TRUE(QFile::copy(kBuiltForms + "/" + name + ext, dir_.path() + "/Sources/" + name + ext));
        ASSERT_TRUE(QFile::copy(kDefinitions + "/" + name + ".rptd", dir_.path() + "/Sources/" + name + ".rptd"));
        const QString deal = QStringLiteral("%1").arg(++control, 8, 10, QLatin1Char('0'));
        FullDeal(deal).plateTagCode(QString::fromLatin1(form.plateTagCode)).insert();

        TChoiceItem choice;
        choice.Print = true;
        choice.FormName = name;
        choice.Title = name;
        TReportPrint run;
        run.Setup(info(deal), choice, {}, {}, nullptr);
        run.PrintAfterFill = false;
        run.Run();
        const QString pdf = TReportPrint::OutputPath(info(deal), name);
        ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();

        QMap<QString, QString> read;
        for (const PdfFormField& field : PdfFormDocument::open(pdf).fields())
            read.insert(field.name, field.value);
        EXPECT_EQ(read, form.fields);
    }
}

} // namespace
