/*
 * Prints the state forms of one deal per PrintForms call: it reads the deal's type, finds the
 * matching configuration and hands both to a dialog object that prints, whether shown or not. Deal
 * fields are read through readDealField, which borrows the report hub's query and turns a failure
 * into an empty text, so callers treat empty as unreadable. Between calls the object carries the
 * apply-to-all choices, the missing-printer question, the colour list and the said-once flags, so
 * one instance has to serve the whole run.
 */
#include "printing/dmv/TDmvPrint.h"

#include "core/config/TQELApplication.h"
#include "core/config/TStringLibrary.h"
#include "core/data/TCompany.h"
#include "core/data/TableDefs.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SchemaOps.h"
#include "printing/hub/TdmReport.h"
#include "printing/dmv/TCfgSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QWidget>

namespace {

// The column of `table` named `field` (any case) as the table spells it;
// empty when there is none.
QString columnOf(db::Database& database, const QString& table, const QString& field) {
    for (const db::FieldDef& f : db::SchemaOps::columns(database, table))
        if (f.name.compare(field, Qt::CaseInsensitive) == 0) return f.name;
    return {};
}

// Field `field` of the deal `control` in `table` of the folder `folder`, read
// through the report hub's shared query. The table must be one of the
// registry's and exist there, the field one of its columns; the control
// number is bound. The query is left closed with an empty SQL, on its own
// database. Any failure gives an empty text.
QString readDealField(const QString& folder, const QString& table, const QString& control,
                      const QString& field) {
    db::Query own;
    db::Query& query = dmReport ? dmReport->Query : own;
    // Taken before the query is pointed at the deal's database, so that restore can put the
    // earlier one back.
    const QString previousDatabase = query.hasDatabase() ? query.databaseName() : QString();
    auto restore = [&] {
        // A failing clean-up must neither escape to the caller nor cost the value already read.
        try {
            query.close();
            query.clearSql();
            query.clearParams();
            if (dmReport) dmReport->QueryReadsRegt = false;
            if (!previousDatabase.isEmpty()) query.setDatabaseName(previousDatabase);
        } catch (...) {
        }
    };
    QString value;
    try {
        const int id = TableDefs::IdOfName(table);
        if (id >= 0 && !control.isEmpty() && !field.isEmpty()) {
            db::Database& database = db::Database::atPath(folder);
            const QString name = database.canonicalTableName(TableDefs::TableName(id));
            const QString column = name.isEmpty() ? QString() : columnOf(database, name, field);
            if (!column.isEmpty()) {
                query.close();
                query.setDatabase(database);
                // A table name cannot be bound as a parameter, so the text holds the database's
                // own spelling of a registered name, not the caller's string.
                query.setSql(QStringLiteral("SELECT * FROM \"%1\" WHERE Control = :Control").arg(name));
                query.setParam(QStringLiteral("Control"), control);
                query.open();
                query.first();
                if (!query.eof()) value = query.fieldByName(column).displayText();
            }
        }
    } catch (...) {
        value.clear();
    }
    restore();
    return value;
}

bool anyChosen(const TConfig& config) {
    for (int i = 0; i < config.Choices.Count(); ++i)
        if (config.Choices.Items(i).Print) return true;
    return false;
}

} // namespace

QString TDmvPrint::ReadDealType(const QString& database, const QString& table, const QString& control) {
    if (!CfgSetup) return {};
    return readDealField(database, table, control, CfgSetup->DealKey());
}

// The handler's order is field, then deal, while readDealField wants the deal first; two swapped
// strings would compile unnoticed.
QString TDmvPrint::ReadEditText(const QString& dbn, const QString& src, const QString& fld,
                                const QString& ctl) {
    return readDealField(dbn, src, ctl, fld);
}

QString TDmvPrint::BodyClassOfColor(const QString& bdy) {
    // The optional tells "not loaded yet" from "loaded but empty", so a list that came out empty,
    // also for want of StringLib, is not looked up again.
    if (!colors_) {
        QStringList list;
        if (StringLib)
            LoadStringListResource(StringLib, QStringLiteral("VehColor.txt"), QStringLiteral("STRINGLIST"),
                                   list, QLatin1Char(','), true);
        colors_ = list;
    }
    for (const QString& entry : *colors_) {
        // For an entry "Red,RD" a bdy of "rd" gives "Red"; an entry without a comma never matches.
        const int comma = entry.indexOf(QLatin1Char(','));
        if (comma >= 0 && entry.mid(comma + 1).compare(bdy, Qt::CaseInsensitive) == 0)
            return entry.left(comma);
    }
    // The colour list names colours, not vehicle types, so the vehicle-class
    // box of most deals stays empty; said once per run in the form log.
    if (!bodyClassLogged_ && CfgSetup) {
        bodyClassLogged_ = true;
        CfgSetup->Log(QStringLiteral("No vehicle class found for body type \"") + bdy +
                      QStringLiteral("\" in the colour list; the vehicle class stays empty."));
    }
    return {};
}

// Copies the choices, since the dialog that reports them is a local of PrintForms. With applyToAll
// false the copy is stored, but PrintForms does not use it.
void TDmvPrint::RememberForAll(const TConfig& config, bool applyToAll) {
    ApplyToAll = applyToAll;
    saved_.DealType.Assign(config.DealType);
    saved_.Choices.Assign(config.Choices);
}

// Overrides the check mark of this one form for each deal. An address that cannot be read counts
// as none and turns the form off.
void TDmvPrint::CheckFormPrintable(TChoiceItem& choice, const QString& database, const QString& control,
                                   const QString& table) {
    if (choice.FormName.toUpper() != QLatin1String("VR-471")) return;
    choice.Print =
        !readDealField(database, table, control, QStringLiteral("Own1TimeAddress2")).trimmed().isEmpty();
}

void TDmvPrint::PrintForms(const QString& companyTable, const QString& regTable, int remaining,
                           const QString& control) {
    if (!CfgSetup) return;
    // Has to come before ConfigSet, Reports, PrinterSet and BinList are used below, as the first
    // Load fills them.
    CfgSetup->Load();
    THostInfo host;
    if (ActiveCompany) {
        host.CompanyID = QString::number(ActiveCompany->CompanyId);
        host.CompanyCMF = ActiveCompany->QELCode;
        host.QueryDBN = TCompany::FolderOf(ActiveCompany->CompanyId);
    }
    if (AppPaths) {
        host.CompanyDBN = AppPaths->DataDir;
        host.QueryTBLS = AppPaths->TblsDir;
    }
    host.CompanySRC = companyTable;
    host.QuerySRC = regTable;
    host.Control = control;

    // Cut to the two characters a loaded configuration's code can hold, so a stored "LDX" finds
    // "LD".
    const QString code = ReadDealType(host.QueryDBN, host.QuerySRC, host.Control).left(2);
    if (control.isEmpty() || code.isEmpty()) return;
    const TConfig* found = nullptr;
    const TConfigSet& configs = *CfgSetup->ConfigSet;
    for (int i = 0; i < configs.Count() && !found; ++i)
        if (configs.Items(i).DealType.Code.compare(code, Qt::CaseInsensitive) == 0) found = &configs.Items(i);
    if (!found) return;
    host.DealType.Code = code;
    host.DealType.Description = found->DealType.Description;

    TfrmPrintPDFs dialog(*CfgSetup->Reports, CfgSetup->PrinterSet.get(), CfgSetup->BinList.get(),
                         QApplication::activeWindow());
    dialog.OnDecrypt = &TDmvPrint::ReadEditText;
    dialog.OnBodyClass = [this](const QString& bdy) { return BodyClassOfColor(bdy); };
    dialog.SetDeal(host);
    dialog.OnApplyToAll = [this](const TConfig& config, bool applyToAll) {
        RememberForAll(config, applyToAll);
    };
    dialog.OnBeforeForm = &TDmvPrint::CheckFormPrintable;
    dialog.RunReport = RunReport;
    dialog.NoPrinter = &noPrinter_;
    // Choices belong to forms by position, so those kept from an earlier deal also fit another
    // deal type; only the type's code and description are exchanged.
    if (ApplyToAll) {
        saved_.DealType.Code = found->DealType.Code;
        saved_.DealType.Description = found->DealType.Description;
        dialog.SetConfig(saved_);
    } else {
        // The box is offered only while more than one deal remains: shown for 3, hidden for 1.
        dialog.ChkApplyToAll->setVisible(remaining > 1);
        dialog.SetConfig(*found);
    }
    // Once choices are kept for all, later deals skip the dialog and print through PrintAll below.
    if (CfgSetup->ShowConfigOnPrint() && !ApplyToAll) {
        dialog.ShowModal();
        return;
    }
    const TConfig& used = ApplyToAll ? saved_ : *found;
    // PrintAll stands first so that it runs whatever the other tests say; they only decide about
    // the message. A result of 0 with some form checked gives no message here.
    if (dialog.PrintAll() == 0 && !anyChosen(used) && !nothingChosenTold_) {
        // Printing without the dialog, a deal type whose forms are all left
        // unchecked would print nothing without a word.
        nothingChosenTold_ = true;
        plat::ui().showMessage(QString::fromLatin1(NothingChosenText)
                                   .arg(host.DealType.Code, host.DealType.Description),
                               plat::MsgIcon::Information);
    }
}
