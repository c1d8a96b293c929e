#include "printing/dmv/TKVBuilder2.h"

#include "core/data/LesseeColumns.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SchemaOps.h"
#include "printing/dmv/FieldCodes.h"
#include "printing/dmv/KVFieldRules_p.h"
#include "printing/dmv/TCSVReader.h"
#include "services/vin/TVINExplosion.h"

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

// The database's own words for a failure, else the exception's text.
QString failureText(const std::exception& e) {
    const auto* dbError = dynamic_cast<const db::Error*>(&e);
    return dbError ? dbError->message() : QString::fromLocal8Bit(e.what());
}

} // namespace

TKVBuilder2::TKVBuilder2()
    : MakeVinDecoder([] { return std::make_unique<TVINExplosion>(); }), Today([] { return plat::clock().today(); }) {}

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
        error(QStringLiteral("Company table DB Exception: \r") + failureText(e));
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
        error(kReportException + failureText(e));
        return false;
    }
    return true;
}

// ---- look-ups ---------------------------------------------------------------------

QString TKVBuilder2::DealField(const QString& name) {
    const QString stored = storedDealField(name);
    const QString column = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    return column.compare(QLatin1String(LesseeColumns::Names), Qt::CaseInsensitive) == 0
               ? LesseeColumns::FirstNamedLessee(stored)
               : stored;
}

QStringList TKVBuilder2::lessees() {
    return LesseeColumns::NamedLessees(storedDealField(QString::fromLatin1(LesseeColumns::Names)));
}

QString TKVBuilder2::storedDealField(const QString& name) {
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
        error(kReportException + failureText(e));
        error(QStringLiteral("No such field: ") + name);
        return {};
    }
}

bool TKVBuilder2::DealFieldBool(const QString& name) {
    const QString v = DealField(name).trimmed().toUpper();
    return v.startsWith(QLatin1Char('T')) || v.startsWith(QLatin1Char('Y')) || v == QLatin1String("1");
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
        error(exceptionPrefix + failureText(e));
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

QString TKVBuilder2::showDate(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QString TKVBuilder2::afterCustomerMark(const QString& v) {
    const qsizetype at = v.indexOf(QLatin1String("C#"));
    return at >= 0 ? v.mid(at + 2) : v;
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
                KVFieldRules(*this, *row, *node, list).Apply();
        }
    }
}
