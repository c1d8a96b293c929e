/*
 * Turns the deal on screen into one request to the title-processing service, sends it and shows
 * the answer. The deal is saved first, then found again by its key, and its columns are read
 * through a small reader function into a JSON text. That text is wrapped with the sender's
 * identity and the region's test flag and client ID, and the reply decides whether an address is
 * opened or messages appear. The JSON builder sees only the reader, so it depends on no table or
 * cursor. The service is reached through one shared pointer, which must be set before a deal can
 * be sent.
 */
#include "entry/model/actions/JyvDealExport.h"

#include "core/config/TGlobal.h"
#include "core/data/LesseeColumns.h"
#include "core/data/RunDealCursor.h"
#include "core/data/TCompany.h"
#include "entry/model/pages/DealSession.h"
#include "platform/UiServices.h"

#include <QStringList>
#include <cmath>

namespace {

// Not owned: nothing here deletes it, so whoever sets it must keep the object alive until it is
// replaced or set back to null.
JyvDealServices* g_services = nullptr;

QString field(const RegtFieldReader& read, const char* name) {
    return read(QString::fromLatin1(name));
}

// Blank means empty after trimming, but the chosen value is returned with its spaces. The fallback
// is returned even when it is blank too.
QString firstFilled(const RegtFieldReader& read, const char* preferred, const char* fallback) {
    const QString value = field(read, preferred);
    return value.trimmed().isEmpty() ? field(read, fallback) : value;
}

bool readNumber(const QString& text, double& value) {
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

JyvDealServices* jyvDealServices() {
    return g_services;
}
void setJyvDealServices(JyvDealServices* services) {
    g_services = services;
}

QString JyvDealJson::Escaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        default:
            if (u < 0x20)
                out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

// Cents as text become dollars as text with no more decimals than needed: "2500000" gives "25000"
// and "1999" gives "19.99". Empty or unreadable text gives "0", so the member always holds a
// number.
QString JyvDealJson::Dollars(const QString& cents) {
    double value = 0;
    if (!readNumber(cents, value)) {
        QString retry = cents;
        const int comma = retry.indexOf(QLatin1Char(','));
        const int point = retry.indexOf(QLatin1Char('.'));
        // Only the first comma is exchanged: "1250,5" is read as 1250.5 cents and gives "12.505",
        // while a text that still cannot be read afterwards counts as zero.
        if (comma >= 0)
            retry[comma] = QLatin1Char('.');
        else if (point >= 0)
            retry[point] = QLatin1Char(',');
        if (!readNumber(retry, value)) value = 0;
    }
    const double dollars = value / 100.0;
    if (dollars == 0) return QStringLiteral("0");
    return QString::number(dollars, 'f', QLocale::FloatingPointShortest);
}

// Cuts by position and checks nothing, so it relies on yyyyMMdd: "20240315" becomes "2024-03-15".
// A blank date is passed on unchanged rather than turned into bare hyphens.
QString JyvDealJson::Date(const QString& stored) {
    if (stored.trimmed().isEmpty()) return stored;
    return stored.mid(0, 4) + QLatin1Char('-') + stored.mid(4, 2) + QLatin1Char('-') + stored.mid(6, 2);
}

// Every value goes out as a quoted string, amounts included, and an empty column still produces
// its member. The reader must stay on the same deal for the whole call, since each column is
// fetched separately.
QString BuildDealJson(const RegtFieldReader& read) {
    using namespace JyvDealJson;
    QStringList members;
    // Only the value is escaped; keys are written as given, so they must be literals without
    // quotes or backslashes.
    const auto add = [&members](const char* key, const QString& value) {
        members << QLatin1Char('"') + QLatin1String(key) + QLatin1String("\":\"") + Escaped(value) +
                       QLatin1Char('"');
    };
    const auto plain = [&](const char* key, const char* name) { add(key, field(read, name)); };
    // Left is the service's key, right the deal column. Several columns hold something other than
    // their name suggests, such as RepDecal for the stock number, so go by the pairing when
    // changing a line.
    plain("CustNo", "EmissionsDoc");
    plain("DealNo", "Control");
    plain("DealType", "PlateTagCode");
    plain("InsuranceCompanyName", "InsCo");
    plain("InsurancePolicyNumber", "InsPolicy");
    plain("NumberOfOwners", "OwnNames");
    plain("FirstOwnerType", "Own1type");
    plain("FirstOwnerFirstName", "Own1FirstName");
    plain("FirstOwnerMiddleName", "Own1MiddleName");
    plain("FirstOwnerAddressFirstLine", "OwnAddress1");
    plain("FirstOwnerCity", "OwnCity");
    plain("FirstOwnerCounty", "OwnCounty");
    plain("FirstOwnerState", "OwnState");
    plain("StockNo", "RepDecal");
    plain("VehicleColor", "Lease2Character");
    plain("VehicleFuelType", "VehFuel");
    plain("VehicleGVW", "VehGVW");
    plain("VehicleMileage", "VehOdom");
    plain("VehicleNoOfAxles", "VehAxle");
    plain("VehicleOdomStatus", "VehOdomStatus");
    plain("VehiclePreviousTitleNumber", "OutOfStateTitle");
    plain("VehicleType", "VehType");
    plain("VehicleUsedOrNew", "VehicleStatus");
    plain("VehicleYear", "VehYear");
    plain("VIN", "VehVIN");
    plain("TradeMake", "TradeMake");
    plain("TradeVIN", "TradeVIN");
    plain("SecondTradeVIN", "Certificate");
    plain("VehiclePlateNo", "Plate");
    plain("NumberOfLienHolders", "LienNames");
    plain("FirstLienId", "Lien1Code");
    plain("LienBusinessName", "Lien1LastName");
    plain("FirstLienAddress", "Lien1Address");
    plain("FirstLienCity", "Lien1City");
    plain("FirstLienState", "Lien1State");
    plain("SecondLienId", "Lien2Code");
    plain("SecondLienBusinessName", "Lien2LastName");
    plain("SecondLienAddress", "Lien2Address");
    plain("SecondLienCity", "Lien2City");
    plain("SecondLienState", "Lien2State");
    plain("SecondOwnerType", "LeaseNameType");
    plain("SecondOwnerAddressFirstLine", "LeaseAddress");
    plain("SecondOwnerCity", "LeaseCity");
    plain("SecondOwnerState", "LeaseState");
    plain("SecondOwnerCounty", "LeaseCounty");
    plain("SecondOwnerFirstName", "Own2FirstName");
    plain("SecondOwnerMiddleName", "Own2MiddleName");
    plain("SecondOwnerLastName", "Own2LastName");
    // The co-owner's address follows under the same keys as the lessee's:
    // the service takes both.
    plain("SecondOwnerAddressFirstLine", "OwnDwellAddr1");
    plain("SecondOwnerCity", "OwnDwellCity");
    plain("SecondOwnerState", "OwnDwellState");
    // The deal keeps amounts in cents and dates without hyphens, so these members need converting
    // and cannot go through plain.
    add("TradeAmount", Dollars(field(read, "TradeAmount")));
    add("FirstOwnerDOB", Date(field(read, "Own1ID")));
    add("SecondOwnerDOB", Date(field(read, "Own2ID")));
    add("ContractDate", Date(field(read, "NotaryDate")));
    add("DateOfLien", Date(field(read, "Lien1Date")));
    add("VehiclePurchasePrice", Dollars(field(read, "Cost")));
    // An individual's last name; a company's whole name.
    add(field(read, "Own1type").trimmed() == QLatin1String("I") ? "FirstOwnerLastName" : "FirstOwnerFullName",
        field(read, "Own1LastName"));
    plain("FirstOwnerDLNumber", "OwnSupp1");
    // The lessee's value wins and the co-owner's is used only when it is blank; the ZIP further
    // down follows the same rule.
    add("SecondOwnerDLNumber", firstFilled(read, "Lease1Id", "OwnSupp2"));
    plain("FirstOwnerZip", "OwnZIP");
    plain("FirstLienZip", "Lien1ZIP");
    plain("SecondLienZip", "Lien2ZIP");
    plain("SecondLienZip", "Lien2ZIP");
    add("SecondOwnerZip", firstFilled(read, "LeaseZip", "OwnDwellZIP"));
    // The first lessee's name box: the service takes one lessee, as it takes
    // the first lessee's customer ID above.
    add("SecondOwnerLastName", LesseeColumns::FirstNamedLessee(field(read, LesseeColumns::Names)));
    plain("SecondOwnerCounty", "OwnMailCity");
    return QLatin1String("{ ") + members.join(QLatin1String(", ")) + QLatin1String(" }");
}

// A missing company or settings object leaves its fields at their defaults instead of failing. The
// host code is trimmed because it becomes part of the request's keys.
JyvSender JyvSenderNow() {
    JyvSender sender;
    if (ActiveCompany) sender.hostCode = ActiveCompany->QELCode.trimmed();
    if (Settings) {
        sender.userId = Settings->UserID();
        sender.versionText = Settings->VersionText();
        sender.programVersion = Settings->ProgramVersion();
    }
    return sender;
}

JyvDealRequest MakeJyvDealRequest(const JyvSender& sender, const DealerSystemIds& ids, const QString& region,
                                  const QString& clientId, const QString& vin, const QString& dealJson) {
    JyvDealRequest r;
    r.userId = sender.userId;
    r.appCredential = sender.versionText;
    // Only the exact text "PROD" turns test mode off; an empty region or another spelling counts
    // as a test.
    r.testMode = region == QLatin1String("PROD") ? QStringLiteral("0") : QStringLiteral("1");
    r.showXml = QStringLiteral("0");
    r.applicationCode = QStringLiteral("21");
    r.cmf = sender.hostCode;
    r.productKey = sender.programVersion;
    r.enterpriseId = ids.enterpriseId;
    r.dmsType = ids.dmsType;
    r.sourceSystem = QStringLiteral("QEL");
    r.storeId = ids.storeId;
    r.vin = vin;
    r.dealData = dealJson;
    // The parts are joined without a separator: host code "AB1" and user "7" give "MD_AB17", and
    // the company key is "MD_AB1".
    r.userKey = QStringLiteral("MD_") + sender.hostCode + sender.userId;
    r.companyKey = QStringLiteral("MD_") + sender.hostCode;
    r.serviceFlag = QStringLiteral("True");
    r.clientId = clientId;
    r.openSite = 0;
    return r;
}

// An address takes precedence: once there is one, neither message is shown, even if it fails to
// open. Otherwise both messages can appear, the link message first, and a failure with blank text
// shows nothing.
void ShowJyvReply(const JyvDealReply& reply, JyvDealServices& services) {
    if (!reply.launchUrl.isEmpty()) {
        if (!services.openAddress(reply.launchUrl))
            plat::ui().showMessage(QStringLiteral("The address the service returned cannot be opened: ") +
                                       reply.launchUrl,
                                   plat::MsgIcon::Error);
        return;
    }
    if (!reply.linked && !reply.linkMessage.trimmed().isEmpty())
        plat::ui().showMessage(reply.linkMessage, plat::MsgIcon::Information);
    if (!reply.success && !reply.errorMessage.trimmed().isEmpty())
        plat::ui().showMessage(reply.errorMessage, plat::MsgIcon::Error);
}

// The session is kept by reference and must outlive this object.
JyvDealExport::JyvDealExport(DealSession& session) : session_(session) {}

// True means the request was handed to the service, not that the service accepted it; the reply is
// only shown. False means nothing was sent.
bool JyvDealExport::actSendToJyvExecute() {
    const QString control = session_.currentControl().trimmed();
    if (control.isEmpty()) return false;
    // Checked before the save, so a station without the service leaves the deal untouched.
    JyvDealServices* services = jyvDealServices();
    if (!services) {
        plat::ui().showMessage(
            QStringLiteral("The title-processing service is not available on this station."),
            plat::MsgIcon::Error);
        return false;
    }
    // The service gets what the screen shows: the focused field's exit runs
    // and the deal is saved before its row is read.
    // The deal sent is read by its key through a cursor of its own.
    RunDealCursor deal;
    // The order matters: the save runs first, so the row found afterwards holds the values just
    // saved. A refused save skips the search.
    if (!session_.SaveCurrentDeal(DealSession::SaveReason::Send) || !deal.Find(control)) return false;
    // Captures the cursor by reference, so it is valid only while deal lives and stays on this
    // row.
    const RegtFieldReader read = [&deal](const QString& name) { return deal.Deal()[name].asString(); };
    const JyvSender sender = JyvSenderNow();
    // Read once, so the test flag and the client ID are taken from the same region.
    const QString region = services->region();
    const JyvDealRequest request =
        MakeJyvDealRequest(sender, GetDealerSystemIds(sender.hostCode), region, services->clientIdFor(region),
                           read(QStringLiteral("VehVIN")), BuildDealJson(read));
    ShowJyvReply(services->send(request), *services);
    return true;
}
