#include "DealFixture.h"

#include "printing/PrintoutRegistry.h"
#include "printing/TWOXPrinterSetting.h"
#include "printing/TqrRegCert2011.h"

namespace dealfixture {

const QStringList& PlateTagCodes() {
    static const QStringList codes = {"N", "NR", "T", "TX", "W", "R", "SR", "SW",
                                      "ST", "D", "L", "LD", "UN", "X", "XI", "XU"};
    return codes;
}

const QStringList& OwnerKinds() {
    static const QStringList kinds = {"I", "C", "L"};
    return kinds;
}

const QList<QPair<QString, QString>>& BodyRows() {
    static const QList<QPair<QString, QString>> rows = {{"SED", "4D"}, {"AMB", "AU"}, {"PKP", "PK"}};
    return rows;
}

const QStringList& DealBuilder::AmountColumns() {
    static const QStringList columns = {"LocalTax", "Fee2", "Fee3", "Fee4", "Fee5", "LienFee", "TransferFee",
                                        "RegFee", "EFTAmount", "RegCertFee"};
    return columns;
}

DealBuilder::DealBuilder(const QString& control) : control_(control) {
    values_ = {
        {"Control", control},
        {"TransType", "T"},
        {"TransactionStatus", "P"},
        {"PlateTagCode", "N"},
        {"Own1Type", "I"},
        {"OwnNames", "1"},
        {"Own1FirstName", "JOHN"},
        {"Own1MiddleName", "Q"},
        {"Own1LastName", "SMITH"},
        {"OwnAddress1", "100 MAIN ST"},
        {"OwnCity", "ANNAPOLIS"},
        {"OwnState", "MD"},
        {"OwnZIP", "21401"},
        {"OwnSupp1", "S530123456789"},
        {"OwnSupp2", ""},
        {"OwnSurvivor", ""},
        {"Plate", "2AB1234"},
        {"PlateType", "PA"},
        {"PlateIssueDate", "20250115"},
        {"PlateExpDate", "20270131"},
        {"MultiExpDate", "20250630"},
        {"Lien1FirstName", "1234567"},
        {"Unsticker", ""},
        {"TitleNum", "12345678"},
        {"VehVIN", "1HGCM82633A004352"},
        {"VehMake", "HONDA"},
        {"VehYear", "2003"},
        {"VehBody", "SED"},
        {"VehColor", "BLK"},
        {"VehGrossWeight", "3700"},
        {"VehGrossCombWeight", ""},
        {"VehicleClass", "A"},
        {"VehTransmissionType", ""},
        {"InsCo", "STATE FARM"},
        {"InsPolicy", "POL123456"},
        {"InsAgent", "A AGENT"},
        {"Lien1Code", "L0042"},
        {"Lien1LastName", "FIRST NATIONAL BANK OF MARYLAND"},
        {"NotaryDate", "20250114"},
        {"QELRef", "QR000123"},
        {"Dealer", "12345"},
        {"TradeTitle", "77"},
        {"TradeMake", "9XY8765"},
        {"UserID", "CLERK"},
        {"RepDecal", "STK100"},
        {"DisabledCode", "1"},
        {"LocalTax", "150000"},
        {"Fee2", "2500"},
        {"Fee3", "10000"},
        {"Fee4", "1700"},
        {"Fee5", "0"},
        {"LienFee", "2000"},
        {"TransferFee", "1000"},
        {"RegFee", "18700"},
        {"EFTAmount", "183900"},
        {"RegCertFee", "18750"},
        {"Msg2", "ACCEPTED"},
        {"TradeBody", ""},
    };
}

DealBuilder& DealBuilder::set(const QString& column, const QString& value) {
    values_[column] = value;
    return *this;
}

DealBuilder& DealBuilder::individual(const QString& first, const QString& middle, const QString& last) {
    return set("Own1Type", "I").set("Own1FirstName", first).set("Own1MiddleName", middle).set("Own1LastName", last);
}

DealBuilder& DealBuilder::coOwner(const QString& first, const QString& middle, const QString& last) {
    return set("OwnNames", "2").set("Own2FirstName", first).set("Own2MiddleName", middle).set("Own2LastName", last);
}

DealBuilder& DealBuilder::business(const QString& name, const QString& secondName) {
    return set("Own1Type", "C").set("Own1FirstName", "").set("Own1MiddleName", "").set("Own1LastName", name)
        .set("Own2LastName", secondName);
}

DealBuilder& DealBuilder::lease(const QString& leaseName, const QString& address) {
    return set("Own1Type", "L").set("LeaseName", leaseName).set("LeaseAddress", address)
        .set("LeaseCity", address.isEmpty() ? "" : "WILMINGTON").set("LeaseState", address.isEmpty() ? "" : "DE")
        .set("LeaseZIP", address.isEmpty() ? "" : "19801").set("Lease1Id", "LS99");
}

DealBuilder& DealBuilder::amounts(const QString& text) {
    for (const QString& c : AmountColumns())
        values_[c] = text;
    return *this;
}

DealBuilder& DealBuilder::regt2(const QString& plateType, const QString& oldPlateType) {
    plateType_ = plateType;
    oldPlateType_ = oldPlateType;
    return *this;
}

void DealBuilder::insert() const {
    db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    regt.open();
    regt.append();
    for (auto it = values_.cbegin(); it != values_.cend(); ++it)
        regt[it.key()].setAsString(it.value());
    regt.post();
    db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
    regt2.open();
    regt2.append();
    regt2["Control"].setAsString(control_);
    regt2["PlateType"].setAsString(plateType_);
    regt2["OldPlateType"].setAsString(oldPlateType_);
    regt2.post();
}

} // namespace dealfixture

void DealFixture::SetUp() {
    RegFixture::SetUp();
    {
        db::Table body(AppPaths->TblsDir, "Body");
        body.open();
        for (const auto& [polk, dmv] : dealfixture::BodyRows()) {
            body.append();
            body["POLKBodyCode"].setAsString(polk);
            body["DMVBodyCode"].setAsString(dmv);
            body.post();
        }
    }
    FreePrinterSettings();
    printers_->addPrinter("Office", {{"Auto", 7}});
    printers_->addPrinter("Cards", {{"Manual", 4}});
    printers_->addPrinter("Laser", {{"Tray 1", 1}, {"Tray 2", 257}});
    rpt::setPreviewPresenter(&previews_);
    RegisterAllPrintouts();
    TqrRegCert2011::ArtFolderOverride() = testing_support::testDataPath("printing/art") + "/";
    hub_ = std::make_unique<TdmReport>();
    hub_->OnReportError = [this](const QString& e) { errors_ << e; };
}

void DealFixture::TearDown() {
    hub_.reset();
    for (TReportKind kind : {rkRegCert, rkPullTicket, rkRenewal, rkMVAReceipt})
        TdmReport::UnregisterPrintout(kind);
    TdmReport::UnregisterPrintout(rkRegCert, TdmReport::Variant::OlderRegCert);
    TqrRegCert2011::ArtFolderOverride().clear();
    rpt::setPreviewPresenter(nullptr);
    FreePrinterSettings();
    RegFixture::TearDown();
}

void DealFixture::setCompanyType(dealfixture::CompanyType type) {
    ActiveCompany->CompType = static_cast<TCompanyType>(type);
}

void DealFixture::selectDeals(const QString& where) {
    hub_->Query.close();
    hub_->Query.setSql(QStringList{"select * from Regt" + (where.isEmpty() ? QString() : " where " + where),
                                   "order by Control"});
    hub_->QueryReadsRegt = true;
}

rpt::PreparedReport DealFixture::preview(TReportKind kind) {
    const int before = previews_.shown.size();
    hub_->PrintReport(kind, 0);
    if (previews_.shown.size() == before)
        return {};
    return previews_.shown.last();
}

rpt::PreparedReport DealFixture::previewDeal(TReportKind kind, const dealfixture::DealBuilder& deal) {
    db::Database::dbCompany().execSql("delete from Regt");
    db::Database::dbCompany().execSql("delete from Regt2");
    deal.insert();
    selectDeals();
    return preview(kind);
}
