/*
 * Turns one day's deals of a company into the request files that post them to an accounting
 * system. Generate loads three template tables from the host store: numbered elements, a header
 * row and detail rows whose columns name elements by number. elementValue resolves such a number
 * against a shared Context, whose deal is null while the header is built and is then set to each
 * deal in turn for the detail lines. Totals are kept as signed whole cents, debits positive and
 * credits negative. The texts then go into one voucher for "RR" or into five separate requests for
 * another system.
 */
#include "host/standin/PostingGenerator.h"

#include "core/config/SecretCipher.h"
#include "core/data/TableDefs.h"
#include "host/exchange/AcctTableCodec.h"
#include "host/standin/StandInPosting.h"
#include "host/standin/HostStore.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

namespace PostingGenerator {
namespace {

using Row = QHash<QString, QString>;

// The stored text carries no column names, so values are paired with the table definition's fields
// by position. A company without the record gives an empty list, which callers treat like an empty
// table.
QList<Row> tableRows(HostStore& store, const QString& company, const QString& tag, int tableId)
{
    const std::optional<QString> text = store.record(company, kStandInAcctTables, tag);
    if (!text) return {};
    QStringList names;
    for (const auto& f : TableDefs::Definition(tableId, true).fields) names << f.name;
    QList<Row> rows;
    for (const QStringList& values : AcctTableCodec::Decode(*text, int(names.size()), tag)) {
        Row r;
        // Stops at the shorter of the two lists: a row with too few values lacks the last keys and
        // reads as empty strings there.
        for (int i = 0; i < names.size() && i < values.size(); ++i) r.insert(names[i], values[i]);
        rows << r;
    }
    return rows;
}

// Works on the digits as text, so no floating-point rounding enters: "12.5" gives 1250, "12.345"
// is cut to 1234, and a part that is not a number counts as 0.
qint64 centsOf(const QString& amount)
{
    QString t = amount.trimmed();
    if (t.isEmpty()) return 0;
    const bool negative = t.startsWith('-');
    // The sign comes off before the split because the whole part alone can lose it: "-0.50" has
    // whole part 0, and only the flag makes the result -50.
    if (negative) t.remove(0, 1);
    const QString whole = t.section('.', 0, 0);
    QString frac = t.section('.', 1, 1).left(2);
    while (frac.size() < 2) frac += '0';
    const qint64 cents = whole.toLongLong() * 100 + frac.toLongLong();
    return negative ? -cents : cents;
}

QString xmlText(const QString& s)
{
    // Escapes the double quote as well as the angle brackets and ampersand, which is what the
    // double-quoted attributes built below need.
    return s.toHtmlEscaped();
}

struct Context {
    QHash<QString, Row> elements; // by SeqNo
    // Borrowed from the list being posted, so that list must outlive its use; null means values
    // belong to the day and company alone.
    const HostDealRecord* deal = nullptr;
    QDate date;
    QString company;
};

QString elementValue(const Context& c, const QString& seqNo)
{
    // Keys were stored trimmed, so the number is trimmed here too. An unknown number gives an
    // empty string, not an error.
    const Row e = c.elements.value(seqNo.trimmed());
    if (e.isEmpty()) return {};
    const int source = e.value("RecSourceID").toInt();
    QString v;
    if (source == 0) {
        v = e.value("ConstantText");
    } else if (c.deal) {
        // With a deal, field 3.10 is that deal's own date; without one, the two branches below
        // supply the posting date and the company, and other fields stay empty.
        v = DealValue(*c.deal, source, e.value("RecFieldNo").trimmed());
    } else if (e.value("RecFieldNo").trimmed() == "3.10") {
        v = c.date.toString("yyyyMMdd");
    } else if (e.value("RecFieldNo").trimmed() == "1.2") {
        v = c.company;
    }
    const QString conversion = e.value("DataConversion").trimmed();
    // Templates write months as "mm", which Qt would read as minutes, hence the replacement: with
    // "mm/dd/yyyy", 20260301 becomes 03/01/2026. Text that is not a yyyyMMdd date becomes empty.
    if (e.value("RecFieldNo").trimmed() == "3.10" && !conversion.isEmpty()) {
        const QDate d = QDate::fromString(v, "yyyyMMdd");
        QString pattern = conversion;
        pattern.replace("mm", "MM");
        v = d.isValid() ? d.toString(pattern) : QString();
    }
    const int from = e.value("StartPos").toInt();
    const int to = e.value("EndPos").toInt();
    // Positions count from 1 and include both ends, and apply after the date conversion: 5 to 8 of
    // "20260301" gives "0301". A StartPos of 0 keeps the whole value.
    if (from > 0 && to >= from) v = v.mid(from - 1, to - from + 1);
    return v;
}

bool isAmount(const Context& c, const QString& seqNo)
{
    // The mark says the digits are cents already; nothing is divided here.
    return c.elements.value(seqNo.trimmed()).value("DataConversion").trimmed() == "/100";
}

qint64 amountOf(const Context& c, const QString& list)
{
    qint64 sum = 0;
    for (const QString& seq : list.split('|', Qt::SkipEmptyParts)) {
        const QString v = elementValue(c, seq);
        // With "7|9", where element 7 is marked "/100" and holds "1550" and element 9 holds
        // "2.25", the sum is 1550 + 225 = 1775.
        sum += isAmount(c, seq) ? v.toLongLong() : centsOf(v);
    }
    return sum;
}

// The name the template gives an element ("Title Fee"), else its number.
QString description(const Context& c, const QString& seqNo)
{
    const QString text = c.elements.value(seqNo.trimmed()).value("DisplayDescription").trimmed();
    return text.isEmpty() ? QStringLiteral("element %1").arg(seqNo.trimmed()) : text;
}

// "A0000001 carries no Title Fee or Registration Fee." when the lines it
// meets post nothing; "A0000002 does not meet the template's qualifiers
// (Deal Type T)." when it meets none.
QString unpostedReason(const QString& control, QStringList amounts, const QStringList& qualifiers)
{
    amounts.removeDuplicates();
    // Missing amounts take precedence: they mean at least one line's qualifiers were met, so
    // failed qualifiers of other lines would mislead the reader.
    if (!amounts.isEmpty()) {
        const QString last = amounts.takeLast();
        const QString named = amounts.isEmpty() ? last : amounts.join(QStringLiteral(", ")) + " or " + last;
        return QStringLiteral("%1 carries no %2.").arg(control.trimmed(), named);
    }
    QStringList seen = qualifiers;
    seen.removeDuplicates();
    // Reached when no qualifier failed and the lines that came to zero named no amount elements.
    if (seen.isEmpty()) return QStringLiteral("%1 gives no amount to any line of the template.").arg(control.trimmed());
    return QStringLiteral("%1 does not meet the template's qualifiers (%2).")
        .arg(control.trimmed(), seen.join(QStringLiteral(", ")));
}

bool writeFile(const QString& path, const QByteArray& text, bool ownerOnly = false)
{
    // An empty path means the caller does not want this file, which counts as success.
    if (path.isEmpty()) return true;
    // QSaveFile writes to a temporary file and replaces the target on commit, so an early return
    // leaves an existing file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    // Set before the text is written, so the content does not first sit in the file under wider
    // permissions.
    if (ownerOnly) out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(text) != text.size()) return false;
    return out.commit();
}

// Each name serves both as the column of the header template row and as the XML element name; the
// order here is the order in the request.
const char* const kHeaderFields[] = {"SourceCo", "ReferNoPrefix", "ReferNo",        "ReferNoSuffix",
                                     "AcctgDate", "BankCode",     "JournalNo",      "VendorNo",
                                     "DocType",   "JrnlDescPrefix", "JrnlDesc",     "JrnlDescSuffix", "M13Flag"};

// The detail of a day: one entry per template line and qualifying deal.
struct DetailLines {
    QString lines;
    // Credit sums the negative amounts, so it is zero or below.
    qint64 debit = 0, credit = 0;
    int count = 0;
    QStringList unposted; // why each deal that gave no line did not qualify
};

// The amount one template line posts for the context's deal (0 when the deal
// does not meet its qualifiers); what it misses goes to `qualifiers` and
// `amounts`.
qint64 lineAmount(const Context& c, const Row& d, QStringList& qualifiers, QStringList& amounts) {
    bool qualifies = true;
    qint64 amount = 0;
    QStringList lineAmounts;
    for (int k = 1; k <= 5; ++k) {
        const QString n = QString::number(k);
        const QString field = d.value("QualifierField" + n).trimmed();
        if (!field.isEmpty() && field != "0") {
            const QString value = elementValue(c, field);
            // The expected value is itself an element number, so both sides are resolved before
            // they are compared.
            const bool equal = value == elementValue(c, d.value("QualifierValue" + n));
            const bool negate = !d.value("QualifierNot" + n).trimmed().isEmpty() &&
                                d.value("QualifierNot" + n).trimmed() != "0";
            // Fails when the values match under a "not" or differ without one. The loop carries on
            // after a failure so that each unmet qualifier is collected for the message.
            if (equal == negate) {
                qualifies = false;
                qualifiers << QStringLiteral("%1 %2").arg(description(c, field), value.isEmpty() ? "(none)" : value);
            }
        }
        // The five amount slots add up regardless of which qualifier shares their number;
        // qualifiers decide about the line as a whole.
        const QString amountList = d.value("Amount" + n).trimmed();
        if (amountList.isEmpty() || amountList == "0") continue;
        for (const QString& seq : amountList.split('|', Qt::SkipEmptyParts)) lineAmounts << description(c, seq);
        // The sign is an element number too; a value other than "-" adds. Slots of 1775 and, with
        // "-", 500 give 1275.
        const QString sign = elementValue(c, d.value("Sign" + n));
        amount += (sign == "-" ? -1 : 1) * amountOf(c, amountList);
    }
    // Only a qualifying line that comes to zero reports its amounts; a line that failed has
    // reported its qualifiers instead.
    if (qualifies && amount == 0) amounts << lineAmounts;
    return qualifies ? amount : 0;
}

DetailLines detailLines(Context& c, const QList<HostDealRecord>& deals, const QList<Row>& details) {
    DetailLines out;
    for (const HostDealRecord& deal : deals) {
        c.deal = &deal;
        const int linesBefore = out.count;
        // Fresh for each deal, so one deal's reasons do not appear in another's message.
        QStringList qualifiers, amounts;
        for (const Row& d : details) {
            const qint64 amount = lineAmount(c, d, qualifiers, amounts);
            // Zero covers both an unmet qualifier and amounts that cancel out; neither takes a
            // line number, so numbering stays without gaps across the deals.
            if (amount == 0) continue;
            (amount < 0 ? out.credit : out.debit) += amount;
            ++out.count;
            out.lines += QStringLiteral("  <Line No=\"%1\" Account=\"%2\" Control=\"%3\" Amount=\"%4\" "
                                        "Company=\"%5\">%6</Line>\n")
                             .arg(out.count)
                             .arg(xmlText(elementValue(c, d.value("AccountNo"))),
                                  xmlText(elementValue(c, d.value("ControlNo"))))
                             .arg(amount)
                             .arg(xmlText(elementValue(c, d.value("TargetCo"))),
                                  xmlText(elementValue(c, d.value("PostDesc"))));
        }
        if (out.count == linesBefore) out.unposted << unpostedReason(deal.control, amounts, qualifiers);
    }
    // Puts the context back to day and company values and drops the pointer into the caller's
    // list.
    c.deal = nullptr;
    return out;
}

// The parts of the requests every system's files are made of.
struct RequestText {
    QByteArray declaration; // the XML declaration the header starts with
    QString headerBody;     // one element per header template field
    QString lines;          // the detail lines
};

// The R&R journal voucher: one request with an <Echo> line.
bool writeRrRequest(HostStore& store, const QString& company, const QDate& date, const RequestText& text,
                    const DetailLines& detail, const Files& files) {
    // Depends on the day alone, so a second run for 1 March 2026 gives T03012026R again.
    const QString reference = QStringLiteral("T%1R").arg(date.toString("MMddyyyy"));
    // Without a record this is an empty row, and the store number falls back to the company code.
    const Row rrRow = tableRows(store, company, "RR", TableDefs::tiRrAcctgIntrfc).value(0);
    const QString storeNo = rrRow.value("BranchNo").trimmed().isEmpty() ? company : rrRow.value("BranchNo").trimmed();
    const QByteArray header =
        text.declaration + "<JournalVoucher>\n  <Echo>DMSRecKey=" + reference.toUtf8() +
        " StoreNo=" + xmlText(storeNo).toUtf8() + " CreditAmt=" + QByteArray::number(detail.credit) +
        " DebitAmt=" + QByteArray::number(detail.debit) +
        " Date=sTimeStampDates Time=sTimeStampTimes</Echo>\n  <Stamp Date=\"sTimeStampDates\" "
        "Time=\"sTimeStampTimes\"/>\n" +
        text.headerBody.toUtf8() + text.lines.toUtf8() + "</JournalVoucher>\n";
    // Header and detail lines travel in this single file; the other request paths are not used for
    // this system.
    return writeFile(files.header, header);
}

// The five ADP requests: user validation, header, detail, commit, error.
bool writeAdpRequests(const Row& adp, const QString& password, const RequestText& text, const DetailLines& detail,
                      const Files& files) {
    const QByteArray user = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UserID UserID=\"" +
                            xmlText(adp.value("UserID")).toUtf8() + "\" Password=\"" + xmlText(password).toUtf8() +
                            "\" Group=\"" + xmlText(adp.value("GroupName")).toUtf8() + "\"/>\n";
    const QByteArray header = text.declaration + "<StartWIP Option=\"" +
                              xmlText(adp.value("PostingOption")).toUtf8() + "\" Lines=\"" +
                              QByteArray::number(detail.count) + "\">\n" + text.headerBody.toUtf8() + "</StartWIP>\n";
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const QByteArray detailText = decl + "<TransWIP TransID=\"sTransIDs\">\n" + text.lines.toUtf8() + "</TransWIP>\n";
    // The chain stops at the first failure, and files written before it stay in place. The first
    // one carries the password, hence the owner-only permissions.
    return writeFile(files.userValidation, user, true) && writeFile(files.header, header) &&
           writeFile(files.detail, detailText) &&
           writeFile(files.commit, decl + "<PostWIP TransID=\"sTransIDs\" Action=\"Remove\"/>\n") &&
           writeFile(files.error, decl + "<ErrWIP TransID=\"sTransIDs\"/>\n");
}

} // namespace

QString FeeField(const QString& fieldNo)
{
    static const QHash<QString, QString> fees{{"5.12", "Fee3"},        {"5.13", "RegFee"}, {"5.17", "TransferFee"},
                                              {"5.18", "LienFee"},     {"5.4", "LocalTax"}, {"5.25", "Fee2"},
                                              {"5.26", "Fee4"},        {"5.27", "Fee5"},   {"5.28", "Fee6"},
                                              {"5.29", "EFTAmount"}};
    // An unlisted number gives an empty name, so DealValue then finds no fee under it and reports
    // 0.
    return fees.value(fieldNo.trimmed());
}

QString DealValue(const HostDealRecord& deal, int source, const QString& fieldNo)
{
    // Source 2 is settled before the field numbers below and returns cents as digits, "15.50" as
    // "1550", which is the form elements marked "/100" are summed in.
    if (source == 2) return QString::number(centsOf(deal.fees.value(FeeField(fieldNo))));
    if (fieldNo == "1.2") return deal.account;
    if (fieldNo == "3.2") return deal.control;
    if (fieldNo == "3.5") return deal.transType;
    // Uses the local day, as Generate does when it picks the deals, so a deal near midnight prints
    // the day it was selected for.
    if (fieldNo == "3.10") return deal.date.toLocalTime().date().toString("yyyyMMdd");
    if (fieldNo == "3.13") return deal.inventory.value("VIN");
    // Presence of the key decides; its value is not looked at.
    if (fieldNo == "3.21") return deal.inventory.contains("PlateTransfer") ? QStringLiteral("Y") : QStringLiteral("N");
    return {};
}

// Returns 0 when the files are written, 3 when there is nothing to post and 1 when templates,
// password or writing fail; errorText is set only for the last two.
int Generate(HostStore& store, const QString& companyCode, const QDate& date, const QString& system,
             const Files& files, QString& errorText, const QByteArray& secretKey)
{
    const QString company = HostStore::normalName(companyCode);
    const bool rr = system == "RR";
    Context c;
    c.date = date;
    c.company = company;
    // If two definitions share a number, the later one replaces the earlier.
    for (const Row& e : tableRows(store, company, "DEF", TableDefs::tiAIPostTmpltDef))
        c.elements.insert(e.value("SeqNo").trimmed(), e);
    const QList<Row> headers = tableRows(store, company, "HDR", TableDefs::tiAIPostTmpltHdr);
    const QList<Row> details = tableRows(store, company, "DTL", TableDefs::tiAIPostTmpltDtl);
    // A day with nothing to post needs no templates: a company that has
    // none set up is told there was nothing to post.
    QList<HostDealRecord> deals;
    // Deals in state "X" are left out, and the stored time is turned to local time before its day
    // is compared.
    for (const HostDealRecord& d : store.deals(company))
        if (d.state != "X" && d.date.toLocalTime().date() == date) deals << d;
    if (deals.isEmpty()) {
        errorText = QStringLiteral("No transactions were processed on %1.").arg(date.toString("MM/dd/yyyy"));
        return 3;
    }
    if (c.elements.isEmpty() || headers.isEmpty() || details.isEmpty()) {
        errorText = QStringLiteral("No posting templates are on file for company %1.").arg(company);
        return 1;
    }

    // Header.
    const Row& hdr = headers.first();
    QString headerBody;
    for (const char* field : kHeaderFields) {
        const QString seq = hdr.value(field).trimmed();
        if (seq.isEmpty() || seq == "0") continue;
        // No deal is set yet, so header elements can draw only on constants, the posting date and
        // the company. One that resolves to nothing is still written, as an empty element.
        headerBody += QStringLiteral("  <%1>%2</%1>\n").arg(field, xmlText(elementValue(c, seq)));
    }

    const DetailLines detail = detailLines(c, deals, details);
    // Deals exist here but none gave a line, so nothing is written and the reasons are returned
    // instead.
    if (detail.count == 0) {
        errorText = QStringLiteral("No transactions qualify for posting on %1:").arg(date.toString("MM/dd/yyyy"));
        constexpr int named = 10;
        for (const QString& reason : detail.unposted.mid(0, named)) errorText += QLatin1Char('\r') + reason;
        // With 12 unposted deals, ten reasons are listed, followed by "and 2 more."
        if (detail.unposted.size() > named)
            errorText += QStringLiteral("\rand %1 more.").arg(detail.unposted.size() - named);
        return 3;
    }

    const RequestText text{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", headerBody, detail.lines};
    bool ok = true;
    if (rr) {
        ok = writeRrRequest(store, company, date, text, detail, files);
    } else {
        const Row adp = tableRows(store, company, "ADP", TableDefs::tiAdpAcctgIntrfc).value(0);
        QString password = adp.value("LoginPassword");
        // A password stored unsealed is used as it stands. A sealed one is opened with the
        // caller's key, or with the default key when that is empty, and a failure ends the run
        // before a file is written.
        if (SecretCipher::IsSealed(password)) {
            try {
                password = SecretCipher::OpenWith(secretKey.isEmpty() ? SecretCipher::Key() : secretKey, password);
            } catch (const std::exception&) {
                errorText = QStringLiteral("The DMS password on file could not be read.");
                return 1;
            }
        }
        ok = writeAdpRequests(adp, password, text, detail, files);
    }
    // The summary comes last, so it is not written for a run whose requests failed. Its totals are
    // in cents.
    if (ok && !files.document.isEmpty())
        ok = writeFile(files.document, QStringLiteral("Posting %1 %2: %3 lines, debit %4, credit %5\n")
                                           .arg(company, date.toString("MM/dd/yyyy"))
                                           .arg(detail.count)
                                           .arg(detail.debit)
                                           .arg(detail.credit)
                                           .toUtf8());
    if (!ok) {
        errorText = QStringLiteral("The posting request files could not be written.");
        return 1;
    }
    return 0;
}

} // namespace PostingGenerator
