#include "printing/dmv/TLocalReports.h"

#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/hub/TdmReport.h"
#include "printing/dmv/CfgPrinters.h"
#include "printing/dmv/MissingPrinterQuestion.h"
#include "printing/dmv/TKVBuilder2.h"
#include "printing/dmv/TKVList.h"
#include "printing/dmv/TLogger.h"
#include "printing/dmv/TReportProgress.h"

#include <QFileInfo>

TLocalReports::TLocalReports(TReportProgress* progress, TLogger& logger, DecryptHandler onDecrypt,
                             BodyClassHandler onBodyClass)
    : progress_(progress), logger_(logger), onDecrypt_(std::move(onDecrypt)), onBodyClass_(std::move(onBodyClass)) {}

void TLocalReports::step(int n) {
    if (progress_)
        progress_->Step(n);
}

void TLocalReports::errorBox(const QString& text) {
    logger_.Log(text);
    plat::ui().showMessage(text, plat::MsgIcon::Error);
}

PdfFillEnv TLocalReports::env() const {
    PdfFillEnv e;
    e.AutoSize = AutoSize;
    e.Log = [this](const QString& t) { logger_.Log(t); };
    return e;
}

QString TLocalReports::Acquired(const QString& vehCond, const QString& regtType) {
    static const QStringList imports{QStringLiteral("I"), QStringLiteral("IN"), QStringLiteral("IM")};
    static const QStringList transfers{QStringLiteral("T"), QStringLiteral("W"), QStringLiteral("WR"),
                                       QStringLiteral("WT")};
    static const QStringList used{QStringLiteral("D"), QStringLiteral("L"), QStringLiteral("X"), QStringLiteral("U"),
                                  QStringLiteral("Y")};
    if (imports.contains(regtType))
        return QStringLiteral("P");
    if (transfers.contains(regtType)) {
        if (used.contains(vehCond))
            return QStringLiteral("P");
        if (vehCond == QLatin1String("G"))
            return QStringLiteral("G");
    }
    return {};
}

QString TLocalReports::CountyText(const QString& tbls, int county) {
    const QString number = QString::number(county);
    try {
        db::Database& database = db::Database::atPath(tbls);
        db::Query q(database);
        q.setSql(QStringLiteral("select CountyName from County where CountyCode = :code"));
        q.setParam(QStringLiteral("code"), number.rightJustified(2, QLatin1Char('0')));
        q.open();
        q.first();
        const QString name = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("CountyName")).asString().trimmed();
        return name.isEmpty() ? number : name;
    } catch (const std::exception&) {
        return number;
    }
}

QString TLocalReports::NotFilledText(const QString& formName, const QStringList& causes) {
    constexpr int shown = 4;
    QStringList distinct;
    for (const QString& cause : causes)
        if (!distinct.contains(cause))
            distinct << cause;
    QString text = (formName.isEmpty() ? QStringLiteral("The form") : formName) + QStringLiteral(" could not be filled");
    if (causes.size() > 1)
        text += QStringLiteral(" (%1 errors)").arg(causes.size());
    text += QStringLiteral(": ") + distinct.mid(0, shown).join(QStringLiteral("; "));
    if (distinct.size() > shown)
        text += QStringLiteral("; and %1 more").arg(distinct.size() - shown);
    return text + QStringLiteral(".\nNothing was saved or printed; DMVForms.log in the LOGS folder holds the details.");
}

bool TLocalReports::GenerateAndFill(const TPdfInfo& info) {
    debug_ = info.DebugFlag == QLatin1String("1");
    formLfn_ = info.FormLfn;
    fieldsLfn_ = info.FieldsLfn;
    pdfLfn_ = info.PdfLfn;
    step(10);

    db::Query companyQuery, dealQuery;
    TKVList pairs;
    TKVBuilder2 builder;
    builder.OnError = [this](const QString& msg) {
        logger_.Log(msg);
        if (debug_)
            plat::ui().showMessage(msg);
    };
    builder.OnPrepCompany = [](db::Query&) {};
    builder.OnPrepReport = [](db::Query&) {};
    builder.OnDecrypt = onDecrypt_;
    builder.OnBodyClass = onBodyClass_;
    builder.OnDecodeDL = [&builder](db::Query&, const QString& cdl) { return builder.DealField(cdl); };
    const QString tbls = info.QueryTBLS;
    builder.OnHelpCounty = [tbls](int cty) { return CountyText(tbls, cty); };
    builder.OnAcquired = [&builder](db::Query&, const QString&) {
        return Acquired(builder.DealField(QStringLiteral("VehCond")), builder.DealField(QStringLiteral("RegtType")));
    };
    if (SetupBuilder)
        SetupBuilder(builder);

    if (!builder.Prepare(info, companyQuery, dealQuery))
        return false;
    builder.Build(pairs);
    if (builder.Errors() > 0) {
        logger_.Log(builder.Errors() == 1 ? QStringLiteral("Unfortunately, there was 1 error.")
                                          : QStringLiteral("Unfortunately, there were %1 errors.").arg(builder.Errors()));
        errorBox(NotFilledText(FormName, builder.Causes()));
        return false;
    }
    if (pairs.Count() == 0) {
        errorBox(NotFilledText(FormName, {QStringLiteral("its definition gave no key-value pairs")}));
        return false;
    }
    step(15);
    if (debug_)
        plat::ui().showMessage(QStringLiteral("Great! We have %1 key-value pairs!").arg(pairs.Count()));

    const bool ok = FillPdfForm(formLfn_, fieldsLfn_, pdfLfn_, debug_, pairs, env());
    if (ok) {
        step(50);
        if (debug_)
            plat::ui().showMessage(QStringLiteral("PDF Generate Success!!!"), plat::MsgIcon::Information);
    } else {
        errorBox(QStringLiteral("PDF Print FAILURE!"));
    }
    return ok;
}

void TLocalReports::show(const QString& pdf) {
    logger_.Log(QStringLiteral("Showing: ") + pdf);
    if (ShowPdf)
        ShowPdf(pdf);
    else
        ShowPdfInViewer(pdf);
}

void TLocalReports::PrintReport(TPrtInfo prt) {
    [&] {
        if (debug_ && plat::ui().ask(QStringLiteral("PrinterName  = ") + prt.PrinterName +
                                         QStringLiteral("\r\nOK to print ?"),
                                     plat::MsgIcon::Confirmation, plat::BtnOk | plat::BtnCancel,
                                     plat::BtnOk) != plat::BtnOk)
            return;
        if (!RegularFileExists(pdfLfn_)) {
            errorBox(QStringLiteral("No Such File: ") + pdfLfn_);
            return;
        }
        // On a station without a printer for its reports, a form without one
        // goes where the station's reports go, as it answered.
        if (const auto answered = prt.PrinterName.trimmed().isEmpty() && dmReport ? dmReport->OutputWithoutPrinter(1)
                                                                                   : std::nullopt) {
            if (*answered == PrintWithoutPrinter::Output::Screen) {
                show(pdfLfn_);
                return;
            }
            prt.PrinterName = QString::fromLatin1(PdfFilePrinter::Name);
        }
        if (prt.PrinterName.trimmed().isEmpty()) {
            MissingPrinterQuestion own;
            MissingPrinterQuestion& question = NoPrinter ? *NoPrinter : own;
            logger_.Log(QString::fromLatin1(MissingPrinterQuestion::Text));
            if (question.ShowInstead())
                show(pdfLfn_);
            else
                logger_.Log(QStringLiteral("Not printed: ") + pdfLfn_);
            return;
        }
        const std::unique_ptr<TPrinterSet> printers = EnumeratePrinters();
        const TPrinterDef* printer = nullptr;
        for (int i = 0; i < printers->Count(); ++i)
            if (printers->Items(i).PrinterName.compare(prt.PrinterName, Qt::CaseInsensitive) == 0) {
                printer = &printers->Items(i);
                break;
            }
        if (!printer) {
            errorBox(QStringLiteral("No such printer: ") + prt.PrinterName);
            return;
        }
        TBinList bins;
        try {
            LoadBins(*printer, bins);
        } catch (const std::exception& e) {
            logger_.Log(QString::fromLocal8Bit(e.what()));
        }
        prt.PrinterName = printer->PrinterName;
        prt.BinNumber = static_cast<short>(BinNumberOf(bins, prt.PaperBin));
        if (prt.Direct)
            PrintPdfDirect(pdfLfn_, prt, env());
        else
            show(pdfLfn_);
    }();
    step(25);
}
