#pragma once

#include "core/data/TCompany.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class DataSet;
class Database;
}

// The rules of the defaults editor, without a screen: the field defaults of
// one default template are rows of Default.db (TemplateId, TableName
// "REGT.DB", FieldName = the control's name, DefaultValue). A value is saved
// the moment its control is left; an empty value removes the default.
class TDefaultsEditorLogic {
public:
    // `defaults` is the Default.db dataset (opened on first use).
    TDefaultsEditorLogic(db::DataSet& defaults, int templateId);

    static constexpr const char* TableName = "REGT.DB";
    // The largest price when the company sets no limit, in cents.
    static constexpr qint64 NoPriceLimit = 99999999;

    int templateId() const { return templateId_; }

    // The field a control stands for: its name less a trailing "_X".
    static QString FieldNameOf(const QString& controlName);

    // Saves the default of a control: the value without its outer blanks is
    // posted; an empty value deletes the row (or drops the new one).
    void SaveDefault(const QString& controlName, const QString& value);
    // The stored default of a control (found without regard to case), or
    // empty when there is none.
    QString LoadDefault(const QString& controlName);

    // ---- sales price ---------------------------------------------------------
    // The company's price limit in cents: MaxPrice as a number, NoPriceLimit
    // when it is 0, empty or not a number.
    static qint64 PriceLimit(const QString& maxPrice);
    // True when the entered cents (text; unreadable counts as the largest
    // integer) are within the limit.
    static bool PriceAccepted(const QString& maxPrice, const QString& centsText);

    // ---- company type ----------------------------------------------------------
    static bool IsSalvage(TCompanyType type) { return type == ctSalvage; }
    // The controls a salvage company cannot change.
    static QStringList SalvageDisabledControls();
    // The pages a salvage company does not see (their object names).
    static QStringList SalvageHiddenPages();
    // The defaults every activation gives a salvage company's template:
    // one owner, a company, a used vehicle, no lienholder.
    static QList<QPair<QString, QString>> SalvageDefaults();

    // ---- ZIP codes -------------------------------------------------------------
    // What a ZIP change does to the ZIP's city list, state and county.
    struct ZipOutcome {
        enum Action { Unchanged, LookedUp, Cleared };
        Action action = Unchanged;
        bool found = false;
        QStringList cities;   // the looked-up cities (drop-down items when several)
        bool simpleCity = false; // the city list shows one city without a list
        QString cityText;     // the city list's text afterwards
        QString state;        // the looked-up state (empty without a look-up)
        QString county;       // the looked-up county code (empty without a look-up)
    };
    using ZipLookupFn = std::function<bool(const QString& zip, QStringList& cities, QString& county, QString& state)>;
    // The outcome of a ZIP of `zip` while the city list shows `cityText`.
    static ZipOutcome EvaluateZip(const QString& zip, const QString& cityText, const ZipLookupFn& lookup);
    // Saves the city, state and (when the ZIP has a county list) county
    // defaults after a ZIP change.
    void SaveZipDefaults(const ZipOutcome& outcome, const QString& cityControl, const QString& stateControl,
                         const QString& countyControl);

    // ---- insurer codes -----------------------------------------------------------
    // The insurer's code is kept whole: its box is as wide as the deal's
    // column it defaults (InsCode).
    static int InsurerCodeWidth();
    // An insurer code an earlier version cut to the four characters its box
    // held: the whole code of the insurer the template names (`insurerName`,
    // its InsCo default) when `insurers` (Insco.db's code and name pairs)
    // holds exactly one of that name whose code begins with `stored` and is
    // longer, and `stored` is no insurer's code itself; else `stored`.
    static QString MendedInsurerCode(const QString& stored, const QString& insurerName,
                                     const QList<QPair<QString, QString>>& insurers);
    // MendedInsurerCode on the InsCode default of every template of the
    // company database `company` (its Default.db), with the insurers of
    // Insco.db in `data`. Changes nothing once the codes are whole; a
    // database without either table changes nothing. Returns the templates
    // mended.
    static int MendInsurerCodes(db::Database& company, db::Database& data);

private:
    void ensureOpen();
    bool locateExact(const QString& fieldName);

    db::DataSet& defaults_;
    int templateId_;
};
