#pragma once

#include "core/data/TFeeBreakdown.h"
#include "printing/dmv/TKVList.h"
#include "printing/dmv/TPdfInfo.h"
#include "printing/dmv/TReportDef.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {
class Database;
class Query;
} // namespace db
class TVINExplosion;

// Computes the contents of one state form for one deal: walks the form's
// report definition and applies each used row's field code to the deal row,
// the company row and the reference tables, giving the ordered key/value
// pairs the fill writes into the PDF.
//
// Problems never stop a build: each one is passed to OnError and counted in
// Errors(), and the value concerned is empty; the caller refuses a form with
// errors. Table and field names that come from the definition file are
// checked against the database's schema before any SQL is run, and every
// value is bound, so a definition cannot change what a statement does.
//
// One builder serves one form: create, set the events, Prepare, Build once,
// read Errors. GUI thread only (it uses the table layer and the UI services'
// thread).
class TKVBuilder2 {
public:
    using VinDecoderFactory = std::function<std::unique_ptr<TVINExplosion>()>;

    TKVBuilder2();
    ~TKVBuilder2();
    TKVBuilder2(const TKVBuilder2&) = delete;
    TKVBuilder2& operator=(const TKVBuilder2&) = delete;

    // ---- events (all optional) ------------------------------------------------
    std::function<void(const QString& msg)> OnError;
    // Called after the company / deal query's SQL is set, before it opens.
    std::function<void(db::Query& qry)> OnPrepCompany;
    std::function<void(db::Query& qry)> OnPrepReport;
    // The readable value of field `fld` of deal `ctl` in table `src` of database `dbn`.
    std::function<QString(const QString& dbn, const QString& src, const QString& fld, const QString& ctl)>
        OnDecrypt;
    // Maps a body vehicle type to the text printed for `VehClass`.
    std::function<QString(const QString& bdy)> OnBodyClass;
    // The decoded text for `ParseDL`.
    std::function<QString(db::Query& qry, const QString& cdl)> OnDecodeDL;
    // The county text for `County`.
    std::function<QString(int cty)> OnHelpCounty;
    // The acquisition code for `Acquired`.
    std::function<QString(db::Query& qry, const QString& cdl)> OnAcquired;

    // Makes the trade-in VIN decoder at the first `TradeVehMake` row; by
    // default the decoder on the program's own data. May throw: that is
    // reported as one error and the trade-in make stays empty.
    VinDecoderFactory MakeVinDecoder;
    // Today's date for `CurrentDate` and `CurrDTEParse`.
    std::function<QDate()> Today;

    // Takes the block's texts and opens both queries on the deal's and the
    // company's rows (the queries stay the caller's: it closes and frees them,
    // after the builder is done with them). False (with one error) when a table is missing or a
    // query fails.
    bool Prepare(const TPdfInfo& info, db::Query& companyQuery, db::Query& dealQuery);
    // Clears `list` and fills it with the form's pairs.
    void Build(TKVList& list);
    int Errors() const { return errors_; }
    // Each error's cause in plain words, for the clerk ("the table FlBody is
    // not installed"); the log keeps the texts OnError received.
    const QStringList& Causes() const { return causes_; }
    // The plain-words cause of one of the builder's error texts.
    static QString PlainCause(const QString& error);

    // ---- look-ups and shared rules ----------------------------------------------
    // Field `name` of the deal row, or field B of table A's row of the deal
    // for a name "A.B". Missing: "No such field: " + table + "." + field.
    // LeaseName, which keeps the lessees joined by "#", reads as the first
    // lessee it names, whatever rule or form names it: no form prints the
    // "#", and the second lessee prints where a form asks for it (FullName4).
    QString DealField(const QString& name);
    bool DealFieldBool(const QString& name);
    QString CompanyField(const QString& name);
    // The readable value through OnDecrypt (text after the first "C#" only).
    QString DecryptField(const QString& name);
    QString DealerField(const QString& dealerName, const QString& field);
    QString BodyDescription(const QString& code);
    QString BodyVehType(const QString& name);
    QString MakeName(const QString& code);
    QString StateDescription();
    bool OdometerExempt(bool tradeIn = false);
    // The plain deal field D with a trailing "/" and a leading "OR " removed;
    // SlashSeen and OrSeen tell whether they were there.
    QString ParseMarked(const QString& name);
    bool SlashSeen() const { return slashSeen_; }
    bool OrSeen() const { return orSeen_; }

    // "1234,567.89" from "123456789" (one separator only); empty below two digits.
    static QString MoneyText(const QString& cents);
    // Part of a "mm/dd/yyyy" date by letter Y, M or D; months by long
    // US-English name when asked.
    static QString DatePart(const QString& date, const QString& letter, bool monthNames);
    // Part of a name by letter F, M or L (blanks kept as the forms expect).
    static QString NamePart(const QString& name, const QString& letter);
    // Below 51 is 20xx, 51 to 99 is 19xx, larger stays; not a number: empty.
    static QString TwoDigitYear(const QString& text);
    // A positive amount of cents as "25,000.00"; zero or less: empty.
    static QString AmountText(qint64 cents);

private:
    // The field codes' rules (KVFieldRules.h) use the builder's own rules below.
    friend class KVFieldRules;

    void error(const QString& msg);
    QString ifCompTitleTradeVehInfo(const QString& dataName);
    QString plateSeries(int code, const QString& fieldName);
    QDate readYmd(const QString& text, const QString& code, const QString& field);
    QString dateOfField(const QString& field, const QString& code);
    QString lookupValue(db::Database& database, const QString& table, const QString& keyField,
                        const QString& key, const QString& valueField, const QString& missingFieldMessage,
                        const QString& exceptionPrefix);
    QString ownerType() { return DealField(QStringLiteral("Own1Type")); }
    // The field as the deal row keeps it (DealField without its reading of
    // LeaseName).
    QString storedDealField(const QString& name);
    // The lessees the deal's LeaseName names, first and second
    // (LesseeColumns::NamedLessees).
    QStringList lessees();
    int lienCount();
    QString tradeMake(const QString& vin);
    // The text after a customer mark "C#" (all of it without one).
    static QString afterCustomerMark(const QString& v);
    // "MM/dd/yyyy"; empty for an invalid date.
    static QString showDate(const QDate& d);

    QString companyDBN_, companySRC_, queryTBLS_, queryDBN_, querySRC_, control_, rptDefLfn_;
    QString companyTable_, dealTable_;
    db::Query* company_ = nullptr;
    db::Query* deal_ = nullptr;
    TReportDef reportDef_;
    int errors_ = 0;
    QStringList causes_;
    bool slashSeen_ = false;
    bool orSeen_ = false;
    std::unique_ptr<TVINExplosion> vin_;
    bool vinFailed_ = false;
    QString tradeYear_;
    TFeeBreakdown fees_;
};
