#include "services/web/WebServiceStandIn.h"

#include "services/web/StandInFiles.h"

#include "host/exchange/HostLink.h"
#include "host/exchange/StandInControl.h"
#include "platform/Clock.h"
#include "services/web/TCIParams.h"
#include "services/web/TDOCIMAGINGParams.h"
#include "services/web/TJyvParams.h"
#include "services/web/TKuxParams.h"
#include "services/web/TNMVTISParams.h"
#include "services/web/TQuzParams.h"
#include "services/web/TVinParams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QJsonObject>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace {

// Copies the slots in interface order, so list index 0 is slot 1. The operations call it before
// writing any reply, which makes the recorded copy the request as the caller sent it.
template <int N>
QStringList slotsOf(const TWebServiceSlots<N>& params) {
    QStringList list;
    for (int i = 1; i <= N; ++i)
        list << params.slot(i);
    return list;
}

// A one-page PDF naming the VIN: the report the NMVTIS service returns.
QByteArray nmvtisPdf(const QString& vin) {
    // The VIN goes into a PDF string literal without escaping. That works because NMVTIS has
    // already passed it through vinWellFormed, so it holds no parentheses or backslashes.
    const QByteArray text = "NMVTIS Title History Report - VIN " + vin.toLatin1();
    const QByteArray stream = "BT /F1 12 Tf 72 720 Td (" + text + ") Tj ET";
    // List position decides the object number: the first entry becomes object 1. The references
    // inside the texts (2 0 R, 3 0 R, 4 0 R, 5 0 R) and the trailer's /Root 1 0 R depend on this
    // order, so inserting an entry means renumbering them.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The cross-reference table needs the byte position where each object starts, so the size
        // is taken before the object is appended.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list. With five objects the header reads "0 6", and /Size in the trailer is 6 as well.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // The PDF format fixes an entry at 20 bytes: ten offset digits, a space, five generation
    // digits, a space, the letter n, and a two-byte line end, here a space and a line feed.
    // Dropping the trailing space would shift the entries after it.
    for (int off : offsets)
        pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Expects upper case, so callers convert first. It tests length and alphabet (no I, O or Q) but
// not the check digit.
bool vinWellFormed(const QString& vin) {
    if (vin.size() != 17)
        return false;
    for (QChar c : vin) {
        // A character outside Latin-1 becomes 0 here and fails the range test below.
        const char l = c.toLatin1();
        if (!((l >= '0' && l <= '9') || (l >= 'A' && l <= 'Z')) || l == 'I' || l == 'O' || l == 'Q')
            return false;
    }
    return true;
}

// Serials from `begin` to `end`: a common prefix and a counting number.
std::optional<QStringList> serialRange(const QString& begin, const QString& end, int limit) {
    // Counts the digits at the end of `begin`; what stands before them is the prefix. For "AB0098"
    // that gives 4 digits and the prefix "AB".
    int digits = 0;
    while (digits < begin.size() && begin.at(begin.size() - 1 - digits).isDigit())
        ++digits;
    // Requiring equal lengths keeps the number width the same at both ends, so "A99" to "A100" is
    // rejected. An empty `begin` has no digits and is rejected here too.
    if (digits == 0 || begin.size() != end.size())
        return std::nullopt;
    const QString prefix = begin.left(begin.size() - digits);
    if (!end.startsWith(prefix))
        return std::nullopt;
    bool ok1 = false, ok2 = false;
    const qlonglong first = begin.right(digits).toLongLong(&ok1);
    const qlonglong last = end.right(digits).toLongLong(&ok2);
    // A digit run too long for 64 bits fails the conversion and is refused rather than wrapped.
    // The limit is on the number of serials: with 10000, a difference of 9999 passes and 10000
    // does not.
    if (!ok1 || !ok2 || last < first || last - first >= limit)
        return std::nullopt;
    QStringList serials;
    // Padding back to the original width restores leading zeros: "AB0098" to "AB0101" yields
    // AB0098, AB0099, AB0100 and AB0101.
    for (qlonglong n = first; n <= last; ++n)
        serials << prefix + QString::number(n).rightJustified(digits, QLatin1Char('0'));
    return serials;
}

} // namespace

// The remote side's checks of each operation and what it answers when one
// fails: a code (the operations with a status slot) and up to two texts.
struct WebServiceStandIn::Refusal {
    // Each operation's refuse callback picks the parts it has slots for: CentralizedInv and NMVTIS
    // copy code and message, Vintelligence copies message and detail, and the others copy the
    // message alone.
    QString code, message, detail;
};

namespace {

// What admit demands of one operation and the refusal it gives at each stage. The rows of kGates
// fill the members by position, so a new or moved member means changing every row. Several refusal
// texts carry phrases that the Trigger constants of the frame header also hold, such as EXPIRED or
// INEFFECTIVE; the wrappers test reply texts for a trigger, so the wording is part of the
// behaviour.
struct OperationGate {
    bool needJurisdiction = true;
    // Matters for an empty token alone: with false, a request without a token passes the token
    // check, but a token that is given must still be valid.
    bool tokenRequired = false;
    bool checkToken = true;
    bool checkTicket = true;
    // The service name the ticket must have been issued for; a ticket for another service is
    // refused as expired. It has no effect where checkTicket is false.
    const char* ticketService = "POLK";
    WebServiceStandIn::Refusal incomplete, authFailure, ticketExpired, ineffective;
};

// Must stay above kGates, whose rows copy it while the file's globals are initialised in order of
// definition.
const QString kIncomplete =
    QStringLiteral("Incomplete identity: account, jurisdiction, application and user are required.");

// One row per operation, in the order of WebServiceStandIn::Op.
const OperationGate kGates[WebServiceStandIn::OpCount] = {
    // CentralizedInv: no jurisdiction, a token required, no ticket.
    {false, true, true, false, "POLK",
     {"1", kIncomplete, {}},
     {"1", "AUTHENTICATION ERROR: the token was not accepted.", {}},
     {"1", "AUTHENTICATION ERROR: the token was not accepted.", {}},
     {"3", "Centralized inventory is INEFFECTIVE for this account.", {}}},
    // NMVTIS: the token slot carries the access mode.
    {true, false, false, true, "NMVTIS",
     {"E400", kIncomplete, {}},
     {"E401", "NMVTIS authentication failed: the ticket is expired.", {}},
     {"E401", "NMVTIS authentication failed: the ticket is expired.", {}},
     {"E503", "The NMVTIS service is INEFFECTIVE for this account.", {}}},
    // Vintelligence: the reply message, and the error message.
    {true, false, true, true, "POLK",
     {{}, {}, kIncomplete},
     {{}, "Token EXPIRED or not valid.", "AUTHENTICATION ERROR: the token was not accepted."},
     {{}, "Service ticket EXPIRED.", "The service ticket was not accepted."},
     {{}, "VIN data service INEFFECTIVE for this account.", {}}},
    // KuxPostRnR
    {true, false, true, true, "POLK",
     {{}, kIncomplete, {}},
     {{}, "Authentication failed: ticket is expired.", {}},
     {{}, "Ticket is expired.", {}},
     {{}, "Posting service INEFFECTIVE for this dealer.", {}}},
    // QuzDealImport
    {true, false, true, true, "POLK",
     {{}, kIncomplete, {}},
     {{}, "Failed to authenticate with the deal-import service.", {}},
     {{}, "Failed to authenticate with the deal-import service.", {}},
     {{}, "Deal import is INEFFECTIVE for this store.", {}}},
    // DocImageService
    {true, false, true, true, "POLK",
     {{}, kIncomplete, {}},
     {{}, "Failed to authenticate with the document-image service.", {}},
     {{}, "Failed to authenticate with the document-image service.", {}},
     {{}, "Document images are INEFFECTIVE for this account.", {}}},
    // SSOInJyv
    {true, false, true, true, "POLK",
     {{}, kIncomplete, {}},
     {{}, "Failed to authenticate with the title service.", {}},
     {{}, "Failed to authenticate with the title service.", {}},
     {{}, "The title service is INEFFECTIVE for this account.", {}}},
    // SendToJyv
    {true, false, true, true, "POLK",
     {{}, kIncomplete, {}},
     {{}, "Failed to authenticate with the title service.", {}},
     {{}, "Failed to authenticate with the title service.", {}},
     {{}, "The title service is INEFFECTIVE for this account.", {}}},
};

// The identity slots every operation but NMVTIS names alike.
template <class Params>
WebServiceStandIn::GateIdentity identityOf(Params& p) {
    // The order must follow the members of GateIdentity. NMVTIS builds its identity by hand
    // instead, leaving the token empty because its token slot carries something else.
    return {p.Jurisdiction(), p.CMF(), p.UserID(), p.AppCredential(), p.Token(), p.Ticket()};
}

} // namespace

WebServiceStandIn::WebServiceStandIn() { Reset(); }

// ---- checks and controls ------------------------------------------------------

bool WebServiceStandIn::admit(Op op, const GateIdentity& id, const std::function<void(const Refusal&)>& refuse) {
    // Called with mutex_ held, since it reads and changes the control members. The order of the
    // checks decides which refusal a request with several faults gets: scripted exception,
    // incomplete identity, scripted authentication failure, token, ticket, and last the
    // ineffective service. Returning true means refuse was not called.
    const OperationGate& g = kGates[static_cast<int>(op)];
    if (throwNext_) {
        // Cleared before the throw, so one ThrowOnNextCall fails a single call and a retry goes
        // through. It comes before the identity checks, so even an incomplete request throws.
        throwNext_ = false;
        throw WebServiceError(throwMessage_);
    }
    // Blanks count as missing. This stands ahead of the scripted failures, so an incomplete
    // request does not use one up.
    if (id.cmf.trimmed().isEmpty() || id.appCredential.trimmed().isEmpty() || id.userId.trimmed().isEmpty() ||
        (g.needJurisdiction && id.jurisdiction.trimmed().isEmpty())) {
        refuse(g.incomplete);
        return false;
    }
    if (failAuthentications_ > 0) {
        // One scripted failure is spent per complete request, whatever its operation. After
        // FailNextAuthentications(2), two such requests are refused even with a valid token and
        // ticket, and the third is checked normally.
        --failAuthentications_;
        refuse(g.authFailure);
        return false;
    }
    // Tokens and tickets are those the host library stand-in issued.
    StandInControl* host = hostStandInControl();
    if (g.checkToken) {
        const QString token = id.token.trimmed();
        if (token.isEmpty() ? g.tokenRequired
                            : (!host || revokedTokens_.contains(token) || !host->checkToken(token))) {
            refuse(g.authFailure);
            return false;
        }
    }
    if (g.checkTicket) {
        const QString ticket = id.ticket.trimmed();
        // Unlike the token, an empty ticket is refused wherever tickets are checked. The revoked
        // set is consulted as well as the host, so a ticket the host still accepts can be made to
        // fail here.
        if (!host || ticket.isEmpty() || revokedTickets_.contains(ticket) ||
            !host->checkTicket(ticket, QLatin1String(g.ticketService))) {
            refuse(g.ticketExpired);
            return false;
        }
    }
    // Tested last, so the caller learns that a service is ineffective only with a valid identity.
    if (ineffective_.contains(static_cast<int>(op))) {
        refuse(g.ineffective);
        return false;
    }
    return true;
}

// The operations call this with mutex_ held and before admit, so refused and throwing calls are
// counted and captured too. A wrapper that renews a ticket and tries again therefore shows up as
// two calls. Operations without a request byte pass -1.
void WebServiceStandIn::record(Op op, const QStringList& values, int requestByte) {
    ++callCounts_[static_cast<int>(op)];
    captured_.append(Captured{op, values, requestByte});
}

void WebServiceStandIn::FailNextAuthentications(int n) {
    std::lock_guard lock(mutex_);
    // Replaces the remaining count rather than adding to it; 0 cancels failures not yet used.
    failAuthentications_ = n;
}

void WebServiceStandIn::ThrowOnNextCall(const QString& message) {
    std::lock_guard lock(mutex_);
    throwNext_ = true;
    throwMessage_ = message;
}

void WebServiceStandIn::SetIneffective(Op op, bool ineffective) {
    std::lock_guard lock(mutex_);
    if (ineffective)
        ineffective_.insert(static_cast<int>(op));
    else
        ineffective_.remove(static_cast<int>(op));
}

void WebServiceStandIn::ExpireToken(const QString& token) {
    std::lock_guard lock(mutex_);
    if (!token.trimmed().isEmpty())
        revokedTokens_.insert(token.trimmed());
}

void WebServiceStandIn::ExpireTicket(const QString& ticket) {
    std::lock_guard lock(mutex_);
    if (!ticket.trimmed().isEmpty())
        revokedTickets_.insert(ticket.trimmed());
}

int WebServiceStandIn::CallCount(Op op) const {
    std::lock_guard lock(mutex_);
    return callCounts_[static_cast<int>(op)];
}

int WebServiceStandIn::TotalCalls() const {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (int c : callCounts_)
        total += c;
    return total;
}

QList<WebServiceStandIn::Captured> WebServiceStandIn::Requests() const {
    std::lock_guard lock(mutex_);
    // Hands out a copy, so the caller can walk the list while other threads go on making requests.
    return captured_;
}

void WebServiceStandIn::SetPostingReply(const std::optional<PostingReply>& reply) {
    std::lock_guard lock(mutex_);
    // A scripted reply stays in force for all later postings and takes precedence over a rejection
    // text; passing an empty optional returns to the computed reply.
    postingReply_ = reply;
}

// Clears the counters, the captured requests and the scripted failures but leaves the stores
// alone, so a test can start a fresh count over data it has already set up. The posting rejection
// text is not among them; Reset clears that.
void WebServiceStandIn::ResetControls() {
    std::lock_guard lock(mutex_);
    postingReply_.reset();
    for (int& c : callCounts_)
        c = 0;
    captured_.clear();
    failAuthentications_ = 0;
    throwNext_ = false;
    ineffective_.clear();
    revokedTokens_.clear();
    revokedTickets_.clear();
}

void WebServiceStandIn::Reset() {
    // mutex_ has to be recursive: ResetControls and AddImportDeal lock it again while it is held
    // here. Holding it throughout keeps other threads from seeing a half-filled store.
    std::lock_guard lock(mutex_);
    ResetControls();
    inventory_.clear();
    nmvtisPending_.clear();
    nmvtisUrls_.clear();
    nmvtisNone_.clear();
    // With no source set, Vintelligence falls back to DefaultVinData.
    vinSource_ = nullptr;
    postingRejection_.clear();
    deals_.clear();
    bundles_.clear();
    jyvAccounts_.clear();
    jyvLinked_.clear();
    jyvDeals_.clear();
    jyvLaunchBase_ = QStringLiteral("https://jyv.plovan.example/launch");
    // The demo deals in the service's vocabulary (see QUZImport.ini): a sale
    // to an individual with a co-buyer, a business sale with a lien and a
    // trade-in, a pick-up, a lease with a co-lessee, and a buyer whose name
    // holds a comma.
    AddImportDeal({{"DealNumber", "10452"}, {"StockNumber", "T8841"}, {"VIN", "4T1B11HK5KU123456"},
                   {"Year", "2019"}, {"Make", "TOYT"}, {"Model", "CAMRY"}, {"OwnerType", "I"},
                   {"LastName", "JOHNSON"}, {"FirstName", "MARIA"}, {"Address", "12 MAIN ST"},
                   {"City", "TOWSON"}, {"State", "MD"}, {"Zip", "21204-1234"}, {"County", "BALTIMORE"},
                   {"BuyerLicense", "J-525-123-456-78"}, {"OwnerCount", "2"}, {"CoBuyerType", "I"},
                   {"CoBuyerFirstName", "LUIS"}, {"CoBuyerLastName", "JOHNSON"},
                   {"CoBuyerLicense", "J-525-987-654-32"}, {"CoBuyerSurvivor", "Y"}, {"Odometer", "12"},
                   {"SalePrice", "24599.00"}, {"IsLeaseDeal", "False"}});
    AddImportDeal({{"DealNumber", "10453"}, {"StockNumber", "H2210"}, {"VIN", "1HGCV1F34LA012345"},
                   {"Year", "2020"}, {"Make", "HOND"}, {"Model", "ACCORD"}, {"OwnerType", "B"},
                   {"CompanyName", "PATEL DELIVERY LLC"}, {"LastName", "PATEL"}, {"FirstName", "ARJUN"},
                   {"Address", "400 PRATT ST"}, {"City", "BALTIMORE"}, {"State", "MD"}, {"Zip", "21202"},
                   {"OwnerCount", "1"}, {"LienName", "TRUIST BANK"}, {"LienAddress", "PO BOX 1847"},
                   {"LienCity", "WILSON"}, {"LienState", "NC"}, {"LienZip", "27894-1847"},
                   {"LienDate", "03152024"}, {"TradeVIN", "2HGFC2F59JH512345"}, {"TradeYear", "2018"},
                   {"TradeMake", "HOND"}, {"TradeModel", "CIVIC"}, {"TradeAllowance", "9500.50"},
                   {"TradePayoff", "1200"}, {"SalePrice", "27895.00"}, {"IsLeaseDeal", "False"}});
    AddImportDeal({{"DealNumber", "10460"}, {"StockNumber", "F0093"}, {"VIN", "1FTEW1EP5MFA12345"},
                   {"Year", "2021"}, {"Make", "FORD"}, {"Model", "F150"}, {"OwnerType", "I"},
                   {"LastName", "NGUYEN"}, {"FirstName", "LINH"}, {"City", "LAUREL"}, {"State", "MD"},
                   {"Zip", "20707"}, {"OwnerCount", "1"}, {"InsuranceCompany", "STATE FARM MUTUAL AUTO INS CO"},
                   {"InsurancePolicy", "SF-884120"}, {"InsuranceEffective", "2024-05-01"},
                   {"SalePrice", "41250.00"}, {"IsLeaseDeal", "False"}});
    AddImportDeal({{"DealNumber", "10471"}, {"StockNumber", "L3307"}, {"VIN", "5YJ3E1EA7KF123456"},
                   {"Year", "2019"}, {"Make", "TESL"}, {"Model", "MODEL 3"}, {"OwnerType", "L"},
                   {"CompanyName", "TOYOTA LEASE TRUST"}, {"LessorAddress", "PO BOX 9013"},
                   {"LessorCity", "ADDISON"}, {"LessorState", "TX"}, {"BuyerType", "I"}, {"LastName", "OKAFOR"},
                   {"FirstName", "CHIDI"}, {"MiddleName", "A"}, {"Address", "7 ELM CT"}, {"City", "BOWIE"}, {"State", "MD"},
                   {"Zip", "20715"}, {"County", "PRINCE GEORGES"}, {"BuyerLicense", "O-216-555-010-22"},
                   {"OwnerCount", "1"}, {"CoBuyerFirstName", "ADA"}, {"CoBuyerLastName", "OKAFOR"},
                   {"CoBuyerLicense", "O-216-555-020-44"}, {"SalePrice", "38990.00"}, {"IsLeaseDeal", "True"}});
    AddImportDeal({{"DealNumber", "10475"}, {"StockNumber", "C1188"}, {"VIN", "1G1ZD5ST8JF123456"},
                   {"Year", "2018"}, {"Make", "CHEV"}, {"Model", "MALIBU"}, {"OwnerType", "I"},
                   {"LastName", "SMITH, JR"}, {"FirstName", "ROBERT"}, {"City", "OCEAN CITY"}, {"State", "MD"},
                   {"Zip", "21842"}, {"County", "WORCESTER"}, {"OwnerCount", "1"}, {"SalePrice", "15999.9"},
                   {"IsLeaseDeal", "False"}});
}

// ---- store set-up -------------------------------------------------------------

void WebServiceStandIn::AddInventoryChange(const QDate& date, const QString& status, int count,
                                           const QString& serialBegin, const QString& serialEnd,
                                           const QString& inventoryType) {
    std::lock_guard lock(mutex_);
    inventory_.append(InventoryChange{date, status, count, serialBegin, serialEnd, inventoryType});
}

void WebServiceStandIn::SetNmvtisPending(const QString& vin) {
    std::lock_guard lock(mutex_);
    // Stored trimmed and in upper case, the form in which NMVTIS looks VINs up. The two setters
    // that follow do the same.
    nmvtisPending_.insert(vin.trimmed().toUpper());
}

void WebServiceStandIn::SetNmvtisReportUrl(const QString& vin, const QString& url) {
    std::lock_guard lock(mutex_);
    nmvtisUrls_.insert(vin.trimmed().toUpper(), url);
}

void WebServiceStandIn::SetNmvtisNoReport(const QString& vin) {
    std::lock_guard lock(mutex_);
    nmvtisNone_.insert(vin.trimmed().toUpper());
}

void WebServiceStandIn::SetVinDataSource(VinDataSource source) {
    std::lock_guard lock(mutex_);
    // The source replaces the built-in table entirely, with no fallback for VINs it does not know.
    // Vintelligence calls it while holding mutex_, so it should not wait for another thread that
    // needs this object.
    vinSource_ = std::move(source);
}

void WebServiceStandIn::SetPostingRejection(const QString& text) {
    std::lock_guard lock(mutex_);
    // A non-empty text makes later postings fail with it; an empty one makes them succeed again.
    postingRejection_ = text;
}

void WebServiceStandIn::AddImportDeal(const QMap<QString, QString>& fields) {
    std::lock_guard lock(mutex_);
    // Nothing checks for duplicates. QuzDealImport takes the first match in order of adding, so a
    // second deal with the same number stays hidden behind the earlier one, the demo deals
    // included.
    deals_.append(fields);
}

void WebServiceStandIn::SetDocumentStoreFolder(const QString& folder) {
    std::lock_guard lock(mutex_);
    bundles_.setFolder(folder);
}

std::optional<WebServiceStandIn::StoredBundle> WebServiceStandIn::Bundle(const QString& control) const {
    std::lock_guard lock(mutex_);
    return bundles_.bundle(control);
}

void WebServiceStandIn::AddJyvAccount(const QString& customerName, const QString& user, const QString& password) {
    std::lock_guard lock(mutex_);
    jyvAccounts_.append(JyvAccount{customerName, user, password});
}

bool WebServiceStandIn::JyvLinked(const QString& companyKey) const {
    std::lock_guard lock(mutex_);
    return jyvLinked_.contains(companyKey);
}

void WebServiceStandIn::LinkJyvCompany(const QString& companyKey) {
    std::lock_guard lock(mutex_);
    // The key is stored and compared exactly as given, without trimming or case folding, so it
    // must equal the CompanyKey slot of later requests.
    jyvLinked_.insert(companyKey);
}

void WebServiceStandIn::SetJyvLaunchBase(const QString& base) {
    std::lock_guard lock(mutex_);
    jyvLaunchBase_ = base;
}

QStringList WebServiceStandIn::JyvDeals() const {
    std::lock_guard lock(mutex_);
    return jyvDeals_;
}

// ---- VIN data -------------------------------------------------------------------

std::optional<QHash<QString, QString>> WebServiceStandIn::DefaultVinData(const QString& vin) {
    // Expects a trimmed, upper-case VIN. The maker comes from the first three characters and the
    // year from the tenth; a VIN that is malformed, of an unlisted maker or without a usable year
    // character gives no data.
    if (!vinWellFormed(vin))
        return std::nullopt;
    struct Maker {
        const char* wmi;
        const char* make;
        const char* name;
        const char* model;
        const char* body;
        const char* fuel;
        const char* weight;
    };
    static const Maker makers[] = {
        {"1HG", "HOND", "HONDA", "ACCORD", "4D", "G", "3131"}, {"JHM", "HOND", "HONDA", "CIVIC", "4D", "G", "2771"},
        {"4T1", "TOYT", "TOYOTA", "CAMRY", "4D", "G", "3310"}, {"JTD", "TOYT", "TOYOTA", "COROLLA", "4D", "G", "2910"},
        {"1FT", "FORD", "FORD", "F150", "PK", "G", "4705"},    {"1FA", "FORD", "FORD", "MUSTANG", "2D", "G", "3543"},
        {"1G1", "CHEV", "CHEVROLET", "MALIBU", "4D", "G", "3086"},
        {"1GC", "CHEV", "CHEVROLET", "SILVERADO", "PK", "G", "4520"},
        {"1N4", "NISS", "NISSAN", "ALTIMA", "4D", "G", "3212"}, {"5YJ", "TESL", "TESLA", "MODEL 3", "4D", "E", "3862"},
        {"WBA", "BMW", "BMW", "330I", "4D", "G", "3582"},      {"KMH", "HYUN", "HYUNDAI", "ELANTRA", "4D", "G", "2725"},
        {"5NP", "HYUN", "HYUNDAI", "SONATA", "4D", "G", "3296"}, {"2T3", "TOYT", "TOYOTA", "RAV4", "UT", "G", "3370"},
        {"1C4", "JEEP", "JEEP", "GRAND CHEROKEE", "UT", "G", "4513"},
        {"3VW", "VOLK", "VOLKSWAGEN", "JETTA", "4D", "G", "2888"},
    };
    const QString wmi = vin.left(3);
    for (const Maker& m : makers) {
        if (wmi != QLatin1String(m.wmi))
            continue;
        // Model year from the tenth character (2001-2030).
        static const QString years = QStringLiteral("123456789ABCDEFGHJKLMNPRSTVWXY");
        // The position in the list is the year's distance from 2001. In 4T1B11HK5KU123456 the
        // tenth character is K, at index 18, which gives 2019. The characters 0, U and Z are legal
        // in a VIN but not listed, so they end in no data.
        const int index = years.indexOf(vin.at(9));
        if (index < 0)
            return std::nullopt;
        const QString year = QString::number(2001 + index);
        QHash<QString, QString> values;
        // Derived from the body code: PK gives T, any other body gives P.
        values.insert(QStringLiteral("VehicleType"), QLatin1String(m.body) == QLatin1String("PK") ? QStringLiteral("T")
                                                                                                   : QStringLiteral("P"));
        values.insert(QStringLiteral("Make"), QLatin1String(m.make));
        values.insert(QStringLiteral("Model"), QLatin1String(m.model));
        values.insert(QStringLiteral("Series"), QString());
        values.insert(QStringLiteral("ModelYear"), year);
        values.insert(QStringLiteral("BodyCode"), QLatin1String(m.body));
        values.insert(QStringLiteral("FuelCode"), QLatin1String(m.fuel));
        values.insert(QStringLiteral("Weight"), QLatin1String(m.weight));
        values.insert(QStringLiteral("Description"),
                      year + QLatin1Char(' ') + QLatin1String(m.name) + QLatin1Char(' ') + QLatin1String(m.model));
        return values;
    }
    return std::nullopt;
}

// ---- operations -------------------------------------------------------------------

void WebServiceStandIn::CentralizedInv(TCIParams& p) {
    std::lock_guard lock(mutex_);
    record(Op::CentralizedInv, slotsOf(p), p.RequestType);
    // Lowered before the checks, so an early return cannot leave a flag from a previous call
    // beside an old result file.
    p.ResultListReady = false;
    if (!admit(Op::CentralizedInv, identityOf(p), [&](const Refusal& r) {
            p.ResultCode() = r.code;
            p.ResultMessage() = r.message;
        }))
        return;
    QStringList lines;
    if (p.RequestType == 5) {
        // Dates must come as eight digits, such as 20240315. Both ends of the range are included.
        // A range that runs backwards is valid but matches nothing, so it ends as NO RECORDS
        // FOUND.
        const QDate from = QDate::fromString(p.FromDate(), QStringLiteral("yyyyMMdd"));
        const QDate to = QDate::fromString(p.ToDate(), QStringLiteral("yyyyMMdd"));
        if (!from.isValid() || !to.isValid()) {
            p.ResultCode() = QStringLiteral("1");
            p.ResultMessage() = QStringLiteral("The date range is not valid.");
            return;
        }
        QList<InventoryChange> changes;
        for (const InventoryChange& c : inventory_)
            if (c.date >= from && c.date <= to) changes << c;
        // What the stations reported to the host (every station of the
        // account shares the host's store).
        if (StandInControl* host = hostStandInControl())
            for (const StandInControl::InventoryChange& c : host->inventoryChanges(p.CMF().trimmed(), from, to))
                changes << InventoryChange{c.date, c.status, c.count, c.serialBegin, c.serialEnd, c.inventoryType};
        for (const InventoryChange& c : changes)
            lines << QStringLiteral("Status=%1,Count=%2,SerialBegin=%3,SerialEnd=%4,InventoryType=%5")
                         .arg(c.status)
                         .arg(c.count)
                         .arg(c.serialBegin, c.serialEnd, c.inventoryType);
    } else if (p.RequestType == 4) {
        bool ok = false;
        const int count = p.Count().toInt(&ok);
        const auto serials = serialRange(p.SerialBegin().trimmed(), p.SerialEnd().trimmed(), 10000);
        // The caller's count must agree with the range: A001 to A010 needs a count of 10. A count
        // that is not a number is refused the same way.
        if (!serials || !ok || serials->size() != count) {
            p.ResultCode() = QStringLiteral("1");
            p.ResultMessage() = QStringLiteral("The inventory range is not valid.");
            return;
        }
        for (const QString& s : *serials)
            lines << QStringLiteral("Serial=") + s;
    } else {
        p.ResultCode() = QStringLiteral("1");
        p.ResultMessage() = QStringLiteral("Unknown request type.");
        return;
    }
    // An empty list is reported as an error with the text of TriggerNoRecordsFound, and no file is
    // written.
    if (lines.isEmpty()) {
        p.ResultCode() = QStringLiteral("1");
        p.ResultMessage() = QStringLiteral("NO RECORDS FOUND");
        return;
    }
    // The file is written before success is reported, so ResultListReady implies that the list is
    // in place.
    if (!standin_files::WriteLines(WebServiceResultFile(QLatin1String(ResultListFileName)), lines)) {
        p.ResultCode() = QStringLiteral("1");
        p.ResultMessage() = QStringLiteral("The result list could not be written.");
        return;
    }
    p.ResultCode() = QStringLiteral("0");
    p.ResultMessage().clear();
    p.ResultListReady = true;
}

void WebServiceStandIn::NMVTIS(TNMVTISParams& p) {
    std::lock_guard lock(mutex_);
    record(Op::NMVTIS, slotsOf(p), -1);
    p.PdfReady = false;
    p.ReportURL().clear();
    // The token is left empty on purpose, as the slot holds the access mode here; the NMVTIS row
    // does not check tokens.
    const GateIdentity id{p.Jurisdiction(), p.CMF(), p.UserID(), p.AppCredential(), QString(), p.Ticket()};
    if (!admit(Op::NMVTIS, id, [&](const Refusal& r) {
            p.StatusCode() = r.code;
            p.ErrorText() = r.message;
        }))
        return;
    const QString vin = p.VIN().trimmed().toUpper();
    if (!vinWellFormed(vin)) {
        p.StatusCode() = QStringLiteral("E422");
        p.ErrorText() = QStringLiteral("The VIN is not valid for an NMVTIS report.");
        return;
    }
    // Looked up before the pending set, so a VIN in both answers E404 and keeps its pending mark.
    if (nmvtisNone_.contains(vin)) {
        p.StatusCode() = QStringLiteral("E404");
        p.ErrorText() = QStringLiteral("No NMVTIS title history was found for this VIN.");
        return;
    }
    // remove both tests and clears the mark: the first request gets D009, and the next one for the
    // same VIN gets the finished report. That lets a caller's polling come to an end.
    if (nmvtisPending_.remove(vin)) {
        p.StatusCode() = QStringLiteral("D009");
        p.ErrorText() = QStringLiteral("The report is being prepared.");
        return;
    }
    p.ErrorText().clear();
    p.StatusCode() = QStringLiteral("D000");
    const auto url = nmvtisUrls_.constFind(vin);
    // With a report address set, the answer is D000 with ReportURL filled and PdfReady still
    // false; the caller tells by these two whether to open an address or a file.
    if (url != nmvtisUrls_.constEnd()) {
        p.ReportURL() = *url;
        return;
    }
    if (!standin_files::WriteBytes(WebServiceResultFile(QLatin1String(NmvtisPdfFileName)), nmvtisPdf(vin))) {
        // Overwrites the D000 set above, so a report that could not be saved is not taken for a
        // finished one.
        p.StatusCode() = QStringLiteral("E500");
        p.ErrorText() = QStringLiteral("The report could not be written.");
        return;
    }
    p.PdfReady = true;
}

void WebServiceStandIn::Vintelligence(TVinParams& p) {
    std::lock_guard lock(mutex_);
    record(Op::Vintelligence, slotsOf(p), -1);
    p.Success = false;
    p.ReplyMessage().clear();
    p.ErrorMessage().clear();
    if (!admit(Op::Vintelligence, identityOf(p), [&](const Refusal& r) {
            p.ReplyMessage() = r.message;
            p.ErrorMessage() = r.detail;
        }))
        return;
    const QString vin = p.VIN().trimmed().toUpper();
    // An empty result means that no vehicle was found, which is distinct from a vehicle whose
    // fields are blank.
    const auto values = vinSource_ ? vinSource_(vin) : DefaultVinData(vin);
    if (!values) {
        p.ReplyStatus() = QStringLiteral("NO MATCH");
        p.ErrorMessage() = QStringLiteral("No vehicle data was found for VIN ") + vin + QLatin1Char('.');
        return;
    }
    // value gives an empty string for a missing key, so a custom source may leave out fields it
    // has no data for.
    p.VehicleType() = values->value(QStringLiteral("VehicleType"));
    p.Make() = values->value(QStringLiteral("Make"));
    p.Model() = values->value(QStringLiteral("Model"));
    p.Series() = values->value(QStringLiteral("Series"));
    p.ModelYear() = values->value(QStringLiteral("ModelYear"));
    p.BodyCode() = values->value(QStringLiteral("BodyCode"));
    p.FuelCode() = values->value(QStringLiteral("FuelCode"));
    p.Weight() = values->value(QStringLiteral("Weight"));
    p.Description() = values->value(QStringLiteral("Description"));
    p.ReplyStatus() = QStringLiteral("OK");
    p.Success = true;
}

void WebServiceStandIn::KuxPostRnR(TKuxParams& p) {
    std::lock_guard lock(mutex_);
    record(Op::KuxPostRnR, slotsOf(p), -1);
    p.Success = false;
    p.ReplyMessage().clear();
    if (!admit(Op::KuxPostRnR, identityOf(p), [&](const Refusal& r) { p.ReplyMessage() = r.message; }))
        return;
    QFile request(p.RequestFile());
    if (p.RequestFile().isEmpty() || !request.open(QIODevice::ReadOnly)) {
        p.ReplyMessage() = QStringLiteral("The posting request file was not found.");
        return;
    }
    QXmlStreamReader xml(&request);
    // Prefixes in the request need no namespace declaration this way; with processing on, an
    // undeclared prefix would be an XML error.
    xml.setNamespaceProcessing(false);
    // The journal voucher's detail lines (<Line>) are its entries.
    int entries = 0;
    while (!xml.atEnd()) {
        // Lines are counted at any depth, by element name alone.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Line"))
            ++entries;
        // A document type ends the posting at once, before any reply file is written.
        if (xml.tokenType() == QXmlStreamReader::DTD) {
            p.ReplyMessage() = QStringLiteral("The posting request may not carry a document type.");
            return;
        }
    }
    // atEnd also turns true on a parse error, so the loop above stops at the first one and it is
    // told apart here. An empty file lands here as well.
    if (xml.hasError()) {
        p.ReplyMessage() = QStringLiteral("The posting request is not well-formed XML.");
        return;
    }
    // The reply carries the fields the posting run reads as its
    // "ResponseData_" values: StatusCode, Status, GenTransStatus, Error and
    // Severity, each an element of its own. A voucher booked whole carries
    // no status code; one without lines is saved with the code "700" (saved
    // with errors: nothing was booked).
    const bool accepted = postingRejection_.isEmpty();
    // Escaping keeps the reply well-formed when a text holds characters such as & or <. An empty
    // text still produces its element, so the reader finds every field.
    auto element = [](const char* name, const QString& text) {
        return QByteArray("  <") + name + '>' + text.toHtmlEscaped().toUtf8() + "</" + name + ">\n";
    };
    // A scripted reply replaces the computed one, but the request has already been read and
    // checked, so a bad request still fails. The Entries element keeps the real count of lines.
    if (postingReply_) {
        const PostingReply& r = *postingReply_;
        const QByteArray scripted = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                                    (r.doctype ? QByteArray("<!DOCTYPE PostingReply>\n") : QByteArray()) +
                                    "<PostingReply>\n" + element("StatusCode", r.statusCode) +
                                    element("Status", r.status) + element("GenTransStatus", r.genTransStatus) +
                                    element("Error", r.error) + element("Severity", r.severity) +
                                    element("Entries", QString::number(entries)) + "</PostingReply>\n";
        if (!p.ReplyFile().isEmpty() && !standin_files::WriteBytes(p.ReplyFile(), scripted)) {
            p.ReplyMessage() = QStringLiteral("The posting reply file could not be written.");
            return;
        }
        // The reply file is written before this test, so a refused posting leaves its details on
        // disk as well as the text in ReplyMessage.
        if (!r.accepted) {
            p.ReplyMessage() = r.error.isEmpty() ? QStringLiteral("The posting was not accepted.") : r.error;
            return;
        }
        p.Success = true;
        return;
    }
    const QByteArray reply =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PostingReply>\n" +
        element("StatusCode", !accepted ? QStringLiteral("500") : entries == 0 ? QStringLiteral("700") : QString()) +
        element("Status", accepted ? QStringLiteral("Success") : QStringLiteral("Failure")) +
        element("GenTransStatus", accepted ? QStringLiteral("Posted %1 entries").arg(entries) : postingRejection_) +
        element("Error", accepted ? QString() : postingRejection_) +
        element("Severity", accepted ? QString() : QStringLiteral("Fatal")) +
        element("Entries", QString::number(entries)) + element("Message", postingRejection_) + "</PostingReply>\n";
    // An empty ReplyFile means that no reply is wanted, and the posting goes on without one.
    if (!p.ReplyFile().isEmpty() && !standin_files::WriteBytes(p.ReplyFile(), reply)) {
        p.ReplyMessage() = QStringLiteral("The posting reply file could not be written.");
        return;
    }
    if (!accepted) {
        p.ReplyMessage() = postingRejection_;
        return;
    }
    p.Success = true;
}

void WebServiceStandIn::QuzDealImport(TQuzParams& p) {
    std::lock_guard lock(mutex_);
    record(Op::QuzDealImport, slotsOf(p), -1);
    p.Success = false;
    p.ReplyMessage().clear();
    if (!admit(Op::QuzDealImport, identityOf(p), [&](const Refusal& r) { p.ReplyMessage() = r.message; }))
        return;
    if (p.DmsType().trimmed().isEmpty() || p.StoreID().trimmed().isEmpty()) {
        p.ReplyMessage() = QStringLiteral("The dealer system and store must be given.");
        return;
    }
    const QString key = p.KeyField().trimmed();
    // The key names a field of the stored deals and is matched exactly, so a different spelling or
    // case is refused. The numbers themselves are compared without regard to case.
    if (key != QLatin1String("StockNumber") && key != QLatin1String("DealNumber")) {
        p.ReplyMessage() = QStringLiteral("Unknown key field: ") + key;
        return;
    }
    QStringList found;
    QStringList messages;
    for (const QString& number : standin_files::CommaItems(p.DealNumbers())) {
        if (number.isEmpty())
            continue;
        bool hit = false;
        for (const auto& deal : deals_) {
            if (deal.value(key).compare(number, Qt::CaseInsensitive) != 0)
                continue;
            QStringList pairs;
            // QMap iterates in key order, so the pairs of a line are sorted by field name, not in
            // the order the deal was entered. Readers must go by name.
            for (auto it = deal.constBegin(); it != deal.constEnd(); ++it)
                pairs << ResultLinePair(it.key(), it.value());
            found << pairs.join(QLatin1Char(','));
            hit = true;
            break;
        }
        // A number without a deal adds a message but does not stop the others. A request for
        // 10452,99999 writes one deal line and one message, and still succeeds.
        if (!hit)
            messages << (key == QLatin1String("StockNumber") ? QStringLiteral("Stock number ")
                                                             : QStringLiteral("Deal number ")) +
                            number + QStringLiteral(" was not found.");
    }
    if (!found.isEmpty())
        standin_files::WriteLines(WebServiceResultFile(QLatin1String(ResultListFileName)), found);
    if (!messages.isEmpty())
        standin_files::WriteLines(WebServiceResultFile(QLatin1String(QuzMessageFileName)), messages);
    if (found.isEmpty()) {
        p.ReplyMessage() = QStringLiteral("No deals were found.");
        return;
    }
    p.Success = true;
}

void WebServiceStandIn::DocImageService(TDOCIMAGINGParams& p) {
    std::lock_guard lock(mutex_);
    record(Op::DocImageService, slotsOf(p), p.Operation);
    p.Success = false;
    p.ErrorText().clear();
    if (!admit(Op::DocImageService, identityOf(p), [&](const Refusal& r) { p.ErrorText() = r.message; }))
        return;
    const QString control = p.Control().trimmed();
    if (control.isEmpty()) {
        p.ErrorText() = QStringLiteral("A control number is required.");
        return;
    }
    // Runs ahead of the operations so that they work on the bundle as stored; a non-empty return
    // is the reason it could not be read and ends the request.
    if (const QString unreadable = bundles_.reload(control); !unreadable.isEmpty()) {
        p.ErrorText() = unreadable;
        return;
    }
    switch (p.Operation) {
    case TDOCIMAGINGParams::OpQuery:
        bundles_.query(control, p);
        break;
    case TDOCIMAGINGParams::OpPreUpload:
        bundles_.announce(control, p);
        break;
    case TDOCIMAGINGParams::OpUpload:
        // False leaves Success unset and ends the request. The query and announce steps above have
        // no such failure path.
        if (!bundles_.upload(control, p))
            return;
        break;
    case TDOCIMAGINGParams::OpDownload:
        if (!bundles_.download(control, p))
            return;
        break;
    default:
        p.ErrorText() = QStringLiteral("Unknown operation.");
        return;
    }
    p.Success = true;
}

void WebServiceStandIn::SSOInJyv(TJyvParams& p) {
    std::lock_guard lock(mutex_);
    record(Op::SSOInJyv, slotsOf(p), p.OpenSite);
    p.Success = false;
    p.Linked = false;
    p.ReplyMessage().clear();
    p.ErrorMessage().clear();
    p.LinkMessage().clear();
    if (!admit(Op::SSOInJyv, identityOf(p), [&](const Refusal& r) { p.ReplyMessage() = r.message; }))
        return;
    for (const JyvAccount& account : jyvAccounts_) {
        // The customer name is compared without regard to case, but user and password must match
        // exactly. The first matching account wins.
        if (account.customerName.compare(p.CustomerName().trimmed(), Qt::CaseInsensitive) == 0 &&
            account.user == p.ServiceUser() && account.password == p.ServicePassword()) {
            // The link outlives the request: SendToJyv looks the same CompanyKey up later, and
            // Reset removes it.
            jyvLinked_.insert(p.CompanyKey());
            p.Success = true;
            p.Linked = true;
            p.LinkMessage() = QStringLiteral("The company is linked to ") + account.customerName + QLatin1Char('.');
            return;
        }
    }
    p.Success = false;
    // A wrong login goes to ErrorMessage and leaves ReplyMessage empty. Refusals from admit use
    // ReplyMessage instead, so a caller can tell bad credentials from a rejected identity.
    p.ErrorMessage() = QStringLiteral("The customer name, user name or password is not valid.");
}

void WebServiceStandIn::SendToJyv(TJyvParams& p) {
    std::lock_guard lock(mutex_);
    record(Op::SendToJyv, slotsOf(p), p.OpenSite);
    p.Success = false;
    p.Linked = false;
    p.ReplyMessage().clear();
    p.ErrorMessage().clear();
    p.LinkMessage().clear();
    p.LaunchURL().clear();
    if (!admit(Op::SendToJyv, identityOf(p), [&](const Refusal& r) { p.ReplyMessage() = r.message; }))
        return;
    // Two ids are accepted, the one for the PROD region and the one for an unnamed region; the
    // check does not look at which region the request came from.
    if (p.ClientId() != JyvClientIdForRegion(QStringLiteral("PROD")) &&
        p.ClientId() != JyvClientIdForRegion(QString())) {
        p.ErrorMessage() = QStringLiteral("The client is not known to the title service.");
        return;
    }
    if (!jyvLinked_.contains(p.CompanyKey())) {
        // A missing link is an answer, not a failure: Success is set while Linked stays false and
        // LaunchURL stays empty. Callers must test Linked before they use the address.
        p.Success = true;
        p.LinkMessage() = QStringLiteral("This company is not linked to a Jyv account.");
        return;
    }
    p.Linked = true;
    if (p.OpenSite == 1) {
        p.Success = true;
        // The session number is padded to six digits, so number 7 gives ?session=S000007. Opening
        // the site needs no deal data and stores none.
        p.LaunchURL() = jyvLaunchBase_ + QStringLiteral("?session=S%1").arg(nextSession_++, 6, 10, QLatin1Char('0'));
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(p.DealData().toUtf8(), &error);
    // The data must be a JSON object; an array is refused even when it parses. The contents are
    // not examined further, and the VIN is taken from its own slot.
    if (error.error != QJsonParseError::NoError || !doc.isObject() || p.VIN().trimmed().isEmpty()) {
        p.ErrorMessage() = QStringLiteral("The deal data could not be read.");
        return;
    }
    // Stored before the address is built, because the deal number is the size of the list: the
    // first deal becomes D000001. Sending the same deal again stores it once more under the next
    // number.
    jyvDeals_ << p.DealData();
    p.Success = true;
    p.LaunchURL() = jyvLaunchBase_ + QStringLiteral("?deal=D%1").arg(jyvDeals_.size(), 6, 10, QLatin1Char('0'));
}
