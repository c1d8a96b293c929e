/*
 * Turns a deal's codes into the answers the rules branch on, mostly through lookup tables built
 * once on first use and then only read. Codes are matched exactly, case included, and each lookup
 * has a defined result for a code it does not list. SetDealKind alone writes to its argument. On
 * ST deals ClassGroupOfCode goes through SubTagClassCode, so a change to that mapping also moves
 * class groups.
 */
#include "entry/model/rules/DealPredicates.h"

#include "entry/model/rules/DealSnapshot.h"

#include <QHash>

namespace DealPredicates {

// The result is optional because KindN is 0: a plain default number would make an unknown code
// look like an N deal.
std::optional<quint8> dealKindOf(const QString& ptc) {
    static const QHash<QString, quint8> table{
        {"N", KindN},   {"T", KindT},   {"NR", KindNR}, {"CP", KindCP}, {"W", KindW},   {"LD", KindLD},
        {"SR", KindSR}, {"SW", KindSW}, {"ST", KindST}, {"SS", KindSS}, {"D", KindD},   {"LR", KindLR},
        {"L", KindL},   {"X", KindX},   {"XI", KindXI}, {"LS", KindLS}, {"LG", KindLG}, {"LL", KindLL},
        {"UN", KindUN}, {"LC", KindLC}, {"LF", KindLF}, {"LH", KindLH}, {"GT", KindGT}, {"GW", KindGW}};
    auto it = table.constFind(ptc);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

bool SetDealKind(DealSnapshot& snapshot) {
    const auto kind = dealKindOf(snapshot.PlateTagCode.str());
    snapshot.DealKind = kind.value_or(KindNone);
    return kind.has_value();
}

bool InventoryFromHost(const QString& own1Sex, const QString& plateIssueDate, const QString& status,
                       const QString& lienA1MiddleName) {
    if (own1Sex == QLatin1String("1"))
        return true;
    // An empty or malformed date parses as invalid and fails the test below. The comparison there
    // is strict: 20200615 qualifies, 20200616 does not.
    const QDate issued = QDate::fromString(plateIssueDate.trimmed(), QStringLiteral("yyyyMMdd"));
    return issued.isValid() && issued < QDate(2020, 6, 16)
           && (status == QLatin1String("N") || status == QLatin1String("O") || status == QLatin1String("R"))
           && lienA1MiddleName.isEmpty();
}

// The order of the tests decides. PNDR and PNDS win over any code, and the first table wins over a
// renewal TransType: RENI with W gives RenewalTransfer, while RENI with X gives StandardRenewal,
// because X is only in the second table.
Scenario InventoryScenario(const QString& transType, const QString& ptc) {
    using S = Scenario;
    if (transType == QLatin1String("PNDR"))
        return S::RegistrationCorrection;
    if (transType == QLatin1String("PNDS"))
        return S::RenewalCorrection;
    static const QHash<QString, S> first{
        {"N", S::NewIssue},           {"T", S::Transfer},           {"W", S::RenewalTransfer},
        {"LD", S::TitleOnlyExempt},   {"L", S::TitleOnly},          {"SW", S::RenewalWithReplacement},
        {"SS", S::SubstituteSticker}, {"ST", S::SubstituteTag},     {"D", S::DuplicateRegistration},
        {"NR", S::TagOnly},           {"CP", S::TagReturn}};
    if (auto it = first.constFind(ptc); it != first.constEnd())
        return *it;
    if (transType == QLatin1String("RENI") || transType == QLatin1String("RENC"))
        return S::StandardRenewal;
    static const QHash<QString, S> second{{"AF", S::AdminFlags},       {"LR", S::DuplicateTitle},
                                          {"X", S::TemporaryTag},      {"XI", S::InTransitTag},
                                          {"UN", S::PartsOnlySalvage}, {"GT", S::TagTransfer},
                                          {"GW", S::TagTransferRenewal}};
    return second.value(ptc, S::NewIssue);
}

QString SubTagClassCode(const QString& code) {
    static const QHash<QString, QString> map{
        {"ABP", "ABY"}, {"ASP", "A"},   {"ABV", "ABH"}, {"AVH", "ADP"}, {"AGP", "AGA"}, {"AHP", "AGH"},
        {"DSP", "D"},   {"DVH", "DDP"}, {"EBP", "EBY"}, {"ESP", "EPO"}, {"EBV", "EBH"}, {"EVH", "EDP"},
        {"EHP", "EGH"}, {"EGP", "EGA"}, {"GSP", "G"},   {"GBP", "GBY"}, {"GGP", "GGA"}, {"LSP", "L"},
        {"LDV", "LD"},  {"MSP", "M"},   {"MBP", "MBY"}, {"MBV", "MBH"}, {"MVH", "MDP"}, {"MGP", "MGA"},
        {"MHP", "MGH"}, {"NSP", "N"},   {"VAP", "VAA"}, {"VAH", "VAD"}, {"VEH", "VED"}, {"VEP", "VEE"},
        {"VLP", "VLL"}, {"VMP", "VMM"}, {"VMH", "VMD"}, {"VNP", "VNN"}};
    return map.value(code, code);
}

// Example: ABP on an ST deal becomes ABY and gives group 0, while on an N deal it is looked up
// unchanged, is not listed and gives 22.
int ClassGroupOfCode(const QString& rawCode, const QString& ptc) {
    static const QHash<QString, int> groups = [] {
        QHash<QString, int> g;
        const std::pair<int, const char*> rows[] = {
            {0, "A ABY ABH ADP"}, {1, "B"}, {2, "M MBY MBH MDP"}, {3, "N"}, {4, "E EBY EBH EDP EPO"},
            {5, "EF"}, {6, "K"}, {7, "EPD"}, {8, "T"}, {9, "TE"}, {10, "F"}, {11, "FF"}, {12, "G GBY"},
            {13, "GF GGA"}, {14, "L"}, {15, "LD"}, {16, "ND"}, {17, "D DDP"}, {18, "MG MGA MGH MH"},
            {19, "AG AGA AGH AH"}, {20, "GG"}, {21, "EG EGA EGH EH"}, {23, "OR"}, {24, "EM"}, {25, "H"},
            {26, "J"}, {27, "C"}, {28, "Q"}, {29, "P"}, {30, "MC"}};
        // Turns the rows round into one entry per code. Keep each code in one row: insert
        // replaces, so a repeated code would take the later row's group.
        for (const auto& [group, codes] : rows)
            for (const QString& c : QString::fromLatin1(codes).split(' '))
                g.insert(c, group);
        return g;
    }();
    QString code = rawCode.trimmed();
    if (ptc == QLatin1String("ST") && !code.isEmpty())
        code = SubTagClassCode(code);
    return groups.value(code, GroupOther);
}

bool IsCourtesyClass(const QString& code) { return code == QLatin1String("B") || code == QLatin1String("C"); }

bool IsTitleOnlyForDealer(Scenario scenario, QChar companyType) {
    return IsTitleOnlyLayout(scenario) && (companyType == 'D' || companyType == 'L' || companyType == 'N');
}

bool SameClassFamily(const QString& vehicleClass, const QString& previous) {
    // The splice puts the vehicle's class before the plate's second and third characters. Plate
    // GGA on a G vehicle splices to GGA again and is no change; on an A vehicle it gives AGA,
    // which counts as a move out, and plate VGA on a G vehicle counts as a move in.
    const QString spliced = vehicleClass + previous.mid(1, 2);
    const QString gga = QStringLiteral("GGA");
    const bool ggaChange = (previous == gga || spliced == gga) && previous != spliced;
    // Must come before the at(0) below, which needs at least one character.
    if (previous.isEmpty())
        return false;
    if (!vehicleClass.isEmpty() && previous.at(0) == vehicleClass.at(0) && !ggaChange)
        return true;
    if (previous.startsWith(u'V') && !(previous == QLatin1String("VAP") && vehicleClass == QLatin1String("M")) && !ggaChange)
        return true;
    if (previous == QLatin1String("DAV"))
        return true;
    return previous.startsWith(u'H') && previous.size() > 1 && !vehicleClass.isEmpty() && previous.at(1) == vehicleClass.at(0);
}

bool isMinor(const QString& ownerTypeCode, const QDate& dob, bool dobEnabled, const QDate& today) {
    if (ownerTypeCode != QLatin1String("I") || !dob.isValid())
        return false;
    const QDate born = dobEnabled ? dob : today;
    // The comparison is strict, so the owner stops being a minor on the birthday itself: born
    // 2006-05-10, true on 2024-05-09 and false the day after.
    return born.addYears(18) > today;
}

} // namespace DealPredicates
