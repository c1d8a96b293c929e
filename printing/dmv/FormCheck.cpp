#include "printing/dmv/FormCheck.h"

#include "platform/UiServices.h"
#include "printing/printers/PdfFormDocument.h"
#include "printing/dmv/FieldCodes.h"
#include "printing/dmv/TCSVReader.h"
#include "printing/dmv/TFldDefs.h"
#include "printing/dmv/TReportDef.h"
#include "printing/printers/ReportError.h"

#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "printing/dmv/TReportPrint.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace formkit {

QStringList CheckForm(const QString& sourcesDir, const QString& name) {
    QStringList problems;
    const QString base = QDir(sourcesDir).filePath(name);
    int pages = 0;
    try {
        PdfFormDocument pdf = PdfFormDocument::open(base + QStringLiteral(".pdx"));
        pages = pdf.pageCount();
        if (!pdf.fields().isEmpty())
            problems << QStringLiteral("%1.pdx: the template has form fields of its own").arg(name);
    } catch (const rpt::ReportError& e) {
        problems << e.message();
    }

    TFldDefs defs;
    QFile file(base + QStringLiteral(".flds"));
    if (!file.open(QIODevice::ReadOnly)) {
        problems << QStringLiteral("%1.flds: %2").arg(name, file.errorString());
    } else {
        try {
            defs.LoadFromStream(file);
        } catch (const TFldDefsError& e) {
            problems << QStringLiteral("%1.flds").arg(name) + e.reason();
        }
    }
    QSet<QString> fields, buttons, seen;
    for (const TFldDef& d : defs) {
        const QString lower = d.FieldName.toLower();
        if (seen.contains(lower))
            problems << QStringLiteral("%1.flds: field \"%2\" comes twice").arg(name, d.FieldName);
        seen.insert(lower);
        fields.insert(lower);
        if (pages && (d.Page < 1 || d.Page > pages))
            problems << QStringLiteral("%1.flds: field \"%2\" is on page %3 of %4").arg(name, d.FieldName).arg(d.Page).arg(pages);
        if (d.Kind < 1 || d.Kind > 4)
            problems << QStringLiteral("%1.flds: field \"%2\" has the unknown kind %3").arg(name, d.FieldName).arg(d.Kind);
        for (const TKidFld& k : d.KidFlds) {
            buttons.insert(k.ButtonName.toLower());
            if (pages && (k.Page < 1 || k.Page > pages))
                problems << QStringLiteral("%1.flds: button \"%2\" of \"%3\" is on page %4 of %5")
                                .arg(name, k.ButtonName, d.FieldName)
                                .arg(k.Page)
                                .arg(pages);
        }
    }

    // The definition's readers report through the UI services: collect them.
    plat::ScriptedUi collected;
    struct Restore {
        plat::UiServices* previous;
        ~Restore() { plat::setUi(previous); }
    } restore{&plat::ui()};
    plat::setUi(&collected);
    TReportDef def;
    bool loaded = false;
    try {
        TCSVReader reader(base + QStringLiteral(".rptd"));
        // An unknown field code would be read as the first code: name it.
        const int codeColumn = reader.Header().indexOf(QStringLiteral("FieldCode"));
        if (codeColumn < 0)
            problems << QStringLiteral("%1.rptd: no FieldCode column").arg(name);
        for (const QStringList& row : reader.Rows()) {
            const QString code = row.value(codeColumn).trimmed();
            if (codeColumn >= 0 && !code.isEmpty() && FieldCodeIndex(code) < 0)
                problems << QStringLiteral("%1.rptd: unknown field code \"%2\" of \"%3\"").arg(name, code, row.value(1));
        }
        loaded = def.Load(reader);
    } catch (const std::exception& e) {
        problems << QStringLiteral("%1.rptd: %2").arg(name, QString::fromLocal8Bit(e.what()));
    }
    for (const QString& text : collected.texts())
        problems << QStringLiteral("%1.rptd: %2").arg(name, QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    if (!loaded && collected.texts().isEmpty())
        problems << QStringLiteral("%1.rptd: the definition has no rows").arg(name);
    if (loaded && !defs.isEmpty()) {
        const TReportFields& rows = def.Fields();
        for (int i = 0; i < rows.Count(); ++i) {
            const TRptFieldRecord* row = rows.Items(i);
            if (!row->Checked())
                continue;
            const QString key = row->EFormFieldName().toLower();
            const bool subRow = !row->SubGroupName().isEmpty();
            if (fields.contains(key) || buttons.contains(key) ||
                (subRow && fields.contains(row->SubGroupName().toLower())))
                continue;
            problems << QStringLiteral("%1.rptd: key \"%2\" has no field").arg(name, row->EFormFieldName());
        }
    }
    return problems;
}

QString TryForm(const QString& sourcesDir, const QString& name, const QString& control, int companyId,
                const QString& reportsDir, const QString& logDir, const std::function<void(const QString&)>& onLog) {
    TReportInfo info;
    info.LogDir = logDir;
    info.SourcesDir = sourcesDir;
    info.ReportsDir = reportsDir;
    info.CompanyDBN = AppPaths->DataDir;
    info.CompanySRC = QStringLiteral("Company.db");
    info.QueryTBLS = AppPaths->TblsDir;
    info.QueryDBN = TCompany::FolderOf(companyId);
    info.QuerySRC = QStringLiteral("Regt.db");
    info.Control = control;
    {
        db::Query q(db::Database::atPath(AppPaths->DataDir));
        q.setSql(QStringLiteral("select QELCode from Company where CompanyId = :id"));
        q.setParam(QStringLiteral("id"), companyId);
        q.open();
        q.first();
        info.CompanyCMF = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("QELCode")).asString();
    }
    TChoiceItem choice;
    choice.Print = true;
    choice.Title = name;
    choice.FormName = name;
    choice.Direct = false;
    TReportPrint print;
    print.Setup(info, choice, {}, {}, nullptr);
    print.OnLog = onLog;
    print.PrintAfterFill = false;
    const QString output = TReportPrint::OutputPath(info, name);
    QFile::remove(output);
    print.Run();
    return QFile::exists(output) ? output : QString();
}

} // namespace formkit
