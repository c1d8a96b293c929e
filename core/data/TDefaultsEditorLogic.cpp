/*
 * Keeps the field defaults of one template as rows of a dataset and holds the rules around them:
 * the price limit, the fixed settings of a salvage company and the effect of a ZIP change. Loading
 * and saving open the dataset on first use and move its cursor to the row of the template, table
 * and field. EvaluateZip only computes an outcome; SaveZipDefaults passes it to SaveDefault, where
 * an empty text deletes the row. The insurer-code repair is static and works by SQL on two
 * databases, collecting the candidates first and updating afterwards.
 */
#include "core/data/TDefaultsEditorLogic.h"

#include "core/data/TableDefs.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <limits>

TDefaultsEditorLogic::TDefaultsEditorLogic(db::DataSet& defaults, int templateId)
    : defaults_(defaults), templateId_(templateId) {}

QString TDefaultsEditorLogic::FieldNameOf(const QString& controlName) {
    if (controlName.endsWith(QLatin1String("_X")))
        return controlName.left(controlName.size() - 2);
    return controlName;
}

void TDefaultsEditorLogic::ensureOpen() {
    if (!defaults_.active())
        defaults_.open();
}

bool TDefaultsEditorLogic::locateExact(const QString& fieldName) {
    return defaults_.locate(QStringLiteral("TemplateId;TableName;FieldName"),
                            QVariantList{templateId_, QString::fromLatin1(TableName), fieldName});
}

// The row is located before anything is decided, because deleteRecord and edit act on the row the
// cursor was left on. Blank text deletes a row that is there and does nothing otherwise; other
// text edits the row or appends one.
void TDefaultsEditorLogic::SaveDefault(const QString& controlName, const QString& value) {
    ensureOpen();
    const QString field = FieldNameOf(controlName);
    const QString trimmed = value.trimmed();
    const bool found = locateExact(field);
    if (!found && trimmed.isEmpty())
        return; // a new row would only be dropped again
    if (trimmed.isEmpty()) {
        defaults_.deleteRecord();
        return;
    }
    try {
        if (found) {
            defaults_.edit();
        } else {
            defaults_.append();
            defaults_["TemplateID"].setAsInteger(templateId_);
            defaults_["TableName"].setAsString(QString::fromLatin1(TableName));
            defaults_["FieldName"].setAsString(field);
        }
        defaults_["DefaultValue"].setAsString(trimmed);
        defaults_.post();
    } catch (...) {
        // A failed assignment or post would leave the caller's dataset in the middle of an edit,
        // so the edit is cancelled before the error goes on.
        if (defaults_.active() && defaults_.state() != db::DataSetState::Browse)
            defaults_.cancel();
        throw;
    }
}

// Compares without regard to case, unlike SaveDefault: a row stored as "OWN1TYPE" still answers
// for the control "Own1Type_X".
QString TDefaultsEditorLogic::LoadDefault(const QString& controlName) {
    ensureOpen();
    if (!defaults_.locate(QStringLiteral("TemplateId;TableName;FieldName"),
                          QVariantList{templateId_, QString::fromLatin1(TableName), FieldNameOf(controlName)},
                          db::LocateOption::CaseInsensitive))
        return {};
    return defaults_["DefaultValue"].asString();
}

// Only a whole number counts: "5000000" is a limit of 5000000 cents, while "50000.00" does not
// convert and gives NoPriceLimit.
qint64 TDefaultsEditorLogic::PriceLimit(const QString& maxPrice) {
    bool ok = false;
    const qint64 limit = maxPrice.trimmed().toLongLong(&ok);
    if (!ok || limit == 0)
        return NoPriceLimit;
    return limit;
}

bool TDefaultsEditorLogic::PriceAccepted(const QString& maxPrice, const QString& centsText) {
    bool ok = false;
    qint64 cents = centsText.trimmed().toLongLong(&ok);
    // The largest integer lies above NoPriceLimit, so empty or unreadable text is refused even
    // where the company sets no limit.
    if (!ok)
        cents = std::numeric_limits<qint64>::max();
    return PriceLimit(maxPrice) >= cents;
}

QStringList TDefaultsEditorLogic::SalvageDisabledControls() {
    return {"OwnNames", "Own1Type",  "Own1FirstName", "Own1MiddleName", "VehicleStatus", "VehicleClass",
            "Cost",     "InsCo",     "InsCode",       "InsPolicy",      "InsCoButton",   "InsCodeButton"};
}

QStringList TDefaultsEditorLogic::SalvageHiddenPages() {
    return {"CoOwnerPage", "LesseePage", "LienholderPage", "TagStickerPage"};
}

QList<QPair<QString, QString>> TDefaultsEditorLogic::SalvageDefaults() {
    return {{"OwnNames", "1"}, {"Own1Type", "C"}, {"VehicleStatus", "U"}, {"LienNames", "N"}};
}

TDefaultsEditorLogic::ZipOutcome TDefaultsEditorLogic::EvaluateZip(const QString& zip, const QString& cityText,
                                                                   const ZipLookupFn& lookup) {
    ZipOutcome out;
    out.cityText = cityText;
    // Only the length is tested here. A ZIP such as "212", still being typed, takes neither
    // branch: the action stays Unchanged and the city text is kept.
    if (zip.size() == 5) {
        out.action = ZipOutcome::LookedUp;
        QStringList cities;
        QString county;
        QString state;
        // An empty lookup function counts as a ZIP that was not found.
        out.found = lookup && lookup(zip, cities, county, state);
        out.state = state;
        out.county = county;
        if (out.found) {
            out.cities = cities;
            if (cities.size() == 1) {
                out.simpleCity = true;
                out.cityText = cities.first();
            } else {
                out.simpleCity = false;
                // With several cities the text survives only if the list holds it in the same
                // spelling; otherwise it is emptied, so a city of the former ZIP does not stay.
                if (!cities.contains(cityText))
                    out.cityText.clear();
            }
        } else {
            out.simpleCity = true;
            out.cityText.clear();
        }
    } else if (zip.isEmpty()) {
        out.action = ZipOutcome::Cleared;
        out.cityText.clear();
    }
    return out;
}

// Empty texts are passed on as well, and SaveDefault then deletes those defaults: a cleared ZIP
// removes city, state and county together. An empty countyControl leaves the county default
// untouched.
void TDefaultsEditorLogic::SaveZipDefaults(const ZipOutcome& outcome, const QString& cityControl,
                                           const QString& stateControl, const QString& countyControl) {
    SaveDefault(cityControl, outcome.cityText);
    SaveDefault(stateControl, outcome.state);
    if (!countyControl.isEmpty())
        SaveDefault(countyControl, outcome.county);
}

// ---- insurer codes ----------------------------------------------------------------

namespace {
// The width of the insurer code box of earlier versions: codes were cut to it.
constexpr int kEarlierInsurerCodeWidth = 4;
} // namespace

int TDefaultsEditorLogic::InsurerCodeWidth() {
    // Definition() builds the table's definition afresh: it is kept while its field is read.
    const db::TableDef regt = TableDefs::Definition(TableDefs::tiRegt);
    const db::FieldDef* f = regt.field(QStringLiteral("InsCode"));
    return f ? f->size : 0;
}

// With "ABCD" stored and "ABCD12" listed under the template's insurer, the answer is "ABCD12"; if
// "ABCD34" is listed under the same name too, two codes fit and "ABCD" stays. The loop runs
// through the whole list even after a fit, because a later entry may be the stored code itself.
QString TDefaultsEditorLogic::MendedInsurerCode(const QString& stored, const QString& insurerName,
                                                const QList<QPair<QString, QString>>& insurers) {
    const QString code = stored.trimmed();
    const QString name = insurerName.trimmed();
    if (code.size() != kEarlierInsurerCodeWidth || name.isEmpty())
        return stored;
    QString whole;
    int found = 0;
    for (const auto& [insurerCode, insurer] : insurers) {
        const QString c = insurerCode.trimmed();
        if (c == code)
            return stored; // a code of its own ("MAIF")
        if (insurer.trimmed() == name && c.size() > code.size() && c.startsWith(code)) {
            whole = c;
            ++found;
        }
    }
    return found == 1 ? whole : stored;
}

int TDefaultsEditorLogic::MendInsurerCodes(db::Database& company, db::Database& data) {
    if (!company.tableExists(QStringLiteral("Default")) || !data.tableExists(QStringLiteral("Insco")))
        return 0;
    QList<QPair<QString, QString>> insurers;
    {
        db::Query q(data);
        q.addSql(QStringLiteral("select Code, Name from Insco"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            insurers << qMakePair(q[QStringLiteral("Code")].asString(), q[QStringLiteral("Name")].asString());
    }
    struct Cut {
        int templateId;
        QString code, insurer;
    };
    // The candidates are gathered before the first update, so that no query is still reading the
    // table while its rows change.
    QList<Cut> cut;
    {
        db::Query q(company);
        q.addSql(QStringLiteral("select c.TemplateId, c.DefaultValue as Code, n.DefaultValue as Insurer from [Default] c"));
        // The table is joined to itself because code and insurer name are separate rows of one
        // template: c is the InsCode row, n the InsCo row. A template without an InsCo default
        // yields no row and keeps its code.
        q.addSql(QStringLiteral("join [Default] n on n.TemplateId = c.TemplateId and n.TableName = c.TableName"));
        q.addSql(QStringLiteral("where c.TableName = :TableName and c.FieldName = 'InsCode' and n.FieldName = 'InsCo'"));
        q.addSql(QStringLiteral("and length(c.DefaultValue) = :Width"));
        q.setParam(QStringLiteral("TableName"), QString::fromLatin1(TableName));
        q.setParam(QStringLiteral("Width"), kEarlierInsurerCodeWidth);
        q.open();
        for (q.first(); !q.eof(); q.next())
            cut.append({q[QStringLiteral("TemplateId")].asInteger(), q[QStringLiteral("Code")].asString(),
                        q[QStringLiteral("Insurer")].asString()});
    }
    int mended = 0;
    for (const Cut& c : cut) {
        const QString whole = MendedInsurerCode(c.code, c.insurer, insurers);
        // An unchanged answer means the code could not be mended with certainty, so nothing is
        // written or counted.
        if (whole == c.code)
            continue;
        // Only while the template still holds the cut code.
        mended += company.execSql(QStringLiteral("update [Default] set DefaultValue = ? where TemplateId = ? and "
                                                 "TableName = ? and FieldName = 'InsCode' and DefaultValue = ?"),
                                  {whole, c.templateId, QString::fromLatin1(TableName), c.code}) > 0;
    }
    return mended;
}
