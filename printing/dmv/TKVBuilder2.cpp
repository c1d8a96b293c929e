#include "printing/dmv/TKVBuilder2.h"

#include "core/data/TRegDataModule.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SchemaOps.h"
#include "printing/dmv/FieldCodes.h"
#include "printing/dmv/TCSVReader.h"
#include "services/vin/TVINExplosion.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString kReportException = QStringLiteral("Report table DB Exception: \r");

// The canonical name of an existing table of `database`; a ".db" ending (any
// case) is dropped first. Throws db::Error for a name that is not a plain
// table name or names no table, so no unchecked name ever reaches SQL.
QString existingTable(db::Database& database, const QString& name) {
    const QString plain = db::Database::tableNameOf(name);
    db::Database::checkName(plain);
    const QString canonical = database.canonicalTableName(plain);
    if (canonical.isEmpty())
        throw db::Error(QStringLiteral("no such table: ") + plain, db::ErrorCode::NotFound);
    return canonical;
}

bool hasColumn(db::Database& database, const QString& table, const QString& column) {
    const auto columns = db::SchemaOps::columns(database, table);
    return std::any_of(columns.begin(), columns.end(), [&](const db::FieldDef& f) {
        return f.name.compare(column, Qt::CaseInsensitive) == 0;
    });
}

QString selectAll(const QString& table, const QString& keyField) {
    return QStringLiteral("SELECT * FROM \"%1\" WHERE %2 = :Key").arg(table, keyField);
}

bool inParts(const QString& value, const QString& list) {
    const QStringList parts = list.split(QLatin1Char('|'));
    return std::any_of(parts.begin(), parts.end(),
                       [&](const QString& p) { return p.compare(value, Qt::CaseInsensitive) == 0; });
}

QString formatAddress(const QString& address, const QString& city, const QString& state, const QString& zip) {
    if (address.isEmpty() && city.isEmpty() && state.isEmpty() && zip.isEmpty())
        return {};
    return (address + QStringLiteral(", ") + city + QStringLiteral(", ") + state + QLatin1Char(' ') + zip).trimmed();
}

// Start and length from "start|length" (0 for a part that is not a number);
// the substring counts from 1 like the forms' supplier does.
QString substringBy(const QString& text, const QString& spec) {
    const QStringList parts = spec.split(QLatin1Char('|'));
    const int start = parts.value(0).trimmed().toInt();
    const int length = parts.value(1).trimmed().toInt();
    if (length <= 0)
        return {};
    return text.mid(std::max(start, 1) - 1, length);
}

qint64 centsOf(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

QString afterCustomerMark(const QString& v) {
    const qsizetype at = v.indexOf(QLatin1String("C#"));
    return at >= 0 ? v.mid(at + 2) : v;
}

QString showDate(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString(); }

} // namespace

TKVBuilder2::TKVBuilder2()
    : MakeVinDecoder([] { return std::make_unique<TVINExplosion>(); }), Today([] { return QDate::currentDate(); }) {}

TKVBuilder2::~TKVBuilder2() = default;

void TKVBuilder2::error(const QString& msg) {
    ++errors_;
    causes_ << PlainCause(msg);
    if (OnError)
        OnError(msg);
}

QString TKVBuilder2::PlainCause(const QString& error) {
    static const QRegularExpression missingTable(QStringLiteral("no such table: ([^\\s\\r\\n]+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = missingTable.match(error); m.hasMatch())
        return QStringLiteral("the table %1 is not installed").arg(m.captured(1));
    static const QRegularExpression missingField(QStringLiteral("^No such (?:\\w+ )?field: (.+)$"));
    if (const QRegularExpressionMatch m = missingField.match(error); m.hasMatch())
        return QStringLiteral("the field %1 is missing").arg(m.captured(1));
    // "Report table DB Exception: \r<the database's words>" and the like:
    // which table could not be read, then why.
    const qsizetype cr = error.indexOf(QLatin1Char('\r'));
    if (cr >= 0 && error.left(cr).contains(QLatin1String("DB Exception"))) {
        const QString table = error.left(cr).section(QLatin1Char(' '), 0, 0).toLower();
        return QStringLiteral("the %1 table could not be read (%2)").arg(table, error.mid(cr + 1).trimmed());
    }
    return error.simplified();
}

bool TKVBuilder2::Prepare(const TPdfInfo& info, db::Query& companyQuery, db::Query& dealQuery) {
    companyDBN_ = info.CompanyDBN;
    companySRC_ = info.CompanySRC;
    queryTBLS_ = info.QueryTBLS;
    queryDBN_ = info.QueryDBN;
    querySRC_ = info.QuerySRC;
    control_ = info.Control;
    rptDefLfn_ = info.RptDefLfn;
    company_ = &companyQuery;
    deal_ = &dealQuery;
    companyTable_ = db::Database::tableNameOf(companySRC_);
    dealTable_ = db::Database::tableNameOf(querySRC_);

    try {
        db::Database& database = db::Database::atPath(companyDBN_);
        companyTable_ = existingTable(database, companySRC_);
        companyQuery.close();
        companyQuery.setDatabase(database);
        companyQuery.setSql(selectAll(companyTable_, QStringLiteral("QELCode")));
        companyQuery.setParam(QStringLiteral("Key"), info.CompanyCMF);
        if (OnPrepCompany)
            OnPrepCompany(companyQuery);
        companyQuery.open();
        companyQuery.first();
    } catch (const std::exception& e) {
        const auto* dbError = dynamic_cast<const db::Error*>(&e);
        error(QStringLiteral("Company table DB Exception: \r") +
              (dbError ? dbError->message() : QString::fromLocal8Bit(e.what())));
        return false;
    }
    try {
        db::Database& database = db::Database::atPath(queryDBN_);
        dealTable_ = existingTable(database, querySRC_);
        dealQuery.close();
        dealQuery.setDatabase(database);
        dealQuery.setSql(selectAll(dealTable_, QStringLiteral("control")));
        dealQuery.setParam(QStringLiteral("Key"), control_);
        if (OnPrepReport)
            OnPrepReport(dealQuery);
        dealQuery.open();
        dealQuery.first();
    } catch (const std::exception& e) {
        const auto* dbError = dynamic_cast<const db::Error*>(&e);
        error(kReportException + (dbError ? dbError->message() : QString::fromLocal8Bit(e.what())));
        return false;
    }
    return true;
}

// ---- look-ups ---------------------------------------------------------------------

QString TKVBuilder2::DealField(const QString& name) {
    if (name.isEmpty())
        return {};
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        db::Field* field = deal_ && deal_->active() ? deal_->findField(name) : nullptr;
        if (!field) {
            error(QStringLiteral("No such field: ") + dealTable_ + QLatin1Char('.') + name);
            return {};
        }
        return deal_->isEmpty() ? QString() : field->asString();
    }
    const QString table = name.left(dot);
    const QString column = name.mid(dot + 1);
    try {
        db::Database& database = db::Database::atPath(queryDBN_);
        const QString canonical = existingTable(database, table);
        if (!hasColumn(database, canonical, column)) {
            error(QStringLiteral("No such field: ") + name);
            return {};
        }
        db::Query q(database);
        q.setSql(selectAll(canonical, QStringLiteral("control")));
        q.setParam(QStringLiteral("Key"), control_);
        q.open();
        q.first();
        return q.isEmpty() ? QString() : q.fieldByName(column).asString();
    } catch (const std::exception& e) {
        const auto* dbError = dynamic_cast<const db::Error*>(&e);
        error(kReportException + (dbError ? dbError->message() : QString::fromLocal8Bit(e.what())));
        error(QStringLiteral("No such field: ") + name);
        return {};
    }
}

bool TKVBuilder2::DealFieldBool(const QString& name) {
    const QString v = DealField(name).trimmed().toUpper();
    return v.startsWith(QLatin1Char('T')) || v.startsWith(QLatin1Char('Y')) || v == QLatin1String("1");
}

int TKVBuilder2::DealFieldInt(const QString& name, bool* ok) {
    const QString v = DealField(name).trimmed();
    bool converted = true;
    const int n = v.isEmpty() ? 0 : v.toInt(&converted);
    if (ok)
        *ok = converted;
    return converted ? n : 0;
}

QString TKVBuilder2::CompanyField(const QString& name) {
    db::Field* field = company_ && company_->active() ? company_->findField(name) : nullptr;
    if (!field) {
        error(QStringLiteral("No such company field: ") + companyTable_ + QLatin1Char('.') + name);
        return {};
    }
    return company_->isEmpty() ? QString() : field->asString();
}

QString TKVBuilder2::DecryptField(const QString& name) {
    if (!OnDecrypt || name.isEmpty())
        return {};
    QString table = querySRC_;
    QString field = name;
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        table = name.left(dot);
        field = name.mid(dot + 1);
    }
    return afterCustomerMark(OnDecrypt(queryDBN_, table, field, control_));
}

QString TKVBuilder2::lookupValue(db::Database& database, const QString& table, const QString& keyField,
                                 const QString& key, const QString& valueField, const QString& missingFieldMessage,
                                 const QString& exceptionPrefix) {
    try {
        const QString canonical = existingTable(database, table);
        if (!hasColumn(database, canonical, valueField) || !hasColumn(database, canonical, keyField)) {
            error(missingFieldMessage);
            return {};
        }
        db::Query q(database);
        q.setSql(selectAll(canonical, keyField));
        q.setParam(QStringLiteral("Key"), key);
        q.open();
        q.first();
        return q.isEmpty() ? QString() : q.fieldByName(valueField).asString();
    } catch (const std::exception& e) {
        const auto* dbError = dynamic_cast<const db::Error*>(&e);
        error(exceptionPrefix + (dbError ? dbError->message() : QString::fromLocal8Bit(e.what())));
        return {};
    }
}

QString TKVBuilder2::DealerField(const QString& dealerName, const QString& field) {
    return lookupValue(db::Database::atPath(queryDBN_), QStringLiteral("FlCnsDlr"), QStringLiteral("DealerName"),
                       dealerName, field, QStringLiteral("No such dealer field: ") + field, kReportException);
}

QString TKVBuilder2::BodyDescription(const QString& code) {
    return lookupValue(db::Database::atPath(queryTBLS_), QStringLiteral("Body"), QStringLiteral("PolkBodyCode"), code,
                       QStringLiteral("DMVBodyDesc"), QStringLiteral("No such body field: DMVBodyDesc"),
                       kReportException);
}

QString TKVBuilder2::BodyVehType(const QString& name) {
    return lookupValue(db::Database::atPath(queryTBLS_), QStringLiteral("FlBody"), QStringLiteral("QELName"), name,
                       QStringLiteral("VehType"), QStringLiteral("No such body field: VehType"), kReportException);
}

QString TKVBuilder2::MakeName(const QString& code) {
    const QString name =
        lookupValue(db::Database::atPath(queryTBLS_), QStringLiteral("Make"), QStringLiteral("DMVMakeCode"), code,
                    QStringLiteral("FullName"), QStringLiteral("No such make field: VehMake"), kReportException);
    return name.trimmed().isEmpty() ? code : name;
}

QString TKVBuilder2::StateDescription() {
    const QString code = DealField(ownerType() == QLatin1String("L") ? QStringLiteral("LeaseState")
                                                                     : QStringLiteral("OwnState"));
    return lookupValue(db::Database::atPath(queryDBN_), QStringLiteral("FlStateCds"), QStringLiteral("stateCode"),
                       code, QStringLiteral("StateCodeDesc"), QStringLiteral("No such field: FlStateCds.") + code,
                       QStringLiteral("State table DB Exception: \r"));
}

bool TKVBuilder2::OdometerExempt(bool tradeIn) {
    const QString odometer = DealField(tradeIn ? QStringLiteral("FlRegt2.TradeInOdomMileage") : QStringLiteral("VehOdom"));
    const QString status =
        DealField(tradeIn ? QStringLiteral("FlRegt2.TradeInOdomExempt") : QStringLiteral("VehOdomStatus"));
    if (!odometer.isEmpty() && status != QLatin1String("X"))
        return BodyVehType(DealField(tradeIn ? QStringLiteral("FlRegt2.TradeInBody") : QStringLiteral("VehBody"))) ==
               QLatin1String("L");
    return true;
}

QString TKVBuilder2::ParseMarked(const QString& name) {
    QString value;
    if (name.contains(QLatin1Char('.'))) {
        value = DealField(name);
    } else {
        db::Field* field = deal_ && deal_->active() ? deal_->findField(name) : nullptr;
        if (!field)
            error(QStringLiteral("No such field: ") + name);
        else if (!deal_->isEmpty())
            value = field->asString();
    }
    slashSeen_ = value.endsWith(QLatin1Char('/'));
    if (slashSeen_)
        value.chop(1);
    orSeen_ = value.startsWith(QLatin1String("OR "));
    if (orSeen_)
        value.remove(0, 3);
    return value;
}

int TKVBuilder2::lienCount() {
    const QString n = DealField(QStringLiteral("LienNames")).trimmed();
    return n == QLatin1String("1") ? 1 : (n == QLatin1String("2") ? 2 : 0);
}

// ---- text rules ---------------------------------------------------------------------

QString TKVBuilder2::MoneyText(const QString& cents) {
    if (cents.size() <= 1)
        return {};
    const QString c = cents.right(2);
    const QString r = cents.left(cents.size() - 2);
    QString out = r.right(3);
    if (r.size() > 3)
        out = r.left(r.size() - 3) + QLatin1Char(',') + out;
    return out + QLatin1Char('.') + c;
}

QString TKVBuilder2::DatePart(const QString& date, const QString& letter, bool monthNames) {
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    const QDate d = QDate::fromString(date, QStringLiteral("MM/dd/yyyy"));
    if (!d.isValid())
        return {};
    const QString l = letter.trimmed().toUpper();
    if (l == QLatin1String("Y"))
        return QString::number(d.year());
    if (l == QLatin1String("M"))
        return monthNames ? QString::fromLatin1(months[d.month() - 1])
                          : QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
    if (l == QLatin1String("D"))
        return QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
    return {};
}

QString TKVBuilder2::NamePart(const QString& name, const QString& letter) {
    const QString l = letter.trimmed().toUpper();
    const qsizetype first = name.indexOf(QLatin1Char(' '));
    if (l == QLatin1String("F"))
        return first < 0 ? name : name.left(first);
    if (first < 0)
        return {};
    const qsizetype second = name.indexOf(QLatin1Char(' '), first + 1);
    if (l == QLatin1String("M"))
        return second < 0 ? name.mid(first + 1) : name.mid(first + 1, second - first);
    if (l == QLatin1String("L"))
        return second < 0 ? QString() : name.mid(second);
    return {};
}

QString TKVBuilder2::TwoDigitYear(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return {};
    bool ok = false;
    int n = t.toInt(&ok);
    if (!ok)
        return {};
    if (n < 51)
        n += 2000;
    else if (n <= 99)
        n += 1900;
    return QString::number(n);
}

QString TKVBuilder2::AmountText(qint64 cents) {
    if (cents <= 0)
        return {};
    QString whole = QString::number(cents / 100);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return whole + QLatin1Char('.') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QDate TKVBuilder2::readYmd(const QString& text, const QString& code, const QString& field) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QDate d = t.size() == 8 ? QDate::fromString(t, QStringLiteral("yyyyMMdd")) : QDate();
    if (!d.isValid())
        error(code + QStringLiteral(": field ") + field + QStringLiteral(" is not a date"));
    return d;
}

QString TKVBuilder2::dateOfField(const QString& field, const QString& code) {
    return showDate(readYmd(DealField(field), code, field));
}

QString TKVBuilder2::ifCompTitleTradeVehInfo(const QString& dataName) {
    const QStringList parts = dataName.split(QLatin1Char('|'));
    const QString part = parts.value(CompanyField(QStringLiteral("Comptype")) == QLatin1String("L") ? 0 : 1);
    return part.isEmpty() ? QString() : DealField(part);
}

QString TKVBuilder2::plateSeries(int code, const QString& fieldName) {
    if (code == int(TFieldCode::BayPlateSeries)) {
        if (fieldName.isEmpty())
            return {};
        const QString v = DealField(fieldName);
        return v != QLatin1String("GBY") && v.mid(1, 2) == QLatin1String("BY") ? QStringLiteral("BY") : QString();
    }
    return DealField(fieldName).mid(1, 2) == QLatin1String("GA") ? QStringLiteral("GA") : QString();
}

QString TKVBuilder2::tradeMake(const QString& vin) {
    if (!vin_ && !vinFailed_) {
        // Made once per build; a decoder that cannot be made is one error.
        vinFailed_ = true;
        try {
            if (MakeVinDecoder)
                vin_ = MakeVinDecoder();
            if (!vin_)
                error(QStringLiteral("VIN decoder unavailable"));
        } catch (const std::exception& e) {
            error(QStringLiteral("VIN decoder unavailable: ") + QString::fromLocal8Bit(e.what()));
        }
        vinFailed_ = !vin_;
    }
    if (!vin_)
        return {};
    try {
        vin_->DecodeVIN(QString());
        vin_->DecodeVIN(vin);
    } catch (const std::exception& e) {
        tradeYear_.clear();
        error(QStringLiteral("VIN decoder failed: ") + QString::fromLocal8Bit(e.what()));
        return {};
    }
    tradeYear_ = TwoDigitYear(vin_->Year);
    return MakeName(vin_->Make);
}

// ---- the build ------------------------------------------------------------------------

void TKVBuilder2::Build(TKVList& list) {
    list.Clear();
    TCSVReader reader(rptDefLfn_);
    if (!reportDef_.Load(reader))
        return;
    fees_ = TFeeBreakdown();
    const QString msg1 = DealField(QStringLiteral("Msg1"));
    if (!msg1.trimmed().isEmpty())
        ParseFeeBreakdown(msg1, fees_);

    const TTreeList& root = reportDef_.Fields().Root();
    for (int g = 0; g < root.Count(); ++g) {
        const TTreeList* group = root.Child(g);
        for (int i = 0; i < group->Count(); ++i) {
            const TTreeList* node = group->Child(i);
            const auto* row = static_cast<const TRptFieldRecord*>(node->Data());
            if (row && row->Checked())
                apply(*row, *node, list);
        }
    }
}

void TKVBuilder2::apply(const TRptFieldRecord& rec, const TTreeList& node, TKVList& list) {
    const Row r{rec.EFormFieldName(), rec.TableName(), rec.DataName(), rec.StaticVal(), rec.FieldCode()};
    if (applyBoxCode(r, node, list))
        return;

    const QString& T = r.T;
    const QString& D = r.D;
    const QString& S = r.S;
    const QString codeName = FieldCodeName(r.code);
    auto f = [this](const QString& name) { return DealField(name); };
    auto lesseeSide = [&] { return !T.isEmpty() && f(T) == S; };
    auto pick = [](const QString& names, bool second) { return names.split(QLatin1Char('|')).value(second ? 1 : 0); };

    QString v;
    bool pair = true;
    using C = TFieldCode;
    switch (C(r.code)) {
    case C::Normal: v = D.isEmpty() ? QString() : f(D); break;
    case C::Default:
        if (!D.isEmpty()) {
            v = f(D);
            if (v.isEmpty())
                v = S;
        }
        break;
    case C::Static: v = S; break;
    case C::SttNotXmpt: v = OdometerExempt() ? QString() : S; break;
    case C::SttNotXmpt2: v = OdometerExempt(true) ? QString() : S; break;
    case C::FuelName: {
        if (D.isEmpty()) {
            pair = false;
            break;
        }
        static const QHash<QChar, QString> fuels{
            {u'A', "ALCOHOL"}, {u'B', "HYBRID"}, {u'C', "FUEL CELL"}, {u'D', "DIESEL"}, {u'F', "FLEX FUEL"},
            {u'G', "GAS"}, {u'L', "PROPANE"}, {u'N', "CNG"}, {u'P', "PLUG-IN ELECTRIC"}, {u'T', "NATURAL GAS"}};
        const QString fuel = f(D);
        v = fuel.isEmpty() ? QString() : fuels.value(fuel.at(0));
        break;
    }
    case C::FullName: v = TRegDataModule::JoinNamesSuffix(f("Own1FirstName"), f("Own1MiddleName"), f("Own1LastName")); break;
    case C::FullName2:
        v = ownerType() == QLatin1String("I")
                ? TRegDataModule::JoinNamesLastFirst(f("Own1LastName"), f("Own1FirstName"), f("Own1MiddleName"))
                : f("Own1LastName");
        break;
    case C::FullName3:
        v = lesseeSide() ? TRegDataModule::JoinNamesSuffix(f("LeaseFirstName"), f("LeaseMiddleName"), f("LeaseName"))
                         : TRegDataModule::JoinNamesSuffix(f("Own2FirstName"), f("Own2MiddleName"), f("Own2LastName"));
        break;
    case C::FullName4: {
        const bool lessee = lesseeSide();
        if (f(lessee ? "LeaseNames" : "OwnNames") == QLatin1String("2"))
            v = lessee ? TRegDataModule::JoinNamesLastFirst(f("Lease2Name"), f("Lease2FirstName"), f("Lease2MiddleName"))
                       : TRegDataModule::JoinNamesLastFirst(f("Own2LastName"), f("Own2FirstName"), f("Own2MiddleName"));
        break;
    }
    case C::FullName5:
        if (!D.isEmpty() && S != f(D))
            v = TRegDataModule::JoinNamesSuffix(f("Own1FirstName"), f("Own1MiddleName"), f("Own1LastName"));
        break;
    case C::FullNameLessee:
        if (!D.isEmpty() && f(D) == S)
            v = TRegDataModule::JoinNamesSuffix(f("LeaseFirstName"), f("LeaseMiddleName"), f("LeaseName"));
        break;
    case C::CompanyFld: {
        if (!D.isEmpty()) {
            v = CompanyField(D);
            break;
        }
        const QString& letter = S;
        if (letter.size() != 1 || !QStringLiteral("NKLTACSZ").contains(letter))
            break;
        if (letter == QLatin1String("L")) {
            v = CompanyField("DMVLicense");
            break;
        }
        const QString dealer = f("QELL1");
        if (!dealer.isEmpty()) {
            static const QHash<QString, QString> dealerFields{{"N", "DealerName"}, {"K", "Contact"},
                                                              {"T", "SalesTaxNo"}, {"A", "Address"},
                                                              {"C", "City"},       {"S", "State"},
                                                              {"Z", "Zip"}};
            v = DealerField(dealer, dealerFields.value(letter));
        } else {
            static const QHash<QString, QString> companyFields{{"N", "Name1"},      {"K", "Contact"},
                                                               {"T", "SalesTaxNo"}, {"A", "Address1"},
                                                               {"C", "City"},       {"S", "State"},
                                                               {"Z", "Zip"}};
            v = CompanyField(companyFields.value(letter));
        }
        break;
    }
    case C::MainFld: v = D.isEmpty() ? QString() : CompanyField(D); break;
    case C::IfLease: {
        const QString part = pick(D, f(T) == S);
        v = part.isEmpty() ? QString() : f(part);
        break;
    }
    case C::IfLiens: v = ((lienCount() > 0) != r.N()) ? S : QString(); break;
    case C::IfBody:
        if ((inParts(f("VehBody"), S) != r.N()) && !D.isEmpty())
            v = f(D);
        break;
    case C::IfInSet: {
        const QString value = f(D);
        v = (inParts(value, S) != r.N()) ? value : QString();
        break;
    }
    case C::LookupIfInset: v = inParts(f(D), S) ? f(T) : QString(); break;
    case C::CompIfInSet: v = (inParts(CompanyField(D), S) != r.N()) ? CompanyField(T) : QString(); break;
    case C::IfCompTitleTradeVehInfo: v = ifCompTitleTradeVehInfo(D); break;
    case C::Decrypt: {
        const QString d = T.isEmpty() ? D : pick(D, f(T) == S);
        v = d.isEmpty() ? QString() : DecryptField(d);
        break;
    }
    case C::DecryptDate: {
        const QString d = T.isEmpty() ? D : pick(D, f(T) == S);
        const QString owner = ownerType();
        if (!d.isEmpty() && (owner == QLatin1String("I") || owner == QLatin1String("L")))
            v = showDate(readYmd(DecryptField(d), codeName, d));
        break;
    }
    case C::DecryptDLGDOB: {
        const QString id = DecryptField("Own1ID");
        v = DecryptField("OwnSupp1") + ' ' + f("OwnChg1") + ' ' +
            (id.isEmpty() ? QString() : showDate(readYmd(id, codeName, "Own1ID")));
        break;
    }
    case C::FullAddr:
        v = lesseeSide() ? formatAddress(f("LeaseAddress"), f("LeaseCity"), f("LeaseState"), f("LeaseZip"))
                         : formatAddress(f("OwnAddress1"), f("OwnCity"), f("OwnState"), f("OwnZip"));
        break;
    case C::DwellAddr:
        v = (f("OwnDwellAddr1") + ", " + f("OwnDwellCity") + ", " + f("OwnDwellState") + " " + f("OwnDwellZip"))
                .trimmed();
        break;
    case C::CompAddr: {
        const QString dealer = f("QELL1");
        v = !dealer.isEmpty()
                ? formatAddress(DealerField(dealer, "Address"), DealerField(dealer, "City"),
                                DealerField(dealer, "State"), DealerField(dealer, "Zip"))
                : formatAddress(CompanyField("Address1"), CompanyField("City"), CompanyField("State"),
                                CompanyField("Zip"));
        break;
    }
    case C::Money: v = D.isEmpty() ? QString() : MoneyText(f(D)); break;
    case C::ParseName:
        if (D.isEmpty())
            pair = false;
        else
            v = ParseMarked(D);
        break;
    case C::ParseState:
        if (D.isEmpty())
            pair = false;
        else
            v = ParseMarked(D).isEmpty() ? QString() : S;
        break;
    case C::ParseZip: {
        const QString zip = D.isEmpty() ? QString() : ParseMarked(D);
        if (zip.isEmpty())
            pair = false;
        else
            v = zip.left(5);
        break;
    }
    case C::ParseOwnNameFld: {
        const QString owner = f(T);
        const QString part = S.trimmed().toUpper();
        if (part == QLatin1String("F")) {
            if (owner == QLatin1String("C") || owner == QLatin1String("L"))
                v = f("Own1LastName");
            else if (owner == QLatin1String("I"))
                v = NamePart(TRegDataModule::FirstAndMiddle(f("Own1FirstName"), f("Own1MiddleName")).first, "F");
        } else if (part == QLatin1String("M") && owner == QLatin1String("I")) {
            v = NamePart(TRegDataModule::FirstAndMiddle(f("Own1FirstName"), f("Own1MiddleName")).first, "M");
        } else if (part == QLatin1String("L") && owner == QLatin1String("I")) {
            v = f("Own1LastName");
        }
        break;
    }
    case C::ParseCoOwnNameFld: {
        const QString owner = f(T);
        const QString part = S.trimmed().toUpper();
        const bool lease = owner == QLatin1String("L");
        const bool individual = owner == QLatin1String("I");
        if (part == QLatin1String("F")) {
            if (lease) {
                const QString kind = f("LeaseNameType");
                if (kind == QLatin1String("C"))
                    v = f("LeaseName");
                else if (kind == QLatin1String("I"))
                    v = NamePart(f("LeaseName"), "F");
            } else if (individual) {
                v = NamePart(TRegDataModule::FirstAndMiddle(f("Own2FirstName"), f("Own2MiddleName")).first, "F");
            }
        } else if (part == QLatin1String("M")) {
            if (lease && f("LeaseNameType") == QLatin1String("I"))
                v = NamePart(f("LeaseName"), "M");
            else if (individual)
                v = NamePart(TRegDataModule::FirstAndMiddle(f("Own2FirstName"), f("Own2MiddleName")).first, "M");
        } else if (part == QLatin1String("L")) {
            if (individual)
                v = f("Own2LastName");
            else if (lease && f("LeaseNameType") == QLatin1String("I"))
                v = NamePart(f("LeaseName"), "L");
        }
        break;
    }
    case C::ParseDOBFld: v = DatePart(dateOfField(D, codeName), S, false); break;
    case C::ParseCoownerSoundex: {
        const QString owner = ownerType();
        const QString text = owner == QLatin1String("I")   ? f("OwnSupp2")
                             : owner == QLatin1String("L") ? f("Lease1Id")
                                                           : QString();
        if (!text.trimmed().isEmpty())
            v = substringBy(text, S);
        break;
    }
    case C::CheckIFTransTag: {
        const QString tag = f("PlateTagCode");
        if (!tag.isEmpty() && tag.at(0).toUpper() != QLatin1Char('L') && !D.isEmpty())
            v = f(D);
        break;
    }
    case C::YearMake:
        if (D.isEmpty() || S.isEmpty())
            pair = false;
        else
            v = f(D) + '/' + f(S);
        break;
    case C::WeightStd: {
        if (BodyVehType(f("VehBody")) == QLatin1String("L"))
            break;
        const QString weight = D.isEmpty() ? QString() : f(D);
        if (weight.isEmpty()) {
            pair = false;
            break;
        }
        bool ok = false;
        const int n = weight.trimmed().toInt(&ok);
        if (!ok)
            error(codeName + QStringLiteral(": field ") + D + QStringLiteral(" is not a whole number"));
        else if (n >= 1)
            v = QString::number(n);
        break;
    }
    case C::CustomerNo: v = afterCustomerMark(f(D)); break;
    case C::SalesTax:
    case C::CombOwnCoOwn:
    case C::BayPlateSeries:
    case C::AgriPlateSeries: pair = false; break;
    case C::StateName: v = StateDescription(); break;
    case C::CompTaxablePrice:
        v = AmountText(centsOf(f("Cost")) - std::max(centsOf(f("TradeAmount")), centsOf(f("TradeModel"))));
        break;
    case C::MaxTradeAmount: v = AmountText(std::max(centsOf(f("TradeAmount")), centsOf(f("TradeModel")))); break;
    case C::CompGrossTax:
        v = CentsToText(std::int32_t(centsOf(f("LocalTax"))));
        pair = v.trimmed() != QLatin1String("0.00");
        break;
    case C::CompCollectablefee:
        v = CentsToText(fees_.Amount2);
        pair = v.trimmed() != QLatin1String("0.00");
        break;
    case C::CompNetTaxColl:
        v = CentsToText(fees_.Amount3);
        pair = v.trimmed() != QLatin1String("0.00");
        break;
    case C::County: {
        if (D.isEmpty()) {
            pair = false;
            break;
        }
        const QString county = f(D).trimmed();
        if (county.isEmpty())
            break;
        bool ok = false;
        const int n = county.toInt(&ok);
        if (!ok) {
            error(codeName + QStringLiteral(": field ") + D + QStringLiteral(" is not a whole number"));
            break;
        }
        v = OnHelpCounty ? OnHelpCounty(n) : QString::number(n);
        break;
    }
    case C::Lessee:
        v = (f("LeaseAddress") + ' ' + f("LeaseCity") + ' ' + f("LeaseState") + ' ' + f("LeaseZip")).trimmed();
        break;
    case C::Trailer: {
        const QString address = f("VehSitusAddr1");
        v = (address + ' ' + f("VehSitusCity") + ' ' + (address.isEmpty() ? QString() : QStringLiteral("CA")))
                .trimmed();
        break;
    }
    case C::VehBody: v = BodyDescription(f(D)); break;
    case C::VehMake: v = MakeName(f(D)); break;
    case C::VehClass: {
        const QString type = BodyVehType(f(D));
        v = OnBodyClass ? OnBodyClass(type) : type;
        break;
    }
    case C::DateDOB: {
        if (D.isEmpty()) {
            pair = false;
            break;
        }
        const QString owner = ownerType();
        if (owner == QLatin1String("I") || owner == QLatin1String("L"))
            v = dateOfField(D, codeName);
        break;
    }
    case C::DateStd:
        if (D.isEmpty())
            pair = false;
        else
            v = dateOfField(D, codeName);
        break;
    case C::DateSold:
        // The date named by D, or the delivery date when D is empty.
        if (D.isEmpty()) {
            v = dateOfField("NotaryDate", codeName);
        } else {
            const QString sold = f(D);
            if (sold.isEmpty())
                pair = false;
            else
                v = showDate(readYmd(sold, codeName, D));
        }
        break;
    case C::CurrentDate:
    case C::CurrDTEParse:
        if (!D.isEmpty() && f(D).isEmpty()) {
            pair = false;
            break;
        }
        v = showDate(Today());
        if (C(r.code) == C::CurrDTEParse)
            v = DatePart(v, S, r.N());
        break;
    case C::Combineflds: {
        if (T == QLatin1String("IfCompTitleTradeVehInfo") && CompanyField("Comptype") != QLatin1String("L"))
            break;
        const QStringList names = D.split(QLatin1Char('|'));
        v = f(names.first());
        for (int i = 1; i < names.size(); ++i) {
            const QString more = f(names[i]);
            if (!more.trimmed().isEmpty())
                v += S + more;
        }
        break;
    }
    case C::SubString: {
        const QString text = T.isEmpty() ? QString() : f(D);
        if (!text.trimmed().isEmpty())
            v = substringBy(text, S);
        break;
    }
    case C::ParseShortDate: {
        const QDate d = D.isEmpty() ? QDate() : readYmd(f(D), codeName, D);
        if (d.isValid())
            v = d.toString(QStringLiteral("MM/yyyy"));
        else
            pair = false;
        break;
    }
    case C::TradeVehMake: {
        const QString vin = T.isEmpty() ? QString() : f(D);
        if (!vin.isEmpty())
            v = tradeMake(vin);
        break;
    }
    case C::TradeVehYear: v = tradeYear_; break;
    default: pair = false; break;
    }
    if (pair)
        list.Add(r.key, v);
}

// ---- check boxes, choices and character boxes ---------------------------------------------

namespace {

const QString kOn = QStringLiteral("On");
const QString kOff = QStringLiteral("Off");

QString onOff(bool on) { return on ? kOn : kOff; }

const TRptFieldRecord& subRow(const TTreeList& node, int i) {
    return *static_cast<const TRptFieldRecord*>(node.Child(i)->Data());
}

// Sub-row i gets character i + 1 of `text`; sub-rows beyond its end get nothing.
void spreadCharacters(const QString& text, const TTreeList& node, TKVList& list) {
    for (int i = 0; i < node.Count() && i < text.size(); ++i)
        list.Add(subRow(node, i).EFormFieldName(), QString(text.at(i)));
}

// Month, day and four-digit year into sub-rows 0 to 2; later sub-rows empty.
void spreadDate(const QDate& d, bool blank, const TTreeList& node, TKVList& list) {
    if (!d.isValid())
        return;
    for (int i = 0; i < node.Count(); ++i) {
        QString v;
        if (!blank && i == 0)
            v = d.toString(QStringLiteral("MM"));
        else if (!blank && i == 1)
            v = d.toString(QStringLiteral("dd"));
        else if (!blank && i == 2)
            v = QString::number(d.year());
        list.Add(subRow(node, i).EFormFieldName(), v);
    }
}

} // namespace

bool TKVBuilder2::applyBoxCode(const Row& r, const TTreeList& node, TKVList& list) {
    const QString& T = r.T;
    const QString& D = r.D;
    const QString& S = r.S;
    const QString codeName = FieldCodeName(r.code);
    auto f = [this](const QString& name) { return DealField(name); };
    using C = TFieldCode;

    switch (C(r.code)) {
    case C::IfResident:
        list.Add(r.key, onOff((f(D) == QLatin1String("I") && !DecryptField(S).isEmpty()) != r.N()));
        return true;
    case C::ParseAnd:
    case C::ParseOr:
        if (!D.isEmpty()) {
            ParseMarked(D);
            list.Add(r.key, onOff(C(r.code) == C::ParseAnd ? slashSeen_ : orSeen_));
        }
        return true;
    case C::CheckBox:
        if (T == QLatin1String("IfCompTitleTradeVehInfo") && CompanyField("Comptype") != QLatin1String("L")) {
            list.Add(r.key, QString());
        } else if (D.isEmpty()) {
            // no pair
        } else if (T == QLatin1String("BayPlateSeries") || T == QLatin1String("AgriPlateSeries")) {
            const int series = int(T == QLatin1String("BayPlateSeries") ? C::BayPlateSeries : C::AgriPlateSeries);
            list.Add(r.key, onOff(inParts(plateSeries(series, D), S)));
        } else {
            list.Add(r.key, onOff(inParts(f(D), S) != r.N()));
        }
        return true;
    case C::CheckIf2: {
        const QString count = f(ownerType() == QLatin1String("L") ? "LeaseNames" : "OwnNames");
        if (count != QLatin1String("2"))
            list.Add(r.key, kOff);
        else if (D.isEmpty())
            list.Add(r.key, QString());
        else
            list.Add(r.key, onOff(inParts(f(D), S) != r.N()));
        return true;
    }
    case C::CheckIfLiens: list.Add(r.key, onOff((lienCount() > 0) != r.N())); return true;
    case C::CheckIfSet: list.Add(r.key, onOff(DealFieldBool(D) != r.N())); return true;
    case C::CheckPasngr:
        list.Add(r.key, onOff((BodyVehType(f("VehBody")) == QLatin1String("P")) != r.N()));
        return true;
    case C::CheckIfExempt: list.Add(r.key, onOff(!f("TradeBody").isEmpty() != r.N())); return true;
    case C::CheckIFDCTempTag:
        if (!T.isEmpty() && !D.isEmpty() && f(T) == QLatin1String("DC"))
            list.Add(r.key, onOff(inParts(f(D), S)));
        return true;

    case C::ParseVIN:
    case C::ParseRS: spreadCharacters(D.isEmpty() ? QString() : f(D), node, list); return true;
    case C::ParseDL: {
        QString text;
        if (!D.isEmpty())
            text = OnDecodeDL && deal_ ? OnDecodeDL(*deal_, D) : f(D);
        spreadCharacters(text, node, list);
        return true;
    }
    case C::ParseODO: {
        QString text = D.isEmpty() ? S : f(D);
        if (OdometerExempt() || text.isEmpty())
            text = QString(6, QLatin1Char(' '));
        else if (text.size() < 6)
            text = QString(6 - text.size(), QLatin1Char('0')) + text;
        spreadCharacters(text, node, list);
        return true;
    }
    case C::ParseOdoDate: {
        if (D.isEmpty())
            return true;
        QDate d;
        if (D.contains(QLatin1Char('.'))) {
            d = readYmd(f(D), codeName, D);
        } else {
            const QString t = f(D).trimmed();
            if (!t.isEmpty()) {
                const QString year = t.size() == 6 ? TwoDigitYear(t.mid(4, 2)) : QString();
                if (!year.isEmpty())
                    d = QDate(year.toInt(), t.left(2).toInt(), t.mid(2, 2).toInt());
                if (!d.isValid() || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); })) {
                    d = QDate();
                    error(codeName + QStringLiteral(": field ") + D + QStringLiteral(" is not a date"));
                }
            }
        }
        spreadDate(d, d.isValid() && OdometerExempt(), node, list);
        return true;
    }
    case C::ParseDate:
        if (!D.isEmpty())
            spreadDate(readYmd(f(D), codeName, D), false, node, list);
        return true;
    case C::ParsePhone:
        if (!D.isEmpty() && !ParseMarked(D).isEmpty() && !S.isEmpty() && node.Count() > 0) {
            list.Add(subRow(node, 0).EFormFieldName(), S.left(3));
            if (node.Count() > 1)
                list.Add(subRow(node, 1).EFormFieldName(), S.mid(3, 3) + QLatin1Char('-') + S.mid(6, 4));
        }
        return true;

    case C::CheckGrp:
        for (int i = 0; i < node.Count(); ++i)
            list.Add(subRow(node, i).EFormFieldName(), kOn);
        return true;
    case C::SwitchGrp: {
        if (D.isEmpty() || node.Count() < 2)
            return true;
        const QString value = f(D);
        const bool on = !value.isEmpty() && value == S;
        list.Add(subRow(node, 0).EFormFieldName(), onOff(on));
        list.Add(subRow(node, 1).EFormFieldName(), onOff(!on));
        return true;
    }
    case C::CompType: {
        if (D.isEmpty() || node.Count() < 1)
            return true;
        const QString value = CompanyField(D);
        if (value.isEmpty())
            return true;
        const bool on = value == QLatin1String("C");
        list.Add(subRow(node, 0).EFormFieldName(), onOff(on));
        if (node.Count() > 1)
            list.Add(subRow(node, 1).EFormFieldName(), onOff(!on));
        return true;
    }
    case C::Acquired: {
        const QString value = OnAcquired && deal_ ? OnAcquired(*deal_, D) : QString();
        const bool active = !value.isEmpty();
        for (int i = 0; i < node.Count(); ++i) {
            const TRptFieldRecord& sub = subRow(node, i);
            list.Add(sub.EFormFieldName(), onOff(active && value == sub.StaticVal()));
        }
        return true;
    }
    case C::RadioGrp: {
        const bool active = D.isEmpty() ? !S.isEmpty() : !f(D).isEmpty();
        for (int i = 0; i < node.Count(); ++i) {
            const TRptFieldRecord& sub = subRow(node, i);
            QString w;
            const C subCode = C(sub.FieldCode());
            if (subCode == C::IfCompTitleTradeVehInfo)
                w = ifCompTitleTradeVehInfo(sub.DataName());
            else if (subCode == C::BayPlateSeries || subCode == C::AgriPlateSeries)
                w = plateSeries(int(subCode), sub.DataName());
            else if (!sub.DataName().isEmpty())
                w = f(sub.DataName());
            if (active && !w.trimmed().isEmpty() &&
                inParts(w, sub.StaticVal()) != (sub.TableName() == QLatin1String("N")))
                list.Add(r.key, sub.Caption());
        }
        return true;
    }
    default: return false;
    }
}
